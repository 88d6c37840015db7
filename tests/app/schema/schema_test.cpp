/*
 * Tests of the delivered database schema, each run against a FreshDatabase connected through a
 * Transaction. They check tables and column order, the rows shipped with the schema, and names and
 * text that match without regard to case. They also check that generated IDs are never reused,
 * that new operators get defaults, and that inserts too wide or of the wrong type are refused.
 * Lossless conversion, the accepted date-time form, and createDeliveredDatabase refusing an
 * existing file are covered too.
 */
#include "app/schema.h"
#include "platform/sql/transaction.h"
#include "tests/support/fresh_database.h"

#include <QFile>

#include <limits>

#include <gtest/gtest.h>

namespace {

// SetUp fails the test if the fresh database could not be made or connected, so each test starts
// with sqlca connected to its own copy.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_EQ(m_db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
    }

    // Runs a query and returns the first column of every row as text. A failed Select is recorded
    // as a test failure, but the helper still returns whatever rows were collected.
    QStringList column(const QString& sql, const SqlParams& params = {}) {
        SqlResult result;
        EXPECT_EQ(sqlca.Select(sql, params, result), 0)
            << sql.toStdString() << ": " << sqlca.SQLErrText.toStdString();
        QStringList out;
        for (const auto& row : result.rows)
            out << row.at(0).toText();
        return out;
    }

    // Members are destroyed in reverse order, so sqlca goes before the database it is connected
    // to.
    FreshDatabase m_db;
    Transaction sqlca;
};

TEST_F(SchemaTest, TablesHaveCanonicalColumnsInOrder) {
    struct Table {
        const char* name;
        QStringList columns;
    };
    const Table tables[] = {
        {"Purchase",
         {"ID", "DealTime", "PName", "Qty", "Price", "Amount", "IsPay", "Supplier", "PreparedBy", "Remark"}},
        {"Sale",
         {"ID", "OrderNo", "ClientID", "Amount", "Status", "Comments", "ShippingMethod", "OrderTime",
          "PayTime", "PName", "Qty", "Price", "DeliveryNo", "DeliveryCmp", "isPhoneOrder", "PreparedBy",
          "Remark"}},
        {"Client",
         {"ID", "ClientClass", "Username", "Alipay", "Consignee", "Address", "Tel", "Phone", "ClientRemark",
          "QQ", "Email"}},
        {"DictDetail", {"ID", "Class", "DCode", "DName", "DZJM", "Referred"}},
        {"Operators", {"ID", "OpName", "OpPassword", "AutoLogin", "Flag"}},
        {"Purview", {"OperID", "FuncId", "Flag"}},
        {"Func", {"FuncID", "FuncName"}},
        {"RecentItem", {"pID", "col1", "col2", "col3", "col4"}},
    };
    for (const Table& t : tables)
        EXPECT_EQ(column(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {t.name}),
                  t.columns)
            << t.name;
    // sqlite_sequence is left out because SQLite adds it for AUTOINCREMENT keys. Exactly eight
    // tables of the schema's own must remain.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> "
                                    "'sqlite_sequence'")),
              QStringList{"8"});
}

