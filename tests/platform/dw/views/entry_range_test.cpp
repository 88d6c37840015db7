/*
 * Tests that typed numbers too large for their column are refused on the sale form. SetUp shows
 * sale 1 in an active window and makes the ID column visible and editable. Each case clicks a
 * field, types, and presses Tab. It then expects either exactly one validation message box, with
 * the item unchanged and the focus kept, or no box and a stored value equal to the typed decimal.
 */
#include "platform/text/runtime.h"
#include "tests/platform/dw/views/views_fixture.h"
#include "tests/support/message_recorder.h"

#include <QLineEdit>
#include <QTest>

namespace {

/// The sale form with its ID shown and editable, so that a whole-number field
/// takes typing too.
class EntryRangeTest : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(640, 360);
        control = new dw::DataWindow(window.get());
        control->setGeometry(10, 10, 600, 320);
        dw::DataWindowDefinition d = saleForm();
        // Column 0, the ID, gets a place, a width and a tab order so that it has an editor to type
        // into.
        d.columns[0].visible = true;
        d.columns[0].x = 421;
        d.columns[0].y = 820;
        d.columns[0].width = 741;
        d.columns[0].tabOrder = 5;
        control->setDefinition(d);
        control->SetTransObject(trans);
        ASSERT_EQ(control->Retrieve(1), 1);
        window->show();
        // Clicks only give focus in the active window, so SetUp waits until the window is active.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Null when the column's editor is no QLineEdit; each case checks for that.
    QLineEdit* line(const char* column) const {
        return qobject_cast<QLineEdit*>(control->editorWidget(QString::fromUtf8(column)));
    }

    std::unique_ptr<QWidget> window;
    dw::DataWindow* control = nullptr;
};

TEST_F(EntryRangeTest, NumbersTooLargeForTheirColumnAreRefusedWithTheValidationMessage) {
    struct Case {
        const char* column;
        QString typed;
        bool refused;
    };
    // The ID takes 9223372036854775807, the largest 64-bit signed integer, but refuses one more
    // and twenty nines. qty takes a 301-digit number but refuses 400 nines of either sign.
    const Case cases[] = {
        {"qty", QString(400, u'9'), true},
        {"price", QStringLiteral("1") + QString(320, u'0') + QStringLiteral(".5"), true},
        {"qty", QStringLiteral("-") + QString(400, u'9'), true},
        {"qty", QStringLiteral("1") + QString(300, u'0'), false},
        {"id", QStringLiteral("9223372036854775808"), true},
        {"id", QStringLiteral("99999999999999999999"), true},
        {"id", QStringLiteral("9223372036854775807"), false},
    };
    for (const Case& c : cases) {
        // Created for each case, so its count covers only this case's message boxes.
        MessageRecorder boxes;
        QLineEdit* edit = line(c.column);
        ASSERT_NE(edit, nullptr) << c.column;
        const Value before = control->GetItemValue(1, c.column);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(edit->hasFocus()) << c.column;
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Tab);
        const std::string what = std::string(c.column) + " " + c.typed.left(24).toStdString();
        if (c.refused) {
            ASSERT_EQ(boxes.count(), 1) << what;
            EXPECT_EQ(boxes.last().title, "数据窗口错误") << what;
            EXPECT_EQ(boxes.last().text, QStringLiteral("项目 '%1' 不能通过有效性检查。").arg(c.typed))
                << what;
            EXPECT_EQ(control->GetItemValue(1, c.column), before) << what;
            EXPECT_EQ(QApplication::focusWidget(), edit) << what;
        } else {
            EXPECT_EQ(boxes.count(), 0) << what;
            // Compared with rt::Dec's reading of the same typed text.
            EXPECT_EQ(control->GetItemValue(1, c.column).toReal(), rt::Dec(c.typed)) << what;
        }
        // Leave the field with a value it takes, for the next case.
        if (edit->hasFocus()) {
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("1"));
            QTest::keyClick(edit, Qt::Key_Tab);
        }
    }
}

} // namespace
