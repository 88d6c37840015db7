/*
 * Checks readableDatabaseError, which turns a database refusal into a sentence for the user. The
 * fixture opens a fresh copy of the delivered database and adds a STRICT table, Typed, so that
 * type, date and range checks can be provoked. refusal runs a statement that must fail and returns
 * the database's own error text. Each test then compares the converted text with the sentence
 * expected for the captions given.
 */
#include "platform/ui/database_error.h"

#include "platform/sql/transaction.h"
#include "tests/support/fresh_database.h"

#include <gtest/gtest.h>

namespace {

/// The delivered database, with one table of our own whose number and date
/// columns refuse values of another type, as the record tables do.
class DatabaseError : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.isValid()) << db.error().toStdString();
        ASSERT_EQ(db.connect(trans), 0) << trans.SQLErrText.toStdString();
        // STRICT makes Qty refuse text and Count refuse 1.5. The DealTime check accepts only a
        // text that datetime() gives back unchanged. Flag allows only integers or null, and Price
        // must be zero or more.
        ASSERT_EQ(trans.Execute(QStringLiteral("CREATE TABLE Typed (Qty REAL, DealTime TEXT CHECK (DealTime "
                                               "IS datetime(julianday(DealTime))), "
                                               "Count INTEGER, Flag ANY CHECK (typeof(Flag) IN ('integer', "
                                               "'null')), Price REAL CHECK (Price >= 0)) "
                                               "STRICT")),
                  0)
            << trans.SQLErrText.toStdString();
    }
    // Rolls back before disconnecting, so the rollback runs while the connection is still open.
    void TearDown() override {
        trans.Rollback();
        trans.Disconnect();
    }
    /// The database's own text for a statement it refuses.
    QString refusal(const QString& sql, const SqlParams& params) {
        // Execute returns -1 for a refused statement. SQLErrText then holds the database's
        // message.
        EXPECT_EQ(trans.Execute(sql, params), -1) << sql.toStdString();
        return trans.SQLErrText;
    }

    FreshDatabase db;
    Transaction trans;
};

TEST_F(DatabaseError, RefusalsTheUserCausesNameTheFieldBeforeTheDatabasesText) {
    // Captions are keyed "Table.Column".
    const QList<ui::FieldCaption> captions = {
        {"Operators.OpName", "操作员名称"},
        {"DictDetail.Referred", "简称"},
        {"Typed.Qty", "数量"},
        {"Typed.DealTime", "进货时间"},
        {"Typed.Flag", "标志"},
        {"Typed.Price", "单价"},
        {"Typed.Count", "件数"},
    };
    // 51 characters, one past the 50 named in the expected sentence for OpName.
    const QString name51(51, u'x');
    struct Case {
        QString sql;
        SqlParams params;
        QString sentence;
    } cases[] = {
        {"INSERT INTO Operators (OpName) VALUES (?)", {name51}, "操作员名称不能超过 50 个字符"},
        {"INSERT INTO Operators (OpName) VALUES (?)", {"ADMIN"}, "操作员名称已存在"},
        {"UPDATE DictDetail SET Referred = ?", {"12345678901"}, "简称不能超过 10 个字符"},
        {"INSERT INTO Typed (Qty) VALUES (?)", {"abc"}, "数量必须是数字"},
        {"INSERT INTO Typed (DealTime) VALUES (?)", {"2024-02-30 25:61:00"}, "进货时间不是有效的日期时间"},
        {"INSERT INTO Typed (Count) VALUES (?)", {1.5}, "件数必须是整数"},
        {"INSERT INTO Typed (Flag) VALUES (?)", {"x"}, "标志的类型不正确"},
        {"INSERT INTO Typed (Price) VALUES (?)", {-1.0}, "单价的值无效"},
    };
    // For a captioned column, the sentence comes first, then a newline, then the database's text
    // unchanged.
    for (const Case& c : cases) {
        const QString database = refusal(c.sql, c.params);
        EXPECT_EQ(ui::readableDatabaseError(database, captions), c.sentence + u'\n' + database)
            << ui::readableDatabaseError(database, captions).toStdString();
    }
}

// Without a matching caption, the text becomes a general reason followed by the database text in
// full-width brackets. Text that is not from the database stays as it is. Running the function
// again on its own output changes nothing.
TEST_F(DatabaseError, OtherTextsAreSaidInTheUsersWordsWithTheDatabasesTextAfter) {
    const QList<ui::FieldCaption> captions = {{"Operators.OpName", "操作员名称"}};
    struct Case {
        QString text;
        const char* reason; // nullptr: the text stays as it is
    } cases[] = {
        // A refusal on a column the window gave no caption.
        {refusal("UPDATE DictDetail SET Referred = ?", {"12345678901"}), "数据不符合数据文件的规则"},
        // A column of the same name in another table.
        {refusal("INSERT INTO Typed (Qty) VALUES (?)", {"abc"}).replace("Typed.Qty", "Typed.OpName"),
         "数据类型不符"},
        {refusal("INSERT INTO NoSuchTable VALUES (1)", {}), "数据文件缺少本系统需要的数据表或字段"},
        {QStringLiteral("database or disk is full"), "磁盘空间不足"},
        // A text of the program's own.
        {QStringLiteral("找不到要修改的操作员。"), nullptr},
    };
    for (const Case& c : cases) {
        // For example, the disk-full case expects "磁盘空间不足（database or disk is full）".
        const QString expected = c.reason ? QString::fromUtf8(c.reason) + u'（' + c.text + u'）' : c.text;
        EXPECT_EQ(ui::readableDatabaseError(c.text, captions), expected) << c.text.toStdString();
        // Said once, it stays as it is.
        EXPECT_EQ(ui::readableDatabaseError(expected, captions), expected) << c.text.toStdString();
    }
    // Output that names a captioned column must also pass through a second call unchanged.
    const QString once = ui::readableDatabaseError(
        refusal("INSERT INTO Operators (OpName) VALUES (?)", {QString(51, u'x')}), captions);
    EXPECT_EQ(ui::readableDatabaseError(once, captions), once);
}

// A caption with no table part matches the column in any table, and the case of its name does not
// matter ("opname" matches OpName).
TEST_F(DatabaseError, BareColumnNamesMatchAnyTable) {
    const QString database = refusal("INSERT INTO Operators (OpName) VALUES (?)", {"Admin"});
    EXPECT_EQ(ui::readableDatabaseError(database, {{"opname", "名称"}}), "名称已存在\n" + database);
}

} // namespace
