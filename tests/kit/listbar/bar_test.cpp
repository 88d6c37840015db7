/*
 * Tests u_cst_buttonlistbar, a bar of picture buttons that lays out its items in button or list
 * style. It tracks hover through mouse capture, selects items through an asking handler and a
 * signal, and paints in one of several colour themes. ListBarFixture supplies open, which makes a
 * shown bar that already holds six items unless false is passed, along with moveTo, centreOf and
 * paint to drive pointer moves and pending layout. Expected colours come from the constants here
 * or from a table of red, green and blue values, compared both with of_getcolor and with painted
 * pixels. Layout tests check the item outlines in ast_point against caption heights measured the
 * way the bar measures them.
 */
#include "tests/kit/listbar/listbar_fixture.h"
#include "tests/kit/theme_colours.h"

#include "platform/gdi/imagelist.h"
#include "platform/gdi/theme.h"
#include "platform/gdi/units.h"
#include "platform/gdi/window.h"

#include <QFontMetrics>
#include <QMouseEvent>

namespace {

using listbar::test::ListBarFixture;

// Plate colours of the theme these tests run in, compared with al_backcolor1 or al_backcolor2 or
// with a painted pixel.
constexpr std::int32_t hover1 = 0xDCFFFF;
constexpr std::int32_t hover2 = 0x5BC0F7;
constexpr std::int32_t selected1 = 0x7CDBF7;
constexpr std::int32_t selected2 = 0x1596EE;
constexpr std::int32_t hoverselected1 = 0x087FE8;

/// The height the bar's layout measures for a caption at a width.
int measured(const QString& text, int width) {
    QWidget palette;
    // Draws with a separate gradient painter onto a memory DC and reads il_newheight, the height
    // the text wrapped to at width. The DC is deleted afterwards, so no drawing object is left
    // behind.
    n_cst_buttonlistbar_gradient p;
    const gdi::Handle dc = gdi::CreateCompatibleDC(0);
    p.of_sethdc(std::int32_t(dc));
    p.of_drawtext(&palette, text, 0, "tahoma", 11, false, 1, 0, 0, width, 0, false, false, false, true);
    gdi::DeleteDC(dc);
    return p.il_newheight;
}

// --- construction, themes, colours ---------------------------------------------

TEST_F(ListBarFixture, ConstructionTakesShapeThemeAndHidesBothArrows) {
    u_cst_buttonlistbar standalone;
    EXPECT_EQ(standalone.currentorientation(), u_cst_buttonlistbar::vertical); // designed taller than wide
    EXPECT_EQ(standalone.currenttheme(), u_cst_buttonlistbar::blue);           // a themed Vista-class desktop
    // Starts with home offset 20, size 24 and no picture list. Each arrow is hidden but already
    // placed: the up arrow spans the width and the down arrow ends at the bottom edge.
    EXPECT_EQ(standalone.homeoffset(), 20);
    EXPECT_EQ(standalone.currentsize(), 24);
    EXPECT_EQ(standalone.currentimagelist(), 0u);
    EXPECT_TRUE(standalone.uo_scrollup->isHidden());
    EXPECT_TRUE(standalone.uo_scrolldown->isHidden());
    EXPECT_TRUE(standalone.uo_scrollup->arrowup());
    EXPECT_FALSE(standalone.uo_scrolldown->arrowup());
    EXPECT_EQ(standalone.uo_scrollup->width(), standalone.width());
    EXPECT_EQ(standalone.uo_scrolldown->y() + standalone.uo_scrolldown->height(), standalone.height());
}

TEST_F(ListBarFixture, TheDesktopStyleChoosesTheStartingTheme) {
    // Each row sets a version, whether themes are on, and the colour the library answers for key
    // 1, 1, 3821. On 5.1 with themes on, three hint colours pick blue, silver and olive, and any
    // other picks classic. Themes off pick classic, 6.0 picks blue whatever the hint, and 5.0
    // picks classic.
    struct Case {
        int major, minor;
        bool themed;
        gdi::COLORREF hint;
        std::int32_t theme;
    } cases[] = {
        {5, 1, true, 0xE55400, u_cst_buttonlistbar::blue},
        {5, 1, true, 0xBEA3A4, u_cst_buttonlistbar::silver},
        {5, 1, true, 0x86B8AA, u_cst_buttonlistbar::olive},
        {5, 1, true, 0x123456, u_cst_buttonlistbar::classic},
        {5, 1, false, 0xE55400, u_cst_buttonlistbar::classic},
        {6, 0, true, 0, u_cst_buttonlistbar::blue},
        {5, 0, true, 0, u_cst_buttonlistbar::classic},
    };
    for (const Case& c : cases) {
        gdi::ThemeEnvironment env;
        env.majorVersion = c.major;
        env.minorVersion = c.minor;
        env.themeActive = env.appThemed = c.themed;
        env.themeData = true;
        env.colors[{1, 1, 3821}] = c.hint;
        gdi::setThemeEnvironment(env);
        u_cst_buttonlistbar b;
        EXPECT_EQ(b.currenttheme(), c.theme) << c.major << "." << c.minor << " " << std::hex << c.hint;
    }
    // Restores the default environment for the tests after this one.
    gdi::setThemeEnvironment(gdi::ThemeEnvironment{});
}

TEST_F(ListBarFixture, ColoursComeFromTheThemeColumnByKeyInAnyCase) {
    u_cst_buttonlistbar b;
    // Keys match without regard to case, and an unknown, empty or null key answers 0.
    EXPECT_EQ(b.of_getcolor("border"), 0xB58A6C);
    EXPECT_EQ(b.of_getcolor("ScrollBarSelectedBorder"), 0x800000);
    EXPECT_EQ(b.of_getcolor("NOSUCHKEY"), 0);
    EXPECT_EQ(b.of_getcolor(""), 0);
    EXPECT_EQ(b.of_getcolor(QString()), 0);
    struct Case {
        const char* name;
        std::int32_t theme;
        const char* key;
        std::int32_t colour;
    } cases[] = {
        {"Olive", u_cst_buttonlistbar::olive, "BACKGROUND1", 0xADD9CC},
        {"silver", u_cst_buttonlistbar::silver, "SELECTED1", 0x94E6FB},
        {"nonsense", u_cst_buttonlistbar::classic, "HOVER1", 0xD2BDB6},
        {"", u_cst_buttonlistbar::classic, "BORDER", 0x808080},
        {"default", u_cst_buttonlistbar::default_, "HOVER1", 0xFFFFFF},
        {"DEFAULT", u_cst_buttonlistbar::default_, "BACKGROUND1", 0},
    };
    // A theme name matches without regard to case, and of_settheme answers 1 even for an unknown
    // name, which falls back to classic as the empty name does. Every change leaves layout
    // pending.
    for (const Case& c : cases) {
        EXPECT_EQ(b.of_settheme(QString::fromLatin1(c.name)), 1);
        EXPECT_EQ(b.currenttheme(), c.theme) << c.name;
        EXPECT_EQ(b.of_getcolor(c.key), c.colour) << c.name << " " << c.key;
        EXPECT_TRUE(b.layoutpending());
    }
    // ITEMTEXT answers 0 in all five themes.
    for (std::int32_t theme :
         {u_cst_buttonlistbar::blue, u_cst_buttonlistbar::silver, u_cst_buttonlistbar::olive,
          u_cst_buttonlistbar::classic, u_cst_buttonlistbar::default_}) {
        b.of_settheme(theme);
        EXPECT_EQ(b.of_getcolor("itemtext"), 0);
    }
    // An unknown theme number is accepted as well, and then even BORDER answers 0.
    EXPECT_EQ(b.of_settheme(123), 1);
    EXPECT_EQ(b.of_getcolor("BORDER"), 0);
}

using kit::test::Rgb;

/// The blue theme of the bar, from its red, green and blue values.
constexpr Rgb blueTheme[] = {
    {"BORDER", 108, 138, 181},
    {"ITEMBORDER", 4, 56, 148},
    {"HOVER1", 255, 255, 220},
    {"HOVER2", 247, 192, 91},
    {"BACKGROUND1", 122, 161, 230},
    {"BACKGROUND2", 99, 117, 214},
    {"HOVERSELECTED1", 232, 127, 8},
    {"HOVERSELECTED2", 247, 219, 124},
    {"SELECTED1", 247, 219, 124},
    {"SELECTED2", 238, 150, 21},
    {"ITEMTEXT", 0, 0, 0},
    {"SCROLLBAR", 169, 199, 240},
    {"SCROLLBARSELECTED", 255, 238, 194},
    {"SCROLLBARBORDER", 127, 157, 185},
    {"SCROLLBARSELECTEDBORDER", 0, 0, 128},
};

// The expected COLORREF of key in the blue theme, built from the table's red, green and blue.
gdi::COLORREF blue(const char* key) {
    return kit::test::colourOf(blueTheme, key);
}

TEST_F(ListBarFixture, TheBlueThemeHasEveryColourItIsKnownBy) {
    u_cst_buttonlistbar b;
    b.of_settheme(u_cst_buttonlistbar::blue);
    for (const Rgb& c : blueTheme) {
        // Each key is asked for both as written and in lower case.
        EXPECT_EQ(gdi::COLORREF(b.of_getcolor(c.key)), gdi::RGB(c.r, c.g, c.b)) << c.key;
        EXPECT_EQ(gdi::COLORREF(b.of_getcolor(QString::fromLatin1(c.key).toLower())), gdi::RGB(c.r, c.g, c.b))
            << c.key;
    }
}

TEST_F(ListBarFixture, TheBlueThemeIsWhatTheBarPaints) {
    // Item 1 is selected and item 3 hovered before painting; hover needs the second of the two
    // moves.
    u_cst_buttonlistbar& b = open(150, 520);
    b.of_settheme(u_cst_buttonlistbar::blue);
    b.of_selectbutton(std::int32_t(1));
    moveTo(centreOf(3));
    moveTo(centreOf(3) + QPoint(1, 0));
    paint();
    QImage shot = b.grab().toImage();
    const auto at = [&](int x, int y) { return gdi::fromQColor(shot.pixelColor(x, y)); };
    // A plate's colour is read three pixels right of the item's first outline corner, on its top
    // row.
    const auto plate = [&](int item) {
        const auto& p = b.items().at(item - 1).ast_point;
        return at(p[0].px + 3, p[0].py);
    };
    // Pixel 0,0 is the border and pixel 1,1 the background inside it.
    EXPECT_EQ(at(0, 0), blue("BORDER"));
    EXPECT_EQ(at(1, 1), blue("BACKGROUND1"));
    EXPECT_EQ(plate(1), blue("SELECTED1"));
    EXPECT_EQ(plate(3), blue("HOVER1"));
    moveTo(centreOf(1));
    shot = b.grab().toImage();
    // Hovering the selected item turns its plate to the hover-selected colour.
    EXPECT_EQ(plate(1), blue("HOVERSELECTED1"));
}

// --- items ---------------------------------------------------------------------

TEST_F(ListBarFixture, ItemsAreNumberedInOrderAndResetStartsAgain) {
    u_cst_buttonlistbar& b = open(150, 500, false);
    // of_additem answers the new item's number. al_index and al_image follow that number, and each
    // item gets four outline points.
    EXPECT_EQ(b.of_additem("A", "src\\Hand_32.png"), 1);
    EXPECT_EQ(b.of_additem("B", "src\\buy32.png", QVariant(42)), 2);
    EXPECT_EQ(b.items().at(1).al_index, 2);
    EXPECT_EQ(b.items().at(1).al_image, 2);
    EXPECT_TRUE(b.items().at(1).ab_enabled);
    EXPECT_EQ(b.items().at(1).ast_point.size(), 4);
    EXPECT_EQ(b.of_gettext(2), "B");
    EXPECT_EQ(b.of_getarrayposition(2), 2);
    // Zero, a negative number and any number past the last item all give position 0, a null text
    // and null data.
    for (std::int32_t missing : {0, -1, 3, 99}) {
        EXPECT_EQ(b.of_getarrayposition(missing), 0) << missing;
        EXPECT_EQ(b.of_gettext(missing), QString()) << missing;
        EXPECT_TRUE(b.of_getdata(std::int16_t(missing)).isNull()) << missing;
    }
    // Reset empties the items and the picture list but keeps the home offset, and numbering for
    // items and pictures starts at 1 again.
    EXPECT_EQ(b.of_reset(), 1);
    EXPECT_TRUE(b.items().isEmpty());
    EXPECT_EQ(gdi::ImageList_GetImageCount(b.currentimagelist()), 0);
    EXPECT_EQ(b.homeoffset(), 20);
    EXPECT_EQ(b.of_additem("C", "src\\stock.png"), 1);
    EXPECT_EQ(b.items().at(0).al_image, 1);
}

TEST_F(ListBarFixture, DataStaysWithItsItemWhicheverFormAddedIt) {
    u_cst_buttonlistbar& b = open(150, 500, false);
    // Items added without data have null data, even next to items that carry some.
    b.of_additem("no data", "src\\Hand_32.png");
    b.of_additem("with data", "src\\buy32.png", QVariant(QStringLiteral("purchases")));
    b.of_additem("again none", "src\\stock.png");
    b.of_additem("number", "src\\money.png", QVariant(7));
    EXPECT_TRUE(b.of_getdata(1).isNull());
    EXPECT_EQ(b.of_getdata(2), QVariant(QStringLiteral("purchases")));
    EXPECT_TRUE(b.of_getdata(3).isNull());
    EXPECT_EQ(b.of_getdata(4), QVariant(7));
}

TEST_F(ListBarFixture, APictureThatCannotBeLoadedKeepsLaterPicturesInPlace) {
    u_cst_buttonlistbar& b = open(150, 400, false);
    b.of_setsize(36);
    // The missing picture still takes a slot, so Charts keeps picture number 2 and the list holds
    // two entries. al_image counts from 1 while the list counts from 0, so Charts is list entry 1
    // and the failed entry 0 is transparent.
    b.of_additem("Missing", "src\\no_such_picture.png");
    b.of_additem("Charts", "src\\analyse.png");
    paint();
    EXPECT_EQ(b.items().at(1).al_image, 2);
    EXPECT_EQ(gdi::ImageList_GetImageCount(b.currentimagelist()), 2);
    const QImage drawn = b.grab().toImage();
    const auto& p = b.items().at(1).ast_point;
    const QImage charts = gdi::ImageList_GetImage(b.currentimagelist(), 1);
    const QImage blank = gdi::ImageList_GetImage(b.currentimagelist(), 0);
    EXPECT_EQ(qAlpha(blank.pixel(18, 18)), 0);
    // The chart picture sits where the second item's picture goes, not a blank.
    const int x = (p[0].px + p[1].px - 36) / 2;
    const int y = p[0].py + 4;
    EXPECT_EQ(drawn.pixelColor(x + 18, y + 18).rgb(), charts.pixelColor(18, 18).rgb());
}

TEST_F(ListBarFixture, TextAndEnabledOperationsFindTheFirstMatch) {
    u_cst_buttonlistbar& b = open(150, 500, false);
    b.of_additem("Same", "src\\Hand_32.png");
    b.of_additem("Same", "src\\buy32.png");
    // of_setenabled matches the text without regard to case and changes only the first match.
    b.of_setenabled("SAME", false);
    EXPECT_FALSE(b.items().at(0).ab_enabled);
    EXPECT_TRUE(b.items().at(1).ab_enabled);
    b.of_settext("same", "x"); // changing by text keeps case
    EXPECT_EQ(b.of_gettext(1), "Same");
    // An exact-case match changes the first item only.
    b.of_settext("Same", "First");
    EXPECT_EQ(b.of_gettext(1), "First");
    EXPECT_EQ(b.of_gettext(2), "Same");
    paint();
    // An unknown number still answers 1 and leaves layout pending, and no item is added.
    EXPECT_EQ(b.of_settext(99, "ghost"), 1);
    EXPECT_TRUE(b.layoutpending());
    EXPECT_EQ(b.of_setenabled(99, false), 1);
    EXPECT_EQ(b.items().size(), 2);
}

// --- layout --------------------------------------------------------------------

TEST_F(ListBarFixture, ButtonLayoutStacksItemsAcrossTheWidth) {
    // In button style in a 200-wide bar, outlines run from x 10 to 190, and the first top is home
    // offset 20 units converted to pixels.
    u_cst_buttonlistbar& b = open(200, 600, false);
    b.of_setsize(36);
    b.of_additem("卖出记录", "src\\Hand_32.png");
    b.of_additem("进货记录", "src\\buy32.png");
    paint();
    const int h = measured("卖出记录", 180);
    const int y = gdi::UnitsToPixelsY(20);
    const auto& p = b.items().at(0).ast_point;
    EXPECT_EQ(p[0].px, 10);
    EXPECT_EQ(p[0].py, y);
    EXPECT_EQ(p[1].px, 190);
    // An item's bottom is its top plus the 36-pixel picture, the caption height h measured at 180
    // wide, 2 and 10, and the next item starts 2 pixels lower. With y = 20 and h = 14, item 1 ends
    // at 82 and item 2 starts at 84.
    EXPECT_EQ(p[2].py, y + 36 + h + 2 + 10);
    EXPECT_EQ(p[3].px, 10);
    EXPECT_EQ(b.items().at(1).ast_point[0].py, y + 36 + h + 2 + 12);
    EXPECT_FALSE(b.layoutpending());
    // Two items fit, so the down arrow stays hidden.
    EXPECT_FALSE(b.uo_scrolldown->isVisible());
}

TEST_F(ListBarFixture, ListLayoutRowsAreFourPixelsTallerThanPictureOrText) {
    u_cst_buttonlistbar& b = open(200, 600, false);
    b.of_setsize(36);
    b.of_additem("卖出记录", "src\\Hand_32.png");
    b.of_additem("一个很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长的名字",
                 "src\\buy32.png");
    b.of_setstyle(u_cst_buttonlistbar::list);
    paint();
    const int y = gdi::UnitsToPixelsY(20);
    const auto& first = b.items().at(0);
    EXPECT_EQ(first.ast_point[0].py, y);
    EXPECT_EQ(first.ast_point[2].py, y + 40); // the picture is taller than one line
    EXPECT_EQ(first.ast_point[2].px, 190);
    // The wrap width is the bar's 200 less 20 of margin, the 36-pixel picture and 8, which gives
    // 136 pixels.
    const int wrapped = measured(
        "一个很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长的名字", 200 - 20 - 36 - 8);
    ASSERT_GT(wrapped, 36);
    const auto& second = b.items().at(1);
    EXPECT_EQ(second.al_textheight, wrapped);
    // Rows are 2 pixels apart: the first ends at y + 40 and the second starts at y + 42, each row
    // being 4 taller than the larger of its picture and text.
    EXPECT_EQ(second.ast_point[0].py, y + 42);
    EXPECT_EQ(second.ast_point[2].py, y + 42 + wrapped + 4);
}

TEST_F(ListBarFixture, AWideBarStandsItsButtonsSideBySide) {
    // Any bar not taller than wide, a square one included, takes horizontal shape.
    u_cst_buttonlistbar b(nullptr, QSize(300, 60));
    EXPECT_EQ(b.currentorientation(), u_cst_buttonlistbar::horizontal);
    EXPECT_EQ(u_cst_buttonlistbar(nullptr, QSize(60, 60)).currentorientation(),
              u_cst_buttonlistbar::horizontal);
    b.of_additem("一个比较长的名字", "src\\Hand_32.png");
    b.of_additem("", "src\\buy32.png");
    b.grab();
    const int wide = b.of_gettextwidth("一个比较长的名字");
    ASSERT_GT(wide, 24);
    // An empty caption measures 4, so the 24-pixel picture sets that button's width.
    EXPECT_EQ(b.of_gettextwidth(""), 4);
    const auto& p1 = b.items().at(0).ast_point;
    const auto& p2 = b.items().at(1).ast_point;
    EXPECT_EQ(p1[0].px, 10);
    EXPECT_EQ(p1[0].py, 10);
    // Buttons run left to right from x 10 with 12 between them, and they fill y 10 to 50 in the
    // 60-high bar.
    EXPECT_EQ(p1[2].px, 10 + wide);
    EXPECT_EQ(p1[2].py, 50);
    EXPECT_EQ(p2[0].px, 10 + wide + 12);
    EXPECT_EQ(p2[2].px, 10 + wide + 12 + 24); // the picture is wider than an empty label
    EXPECT_TRUE(b.uo_scrolldown->isHidden());
}

TEST_F(ListBarFixture, AnySizeIsStoredAndOnlyTheFourSizesChooseAPictureList) {
    u_cst_buttonlistbar& b = open(150, 500);
    const std::uint32_t large = b.currentimagelist();
    // The filled bar's current picture list already holds its six pictures.
    EXPECT_EQ(gdi::ImageList_GetImageCount(large), 6);
    paint();
    // Size 20 is stored but is not one of the four list sizes, so the current picture list stays
    // as it was. Size 48 switches to a 48-pixel list holding the same six pictures.
    EXPECT_EQ(b.of_setsize(20), 1);
    EXPECT_EQ(b.currentsize(), 20);
    EXPECT_EQ(b.currentimagelist(), large);
    EXPECT_TRUE(b.layoutpending());
    b.of_setsize(48);
    int cx = 0;
    int cy = 0;
    ASSERT_TRUE(gdi::ImageList_GetIconSize(b.currentimagelist(), cx, cy));
    EXPECT_EQ(cx, 48);
    EXPECT_EQ(gdi::ImageList_GetImageCount(b.currentimagelist()), 6);
}

// --- pointer, hover, selection ---------------------------------------------------

TEST_F(ListBarFixture, HoverStartsWithTheSecondMove) {
    u_cst_buttonlistbar& b = open(150, 520);
    // The first move takes the mouse capture and sets no hover.
    moveTo(centreOf(2));
    EXPECT_TRUE(b.of_ismousecaptured());
    EXPECT_EQ(gdi::GetCapture(), b.handle());
    EXPECT_EQ(b.hoveredindex(), 0); // the first move only takes the capture
    moveTo(centreOf(2) + QPoint(1, 1));
    EXPECT_EQ(b.hoveredindex(), 2);
    EXPECT_TRUE(b.items().at(1).ab_mouseover);
    // Hover sets the item's two plate colours, and leaving the item sets them back to 0.
    EXPECT_EQ(b.items().at(1).al_backcolor1, hover1);
    EXPECT_EQ(b.items().at(1).al_backcolor2, hover2);
    moveTo(centreOf(3));
    EXPECT_EQ(b.hoveredindex(), 3);
    EXPECT_FALSE(b.items().at(1).ab_mouseover);
    EXPECT_EQ(b.items().at(1).al_backcolor1, 0);
    // A gap between two items hovers nothing.
    const auto& p3 = b.items().at(2).ast_point;
    // One pixel below item 3's outline lies in the gap before item 4. A hovered index of -1 means
    // inside the bar but over no item, unlike 0 after the pointer leaves.
    moveTo(75, p3[2].py + 1);
    EXPECT_EQ(b.hoveredindex(), -1);
    EXPECT_FALSE(b.items().at(2).ab_mouseover);
}

TEST_F(ListBarFixture, TheBandsAtTopAndBottomCountAsLeavingEvenWithoutArrows) {
    u_cst_buttonlistbar& b = open(150, 520);
    ASSERT_TRUE(b.uo_scrolldown->isHidden());
    const int band = b.uo_scrolldown->height();
    // Points halfway into the arrow band at the top and at the bottom both release the capture and
    // clear hover, even though the arrows are hidden.
    for (int y : {band / 2, b.height() - band / 2}) {
        moveTo(centreOf(1));
        moveTo(centreOf(1) + QPoint(0, 1));
        ASSERT_EQ(b.hoveredindex(), 1);
        moveTo(75, y);
        EXPECT_FALSE(b.of_ismousecaptured()) << y;
        EXPECT_EQ(b.hoveredindex(), 0) << y;
        EXPECT_FALSE(b.items().at(0).ab_mouseover) << y;
        moveTo(76, y); // the next move in the band takes the capture again, and loses it again
        EXPECT_TRUE(b.of_ismousecaptured()) << y;
        moveTo(77, y);
        EXPECT_FALSE(b.of_ismousecaptured()) << y;
    }
}

TEST_F(ListBarFixture, LeavingTheWindowDropsTheHover) {
    u_cst_buttonlistbar& b = open(150, 520);
    b.of_selectbutton(1);
    moveTo(centreOf(1));
    moveTo(centreOf(1) + QPoint(2, 0));
    EXPECT_EQ(b.items().at(0).al_backcolor1, hoverselected1);
    moveTo(b.width() + 100, 200); // over the window beside the bar
    EXPECT_FALSE(b.of_ismousecaptured());
    // Leaving sets the hovered index to 0 and gives the selected item its selected colour back.
    EXPECT_EQ(b.hoveredindex(), 0);
    EXPECT_TRUE(b.items().at(0).ab_selected);
    EXPECT_FALSE(b.items().at(0).ab_mouseover);
    EXPECT_EQ(b.items().at(0).al_backcolor1, selected1);
}

TEST_F(ListBarFixture, TheCurrentViewKeepsItsLookWhileThePointerPassesOverIt) {
    u_cst_buttonlistbar& b = open(150, 520);
    // Here selection is made by the item's text.
    b.of_selectbutton(QString::fromUtf8("卖出记录"));
    const auto plateOf = [&](int item) {
        const QImage shot = b.grab().toImage();
        const auto& p = b.items().at(item - 1).ast_point;
        return gdi::fromQColor(shot.pixelColor(p[0].px + 3, p[0].py));
    };
    ASSERT_EQ(plateOf(1), gdi::COLORREF(selected1));
    // The pointer comes in over 卖出记录 and runs on down over the next buttons.
    moveTo(centreOf(1));
    moveTo(centreOf(1) + QPoint(1, 0));
    EXPECT_EQ(plateOf(1), gdi::COLORREF(hoverselected1));
    moveTo(centreOf(2));
    // Once the pointer moves on, the selected item keeps its selected plate and the new item shows
    // hover.
    EXPECT_EQ(plateOf(1), gdi::COLORREF(selected1));
    EXPECT_EQ(plateOf(2), gdi::COLORREF(hover1));
    moveTo(centreOf(3));
    EXPECT_EQ(plateOf(1), gdi::COLORREF(selected1));
    moveTo(b.width() + 100, 200); // off the bar
    EXPECT_EQ(plateOf(1), gdi::COLORREF(selected1));
    EXPECT_EQ(b.selectedindex(), 1);
    EXPECT_TRUE(b.items().at(0).ab_selected);
}

TEST_F(ListBarFixture, APointerOnTheRightEdgeIsStillOverTheBarOnePastItHasLeft) {
    u_cst_buttonlistbar& b = open(150, 520);
    const int y = centreOf(2).y();
    // Precondition for the edge check: the bar's pixel width converts to its unitwidth.
    ASSERT_EQ(gdi::PixelsToUnitsX(b.width()), b.unitwidth());
    for (int beyond : {0, 1}) {
        moveTo(75, y);
        moveTo(76, y);
        ASSERT_TRUE(b.of_ismousecaptured()) << beyond;
        ASSERT_EQ(b.hoveredindex(), 2) << beyond;
        // The pointer crosses the right edge onto the window beside the bar; the
        // bar, holding the capture, hears of the move at that point.
        moveTo(b.width() + beyond, y);
        // The move's x coordinate sits in the low 16 bits of longparm.
        EXPECT_EQ(b.message().longparm & 0xFFFF, b.width() + beyond);
        if (beyond == 0) {
            EXPECT_TRUE(b.of_ismousecaptured()); // on the edge: still inside
            EXPECT_NE(b.hoveredindex(), 0);
        } else {
            EXPECT_FALSE(b.of_ismousecaptured()); // one past: left
            EXPECT_EQ(b.hoveredindex(), 0);
            EXPECT_FALSE(b.items().at(1).ab_mouseover);
        }
    }
}

TEST_F(ListBarFixture, DisabledItemsAreNeverHitNorSelected) {
    u_cst_buttonlistbar& b = open(150, 520);
    int changes = 0;
    // Counts selection signals to show that none fires.
    QObject::connect(&b, &u_cst_buttonlistbar::selectionChanged, [&] { ++changes; });
    b.of_setenabled(2, false);
    moveTo(centreOf(2));
    moveTo(centreOf(2) + QPoint(1, 0));
    EXPECT_EQ(b.hoveredindex(), -1);
    // Even a click on the disabled item selects nothing, and selecting it by number answers 0.
    QTest::mouseClick(&b, Qt::LeftButton, {}, centreOf(2) + QPoint(1, 0));
    EXPECT_EQ(b.selectedindex(), 0);
    EXPECT_EQ(b.of_selectbutton(std::int32_t(2)), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(ListBarFixture, AClickSelectsTheItemUnderThePointer) {
    u_cst_buttonlistbar& b = open(150, 520);
    QList<QPair<int, int>> changes;
    // Each signal carries the old and the new item number, 0 meaning none.
    QObject::connect(&b, &u_cst_buttonlistbar::selectionChanged, [&](std::int32_t from, std::int32_t to) {
        changes.append({from, to});
    });
    moveTo(centreOf(4));
    moveTo(centreOf(4) + QPoint(1, 0));
    QTest::mouseClick(&b, Qt::LeftButton, {}, centreOf(4) + QPoint(1, 0));
    EXPECT_EQ(b.selectedindex(), 4);
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{0, 4}}));
    // The clicked item shows the selected look, not the hovered one, until the pointer moves on.
    EXPECT_EQ(b.items().at(3).al_backcolor1, selected1);
    EXPECT_FALSE(b.items().at(3).ab_mouseover);
    // One move to item 5 and then a click are enough, because the click chooses whatever lies
    // under it.
    moveTo(centreOf(5));
    QTest::mouseClick(&b, Qt::LeftButton, {}, centreOf(5));
    EXPECT_EQ(changes.last(), (QPair<int, int>{4, 5}));
    EXPECT_FALSE(b.items().at(3).ab_selected);
    // The item that lost the selection has its plate colour cleared.
    EXPECT_EQ(b.items().at(3).al_backcolor1, 0);
}

