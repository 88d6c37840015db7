#include "platform/sql/failure_text.h"
#include "platform/sql/transaction.h"
#include "tests/platform/sql/sql_test_file.h"

#include <QFile>

using FailureTextTest = SqlTestFile;

namespace {

/// The reason, then SQLite's text in brackets.
QString said(const char* reason, const QString& text) {
    return QString::fromUtf8(reason) + u'（' + text + u'）';
}

} // namespace

// Each failure a user can meet, in SQLite's own words: the same reason with
// its code as without, so that a text kept without its code is said alike.
TEST(FailureText, EachFailureAUserCanMeetHasAChineseReasonWithSQLitesTextAfter) {
    const struct {
        int code;
        const char* reason;
    } cases[] = {
        {SQLITE_FULL, "磁盘空间不足"},
        {SQLITE_READONLY, "文件只能读取，不能写入"},
        {SQLITE_CORRUPT, "数据库文件已损坏"},
        {SQLITE_NOTADB, "不是数据库文件"},
        {SQLITE_CANTOPEN, "无法打开数据库文件"},
        {SQLITE_BUSY, "数据文件正被占用"},
        {SQLITE_LOCKED, "数据文件正被占用"},
        {SQLITE_IOERR, "磁盘读写出错"},
        {SQLITE_IOERR_WRITE, "磁盘读写出错"},
        {SQLITE_CONSTRAINT, "数据不符合数据文件的规则"},
        {SQLITE_MISMATCH, "数据类型不符"},
        {SQLITE_TOOBIG, "数据太大"},
        {SQLITE_NOMEM, "内存不足"},
        {SQLITE_PERM, "没有访问权限"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(sqlite3_errstr(c.code));
        EXPECT_EQ(sql::failureText(text, c.code), said(c.reason, text)) << c.code;
        EXPECT_EQ(sql::failureText(text), said(c.reason, text)) << c.code;
        EXPECT_EQ(sql::failureReason(text, c.code), QString::fromUtf8(c.reason)) << c.code;
    }
    // A text of the trigger's own is said by its code alone.
    EXPECT_EQ(sql::failureText(QStringLiteral("refused"), SQLITE_CONSTRAINT_TRIGGER),
              said("数据不符合数据文件的规则", QStringLiteral("refused")));
    // A generic error whose text tells more is said by its text.
    EXPECT_EQ(sql::failureText(QStringLiteral("no such table: Sale"), SQLITE_ERROR),
              said("数据文件缺少本系统需要的数据表或字段", QStringLiteral("no such table: Sale")));
    EXPECT_EQ(sql::failureText(QStringLiteral("near \"x\": syntax error"), SQLITE_ERROR),
              said("数据库出错", QStringLiteral("near \"x\": syntax error")));
}

TEST(FailureText, TheProgramsOwnTextsAndTextsSaidOnceStayAsTheyAre) {
    const QString own = QStringLiteral("没有连接数据文件");
    EXPECT_EQ(sql::failureText(own), own);
    const QString once = sql::failureText(QStringLiteral("database or disk is full"));
    EXPECT_EQ(sql::failureText(once), once);
    EXPECT_TRUE(sql::failureReason(own).isEmpty());
}

// What the connection really answers, read back through the text it keeps.
TEST_F(FailureTextTest, RealRefusalsOfTheConnectionAreSaidByTheirCause) {
    Transaction t;
    connect(t);
    // Another connection holds the write lock and the save gives up waiting.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(m_path).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(t.handle(), 0);
    EXPECT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES('x')")), -1);
    EXPECT_EQ(sql::failureText(t.SQLErrText, t.SQLDBCode), said("数据文件正被占用", t.SQLErrText));
    EXPECT_EQ(sql::failureText(t.SQLErrText), said("数据文件正被占用", t.SQLErrText));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    t.Rollback();

    EXPECT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES(?)"), {QString(31, u'x')}), -1);
    EXPECT_EQ(sql::failureText(t.SQLErrText), said("数据不符合数据文件的规则", t.SQLErrText));
    t.Rollback();
    t.Disconnect();

    // A file that holds no database.
    const QString text = m_dir.filePath(QStringLiteral("text.wdf"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    Transaction u;
    u.DBParm = dbparm(text);
    EXPECT_EQ(u.Connect(), -1);
    EXPECT_EQ(sql::failureText(u.SQLErrText, u.SQLDBCode), said("不是数据库文件", u.SQLErrText));
}
