/*
 * Tests n_cst_tooltip, which makes one gdi tooltip window per object and registers controls or
 * window handles in it as tools with numeric ids, texts, rectangles, titles, colours and fonts.
 * The fixture routes the class's error reporter into a list, so error boxes are checked instead of
 * shown, and it reads a registered tool back through ToolTip_ToolAt. ShownTipTest works with the
 * tip Qt actually puts on screen, found through shownTip, after mouse messages are relayed through
 * of_relaymsg. The tests cover id numbering, text cutting, hot tips, missing common controls and
 * destruction. They also check that colours, font, title and tracking reach the shown tip.
 */
#include "kit/base/n_cst_tooltip.h"

#include "kit/base/u_canvas.h"
#include "platform/gdi/tooltip.h"
#include "platform/gdi/window.h"
#include "tests/support/shown_tip.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One error report, as the reporter received it.
struct Shown {
    QString title;
    QString text;
    n_cst_tooltip::Icon icon;
};

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every error report lands in shown. TearDown puts back an empty reporter and turns common
        // controls on again, since one test turns them off.
        n_cst_tooltip::setErrorReporter(
            [this](const QString& title, const QString& text, n_cst_tooltip::Icon icon) {
                shown.push_back({title, text, icon});
            });
        widget.resize(200, 30);
    }
    void TearDown() override {
        n_cst_tooltip::setErrorReporter({});
        gdi::setCommonControlsAvailable(true);
    }
    // Answers the text of the tool covering p on widget, or nothing when no tool covers p or its
    // text is empty, so an empty-text tool counts as no tip.
    std::optional<QString> tipAt(const n_cst_tooltip& tips, QPoint p) {
        const auto tool = gdi::ToolTip_ToolAt(tips.tipwindow(), gdi::windowHandle(&widget), p);
        if (!tool || tool->text.isEmpty())
            return std::nullopt;
        return tool->text;
    }

    std::vector<Shown> shown;
    QWidget widget;
};

/// How many of the tip's pixels are `colour`, read from its real painting.
int pixelsOf(QLabel* tip, QColor colour) {
    // grab renders the label as it paints, so the colours set on the tip are checked from real
    // pixels.
    const QImage image = tip->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

/// A kit control whose mouse events leave their message behind for a relay.
class Control : public u_canvas {
public:
    // Same size as the fixture's widget, so a rectangle over the left 100 pixels covers exactly
    // half of it.
    Control() { resize(200, 30); }
};

/// Hides any tip a test left on screen, so the next starts with none.
class ShownTipTest : public TooltipTest {
protected:
    void SetUp() override {
        TooltipTest::SetUp();
        QToolTip::hideText();
        // Lets the hide take effect before the test body runs.
        QApplication::processEvents();
    }
    void TearDown() override {
        QToolTip::hideText();
        TooltipTest::TearDown();
    }
};

TEST_F(TooltipTest, IdentifiersGrowAndARefusedRegistrationSpendsOne) {
    n_cst_tooltip tips;
    // Ids count up on every call, refused ones included: the nullptr call uses up id 2 and reports
    // one stop-sign error, so the next tool gets 3.
    EXPECT_EQ(tips.of_addtool(&widget, "", 16), 1);
    EXPECT_EQ(tips.of_addtool(nullptr, "x", 16), -1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].text, "Cannot register object in the toolwindow control!");
    EXPECT_EQ(shown[0].icon, n_cst_tooltip::Icon::StopSign);
    EXPECT_EQ(tips.of_addtool(&widget, "", 16), 3); // same control twice: two tools
}

TEST_F(TooltipTest, HandleFormFindsWindowsAlreadyListed) {
    n_cst_tooltip tips;
    QWidget other;
    const std::uint32_t hwnd = gdi::windowHandle(&other);
    EXPECT_EQ(tips.of_addtool(&widget, "", 16), 1);
    // The handle form answers the id a window already has instead of adding a tool, so after four
    // calls the tip holds only two tools.
    EXPECT_EQ(tips.of_addtool(hwnd, "", 16), 2);
    EXPECT_EQ(tips.of_addtool(hwnd, "", 16), 2);
    EXPECT_EQ(tips.of_addtool(std::uint32_t(gdi::windowHandle(&widget)), "", 16), 1);
    EXPECT_EQ(gdi::ToolTip_ToolCount(tips.tipwindow()), 2);
}