TEST_F(ListBarFixture, AReleaseChoosesTheItemUnderItAndNothingElsewhere) {
    u_cst_buttonlistbar& b = open(150, 520);
    moveTo(centreOf(3));
    moveTo(centreOf(3) + QPoint(1, 0));
    ASSERT_EQ(b.hoveredindex(), 3);
    // Below the last item the release hits nothing: nothing is chosen.
    const QPoint belowItems(centreOf(6).x(), b.height() - 2);
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, belowItems);
    EXPECT_EQ(b.selectedindex(), 0);
    // The pointer reaches item 5 with no move of its own in between (the
    // platform merged the moves): the click still chooses item 5.
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, centreOf(5));
    EXPECT_EQ(b.selectedindex(), 5);
    EXPECT_EQ(b.hoveredindex(), 5);
}

TEST_F(ListBarFixture, OneMoveIntoTheBarThenAClickChoosesTheItem) {
    u_cst_buttonlistbar& b = open(150, 520);
    // A single move into the bar only takes the capture; the click that
    // follows at once must still choose the item it lands on.
    moveTo(centreOf(4));
    // At most 0, because a single move sets no hover.
    ASSERT_LE(b.hoveredindex(), 0);
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, centreOf(4));
    EXPECT_EQ(b.selectedindex(), 4);
}

