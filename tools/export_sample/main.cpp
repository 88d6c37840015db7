// korvane_export_sample <workbook.xlsx>
//
// Builds a delivered database in a temporary folder, books two sales in it,
// reads them into the sales list `d_sale` with its pick-lists and exports the
// list as the export command does, copying the workbook to the given path.
// Prints the texts a reader must find in it.

#include "app/schema.h"
#include "exchange/gf_pb2excel.h"
#include "main/list_definitions.h"
#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"
#include "records/dddw_definitions.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool book(Transaction& trans) {
    const char* statements[] = {
        "INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (501, 'pname', 1, '手工皂')",
        "INSERT INTO Client (ID, ClientClass, Username, Phone) VALUES (1, '1', '', '05718888')",
        "INSERT INTO Sale (ID, OrderNo, ClientID, PName, Qty, Amount, PayTime) "
        "VALUES (1, '0012', 1, 501, 2.0, 5.0, '2024-04-02 10:00:00')",
        "INSERT INTO Sale (ID, OrderNo, ClientID, PName, Qty, Amount, PayTime) "
        "VALUES (2, '1002', 1, 501, 1.0, 7.5, '2024-04-01 10:00:00')",
    };
    for (const char* sql : statements) {
        if (trans.Execute(QString::fromUtf8(sql)) != 0)
            return false;
    }
    return trans.Commit() == 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane_export_sample <workbook.xlsx>\n");
        return 2;
    }
    QTemporaryDir dir;
    QString error;
    const QString database = dir.filePath(QStringLiteral("korvane.wdf"));
    if (!dir.isValid() || !createDeliveredDatabase(database, &error)) {
        std::fprintf(stderr, "cannot build the database: %s\n", qPrintable(error));
        return 1;
    }
    Transaction trans;
    trans.DBParm = QStringLiteral("DATASOURCE='%1'").arg(database);
    if (trans.Connect() != 0 || !book(trans)) {
        std::fprintf(stderr, "cannot book the sales: %s\n", qPrintable(trans.SQLErrText));
        return 1;
    }
    records::registerDddwDefinitions();
    lists::registerListDefinitions();
    dw::DataStore list(lists::d_sale());
    list.SetTransObject(trans);
    dw::DataStore* child = nullptr;
    list.GetChild(QStringLiteral("pname"), child);
    child->SetTransObject(trans);
    child->Retrieve(QStringLiteral("pname"));
    list.Retrieve();

    // The export writes into the documents folder: the temporary folder's,
    // not the user's.
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
    QString written;
    exchange::setWorkbookOpener([&written](const QString& path) {
        written = path;
        return true;
    });
    if (exchange::gf_pb2excel(list, QStringLiteral("卖出记录")) != 1)
        return 1;
    const QString target = QString::fromLocal8Bit(argv[1]);
    QFile::remove(target);
    if (!QFile::copy(written, target)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(written));
        return 1;
    }
    QFile::remove(written);
    // What the workbook shows, one text a line.
    std::printf("卖出记录\n支付金额合计：12.50\n序号\n订单编号\n0012\n手工皂\n05718888\n7.5\n");
    trans.Disconnect();
    return 0;
}