TEST_F(SchemaTest, DeliveredRows) {
    // The password starts as "unset", so the test can tell that a null value was actually written
    // into it. Admin must come back with ID 1, flag "0" and a null password.
    long id = 0;
    QString flag, password = QStringLiteral("unset");
    ASSERT_EQ(sqlca.SelectInto(QStringLiteral("SELECT ID, Flag, OpPassword FROM Operators WHERE OpName = ?"),
                               {"Admin"}, id, flag, password),
              0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(flag, QStringLiteral("0"));
    EXPECT_EQ(password, QString());
    // Three functions are shipped with IDs 6 to 8, and operator 1 holds all three with Flag 1.
    EXPECT_EQ(column(QStringLiteral("SELECT FuncID || ' ' || FuncName FROM Func ORDER BY FuncID")),
              QStringList({"6 通用字典", "7 备份数据", "8 恢复备份"}));
    EXPECT_EQ(
        column(QStringLiteral("SELECT FuncId FROM Purview WHERE OperID = ? AND Flag = 1 ORDER BY FuncId"),
               {1}),
        QStringList({"6", "7", "8"}));
    QString cls;
    long dcode = 0;
    // The shipped dictionary row with this DName must belong to class "All" and have code 1.
    ASSERT_EQ(sqlca.SelectInto(QStringLiteral("SELECT ID, Class, DCode FROM DictDetail WHERE DName = ?"),
                               {"全部"}, id, cls, dcode),
              0);
    EXPECT_EQ(cls, QStringLiteral("All"));
    EXPECT_EQ(dcode, 1);
}

TEST_F(SchemaTest, NamesMatchWithoutCase) {
    QString password = QStringLiteral("unset");
    // The table and column names differ in case from the schema and must still resolve.
    EXPECT_EQ(sqlca.SelectInto(QStringLiteral("SELECT OpPassWord FROM OPERATORS WHERE opname = 'Admin'"), {},
                               password),
              0)
        << sqlca.SQLErrText.toStdString();
    EXPECT_EQ(password, QString());
    // The column names are in mixed case. PName gets the number 7, Qty 2.5, IsPay the text "1" and
    // DealTime a canonical moment; reading them back shows each kept its type.
    ASSERT_EQ(sqlca.Execute(
                  QStringLiteral("INSERT INTO PURCHASE (ID, Pname, QTY, Ispay, DEALTIME) VALUES (?, ?, ?, "
                                 "?, ?)"),
                  {1, 7, 2.5, "1", "2024-01-02 03:04:05"}),
              0)
        << sqlca.SQLErrText.toStdString();
    std::vector<Value> row;
    ASSERT_EQ(sqlca.SelectInto(
                  QStringLiteral("SELECT PName, Qty, IsPay, DealTime FROM Purchase WHERE id = 1"), {}, row),
              0);
    EXPECT_EQ(row, (std::vector<Value>{Value(7), Value(2.5), Value("1"), Value("2024-01-02 03:04:05")}));
}

// For each table, an ID that was deleted and committed must not be handed out again: the next
// insert's ID is larger than the deleted one.
TEST_F(SchemaTest, GeneratedIdIsNeverReused) {
    for (const char* insert : {"INSERT INTO DictDetail (Class, DCode, DName) VALUES ('pname', 1, 'x')",
                               "INSERT INTO Operators (OpName, AutoLogin) VALUES ('clerk', 0)"}) {
        ASSERT_EQ(sqlca.Execute(QString::fromUtf8(insert)), 0) << insert;
        const std::int64_t first = sqlca.LastInsertId();
        // The table name is the third space-separated word of the INSERT, for example
        // "DictDetail".
        const QString table = QString::fromUtf8(insert).section(u' ', 2, 2);
        ASSERT_EQ(sqlca.Execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {first}), 0);
        // The delete is committed before the reinsert, so reuse is tested across a finished
        // transaction.
        ASSERT_EQ(sqlca.Commit(), 0);
        ASSERT_EQ(sqlca.Execute(QString::fromUtf8(insert)), 0) << insert;
        EXPECT_GT(sqlca.LastInsertId(), first) << insert;
    }
    EXPECT_EQ(sqlca.Commit(), 0);
}

// An operator inserted with only a name and AutoLogin gets flag "0" and a null password, the same
// as the shipped Admin row.
TEST_F(SchemaTest, NewOperatorTakesDefaults) {
    ASSERT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO Operators (OpName, AutoLogin) VALUES (?, ?)"),
                            {"clerk", 1}),
              0);
    QString flag = QStringLiteral("unset"), password = QStringLiteral("unset");
    ASSERT_EQ(sqlca.SelectInto(QStringLiteral("SELECT Flag, OpPassword FROM Operators WHERE OpName = ?"),
                               {"clerk"}, flag, password),
              0);
    EXPECT_EQ(flag, QStringLiteral("0"));
    EXPECT_EQ(password, QString());
    // The insert of "ADMIN" must fail with -1 and a UNIQUE error, because name comparison ignores
    // case and the name collides with the existing Admin.
    EXPECT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO Operators (OpName) VALUES (?)"), {"ADMIN"}), -1)
        << "no two operators share a name, whatever the letter case";
    EXPECT_TRUE(sqlca.SQLErrText.contains(QLatin1String("UNIQUE"))) << sqlca.SQLErrText.toStdString();
}