TEST_F(ListBarFixture, SelectionAsksFirstThenSetsTheItemsThenTells) {
    u_cst_buttonlistbar& b = open(150, 520);
    QStringList order;
    // The handler sees the old state before any item changes, and the signal then sees the new
    // selection, flag and plate colour. A return of 1 lets the change go ahead.
    b.setSelectionChangingHandler([&](std::int32_t from, std::int32_t to) {
        order << QString("changing %1->%2 selected %3 flag %4")
                     .arg(from)
                     .arg(to)
                     .arg(b.selectedindex())
                     .arg(b.items().at(to - 1).ab_selected);
        return 1;
    });
    QObject::connect(&b, &u_cst_buttonlistbar::selectionChanged, [&](std::int32_t from, std::int32_t to) {
        order << QString("changed %1->%2 selected %3 flag %4 colour %5")
                     .arg(from)
                     .arg(to)
                     .arg(b.selectedindex())
                     .arg(b.items().at(to - 1).ab_selected)
                     .arg(b.items().at(to - 1).al_backcolor2 == selected2);
    });
    EXPECT_EQ(b.of_selectbutton(QStringLiteral("库存余量")), 1);
    EXPECT_EQ(order,
              (QStringList{"changing 0->3 selected 0 flag 0", "changed 0->3 selected 3 flag 1 colour 1"}));
    order.clear();
    EXPECT_EQ(b.of_selectbutton(std::int32_t(3)), 1); // the same item again asks and tells again
    EXPECT_EQ(order,
              (QStringList{"changing 3->3 selected 3 flag 1", "changed 3->3 selected 3 flag 1 colour 1"}));
}

