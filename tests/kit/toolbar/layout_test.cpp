/*
 * Checks where u_cst_toolbarstrip places its buttons, separators, embedded controls and chevron,
 * read back in pixels through boxOf and paintregion. Sizes are given in layout units converted
 * from pixels, so expectations can be stated as exact pixel arithmetic. Each add or resize lays
 * the strip out again. Tests then check 2-pixel gaps, a 3-pixel top inset, a right group packed
 * from the far end and items that do not fit, which are hidden and listed in the chevron. The
 * cover tests register widgets of the window over the strip and check that the visible end, and so
 * the overflow, follows them.
 */
#include "tests/kit/toolbar/strip_fixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace toolbar::test;

namespace {

/// Units that convert to exactly `px` pixels across / down.
int unitsX(int px) {
    return gdi::PixelsToUnitsX(px);
}
int unitsY(int px) {
    return gdi::PixelsToUnitsY(px);
}

/// A horizontal strip 40 pixels high whose item area (width less the chevron)
/// is `itemArea` pixels wide, with 24-pixel pictures.
std::unique_ptr<Hosted> horizontalStrip(int itemArea) {
    // The chevron's width is added because of_getwidth leaves the chevron out, so the item area
    // comes to exactly itemArea pixels. of_setsize runs first because it changes the thickness,
    // which Resize then sets to 40.
    auto strip = std::make_unique<Hosted>();
    (*strip)->of_setsize(24);
    (*strip)->Resize(unitsX(itemArea) + (*strip)->chevron()->Width(), unitsY(40));
    return strip;
}

// With 24-pixel pictures a button is 30 wide and spans y 3 to 38. A takes 2..32 and B, after the
// 2-pixel gap, 34..64. il_leftendpoint is 2 past the last right edge, 66.
TEST(StripLayout, ButtonsPackFromTheLeftWithTwoPixelGaps) {
    auto host = horizontalStrip(300);
    u_cst_toolbarstrip* strip = host->strip;
    ASSERT_EQ(gdi::UnitsToPixelsX(strip->of_getwidth()), 300);
    strip->of_additem("A", "a.png");
    strip->of_additem("B", "b.png");
    const auto& items = strip->toolbaritemsleft;
    EXPECT_EQ(boxOf(items[0]), (Box{2, 3, 32, 38}));
    EXPECT_EQ(boxOf(items[1]), (Box{34, 3, 64, 38}));
    EXPECT_EQ(items[0].imagesize, 24);
    EXPECT_EQ(strip->il_leftendpoint, 66);
    EXPECT_FALSE(strip->ib_lefthidden);
    EXPECT_TRUE(strip->chevron()->isHidden());
}

// A shown label adds its measured width to the button. A spans 2 to 2+30+w1 and B starts 2 later.
// The left end point stays 2 past B's right edge.
TEST(StripLayout, ShownLabelWidensTheButtonByItsMeasuredWidth) {
    auto host = horizontalStrip(300);
    u_cst_toolbarstrip* strip = host->strip;
    strip->of_additem("导入", "a.png");
    strip->of_additem("刷新数据", "b.png");
    strip->of_displaytext(true);
    const int w1 = strip->of_gettextwidth("导入", false).px;
    const int w2 = strip->of_gettextwidth("刷新数据", false).px;
    ASSERT_GT(w2, w1);
    const auto& items = strip->toolbaritemsleft;
    EXPECT_EQ(boxOf(items[0]), (Box{2, 3, 2 + 30 + w1, 38}));
    EXPECT_EQ(boxOf(items[1]), (Box{4 + 30 + w1, 3, 4 + 60 + w1 + w2, 38}));
    EXPECT_EQ(items[1].textwidth, w2);
    EXPECT_EQ(strip->il_leftendpoint, 6 + 60 + w1 + w2);
}

// With a 50-pixel area, B would end at 64, so it is hidden but keeps its box, and a copy goes to
// the chevron. il_leftendpoint stops 2 past the last shown button, at 34.
TEST(StripLayout, ButtonPastTheItemAreaGoesToTheChevron) {
    auto host = horizontalStrip(50);
    u_cst_toolbarstrip* strip = host->strip;
    strip->of_additem("A", "a.png");
    strip->of_additem("B", "b.png");
    const auto& items = strip->toolbaritemsleft;
    EXPECT_FALSE(items[0].hidden);
    EXPECT_TRUE(items[1].hidden);
    EXPECT_EQ(boxOf(items[1]), (Box{34, 3, 64, 38})); // keeps its outline
    EXPECT_EQ(strip->il_leftendpoint, 34);
    EXPECT_TRUE(strip->ib_lefthidden);
    EXPECT_FALSE(strip->chevron()->isHidden());
    ASSERT_EQ(strip->chevron()->itoolbaritems.size(), 1);
    EXPECT_EQ(strip->chevron()->itoolbaritems[0].text, "B");
    EXPECT_TRUE(strip->chevron()->itoolbaritems[0].hidden);
}

// When even the first button overflows, il_leftendpoint keeps its previous value instead of
// dropping to 0.
TEST(StripLayout, LeftEndPointSurvivesWhenTheFirstButtonOverflows) {
    auto host = horizontalStrip(300);
    u_cst_toolbarstrip* strip = host->strip;
    strip->of_additem("A", "a.png");
    ASSERT_EQ(strip->il_leftendpoint, 34);
    strip->Resize(unitsX(20) + strip->chevron()->Width(), strip->Height());
    EXPECT_TRUE(strip->toolbaritemsleft[0].hidden);
    EXPECT_EQ(strip->il_leftendpoint, 34);
}

TEST(StripLayout, SeparatorIsAShortLineAndTakesFivePixels) {
    auto host = horizontalStrip(300);
    u_cst_toolbarstrip* strip = host->strip;
    strip->of_additem("A", "");
    strip->of_addseparator();
    strip->of_additem("B", "");
    const auto& items = strip->toolbaritemsleft;
    EXPECT_EQ(boxOf(items[0]), (Box{2, 3, 6, 38})); // no picture, no label: 4 wide
    EXPECT_EQ(items[0].imagesize, 0);
    EXPECT_EQ(items[0].textwidth, 0);
    ASSERT_EQ(items[1].paintregion.size(), 2);
    EXPECT_EQ(items[1].paintregion[0].px, 8);
    EXPECT_EQ(items[1].paintregion[0].py, 6);
    EXPECT_EQ(items[1].paintregion[1].px, 8);
    EXPECT_EQ(items[1].paintregion[1].py, 33);
    EXPECT_EQ(items[1].separatorcolor, strip->of_getcolor("SEPARATOR"));
    EXPECT_EQ(boxOf(items[2]).left, 13);
}

// With a 60-pixel area only A fits, so B and C go to the chevron. The control after them is never
// hidden. It is placed from the overflowing buttons' computed end.
TEST(StripLayout, EveryLaterButtonOverflowsButEmbeddedControlsNever) {
    auto host = horizontalStrip(60);
    u_cst_toolbarstrip* strip = host->strip;
    for (const char* t : {"A", "B", "C"})
        strip->of_additem(t, "x.png");
    auto* edit = new QLineEdit;
    edit->resize(40, 20);
    strip->of_addobject("", edit);
    const auto& items = strip->toolbaritemsleft;
    EXPECT_FALSE(items[0].hidden);
    EXPECT_TRUE(items[1].hidden);
    EXPECT_TRUE(items[2].hidden);
    EXPECT_FALSE(items[3].hidden);
    EXPECT_EQ(strip->chevron()->itoolbaritems.size(), 2);
    // Past the last button: 2 + 3 * 32, then 4 pixels before the control.
    EXPECT_EQ(edit->pos(), QPoint(98 + 4, 2));
}

// An embedded control's item is its label, with a three-point paint region from x 8 down to the
// full height of 40. The control follows at the label width plus 2 and then 4 more, at y 2, and
// becomes the strip's child.
TEST(StripLayout, EmbeddedControlSitsBehindItsLabel) {
    auto host = horizontalStrip(400);
    u_cst_toolbarstrip* strip = host->strip;
    strip->of_additem("A", "");
    auto* edit = new QLineEdit;
    edit->resize(50, 20);
    ASSERT_EQ(strip->of_addobject("库存", edit), 2);
    const toolbaritem& item = strip->toolbaritemsleft[1];
    const point label = strip->of_gettextwidth("库存", false);
    ASSERT_EQ(item.paintregion.size(), 3);
    EXPECT_EQ(item.paintregion[0].px, 8);
    EXPECT_EQ(item.paintregion[2].py, 40);
    EXPECT_EQ(item.textwidth, label.px);
    EXPECT_EQ(edit->pos(), QPoint(8 + label.px + 2 + 4, 2));
    EXPECT_EQ(edit->parentWidget(), strip);
}

// of_updatepoints colours items from il_index (the hot item's 1-based number) and the mouse state.
// The hot item gets HIGHLIGHT1 unless the button is down with the pointer still on it, which gives
// SELECTED1. A toggled item keeps HIGHLIGHT1 even when pressed. Other items get -1, meaning no
// fill.
TEST(StripLayout, PressedHotAndToggledColours) {
    auto host = horizontalStrip(300);
    u_cst_toolbarstrip* strip = host->strip;
    strip->of_additem("A", "a.png");
    strip->of_additem("B", "b.png");
    const auto& items = strip->toolbaritemsleft;
    const std::int32_t h1 = strip->of_getcolor("HIGHLIGHT1");
    const std::int32_t s1 = strip->of_getcolor("SELECTED1");
    struct Case {
        bool mousedown, mouseleave;
        std::int32_t moindex;
        bool toggle;
        std::int32_t want1;
    } cases[] = {
        {false, false, 0, false, h1}, // hot
        {true, false, 1, false, s1},  // pressed, pointer on it
        {true, false, 2, false, h1},  // pressed, pointer moved to another item
        {true, true, 1, false, h1},   // pressed, pointer off the strip
        {true, false, 1, true, h1},   // a latched button stays highlighted
    };
    for (const Case& c : cases) {
        strip->il_index = 1;
        strip->ib_mousedown = c.mousedown;
        strip->ib_mouseleave = c.mouseleave;
        strip->il_moindex = c.moindex;
        strip->toolbaritemsleft[0].toggle = c.toggle;
        strip->of_updatepoints();
        EXPECT_EQ(items[0].backcolor1, c.want1);
        EXPECT_EQ(items[0].bordercolor, strip->of_getcolor("HIGHLIGHTBORDER"));
        EXPECT_EQ(items[1].backcolor1, -1);
    }
}

// Moving the hot index to 0 clears both fills to -1 but leaves the border colour from the hot
// pass.
TEST(StripLayout, ItemWithoutStateKeepsItsBorderColour) {
    auto host = horizontalStrip(300);
    u_cst_toolbarstrip* strip = host->strip;
    strip->of_additem("A", "a.png");
    strip->il_index = 1;
    strip->of_updatepoints();
    strip->il_index = 0;
    strip->of_updatepoints();
    EXPECT_EQ(strip->toolbaritemsleft[0].backcolor1, -1);
    EXPECT_EQ(strip->toolbaritemsleft[0].backcolor2, -1);
    EXPECT_EQ(strip->toolbaritemsleft[0].bordercolor, strip->of_getcolor("HIGHLIGHTBORDER"));
}

// In a 30-wide vertical strip with 16-pixel pictures, a button spans x 2..28 and y 3..25. A button
// overflows unless 12 pixels stay free below it, so it is hidden at height 36 and shown at 37. The
// separator runs from x 5 to 24 at y 27, and B starts at 31.
TEST(StripLayout, VerticalButtonsStackDownwardsAndKeepTheFootFree) {
    Hosted host(137, 600);
    u_cst_toolbarstrip& strip = *host;
    ASSERT_EQ(strip.il_currentorientation, u_cst_toolbarstrip::vertical);
    strip.Resize(unitsX(30), unitsY(36));
    strip.of_additem("A", "a.png");
    const toolbaritem& a = strip.toolbaritemsleft[0];
    EXPECT_EQ(boxOf(a), (Box{2, 3, 28, 25}));
    EXPECT_TRUE(a.hidden); // 25 + 12 > 36
    strip.Resize(unitsX(30), unitsY(37));
    EXPECT_FALSE(strip.toolbaritemsleft[0].hidden);
    strip.of_addseparator();
    strip.of_additem("B", "b.png");
    strip.Resize(unitsX(30), unitsY(200));
    const auto& items = strip.toolbaritemsleft;
    ASSERT_EQ(items[1].paintregion.size(), 2);
    EXPECT_EQ(items[1].paintregion[0].px, 5);
    EXPECT_EQ(items[1].paintregion[0].py, 27);
    EXPECT_EQ(items[1].paintregion[1].px, 24);
    EXPECT_EQ(boxOf(items[2]).top, 31);
}

// A shown label lengthens a vertical button by 4, the measured label height, 2 and 5, while the
// width stays 2..28.
TEST(StripLayout, VerticalLabelAddsItsHeightAndFivePixels) {
    Hosted host(137, 600);
    u_cst_toolbarstrip& strip = *host;
    strip.Resize(unitsX(30), unitsY(300));
    strip.of_additem("导出", "a.png");
    strip.of_displaytext(true);
    const point text = strip.of_gettextwidth("导出", false);
    const toolbaritem& a = strip.toolbaritemsleft[0];
    EXPECT_EQ(boxOf(a), (Box{2, 3, 28, 3 + 16 + 4 + text.py + 2 + 5}));
    EXPECT_EQ(a.textheight, text.py);
    EXPECT_EQ(a.textwidth, text.px);
}

// Items are checked one by one: the sixth ends at 91 and is hidden, yet the separator after it, at
// 93, stays shown.
TEST(StripLayout, VerticalSeparatorAfterAnOverflowingButtonCanStillFit) {
    Hosted host(137, 600);
    u_cst_toolbarstrip& strip = *host;
    strip.Resize(unitsX(30), unitsY(100));
    strip.of_additem("", "a.png"); // 3..25
    strip.of_additem("", "a.png"); // 27..49
    strip.of_additem("", "a.png"); // 51..73
    strip.of_additem("", "");      // 75..79
    strip.of_additem("", "");      // 81..85
    strip.of_additem("", "");      // 87..91: 91 + 12 > 100
    strip.of_addseparator();       // at 93
    const auto& items = strip.toolbaritemsleft;
    EXPECT_FALSE(items[4].hidden);
    EXPECT_EQ(boxOf(items[5]).bottom, 91);
    EXPECT_TRUE(items[5].hidden);
    EXPECT_EQ(items[6].paintregion[0].py, 93);
    EXPECT_FALSE(items[6].hidden);
}

// A vertical strip refuses controls: of_addobject returns -1, adds no item and leaves the
// control's parent alone.
TEST(StripLayout, VerticalStripHidesEmbeddedControls) {
    Hosted host(137, 600);
    u_cst_toolbarstrip& strip = *host;
    auto* edit = new QLineEdit(&host.window);
    EXPECT_EQ(strip.of_addobject("x", edit), -1);
    EXPECT_EQ(edit->parentWidget(), &host.window);
    EXPECT_TRUE(strip.toolbaritemsleft.isEmpty());
}

// Forty buttons force overflow so the chevron shows. Horizontal: 59 wide at y 2, 4 from the right
// edge with a border or 2 without, 10 or 8 shorter than the strip. Vertical: 50 high at x 4, its
// bottom 8 up with a border or at the edge without, 8 or 6 narrower.
TEST(StripLayout, ChevronPlacementInAllFourCases) {
    struct Case {
        bool vertical;
        bool border;
        int x, y, width, height;
    } cases[] = {
        {false, true, 1385 - 59 - 4, 2, 59, 135 - 10},
        {false, false, 1385 - 59 - 2, 2, 59, 135 - 8},
        {true, true, 4, 600 - 50 - 8, 155 - 8, 50},
        {true, false, 4, 600 - 50, 155 - 6, 50},
    };
    for (const Case& c : cases) {
        Hosted host(c.vertical ? 100 : 1385, c.vertical ? 600 : 100);
        u_cst_toolbarstrip* strip = host.strip;
        strip->of_setsize(24);
        ASSERT_EQ(c.vertical ? strip->Width() : strip->Height(), c.vertical ? 155 : 135);
        strip->of_displayborder(c.border);
        for (int i = 0; i < 40; ++i)
            strip->of_additem(QString::number(i), "a.png");
        const u_cst_toolbarchevron& ch = *strip->chevron();
        ASSERT_FALSE(ch.isHidden());
        EXPECT_EQ(ch.X(), c.x) << c.vertical << c.border;
        EXPECT_EQ(ch.Y(), c.y) << c.vertical << c.border;
        EXPECT_EQ(ch.Width(), c.width) << c.vertical << c.border;
        EXPECT_EQ(ch.Height(), c.height) << c.vertical << c.border;
    }
}

// of_getheight leaves out the chevron only when horizontal (100 - 90 = 10). of_getwidth leaves out
// its 59 width.
TEST(StripLayout, ItemHeightForTheLayoutExcludesTheChevronOnlyWhenHorizontal) {
    Hosted vertical(100, 500);
    EXPECT_EQ(vertical->of_getheight(), 500);
    Hosted horizontal(498, 100);
    horizontal->Resize(498, 100);
    horizontal->chevron()->setHeight(90);
    EXPECT_EQ(horizontal->of_getheight(), 10);
    EXPECT_EQ(horizontal->of_getwidth(), 498 - 59);
}

// With no left items il_leftendpoint is 0. Right items pack leftward from 398, 2 inside the 400
// edge: R spans 376..398, the separator line sits at 372, and S ends 2 before it at 370.
TEST(StripLayout, RightGroupPacksFromTheFarEnd) {
    Hosted host(1000, 104);
    u_cst_toolbarstrip& strip = *host;
    strip.Resize(unitsX(400), unitsY(26));
    ASSERT_EQ(strip.il_leftendpoint, 0);
    strip.of_additem("R", "a.png", std::int16_t(u_cst_toolbarstrip::right));
    strip.of_addseparator(std::int16_t(u_cst_toolbarstrip::right));
    strip.of_additem("S", "a.png", std::int16_t(u_cst_toolbarstrip::right));
    const auto& items = strip.toolbaritemsleft;
    EXPECT_EQ(boxOf(items[0]), (Box{376, 3, 398, 24}));
    EXPECT_EQ(items[1].paintregion[0].px, 372); // 2 inside the edge at 374
    EXPECT_EQ(boxOf(items[2]), (Box{348, 3, 370, 24}));
    EXPECT_TRUE(strip.chevron()->isHidden());
}

// A right item overflows when it would reach past il_leftendpoint, 74. R1 at 96..118 fits, but R2
// at 72..94 does not. R2 and R3 are hidden and listed in adding order.
TEST(StripLayout, RightGroupItemReachingIntoTheLeftGroupOverflows) {
    Hosted host(1000, 104);
    u_cst_toolbarstrip& strip = *host;
    strip.Resize(unitsX(120), unitsY(26));
    strip.of_additem("L1", "a.png");
    strip.of_additem("L2", "a.png");
    strip.of_additem("L3", "a.png"); // ends at 2 + 3 * 24 = 74
    ASSERT_EQ(strip.il_leftendpoint, 74);
    strip.of_additem("R1", "a.png", std::int16_t(u_cst_toolbarstrip::right)); // 96..118
    strip.of_additem("R2", "a.png", std::int16_t(u_cst_toolbarstrip::right)); // 72..94: into the left group
    strip.of_additem("R3", "a.png", std::int16_t(u_cst_toolbarstrip::right));
    const auto& items = strip.toolbaritemsleft;
    EXPECT_FALSE(items[3].hidden);
    EXPECT_TRUE(items[4].hidden);
    EXPECT_TRUE(items[5].hidden);
    EXPECT_FALSE(strip.chevron()->isHidden());
    QStringList listed;
    for (const toolbaritem& it : strip.chevron()->itoolbaritems)
        listed << it.text;
    EXPECT_EQ(listed, (QStringList{"R2", "R3"}));
}

// Once a left item overflows, every right-group item goes to the chevron too. They are listed
// after the overflowing left items, separators included, even though R1 was added first.
TEST(StripLayout, LeftOverflowSendsTheWholeRightGroupToTheChevronAfterIt) {
    Hosted host(1000, 104);
    u_cst_toolbarstrip& strip = *host;
    strip.Resize(unitsX(60) + strip.chevron()->Width(), unitsY(26));
    strip.of_additem("R1", "a.png", std::int16_t(u_cst_toolbarstrip::right));
    strip.of_additem("L1", "a.png");
    strip.of_additem("L2", "a.png");
    strip.of_additem("L3", "a.png");
    strip.of_addseparator(std::int16_t(u_cst_toolbarstrip::right));
    QStringList listed;
    for (const toolbaritem& it : strip.chevron()->itoolbaritems)
        listed << (it.separator ? QStringLiteral("-") : it.text);
    EXPECT_EQ(listed, (QStringList{"L3", "R1", "-"}));
    EXPECT_TRUE(strip.toolbaritemsleft[0].hidden);
}

/// The labels of the buttons the chevron offers.
QStringList offered(const u_cst_toolbarstrip& strip) {
    QStringList out;
    for (const toolbaritem& it : strip.chevron()->itoolbaritems)
        out << (it.separator ? QStringLiteral("-") : it.text);
    return out;
}

/// A strip 300 pixels wide and 40 high with six buttons A..F of 30 pixels, 2
/// apart: the last ends at 192.
std::unique_ptr<Hosted> sixButtons() {
    // Each add lays the strip out again, so all six buttons fit and the chevron list starts empty.
    auto host = std::make_unique<Hosted>(1000, 104);
    (*host)->of_setsize(24);
    (*host)->Resize(unitsX(300), unitsY(40));
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        (*host)->of_additem(name, "a.png");
    return host;
}

// A control of the window standing over the strip's right part: the strip ends
// at its left edge while it is shown, whatever moves it, shows or hides it.
TEST(StripCover, ItemsUnderAShownCoverGoToTheChevronWhichStaysBeforeIt) {
    auto host = sixButtons();
    u_cst_toolbarstrip& strip = **host;
    ASSERT_TRUE(offered(strip).isEmpty());
    QWidget cover(&host->window);
    cover.setGeometry(150, 5, 100, 20);
    cover.show();
    // From registration on, moving, resizing, showing or hiding the cover lays the strip out again
    // without further calls; the checks below rely on that.
    strip.addCover(&cover);
    const auto chevronRight = [&strip] { return strip.chevron()->geometry().right(); };
    // The item area ends a chevron's width before the cover: D ends at 128, E at 160.
    EXPECT_EQ(strip.visibleEnd(), unitsX(150));
    EXPECT_EQ(offered(strip), (QStringList{"E", "F"}));
    EXPECT_FALSE(strip.chevron()->isHidden());
    EXPECT_LT(chevronRight(), 150);
    EXPECT_GT(strip.chevron()->x(), boxOf(strip.toolbaritemsleft[3]).right);

    cover.hide();
    EXPECT_EQ(strip.visibleEnd(), strip.Width());
    EXPECT_TRUE(offered(strip).isEmpty());
    EXPECT_TRUE(strip.chevron()->isHidden());

    cover.show();
    EXPECT_EQ(offered(strip), (QStringList{"E", "F"}));
    cover.move(110, 5); // the item area ends at 97: C ends at 96, D at 128
    EXPECT_EQ(offered(strip), (QStringList{"D", "E", "F"}));
    EXPECT_LT(chevronRight(), 110);
    cover.resize(100, 20);
    cover.move(100, 60); // below the strip: covers nothing
    EXPECT_TRUE(offered(strip).isEmpty());
    cover.move(-50, 5); // over the strip's start: nothing is left to show
    EXPECT_EQ(strip.visibleEnd(), 0);
    // With the visible end at 0, all six buttons are offered.
    EXPECT_EQ(offered(strip).size(), 6);
}

// A cover also sets where the right group starts: R packs from 2 before the cover's edge at 300,
// spanning 276..298.
TEST(StripCover, TheRightGroupPacksFromTheCoversEdge) {
    Hosted host(1000, 104);
    u_cst_toolbarstrip& strip = *host;
    strip.Resize(unitsX(400), unitsY(26));
    QWidget cover(&host.window);
    cover.setGeometry(300, 0, 80, 26);
    cover.show();
    strip.addCover(&cover);
    strip.of_additem("R", "a.png", std::int16_t(u_cst_toolbarstrip::right));
    EXPECT_EQ(boxOf(strip.toolbaritemsleft[0]), (Box{276, 3, 298, 24}));
}

// What lies beyond the parent's right edge cannot be seen either: a strip that
// runs past it keeps its items and its chevron inside.
TEST(StripCover, TheParentsRightEdgeCutsTheStripOff) {
    // Placing the strip so only its first 150 pixels lie inside the window has the same effect as
    // a cover at 150. The chevron stays inside the window, and moving back clears the overflow.
    auto host = sixButtons();
    u_cst_toolbarstrip& strip = **host;
    strip.Move(unitsX(host->window.width() - 150), 0);
    EXPECT_EQ(strip.visibleEnd(), unitsX(150));
    EXPECT_EQ(offered(strip), (QStringList{"E", "F"}));
    EXPECT_LE(strip.chevron()->geometry().right() + strip.x(), host->window.width() - 1);
    strip.Move(0, 0);
    EXPECT_TRUE(offered(strip).isEmpty());
}

// A vertical strip accepts the cover but ignores it: the visible end and of_getwidth stay at the
// full width.
TEST(StripCover, AVerticalStripIgnoresCovers) {
    Hosted host(100, 600);
    u_cst_toolbarstrip& strip = *host;
    ASSERT_EQ(strip.il_currentorientation, u_cst_toolbarstrip::vertical);
    QWidget cover(&host.window);
    cover.setGeometry(0, 0, 10, 10);
    cover.show();
    strip.addCover(&cover);
    EXPECT_EQ(strip.visibleEnd(), strip.Width());
    EXPECT_EQ(strip.of_getwidth(), strip.Width());
}

// A hidden item keeps its last box, and the next item is laid out from 2 as if the hidden one took
// no room.
TEST(StripLayout, InvisibleItemsKeepTheirFieldsAndTakeNoRoom) {
    auto host = horizontalStrip(300);
    u_cst_toolbarstrip* strip = host->strip;
    strip->of_additem("A", "a.png");
    strip->of_additem("B", "b.png");
    const Box before = boxOf(strip->toolbaritemsleft[0]);
    strip->of_setvisible(1, false);
    EXPECT_EQ(boxOf(strip->toolbaritemsleft[0]), before);
    EXPECT_EQ(boxOf(strip->toolbaritemsleft[1]).left, 2);
}

} // namespace