TEST_F(TooltipTest, EmptyTextShowsNothingUntilATextIsSet) {
    n_cst_tooltip tips;
    const int id = tips.of_addtool(&widget, "", 16);
    EXPECT_FALSE(tipAt(tips, {10, 10}));
    tips.of_settiptext(&widget, id, "Save");
    // A tool with no rectangle set covers the whole control up to its last pixel at 199,29, while
    // a zero rectangle covers nothing.
    EXPECT_EQ(tipAt(tips, {199, 29}), "Save");
    tips.of_updatetiprect(&widget, id, 0, 0, 0, 0);
    EXPECT_FALSE(tipAt(tips, {10, 10}));
}

TEST_F(TooltipTest, TextsAreCutWithoutSplittingASurrogatePair) {
    n_cst_tooltip tips;
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // The text is 119 units, then a two-unit character at units 120 and 121, then more. The tip
    // keeps exactly the 119 letters, so of_addtool cuts at 120 units and drops a pair that the cut
    // would split.
    const QString longText = QString(119, u'a') + face + QString(300, u'b');
    const int id = tips.of_addtool(&widget, longText, 16);
    EXPECT_EQ(tipAt(tips, {1, 1}), QString(119, u'a'));
    tips.of_settiptext(&widget, id, QString(300, u'c'));
    // of_settiptext cuts at 255 units, a longer limit than of_addtool uses. The direct cut of 254
    // units plus a pair likewise drops the pair, and a short text passes unchanged.
    EXPECT_EQ(tipAt(tips, {1, 1})->size(), 255);
    EXPECT_EQ(n_cst_tooltip::cut(QString(254, u'd') + face, 255), QString(254, u'd'));
    EXPECT_EQ(n_cst_tooltip::cut(QStringLiteral("中文提示"), 255), QStringLiteral("中文提示"));
}

TEST_F(TooltipTest, HotTipOfABlankOrHiddenItemLeavesNoEarlierText) {
    n_cst_tooltip tips;
    const int id = tips.of_addtool(&widget, "", 16);
    // A hot tip replaces the tool's text. Blank text, or true as the last argument, clears it
    // rather than leaving Print behind.
    tips.of_sethottip(&widget, id, "Print", false);
    EXPECT_EQ(tipAt(tips, {50, 10}), "Print");
    tips.of_sethottip(&widget, id, "   ", false);
    EXPECT_FALSE(tipAt(tips, {50, 10}));
    tips.of_sethottip(&widget, id, "Print", false);
    tips.of_sethottip(&widget, id, "Export", true);
    EXPECT_FALSE(tipAt(tips, {50, 10}));
}

TEST_F(TooltipTest, FailedCommonControlsLeaveNoTipWindow) {
    // Turned off before construction, so the constructor reports the failure once and keeps no tip
    // window. Adding then answers -1, while removing still answers 1.
    gdi::setCommonControlsAvailable(false);
    n_cst_tooltip tips;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error!");
    EXPECT_EQ(shown[0].text, "Could not Intialize Commom Windows Controls");
    EXPECT_EQ(tips.tipwindow(), 0u);
    EXPECT_EQ(tips.of_addtool(&widget, "", 16), -1);
    EXPECT_EQ(tips.of_removetool(&widget, 1), 1);
}

TEST_F(TooltipTest, DestroyingTheServiceDestroysItsTipWindow) {
    gdi::Handle tip = 0;
    {
        n_cst_tooltip tips;
        tip = tips.tipwindow();
        EXPECT_TRUE(gdi::IsToolTipWindow(tip));
        EXPECT_EQ(gdi::ToolTip_GetMaxTipWidth(tip), 328); // 1500 units
    }
    EXPECT_FALSE(gdi::IsToolTipWindow(tip));
    // The control's own window outlives the tip window.
    EXPECT_TRUE(gdi::IsWindow(gdi::windowHandle(&widget)));
}

