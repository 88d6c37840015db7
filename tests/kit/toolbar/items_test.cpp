/*
 * Exercises the item bookkeeping and settings of u_cst_toolbarstrip through the Hosted fixture,
 * which builds a window with a strip in it and is dereferenced to reach the strip. Each test
 * builds a fresh Hosted, calls the strip's of_ methods and checks the fields they leave behind.
 * These cover the single toolbaritemsleft list, its 1-based numbering, name lookup rules, text
 * measurement, defaults, the theme picked from a faked desktop and the colour table. Tests that
 * change global gdi settings restore them before they end.
 */
#include "tests/kit/toolbar/strip_fixture.h"

#include "platform/gdi/imagelist.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/theme.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace toolbar::test;

namespace {

// Turns the item list into one string per item, with "-" for a separator, so a whole sequence can
// be compared in one assertion.
QStringList labels(const u_cst_toolbarstrip& strip) {
    QStringList out;
    for (const toolbaritem& it : strip.toolbaritemsleft)
        out << (it.separator ? QStringLiteral("-") : it.text);
    return out;
}

// Separators and buttons share one counter: each add returns the new item's 1-based position, so
// the third add returns 3 and sits at index 2. A button's tip text defaults to its label and it
// starts enabled in the left group with its label hidden; a separator starts disabled with no
// picture and picture number 0.
TEST(StripItems, OneNumberingForEveryKindOfItem) {
    Hosted host;
    EXPECT_TRUE(host->toolbaritemsleft.isEmpty());
    EXPECT_EQ(host->of_addseparator(), 1);
    EXPECT_EQ(host->of_addseparator(), 2);
    EXPECT_EQ(host->of_additem("Save", "save.png"), 3);
    const toolbaritem& save = host->toolbaritemsleft[2];
    EXPECT_EQ(save.tiptext, "Save");
    EXPECT_EQ(save.position, u_cst_toolbarstrip::left);
    EXPECT_TRUE(save.enabled);
    EXPECT_FALSE(save.displaytext);
    const toolbaritem& sep = host->toolbaritemsleft[0];
    EXPECT_FALSE(sep.enabled);
    EXPECT_TRUE(sep.image.isEmpty());
    EXPECT_EQ(sep.imageindex, 0);
}

// Passing right only sets the item's position field; the item is still appended to
// toolbaritemsleft and numbered in adding order. Removing an item and resetting the strip leave
// toolbaritemsright empty too.
TEST(StripItems, RightGroupItemsShareTheOneItemList) {
    Hosted host;
    EXPECT_EQ(host->of_additem("Left", "a.png"), 1);
    EXPECT_EQ(host->of_additem("Right", "b.png", std::int16_t(u_cst_toolbarstrip::right)), 2);
    EXPECT_EQ(host->of_addseparator(std::int16_t(u_cst_toolbarstrip::right)), 3);
    ASSERT_EQ(host->toolbaritemsleft.size(), 3);
    EXPECT_EQ(host->toolbaritemsleft[1].position, u_cst_toolbarstrip::right);
    EXPECT_EQ(host->toolbaritemsleft[2].position, u_cst_toolbarstrip::right);
    EXPECT_TRUE(host->toolbaritemsright.isEmpty()); // declared, never filled
    host->of_removeitem(QStringLiteral("Right"));
    host->of_reset();
    EXPECT_TRUE(host->toolbaritemsright.isEmpty());
}

// The fixture adds ten items in the order shown, numbered 1 to 10. Afterwards the strip is 135
// high, the thickness that of_setsize(24) gives in PictureSizeSetsTheThickness.
TEST(StripItems, MainWindowItemsTakeNumbersOneToTen) {
    Hosted host(1385, 104);
    addMainWindowItems(*host);
    EXPECT_EQ(labels(*host),
              (QStringList{"-", "导入", "新增", "修改", "删除", "-", "查询", "导出", "刷新", "-"}));
    EXPECT_EQ(host->toolbaritemsleft[1].tiptext, "导入淘宝记录");
    EXPECT_EQ(host->Height(), 135);
}

// Name lookups take the first item whose text matches ignoring case, so "save" reaches "Save" at
// index 1 but not "SAVE" at index 4. of_removeitem compares exactly: "save" removes nothing, while
// "Save" does. The empty name then removes the leading separator.
TEST(StripItems, NamesIgnoreCaseButRemovalIsExact) {
    Hosted host;
    host->of_addseparator();
    host->of_additem("Save", "a.png");
    host->of_additem("Open", "a.png");
    host->of_additem("Close", "a.png");
    host->of_additem("SAVE", "a.png");
    host->of_setenabled("save", false);
    EXPECT_FALSE(host->toolbaritemsleft[1].enabled);
    EXPECT_TRUE(host->toolbaritemsleft[4].enabled);
    host->of_toggle("save");
    EXPECT_TRUE(host->toolbaritemsleft[1].toggle);
    EXPECT_FALSE(host->toolbaritemsleft[4].toggle);
    host->of_removeitem("save");
    EXPECT_EQ(host->toolbaritemsleft.size(), 5);
    host->of_removeitem("Save");
    EXPECT_EQ(labels(*host), (QStringList{"-", "Open", "Close", "SAVE"}));
    host->of_removeitem("");
    EXPECT_EQ(labels(*host), (QStringList{"Open", "Close", "SAVE"}));
}

// For a name no item has, of_displaytext returns 0, while the other setters return 1 and change
// nothing. The getters return an empty picture name or false. The last two checks show lookups
// ignore case.
TEST(StripItems, ResultsForANameNoItemHas) {
    Hosted host;
    host->of_additem("Open", "a.png");
    EXPECT_EQ(host->of_displaytext("nothing", true), 0);
    EXPECT_EQ(host->of_setenabled("nothing", false), 1);
    EXPECT_EQ(host->of_setvisible("nothing", false), 1);
    EXPECT_EQ(host->of_toggle("nothing"), 1);
    EXPECT_EQ(host->of_settext("nothing", "x"), 1);
    EXPECT_EQ(host->of_setimage("nothing", "x.png"), 1);
    EXPECT_EQ(host->of_getimage("nothing"), "");
    EXPECT_FALSE(host->of_isenabled("nothing"));
    EXPECT_FALSE(host->of_isvisible("nothing"));
    EXPECT_FALSE(host->of_istoggleon("nothing"));
    EXPECT_EQ(host->of_getimage("open"), "a.png");
    EXPECT_TRUE(host->of_isenabled("OPEN"));
}

// Number overloads take 1-based positions. 0, negatives and anything past the count (3 with two
// items) return 0 and leave every field as it was. Number 2 returns 1 and hides the second item.
TEST(StripItems, NumberOutsideTheItemsChangesNothing) {
    Hosted host;
    host->of_additem("a", "a.png");
    host->of_additem("b", "b.png");
    const QList<toolbaritem> before = host->toolbaritemsleft;
    for (std::int32_t n : {0, -1, 3, 100}) {
        EXPECT_EQ(host->of_setvisible(n, false), 0) << n;
        EXPECT_EQ(host->of_setenabled(n, false), 0) << n;
        EXPECT_EQ(host->of_displaytext(n, true), 0) << n;
        EXPECT_EQ(host->of_settext(n, "x"), 0) << n;
        EXPECT_EQ(host->of_settiptext(n, "x"), 0) << n;
        EXPECT_EQ(host->of_toggle(n), 0) << n;
    }
    ASSERT_EQ(host->toolbaritemsleft.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const toolbaritem& it = host->toolbaritemsleft[i];
        EXPECT_EQ(it.text, before[i].text);
        EXPECT_EQ(it.visible, before[i].visible);
        EXPECT_EQ(it.enabled, before[i].enabled);
        EXPECT_EQ(it.toggle, before[i].toggle);
    }
    EXPECT_EQ(host->of_setvisible(2, false), 1);
    EXPECT_FALSE(host->toolbaritemsleft[1].visible);
}

// Setting text by name only stores it, so textwidth keeps the last layout's measure. The number
// overload lays the strip out again and measures the longer label.
TEST(StripItems, TextByNameWaitsForTheNextLayoutTextByNumberLaysOut) {
    Hosted host(1385, 104);
    host->of_additem("ab", "a.png");
    host->of_displaytext(true);
    const int before = host->toolbaritemsleft[0].textwidth;
    host->of_settext("ab", "a much longer label");
    EXPECT_EQ(host->toolbaritemsleft[0].textwidth, before);
    host->of_settext(1, "a much longer label");
    EXPECT_GT(host->toolbaritemsleft[0].textwidth, before);
}

// of_displaytext without a name applies to existing items only; a later item starts with its label
// hidden.
TEST(StripItems, LabelDisplayForAllLeavesNewButtonsWithout) {
    Hosted host;
    host->of_additem("a", "a.png");
    host->of_displaytext(true);
    host->of_additem("b", "b.png");
    EXPECT_TRUE(host->toolbaritemsleft[0].displaytext);
    EXPECT_FALSE(host->toolbaritemsleft[1].displaytext);
}

// of_toggle flips the state, so two calls restore it. Each of_setimage adds a picture even for the
// same file, so the picture number rises by one. of_reset returns 1 even on an empty strip and
// restarts item numbers at 1, but picture numbers keep counting to first + 2.
TEST(StripItems, ToggleTwiceAndPictureNumbersKeepCounting) {
    Hosted host;
    host->of_additem("a", "a.png");
    host->of_toggle(1);
    EXPECT_TRUE(host->of_istoggleon("a"));
    host->of_toggle(1);
    EXPECT_FALSE(host->of_istoggleon("a"));
    host->of_setimage("a", "b.png");
    const std::int32_t first = host->toolbaritemsleft[0].imageindex;
    host->of_setimage("a", "b.png");
    EXPECT_EQ(host->toolbaritemsleft[0].imageindex, first + 1);
    EXPECT_EQ(host->of_reset(), 1);
    EXPECT_EQ(host->of_reset(), 1);
    EXPECT_EQ(host->of_additem("c", "c.png"), 1);
    EXPECT_EQ(host->toolbaritemsleft[0].imageindex, first + 2);
}

TEST(StripItems, OwnerWindowIsFoundOnce) {
    Hosted host;
    EXPECT_EQ(host->iw_parent, &host.window);
    EXPECT_EQ(host->of_getwindow(), 0);
}

// of_addobject takes parentless controls as items. Removing one by name hides only that control,
// and of_reset hides the rest.
TEST(StripItems, RemovingOrResettingHidesEmbeddedControls) {
    Hosted host(1385, 104);
    auto* kept = new QLineEdit;
    auto* removed = new QLineEdit;
    host->of_addobject("keep", kept);
    host->of_addobject("drop", removed);
    ASSERT_FALSE(removed->isHidden());
    host->of_removeitem("drop");
    EXPECT_TRUE(removed->isHidden());
    EXPECT_FALSE(kept->isHidden());
    host->of_reset();
    EXPECT_TRUE(kept->isHidden());
}

// A picture that cannot be read still takes its number and a transparent slot, so red stays at
// index 1 in all four image lists. The second name differs from the file in case and uses a
// backslash, yet it is still found under the folder.
TEST(StripItems, UnreadablePictureKeepsLaterPicturesInPlace) {
    QTemporaryDir dir;
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(QDir(dir.path()).mkdir("src"));
    ASSERT_TRUE(red.save(dir.filePath("src/Red24.png")));
    gdi::setPictureFolders({dir.path()});
    Hosted host;
    EXPECT_EQ(host->of_addimage("missing.png"), 1);
    EXPECT_EQ(host->of_addimage("SRC\\red24.PNG"), 2);
    // The folder list is cleared as soon as the pictures are loaded, so later tests do not search
    // this temporary directory.
    gdi::setPictureFolders({});
    for (std::int32_t size : {16, 24, 32, 48}) {
        const gdi::Handle list = host->imagelist(size);
        ASSERT_EQ(gdi::ImageList_GetImageCount(list), 2) << size;
        EXPECT_EQ(gdi::ImageList_GetImage(list, 0).pixelColor(3, 3).alpha(), 0);
        EXPECT_EQ(gdi::ImageList_GetImage(list, 1).pixelColor(3, 3), QColor(Qt::red)) << size;
    }
}

// of_gettextwidth returns pixel width and height, each with 4 pixels of padding. Blank text
// measures as 1 by 50 layout units plus that padding.
TEST(StripText, BlankTextMeasuresAsTheEmptyBox) {
    Hosted host;
    const point p = host->of_gettextwidth("   ", false);
    EXPECT_EQ(p.px, gdi::UnitsToPixelsX(1) + 4);
    EXPECT_EQ(p.py, gdi::UnitsToPixelsY(50) + 4);
    const point label = host->of_gettextwidth("导出", false);
    EXPECT_GT(label.px, 4 + 10);
    EXPECT_GT(label.py, 4 + 8);
}

// The line height is the height of one line of the strip's font, at its size
// in pixels, in layout units, and follows every font change.
TEST(StripText, LineHeightIsOneLineOfTheStripsFont) {
    Hosted host;
    const struct {
        const char* face;
        std::int16_t size;
    } fonts[] = {{"Tahoma", 11}, {"微软雅黑", 20}, {"Tahoma", 6}};
    // The expected height uses the size as pixels, not points; 20 must give a taller line than 11,
    // and 6 a shorter one.
    std::vector<std::int32_t> heights;
    for (const auto& f : fonts) {
        host->of_setfontname(QString::fromUtf8(f.face));
        host->of_setfontsize(f.size);
        QFont font(QString::fromUtf8(f.face));
        font.setPixelSize(f.size);
        EXPECT_EQ(host->il_textheight, gdi::PixelsToUnitsY(QFontMetrics(font).height()))
            << f.face << " " << f.size;
        heights.push_back(host->il_textheight);
    }
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_LT(heights[2], heights[0]);
}

// Besides the font and border defaults, the mouse-leave tracking record has size 16 and targets
// the strip's own handle. of_settextposition(1) returns 1 and leaves textright current.
TEST(StripSettings, FreshStripDefaults) {
    Hosted host;
    EXPECT_EQ(host->fontname, "Tahoma");
    EXPECT_EQ(host->fontsize, 11);
    EXPECT_EQ(host->fontcolor, 0);
    EXPECT_FALSE(host->bold);
    EXPECT_TRUE(host->ib_displayborder);
    EXPECT_EQ(host->il_currentsize, 16);
    EXPECT_GT(host->il_id, 0);
    EXPECT_GT(host->il_textheight, 0);
    EXPECT_EQ(host->istr_trackmouseevent.cbSize, 16u);
    EXPECT_EQ(host->istr_trackmouseevent.dwFlags, u_cst_toolbarstrip::tme_leave);
    EXPECT_EQ(host->istr_trackmouseevent.hwndTrack, host->handle());
    EXPECT_EQ(host->of_settextposition(1), 1);
    EXPECT_EQ(host->il_currenttextposition, u_cst_toolbarstrip::textright);
}

// A strip wider than high is horizontal (1); any other shape, square included, is vertical (2).
TEST(StripSettings, OrientationComesFromTheShape) {
    struct Case {
        int w, h;
        std::int32_t want;
    } cases[] = {{498, 104, 1}, {80, 600, 2}, {100, 100, 2}, {1371, 96, 1}};
    for (const Case& c : cases) {
        Hosted host(c.w, c.h);
        EXPECT_EQ(host->il_currentorientation, c.want) << c.w << "x" << c.h;
    }
}

// of_setsize sets the strip's thickness, not its length: 24 makes a horizontal strip 135 high, and
// 20 leaves it at 135. A vertical strip goes from 121 wide to 263 with 48.
TEST(StripSettings, PictureSizeSetsTheThickness) {
    Hosted horizontal(498, 104);
    EXPECT_EQ(horizontal->Height(), 104);
    horizontal->of_setsize(24);
    EXPECT_EQ(horizontal->Height(), 135);
    EXPECT_EQ(horizontal->il_currentsize, 24);
    horizontal->of_setsize(20);
    EXPECT_EQ(horizontal->Height(), 135);
    EXPECT_EQ(horizontal->il_currentsize, 20);
    Hosted vertical(80, 600);
    EXPECT_EQ(vertical->Width(), 121);
    vertical->of_setsize(48);
    EXPECT_EQ(vertical->Width(), 263);
}

class StripTheme : public ::testing::Test {
protected:
    // The theme environment is global, so each test's fake is replaced by a default-constructed
    // one afterwards.
    void TearDown() override { gdi::setThemeEnvironment(gdi::ThemeEnvironment{}); }
};

// The theme is read once, at construction. Under 5.1 with styles on, the colour hint selects blue,
// silver or olive, and any other hint gives classic. With styles off the result is classic
// whatever the hint. 6.0 with no hint gives blue and 6.1 gives classic.
TEST_F(StripTheme, ChosenFromTheDesktopAtConstruction) {
    struct Case {
        int major, minor;
        bool styles;
        std::optional<gdi::COLORREF> hint;
        std::int32_t want;
    } cases[] = {
        {5, 1, true, 0x00E55400, u_cst_toolbarstrip::blue},
        {5, 1, true, 0x00BEA3A4, u_cst_toolbarstrip::silver},
        {5, 1, true, 0x0086B8AA, u_cst_toolbarstrip::olive},
        {5, 1, true, 0x00123456, u_cst_toolbarstrip::classic},
        {5, 1, false, 0x00E55400, u_cst_toolbarstrip::classic},
        {6, 0, true, std::nullopt, u_cst_toolbarstrip::blue},
        {6, 1, true, std::nullopt, u_cst_toolbarstrip::classic},
    };
    for (const Case& c : cases) {
        gdi::ThemeEnvironment env;
        env.majorVersion = c.major;
        env.minorVersion = c.minor;
        env.themeActive = c.styles;
        env.appThemed = c.styles;
        env.themeData = true;
        if (c.hint)
            env.colors[{1, 1, 3821}] = *c.hint;
        gdi::setThemeEnvironment(env);
        Hosted host;
        EXPECT_EQ(host->il_currenttheme, c.want) << c.major << "." << c.minor;
    }
}

// Colour keys ignore case but not spaces; unknown, empty or padded keys give 0. An unknown theme
// name falls back to classic. "DEFAULT" selects theme 0, whose colours are all 0. An unknown
// number is accepted with 1 and also answers 0.
TEST(StripColours, TableByKeyAndTheme) {
    Hosted host;
    host->of_settheme(u_cst_toolbarstrip::blue);
    EXPECT_EQ(host->of_getcolor("HIGHLIGHTBORDER"), 0x00800000);
    EXPECT_EQ(host->of_getcolor("border"), host->of_getcolor("BORDER"));
    EXPECT_EQ(host->of_getcolor("Border"), 0x00B58A6C);
    EXPECT_EQ(host->of_getcolor("HIGHLIGHT1"), 0x00CCF5FF);
    EXPECT_EQ(host->of_getcolor("CAP"), 0x009C613B);
    for (const char* bad : {" BORDER", "BORDER ", "", "FRAME"})
        EXPECT_EQ(host->of_getcolor(bad), 0) << bad;
    host->of_settheme("olive");
    EXPECT_EQ(host->il_currenttheme, 13626090);
    EXPECT_EQ(host->of_getcolor("HIGHLIGHT1"), 0x00CCF4FF);
    host->of_settheme("classic");
    EXPECT_EQ(host->of_getcolor("SELECTED1"), 0x00B59285);
    host->of_settheme("no such theme");
    EXPECT_EQ(host->il_currenttheme, u_cst_toolbarstrip::classic);
    host->of_settheme("DEFAULT");
    EXPECT_EQ(host->il_currenttheme, 0);
    EXPECT_EQ(host->of_getcolor("BACKGROUND1"), 0);
    EXPECT_EQ(host->of_settheme(12345), 1);
    EXPECT_EQ(host->of_getcolor("BORDER"), 0);
}

// Setters store values as given, a negative font size included. Turning the raised border on turns
// the plain border off. It stays off after the raised border is turned off, despite the
// of_displayborder(true) in between.
TEST(StripSettings, SettersStoreTheirValues) {
    Hosted host;
    EXPECT_EQ(host->of_setstyle(7), 1);
    EXPECT_EQ(host->il_currentstyle, 7);
    host->of_displayraisedborder(true);
    EXPECT_FALSE(host->ib_displayborder);
    EXPECT_TRUE(host->ib_raisedborder);
    host->of_displayborder(true);
    host->of_displayraisedborder(false);
    EXPECT_FALSE(host->ib_displayborder);
    host->of_setfontsize(-13);
    EXPECT_EQ(host->fontsize, -13);
    host->of_setfontname("Tahoma");
    EXPECT_EQ(host->fontname, "Tahoma");
}

} // namespace