namespace {

// A right-group control ends 4 inside the edge at 398. Its label's paint region starts before the
// control by the label width plus 2, and 4 more.
TEST(StripLayout, RightEmbeddedControlEndsFourPixelsInsideTheEdgeWithItsLabelBefore) {
    Hosted host(1000, 104);
    u_cst_toolbarstrip& strip = *host;
    strip.Resize(gdi::PixelsToUnitsX(400), gdi::PixelsToUnitsY(26));
    auto* edit = new QLineEdit;
    edit->resize(50, 20);
    strip.of_addobject("库存", edit, std::int16_t(u_cst_toolbarstrip::right));
    strip.of_additem("R", "a.png", std::int16_t(u_cst_toolbarstrip::right));
    const point label = strip.of_gettextwidth("库存", false);
    EXPECT_EQ(edit->x() + edit->width(), 398 - 4);
    EXPECT_EQ(strip.toolbaritemsleft[0].paintregion[0].px, 398 - 50 - (label.px + 2) - 4);
    // The next item's right edge: moved left by label + 2 + 4 + control + 4.
    EXPECT_EQ(boxOf(strip.toolbaritemsleft[1]).right, 398 - (label.px + 2) - 4 - 50 - 4);
}

// Position 0 is taken by both passes. The left pass sets il_leftendpoint to 26 (2 + 22 + 2), and
// the right pass places it last, so its box ends at 376..398.
TEST(StripLayout, ItemOfNeitherGroupIsTakenByBothPassesTheRightOneLast) {
    Hosted host(1000, 104);
    u_cst_toolbarstrip& strip = *host;
    strip.Resize(gdi::PixelsToUnitsX(400), gdi::PixelsToUnitsY(26));
    strip.of_additem("X", "a.png", std::int16_t(0));
    EXPECT_EQ(boxOf(strip.toolbaritemsleft[0]), (Box{376, 3, 398, 24}));
    EXPECT_EQ(strip.il_leftendpoint, 26); // the left pass saw it first
}

} // namespace
