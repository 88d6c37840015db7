#pragma once

#include "platform/sql/transaction.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

/// A small SQLite file made with the C API alone, so these tests do not lean on
/// the application's schema: table Item(ID generated, Name text, Qty real, Born text).
class SqlTestFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("test.wdf"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE Item(ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " Name TEXT COLLATE NOCASE CHECK(length(Name) <= 30), Qty REAL, Born TEXT,"
                               " Data BLOB);"
                               "INSERT INTO Item(Name, Qty, Born) VALUES('pen', 2, '2023-04-05 13:14:15');"
                               "INSERT INTO Item(Name, Qty, Born) VALUES('ink', 3.5, NULL);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    QString dbparm(const QString& path) const {
        return QStringLiteral("PROVIDER='Microsoft.Jet.OLEDB.4.0',DATASOURCE='%1'").arg(path);
    }

    /// Connects `t` to the test file and expects success.
    void connect(Transaction& t) {
        t.DBMS = QStringLiteral("OLE DB");
        t.DBParm = dbparm(m_path);
        ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
    }

    /// Rows in Item as another connection sees them.
    long committedCount() {
        Transaction other;
        connect(other);
        long n = -1;
        other.SelectInto(QStringLiteral("SELECT count(*) FROM Item"), {}, n);
        other.Disconnect();
        return n;
    }

    QTemporaryDir m_dir;
    QString m_path;
};