// Each case names a text column and its width. One character over the width is refused by a CHECK
// constraint, and exactly the width is accepted.
TEST_F(SchemaTest, TextWiderThanColumnIsRefused) {
    struct Case {
        const char* sql;
        int width;
    };
    const Case cases[] = {
        {"INSERT INTO Sale (ID, OrderNo) VALUES (?, ?)", 30},
        {"INSERT INTO Sale (ID, PreparedBy) VALUES (?, ?)", 50},
        {"INSERT INTO Sale (ID, Remark) VALUES (?, ?)", 10},
        {"INSERT INTO Purchase (ID, IsPay) VALUES (?, ?)", 1},
        {"INSERT INTO Client (ID, Username) VALUES (?, ?)", 100},
        {"INSERT INTO DictDetail (ID, DName) VALUES (?, ?)", 50},
        {"INSERT INTO Operators (ID, OpName) VALUES (?, ?)", 50},
        {"INSERT INTO RecentItem (pID, col1) VALUES (?, ?)", 50},
    };
    // IDs start at 101 and rise by one for every attempt, so no insert fails on a duplicate key
    // instead of the width check.
    long id = 100;
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(sqlca.Execute(sql, {++id, QString(c.width + 1, u'x')}), -1) << c.sql;
        EXPECT_TRUE(sqlca.SQLErrText.contains(QLatin1String("CHECK constraint failed"))) << c.sql;
        // Width counts characters, not bytes.
        EXPECT_EQ(sqlca.Execute(sql, {++id, QString(c.width, u'货')}), 0)
            << c.sql << sqlca.SQLErrText.toStdString();
    }
}

// Integers stored in REAL columns keep floating-point arithmetic. Qty 1 and 2 average to 1.5, and
// sum(Amount) = 3 divided by count 2 gives 1.5, not the integer 1.
TEST_F(SchemaTest, RealColumnsDivideInFloatingPoint) {
    for (int id : {1, 2})
        ASSERT_EQ(
            sqlca.Execute(QStringLiteral("INSERT INTO Sale (ID, Qty, Price, Amount) VALUES (?, ?, ?, ?)"),
                          {id, id, 3, id}),
            0);
    std::vector<Value> row;
    ASSERT_EQ(
        sqlca.SelectInto(QStringLiteral("SELECT avg(Qty), sum(Amount) / count(*), typeof(Price) FROM Sale"),
                         {}, row),
        0);
    EXPECT_EQ(row[0], Value(1.5));
    EXPECT_EQ(row[1], Value(1.5));
    EXPECT_EQ(row[2], Value("real"));
}

// Every insert must fail with -1. The cases are non-numeric or empty text in Qty, a blob in Price,
// infinities in Amount, and text or a fraction in PName. They also include DealTime values that
// are not a valid moment written exactly as YYYY-MM-DD HH:MM:SS, including an integer.
TEST_F(SchemaTest, ValuesOfTheWrongTypeAreRefused) {
    struct Case {
        const char* column;
        Value value;
    };
    const Case cases[] = {
        {"Qty", "abc"},
        {"Qty", ""},
        {"Price", QByteArray("\x01\x02", 2)},
        {"Amount", std::numeric_limits<double>::infinity()},
        {"Amount", -std::numeric_limits<double>::infinity()},
        {"PName", "seven"},
        {"PName", 2.5},
        {"DealTime", "not a date"},
        {"DealTime", "2024-02-30 00:00:00"},
        {"DealTime", "2024-02-30 25:61:00"},
        {"DealTime", "2024-01-01 24:00:00"},
        {"DealTime", "2024-01-01"},
        {"DealTime", "2024-01-01 10:00:00.500"},
        {"DealTime", "2024-1-1 10:00:00"},
        {"DealTime", 20240101},
    };
    long id = 0;
    for (const Case& c : cases) {
        const QString sql = QStringLiteral("INSERT INTO Purchase (ID, %1) VALUES (?, ?)").arg(c.column);
        EXPECT_EQ(sqlca.Execute(sql, {++id, c.value}), -1)
            << c.column << " " << c.value.toText().toStdString();
    }
    // The same checks hold in other tables: 2023-02-29 does not exist, and ClientID, AutoLogin and
    // FuncId refuse text.
    for (const char* sql : {"INSERT INTO Sale (ID, PayTime) VALUES (1, '2023-02-29 00:00:00')",
                            "INSERT INTO Sale (ID, OrderTime) VALUES (1, 'soon')",
                            "INSERT INTO Sale (ID, ClientID) VALUES (1, 'nobody')",
                            "INSERT INTO Operators (OpName, AutoLogin) VALUES ('clerk', 'yes')",
                            "INSERT INTO Purview (OperID, FuncId, Flag) VALUES (1, 'x', 1)"})
        EXPECT_EQ(sqlca.Execute(QString::fromUtf8(sql)), -1) << sql;
    // None of the refused inserts left a row behind in either table.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Purchase")), QStringList{"0"});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Sale")), QStringList{"0"});
}

