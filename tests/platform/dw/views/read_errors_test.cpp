/*
 * Checks how a failed read is reported. SetUp reads the sales list once and then swaps its select
 * for a table that does not exist, so every later `Retrieve` is refused. `MessageRecorder`
 * captures the message boxes shown. One test damages the `Sale` table's first page on disk and
 * reads through a new connection. Another installs a `dberror` handler that sees the code and
 * statement and decides whether a box is shown.
 */
#include "tests/platform/dw/views/views_fixture.h"

#include "tests/support/database_file.h"
#include "tests/support/message_recorder.h"

using dw::DataWindow;

namespace {

class ReadErrors : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        control.setDefinition(saleList());
        control.SetTransObject(trans);
        // The first read succeeds with all 3 sales, so a later failure comes only from the swapped
        // select. An empty string from `Modify` means the change was accepted.
        ASSERT_EQ(control.Retrieve(), 3);
        // A statement the database refuses: the table does not exist.
        ASSERT_EQ(control.Modify(QStringLiteral("datawindow.table.select=\"SELECT * FROM NoSuchTable\"")),
                  QString());
    }
    DataWindow control;
    MessageRecorder boxes;
};

TEST_F(ReadErrors, ARefusedReadShowsTheDatabasesTextAndAnswersMinusOne) {
    EXPECT_EQ(control.Retrieve(), -1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("数据窗口错误"));
    EXPECT_EQ(
        boxes.last().text,
        QStringLiteral("读取数据出错：\n数据文件缺少本系统需要的数据表或字段（no such table: NoSuchTable）"));
}

using DamagedRead = ViewsFixture;

// A list read of a table whose pages the disk damaged says so in the user's
// words, with the database's text after them.
TEST_F(DamagedRead, ADamagedTableIsReportedAsDamaged) {
    const QStringList root =
        firstColumnIn(db.path(), QStringLiteral("SELECT rootpage FROM sqlite_master "
                                                "WHERE type = 'table' AND name = 'Sale'"));
    ASSERT_EQ(root.size(), 1);
    // The connection is closed before the file's bytes are rewritten, then reopened on the damaged
    // file.
    ASSERT_EQ(trans.Disconnect(), 0);
    QByteArray bytes = fileBytes(db.path());
    // The SQLite file header stores the page size as a big-endian two-byte value at offset 16.
    const qsizetype pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    // Page numbers start at 1, so root page n begins at byte (n − 1) × pageSize, and the whole
    // page is overwritten.
    bytes.replace((root.front().toLongLong() - 1) * pageSize, pageSize, QByteArray(pageSize, '\x5a'));
    putFileBytes(db.path(), bytes);
    ASSERT_EQ(db.connect(trans), 0) << trans.SQLErrText.toStdString();
    DataWindow control;
    MessageRecorder boxes;
    control.setDefinition(saleList());
    control.SetTransObject(trans);
    EXPECT_EQ(control.Retrieve(), -1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("读取数据出错：\n数据库文件已损坏（database disk image is malformed）"));
}

TEST_F(ReadErrors, TheOwnersDbErrorReceivesTheErrorAndCanSilenceIt) {
    const struct {
        long answer;
        int boxes;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        boxes.clear();
        QString seen;
        control.dberror = [&](long code, const QString& text, const QString& statement) -> long {
            seen = QStringLiteral("%1|%2").arg(code).arg(statement);
            EXPECT_TRUE(text.contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive));
            return c.answer;
        };
        EXPECT_EQ(control.Retrieve(), -1);
        // The handler receives code -1 and the statement exactly as set by `Modify`.
        EXPECT_EQ(seen, QStringLiteral("-1|SELECT * FROM NoSuchTable"));
        EXPECT_EQ(boxes.count(), c.boxes);
    }
}

} // namespace
