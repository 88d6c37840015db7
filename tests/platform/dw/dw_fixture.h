/*
 * Provides a Google Test fixture that builds a throwaway SQLite file in a temporary directory,
 * connects the program's Transaction to it, creates the Sale and DictDetail tables and commits
 * five sales rows and four dictionary rows. SetUp runs the steps in a fixed order: create the
 * file, connect, create tables, insert, commit. The saleList() definition maps each Sale column,
 * in select order, to a typed, updatable column, so derived tests can retrieve rows and evaluate
 * or update against known values.
 */
#pragma once

#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"
#include "tests/platform/dw/definition_builders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

/// A small SQLite database shaped like the program's sales tables, with a few
/// rows chosen to exercise conversions, nulls, filters and totals.
class DwFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("dw.db"));
        {
            // The transaction opens existing databases only, so the file is made here.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        trans.DBParm = QStringLiteral("DATASOURCE='%1'").arg(path);
        // Connect returns 0 on success; otherwise SQLErrText is streamed into the failure message.
        ASSERT_EQ(trans.Connect(), 0) << trans.SQLErrText.toStdString();
        // PreparedBy is limited to 10 characters, which matches the size-10 preparedby column in
        // saleList(), and it compares without regard to letter case.
        exec("CREATE TABLE Sale (ID INTEGER PRIMARY KEY AUTOINCREMENT, OrderNo TEXT, PName INTEGER, "
             "Qty REAL, Price REAL, Amount REAL, Status TEXT, PreparedBy TEXT COLLATE NOCASE "
             "CHECK(length(PreparedBy) <= 10), Remark TEXT, PayTime TEXT)");
        exec("CREATE TABLE DictDetail (ID INTEGER PRIMARY KEY AUTOINCREMENT, Class TEXT, DCode INTEGER, "
             "DName TEXT)");
        // Each row gives the nine insert values in order. A nullptr becomes a null Value, so row 2
        // has no remark and row 5 has no status or pay time. "A'04" carries a quote into the data.
        const char* rows[][9] = {
            {"A001", "12", "5", "10", "50", "3", "Admin", "7", "2026-01-01 00:00:00"},
            {"A002", "12", "2", "10", "20", "4", "Admin", nullptr, "2026-01-01 00:00:01"},
            {"A003", "13", "1", "99.5", "99.5", "3", "张三", "7", "2026-01-31 23:59:59"},
            {"A'04", "14", "10", "1", "10", "3", "li", "8", "2026-02-01 00:00:00"},
            {"A005", "12", "0", "0", "0", nullptr, "Admin", "7", nullptr},
        };
        for (const auto& r : rows) {
            SqlParams p;
            for (int i = 0; i < 9; ++i)
                p << (r[i] ? Value(QString::fromUtf8(r[i])) : Value());
            // Numbers as numbers, the way the program writes them.
            p[1] = Value(p[1].toLong());
            for (int i : {2, 3, 4})
                p[i] = Value(p[i].toReal());
            ASSERT_EQ(
                trans.Execute(QStringLiteral("INSERT INTO Sale (OrderNo, PName, Qty, Price, Amount, Status, "
                                             "PreparedBy, Remark, PayTime) VALUES (?,?,?,?,?,?,?,?,?)"),
                              p),
                0)
                << trans.SQLErrText.toStdString();
        }
        // The names are spliced straight into the SQL text, which works only because none of them
        // contains a quote.
        for (auto [cls, code, name] : {std::tuple{"pname", 2, "苹果"}, std::tuple{"pname", 1, "香蕉"},
                                       std::tuple{"status", 1, "交易成功"}, std::tuple{"All", 0, "全部"}})
            exec(QStringLiteral("INSERT INTO DictDetail (Class, DCode, DName) VALUES ('%1', %2, '%3')")
                     .arg(QString::fromUtf8(cls))
                     .arg(code)
                     .arg(QString::fromUtf8(name)));
        ASSERT_EQ(trans.Commit(), 0);
    }

    // A failed ASSERT returns only from this helper, but the failure is still recorded against the
    // running test.
    void exec(const QString& sql) { ASSERT_EQ(trans.Execute(sql), 0) << trans.SQLErrText.toStdString(); }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }

    static dw::Column col(const char* name, dw::ColumnType type, int size, const char* dbName,
                          bool key = false) {
        dw::Column c = dwtest::column(name, type, size, dbName);
        c.key = key;
        c.updatable = true;
        return c;
    }

    /// The sales list: status, remark and preparedby as text, pname as a number.
    static dw::DataWindowDefinition saleList() {
        using dw::ColumnType;
        dw::DataWindowDefinition d;
        d.name = QStringLiteral("d_test_sale");
        d.select =
            QStringLiteral("SELECT ID, OrderNo, PName, Qty, Price, Amount, Status, PreparedBy, Remark, "
                           "PayTime FROM Sale ORDER BY ID");
        d.columns = {col("id", ColumnType::Long, 0, "Sale.ID", true),
                     col("orderno", ColumnType::Char, 30, "Sale.OrderNo"),
                     col("pname", ColumnType::Long, 0, "Sale.PName"),
                     col("qty", ColumnType::Real, 0, "Sale.Qty"),
                     col("price", ColumnType::Real, 0, "Sale.Price"),
                     col("amount", ColumnType::Real, 0, "Sale.Amount"),
                     col("status", ColumnType::Char, 10, "Sale.Status"),
                     col("preparedby", ColumnType::Char, 10, "Sale.PreparedBy"),
                     col("remark", ColumnType::Char, 10, "Sale.Remark"),
                     col("paytime", ColumnType::DateTime, 0, "Sale.PayTime")};
        d.columns[0].identity = true;
        d.updateTable = QStringLiteral("Sale");
        // Over the five fixture rows, sum(amount) is 50 + 20 + 99.5 + 10 + 0 = 179.5.
        d.computes = {{.name = QStringLiteral("amount_sum"),
                       .band = dw::Band::Summary,
                       .expression = QStringLiteral("sum(amount)"),
                       .format = QStringLiteral("#,##0.00")}};
        return d;
    }

    // Members are destroyed in reverse order, so trans goes before the directory holding its
    // database file is removed.
    QTemporaryDir m_dir;
    Transaction trans;
};