TEST_F(SchemaTest, ValuesThatConvertWithoutLossAreStoredTyped) {
    // Numbers that arrive as decimal text, whole reals in whole-number columns and
    // numbers in text columns are stored in the column's own type.
    ASSERT_EQ(
        sqlca.Execute(QStringLiteral("INSERT INTO Purchase (ID, PName, Qty, Price, Amount, Supplier, "
                                     "DealTime) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {"1", 7.0, "2.5", 3, std::numeric_limits<double>::max(), 12, "2024-02-29 23:59:59"}),
        0)
        << sqlca.SQLErrText.toStdString();
    // The ID "1" is stored as an integer, PName 7.0 as an integer, Qty "2.5" and Price 3 as reals,
    // a double's maximum in Amount as a real, and Supplier 12 as text.
    EXPECT_EQ(column(QStringLiteral("SELECT typeof(ID) || typeof(PName) || typeof(Qty) || typeof(Price) || "
                                    "typeof(Amount) || typeof(Supplier) FROM Purchase")),
              QStringList{"integerintegerrealrealrealtext"});
    std::vector<Value> row;
    // Because Price 3 is stored as a real, Price / 2 gives 1.5.
    ASSERT_EQ(
        sqlca.SelectInto(QStringLiteral("SELECT ID, PName, Qty, Price / 2, Supplier FROM Purchase"), {}, row),
        0);
    EXPECT_EQ(row, (std::vector<Value>{Value(1), Value(7), Value(2.5), Value(1.5), Value("12")}));
}

TEST_F(SchemaTest, EveryMomentInCanonicalFormIsAccepted) {
    // Each second of a day, on a leap day, a day of a clock change and the
    // ends of the range, reads back the same through the date check.
    const QString moments = QStringLiteral(
        "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 86399), "
        "d(day) AS (VALUES ('0000-01-01'), ('2000-02-29'), ('2024-03-10'), ('9999-12-31')) "
        "SELECT day || ' ' || printf('%02d:%02d:%02d', n / 3600, n / 60 % 60, n % 60) AS m FROM d, s");
    // Four days of 86,400 seconds each give 345,600 rows, each numbered by row_number() for its
    // ID. A single refused moment aborts the whole statement and leaves the count at zero.
    ASSERT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO Sale (ID, PayTime) SELECT row_number() OVER (), m "
                                           "FROM (%1)")
                                .arg(moments)),
              0)
        << sqlca.SQLErrText.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Sale")), QStringList{"345600"});
}

// Class and DName compare without case: "PNAME" finds "pname", "BLUE pen" finds "Blue Pen", and IN
// matches both the lower-case name and the shipped entry.
TEST_F(SchemaTest, TextComparesWithoutCase) {
    ASSERT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO DictDetail (Class, DCode, DName) VALUES (?, ?, ?)"),
                            {"pname", 1, "Blue Pen"}),
              0);
    EXPECT_EQ(column(QStringLiteral("SELECT DName FROM DictDetail WHERE Class = 'PNAME' AND DName = ?"),
                     {"BLUE pen"}),
              QStringList{"Blue Pen"});
    // The shipped dictionary entry's class "All" must be found by "all".
    EXPECT_EQ(column(QStringLiteral("SELECT DName FROM DictDetail WHERE Class = 'all'")),
              QStringList{"全部"});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM DictDetail WHERE DName IN ('blue pen', '全部')")),
              QStringList{"2"});
}

// createDeliveredDatabase must refuse a path that already exists, report "already exists" and
// leave every byte of the file as it was.
TEST(DeliveredDatabase, WrittenOnlyToNewFile) {
    FreshDatabase db;
    ASSERT_TRUE(db.isValid()) << db.error().toStdString();
    // The whole file is read before the call, so it can be compared byte for byte afterwards.
    const QByteArray before = [&] {
        QFile f(db.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    // The file keeps a rollback journal (header bytes 18 and 19 are 1, not WAL's 2).
    EXPECT_EQ(before.at(18), 1);
    EXPECT_EQ(before.at(19), 1);
    // No journal file remains beside the database.
    EXPECT_FALSE(QFile::exists(db.path() + QStringLiteral("-journal")));

    QString error;
    EXPECT_FALSE(createDeliveredDatabase(db.path(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("already exists"))) << error.toStdString();
    QFile f(db.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The script that builds the schema is available on its own and defines the Operators table.
    EXPECT_TRUE(deliveredSchemaScript().contains(QLatin1String("CREATE TABLE Operators")));
}

} // namespace