TEST_F(ShownTipTest, RelayedMoveShowsTheToolUnderTheControlsMessage) {
    Control control;
    control.show();
    QApplication::processEvents();
    n_cst_tooltip tips;
    const int id = tips.of_addtool(&control, "", 16);
    tips.of_updatetiprect(&control, id, 0, 0, 100, 30); // the left half only
    tips.of_settiptext(&control, id, QStringLiteral("保存"));
    // The pointer rests elsewhere: the relay carries the control's own message.
    QCursor::setPos(3000, 3000);
    // Sends the move straight to the control and then relays it, so the tip reacts to the message
    // the control kept, not to the cursor position.
    const auto moveTo = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, control.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&control, &move);
        tips.of_relaymsg(&control);
    };
    moveTo({40, 10});
    QLabel* tip = shownTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), QStringLiteral("保存"));
    moveTo({150, 10}); // beyond the tool
    EXPECT_EQ(shownTip(), nullptr);
    // The last pixel inside the left-half rectangle still shows the tip.
    moveTo({99, 29});
    EXPECT_NE(shownTip(), nullptr);
}

TEST_F(ShownTipTest, ShownTipTakesTheColoursFontAndTitleSet) {
    widget.show();
    QApplication::processEvents();
    n_cst_tooltip tips;
    const int id = tips.of_addtool(&widget, "", 16);
    tips.of_settiptext(&widget, id, QStringLiteral("导出到表格"));
    tips.of_settipbkcolor(0x00FF0000);   // blue
    tips.of_settiptextcolor(0x000000FF); // red
    gdi::LOGFONT lf;
    // A height of -23 shows on the tip as a 23-pixel font.
    lf.lfHeight = -23;
    lf.lfFaceName = QStringLiteral("Tahoma");
    const gdi::Handle font = gdi::CreateFontIndirect(lf);
    tips.of_setfont(std::int32_t(font));
    EXPECT_EQ(tips.of_getfont(), std::int32_t(font));
    // The title is shown bold above the text, with its angle brackets escaped so they print as
    // text.
    tips.of_settiptitle(n_cst_tooltip::tti_info, QStringLiteral("说明 <1>"));
    // Here the cursor itself rests over the widget and the relay is called with no event sent.
    QCursor::setPos(widget.mapToGlobal(QPoint(20, 10)));
    tips.of_relaymsg(&widget);
    QLabel* tip = shownTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), QStringLiteral("<b>说明 &lt;1&gt;</b><br>导出到表格"));
    EXPECT_EQ(tip->font().pixelSize(), 23);
    // More than half of the tip's pixels must be the background colour.
    EXPECT_GT(pixelsOf(tip, Qt::blue), tip->width() * tip->height() / 2); // the background
    EXPECT_GT(pixelsOf(tip, Qt::red), 0);                                 // the text
    // A colour changed while the tip shows reaches it at once.
    tips.of_settipbkcolor(0x0000FF00);
    EXPECT_GT(pixelsOf(tip, Qt::green), tip->width() * tip->height() / 2);
    // So do a text colour and a font.
    tips.of_settiptextcolor(0x00FF0000); // blue
    EXPECT_GT(pixelsOf(tip, Qt::blue), 0);
    lf.lfHeight = -31;
    const gdi::Handle larger = gdi::CreateFontIndirect(lf);
    tips.of_setfont(std::int32_t(larger));
    EXPECT_EQ(tip->font().pixelSize(), 31);
    QToolTip::hideText();
    gdi::DeleteObject(font);
    gdi::DeleteObject(larger);
}

TEST_F(ShownTipTest, TrackingShowsTheTipAtItsPositionUntilItEnds) {
    widget.show();
    QApplication::processEvents();
    n_cst_tooltip tips;
    const int id = tips.of_addtool(&widget, "", 16);
    tips.of_settiptext(&widget, id, QStringLiteral("跟随"));
    // The cursor is far away, so a tip that shows must be placed by tracking, not by the pointer.
    QCursor::setPos(3000, 3000);
    tips.of_settipposition(300, 200);
    EXPECT_EQ(shownTip(), nullptr); // a position alone shows nothing
    tips.of_settrack(&widget, std::int16_t(id), true);
    QLabel* tip = shownTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), QStringLiteral("跟随"));
    const QPoint first = tip->pos();
    tips.of_settipposition(340, 260);
    ASSERT_NE(shownTip(), nullptr);
    // A tracked tip moves by exactly the change in the set position.
    EXPECT_EQ(shownTip()->pos() - first, QPoint(40, 60));
    tips.of_settrack(&widget, std::int16_t(id), std::nullopt); // null ends tracking
    EXPECT_EQ(shownTip(), nullptr);
    // Once tracking has ended, a new position shows nothing.
    tips.of_settipposition(100, 100);
    EXPECT_EQ(shownTip(), nullptr);
}

} // namespace