TEST_F(ListBarFixture, ARefusedChangeLeavesEverythingAsItWas) {
    u_cst_buttonlistbar& b = open(150, 520);
    b.of_selectbutton(std::int32_t(1));
    int told = 0;
    QObject::connect(&b, &u_cst_buttonlistbar::selectionChanged, [&] { ++told; });
    // A handler answering 0 refuses the change. of_selectbutton still answers 1, but nothing
    // changes and nothing is signalled.
    b.setSelectionChangingHandler([](std::int32_t, std::int32_t) { return 0; });
    EXPECT_EQ(b.of_selectbutton(std::int32_t(2)), 1);
    EXPECT_EQ(b.selectedindex(), 1);
    EXPECT_TRUE(b.items().at(0).ab_selected);
    EXPECT_FALSE(b.items().at(1).ab_selected);
    EXPECT_EQ(told, 0);
    b.setSelectionChangingHandler([](std::int32_t, std::int32_t) { return 2; }); // only 1 lets it through
    b.of_selectbutton(std::int32_t(2));
    EXPECT_EQ(b.selectedindex(), 1);
}

TEST_F(ListBarFixture, NumbersNoItemCarriesSelectNothingAndRaiseNothing) {
    u_cst_buttonlistbar& b = open(150, 520);
    int asked = 0;
    int told = 0;
    b.setSelectionChangingHandler([&](std::int32_t, std::int32_t) { return ++asked, 1; });
    QObject::connect(&b, &u_cst_buttonlistbar::selectionChanged, [&] { ++told; });
    // Numbers that name no item answer 0 and never ask the handler. An unknown text answers 1 and
    // likewise does nothing, as does of_mouseover on a missing item.
    for (std::int32_t n : {0, -1, 7, 99})
        EXPECT_EQ(b.of_selectbutton(n), 0) << n;
    EXPECT_EQ(b.of_selectbutton(QStringLiteral("没有这个")), 1);
    EXPECT_EQ(b.of_mouseover(99), 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(b.selectedindex(), 0);
    for (const buttons& item : b.items())
        EXPECT_FALSE(item.ab_selected || item.ab_mouseover);
}

TEST_F(ListBarFixture, ResetClearsTheCaptureFlagAndTheNextMoveEntersAgain) {
    u_cst_buttonlistbar& b = open(150, 520);
    moveTo(centreOf(1));
    moveTo(centreOf(1) + QPoint(1, 0));
    ASSERT_TRUE(b.of_ismousecaptured());
    // Reset clears the capture flag and the hover, while the window keeps the capture.
    b.of_reset();
    EXPECT_FALSE(b.of_ismousecaptured());
    EXPECT_EQ(gdi::GetCapture(), b.handle()); // the capture itself is not given back
    EXPECT_EQ(b.hoveredindex(), 0);
    // Refills the bar with the fixture's views and paints, so their outlines exist again.
    for (const listbar::test::View& v : listbar::test::views)
        b.of_additem(QString::fromUtf8(v.text), QString::fromLatin1(v.picture));
    paint();
    moveTo(centreOf(2)); // a fresh enter, then hover on the next move
    EXPECT_TRUE(b.of_ismousecaptured());
    EXPECT_EQ(b.hoveredindex(), 0);
    moveTo(centreOf(2) + QPoint(1, 0));
    EXPECT_EQ(b.hoveredindex(), 2);
}

TEST_F(ListBarFixture, AHoverBeforeThePaintKeepsTheLayoutDue) {
    // Six fixture items in a 600-high bar, with a seventh added after the first move.
    u_cst_buttonlistbar& b = open(150, 600);
    moveTo(centreOf(1));
    b.of_additem("新的", "src\\stock.png");
    // The move arrives before the bar could paint.
    const QPoint at = centreOf(1) + QPoint(1, 0);
    QCursor::setPos(b.mapToGlobal(at));
    QMouseEvent move(QEvent::MouseMove, at, b.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the move at once, before any paint can run.
    QApplication::sendEvent(&b, &move);
    ASSERT_EQ(b.hoveredindex(), 1);
    paint();
    const auto& p = b.items().last().ast_point;
    EXPECT_GT(p[2].py, p[0].py); // the new item got its outline
    // The seventh item's top is 2 pixels below item 6's fourth outline point, the same spacing the
    // other items have.
    EXPECT_EQ(p[0].py, b.items().at(5).ast_point[3].py + 2);
}

TEST_F(ListBarFixture, PaintingHoveringAndLayoutLeaveNoDrawingObjectBehind) {
    u_cst_buttonlistbar& b = open(150, 300);
    // Counted after open, so only the drawing objects made by the steps below are checked.
    const int objects = gdi::liveObjectCount();
    b.of_selectbutton(std::int32_t(2));
    moveTo(centreOf(1));
    moveTo(centreOf(1) + QPoint(1, 0));
    moveTo(centreOf(2));
    b.of_setstyle(u_cst_buttonlistbar::list);
    paint();
    b.of_setstyle(u_cst_buttonlistbar::button);
    paint();
    b.of_gettextwidth("宽度");
    b.grab();
    EXPECT_EQ(gdi::liveObjectCount(), objects);
}

TEST_F(ListBarFixture, AnEmptyBarPaintsAndTakesPointerAndClicks) {
    u_cst_buttonlistbar& b = open(150, 300, false);
    moveTo(50, 100);
    moveTo(51, 100);
    // In an empty bar, two moves leave the hovered index at -1, a click selects nothing, and
    // scrolling either way answers 1 without starting a scroll.
    EXPECT_EQ(b.hoveredindex(), -1);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(51, 100));
    EXPECT_EQ(b.selectedindex(), 0);
    EXPECT_EQ(b.of_scrolldown(), 1);
    EXPECT_EQ(b.of_scrollup(), 1);
    EXPECT_FALSE(b.scrolling());
    const QImage shot = b.grab().toImage();
    EXPECT_EQ(gdi::fromQColor(shot.pixelColor(0, 0)), gdi::COLORREF(b.of_getcolor("BORDER")));
    EXPECT_EQ(gdi::fromQColor(shot.pixelColor(1, 1)), gdi::COLORREF(b.of_getcolor("BACKGROUND1")));
}

TEST_F(ListBarFixture, PlatesShowOnlyBehindTheSelectedAndTheHoveredItem) {
    u_cst_buttonlistbar& b = open(150, 520);
    b.of_selectbutton(std::int32_t(1));
    moveTo(centreOf(3));
    moveTo(centreOf(3) + QPoint(1, 0));
    const QImage shot = b.grab().toImage();
    // Reads the pixel at item's plate position, dy rows below its top.
    const auto colourAt = [&](int item, int dy) {
        const auto& p = b.items().at(item - 1).ast_point;
        return gdi::fromQColor(shot.pixelColor(p[0].px + 3, p[0].py + dy));
    };
    EXPECT_EQ(colourAt(1, 0), gdi::COLORREF(selected1));
    EXPECT_EQ(colourAt(3, 0), gdi::COLORREF(hover1));
    // A plain item shows the bar's own background: the row's colour at the bar's left edge.
    const auto& p2 = b.items().at(1).ast_point;
    EXPECT_EQ(colourAt(2, 0), gdi::fromQColor(shot.pixelColor(1, p2[0].py)));
    // The pixel just left of the outline, five rows down, also matches the left-edge background,
    // so no plate reaches outside its item.
    EXPECT_EQ(gdi::fromQColor(shot.pixelColor(p2[0].px - 1, p2[0].py + 5)),
              gdi::fromQColor(shot.pixelColor(1, p2[0].py + 5)));
}

TEST_F(ListBarFixture, ResizingStretchesTheArrowsAndKeepsTheDownArrowAtTheBottom) {
    u_cst_buttonlistbar& b = open(150, 520);
    // Resizing stretches both arrows to 170 wide, keeps the up arrow at the top, and ends the down
    // arrow at the new bottom of 260.
    b.resize(170, 260);
    QApplication::processEvents();
    EXPECT_EQ(b.uo_scrollup->width(), 170);
    EXPECT_EQ(b.uo_scrolldown->width(), 170);
    EXPECT_EQ(b.uo_scrolldown->y() + b.uo_scrolldown->height(), 260);
    EXPECT_EQ(b.uo_scrollup->y(), 0);
    paint();
    EXPECT_TRUE(b.uo_scrolldown->isVisible()); // six items no longer fit
}

} // namespace
