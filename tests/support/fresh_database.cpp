/*
 * Creates the delivered database file inside the fixture's own temporary directory and supplies
 * the OLE DB parameters that connect a transaction to it; when the directory cannot be made, the
 * path stays empty and creation is never attempted.
 */
#include "tests/support/fresh_database.h"

#include "app/schema.h"
#include "platform/sql/transaction.h"

FreshDatabase::FreshDatabase() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot make a temporary directory");
        return;
    }
    m_path = m_dir.filePath(QStringLiteral("korvane.wdf"));
    m_valid = createDeliveredDatabase(m_path, &m_error);
}

QString FreshDatabase::dbparm() const {
    return QStringLiteral("PROVIDER='Microsoft.Jet.OLEDB.4.0',DATASOURCE='%1'").arg(m_path);
}

long FreshDatabase::connect(Transaction& trans) const {
    trans.DBMS = QStringLiteral("OLE DB");
    trans.DBParm = dbparm();
    return trans.Connect();
}
