#include "tests/platform/dw/views/views_fixture.h"

#include "tests/support/message_recorder.h"

using dw::DataWindow;

namespace {

class ReadErrors : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        control.setDefinition(saleList());
        control.SetTransObject(trans);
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
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("no such table")))
        << boxes.last().text.toStdString();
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
        EXPECT_EQ(seen, QStringLiteral("-1|SELECT * FROM NoSuchTable"));
        EXPECT_EQ(boxes.count(), c.boxes);
    }
}

} // namespace
