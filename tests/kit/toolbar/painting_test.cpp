/*
 * Paints the main window's toolbar strip, with its real pictures, into an image and checks chosen
 * pixels against the blue theme's fixed values or the colours the strip reports. The fixture
 * points the picture lookup at the source folder before adding the main-window items. It grabs the
 * widget again after each change of style, theme, hover or press. On teardown it empties the
 * folder list so later tests find no pictures. Other tests check the picture files themselves,
 * that an unknown style still draws pictures, and that a disabled button loses most of its red.
 */
#include "tests/kit/toolbar/strip_fixture.h"

#include "platform/gdi/picture.h"
#include "tests/kit/theme_colours.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace toolbar::test;

namespace {

// Reads one pixel in the same colour form that of_getcolor and the theme table give, so the two
// compare directly with EXPECT_EQ.
gdi::COLORREF px(const QImage& image, QPoint p) {
    return gdi::fromQColor(image.pixelColor(p));
}

/// The main window's strip with the program's own pictures.
class StripPainting : public ::testing::Test {
protected:
    // The folders are set before the items are added, so relative picture paths such as
    // src\\add24.png can be found under the source directory.
    StripPainting() {
        gdi::setPictureFolders({QStringLiteral(KORVANE_SOURCE_DIR)});
        addMainWindowItems(*host);
    }
    // Emptying the folder list keeps this lookup from carrying over into tests that run
    // afterwards.
    ~StripPainting() override { gdi::setPictureFolders({}); }
    QImage picture() const { return host->grab().toImage(); }

    // Both sizes are in units, not pixels; Hosted passes them to the strip as unitwidth and
    // unitheight.
    Hosted host{1385, 104};
};

using kit::test::Rgb;

/// The blue theme of the strip, from its red, green and blue values.
constexpr Rgb blueTheme[] = {
    {"BORDER", 108, 138, 181},      {"BACKGROUND1", 221, 236, 254}, {"BACKGROUND2", 129, 169, 226},
    {"BACKGROUND3", 182, 207, 242}, {"HIGHLIGHT1", 255, 245, 204},  {"HIGHLIGHT2", 255, 208, 145},
    {"HIGHLIGHTBORDER", 0, 0, 128}, {"SELECTED1", 254, 145, 78},    {"SELECTED2", 255, 211, 142},
    {"SEPARATOR", 106, 140, 203},   {"CAP", 59, 97, 156},
};

// Tests that use this compare pixels against fixed theme values, not against what the strip
// reports.
gdi::COLORREF blue(const char* key) {
    return kit::test::colourOf(blueTheme, key);
}

// Each key must be found under its upper-case spelling and its lower-case one, so the lookup in
// of_getcolor must ignore case.
TEST(StripColours, TheBlueThemeHasEveryColourItIsKnownBy) {
    Hosted host;
    host->of_settheme(u_cst_toolbarstrip::blue);
    for (const Rgb& c : blueTheme) {
        EXPECT_EQ(gdi::COLORREF(host->of_getcolor(c.key)), gdi::RGB(c.r, c.g, c.b)) << c.key;
        EXPECT_EQ(gdi::COLORREF(host->of_getcolor(QString::fromLatin1(c.key).toLower())),
                  gdi::RGB(c.r, c.g, c.b))
            << c.key;
    }
}

TEST_F(StripPainting, TheBlueThemeIsWhatTheStripPaints) {
    host->of_settheme(u_cst_toolbarstrip::blue);
    host->of_setstyle(u_cst_toolbarstrip::xp);
    // The column is 30 pixels from the right edge; row 0 there must be the border and row 1 the
    // top of the background.
    const int x = host->width() - 30;
    QImage image = picture();
    EXPECT_EQ(px(image, {x, 0}), blue("BORDER"));
    EXPECT_EQ(px(image, {x, 1}), blue("BACKGROUND1"));
    // A separator is a line in its own colour down the middle of its place.
    const toolbaritem& sep = host->toolbaritemsleft[5];
    // The separator's left x and the midpoint of its first two corner heights give a point on its
    // line.
    const QPoint line(sep.paintregion[0].px, (sep.paintregion[0].py + sep.paintregion[1].py) / 2);
    EXPECT_EQ(px(image, line), blue("SEPARATOR"));
    // Hot, then pressed.
    const toolbaritem& item = host->toolbaritemsleft[3];
    // One pixel right of the outline's top-left corner, on its top row; the row above is where the
    // highlight border is drawn.
    const QPoint inside(item.paintregion[0].px + 1, item.paintregion[0].py);
    moveTo(*host, centreOf(item));
    image = picture();
    EXPECT_EQ(px(image, inside), blue("HIGHLIGHT1"));
    EXPECT_EQ(px(image, inside - QPoint(0, 1)), blue("HIGHLIGHTBORDER"));
    press(*host, centreOf(item));
    image = picture();
    EXPECT_EQ(px(image, inside), blue("SELECTED1"));
    // Releasing and leaving clear the hot and pressed state, so the background checks below see no
    // highlighted item.
    release(*host, centreOf(item));
    leave(*host);
    // One colour, then the raised edge.
    host->of_displaysolidbackground(true);
    image = picture();
    EXPECT_EQ(px(image, {x, 1}), blue("BACKGROUND3"));
    host->of_displayraisedborder(true);
    image = picture();
    // Height() is in units and height() in pixels; the raised edge is three units above the
    // bottom, converted to pixels.
    EXPECT_EQ(px(image, {x, gdi::UnitsToPixelsY(host->Height() - 3)}), blue("CAP"));
}

// Each picture must be found through the folders the fixture set, be 24 by 24 pixels and carry an
// alpha channel.
TEST_F(StripPainting, TheMainWindowPicturesExistAt24Pixels) {
    for (const char* name : {"src\\import24.png", "src\\add24.png", "src\\edit24.png", "src\\delete24.png",
                             "src\\Search24.png", "src\\export24.png", "src\\refresh24.png"}) {
        const QString path = gdi::findPicture(name);
        ASSERT_FALSE(path.isEmpty()) << name;
        const QImage image(path);
        EXPECT_EQ(image.size(), QSize(24, 24)) << name;
        EXPECT_TRUE(image.hasAlphaChannel()) << name;
    }
}

TEST_F(StripPainting, SolidBackgroundBorderAndRaisedEdge) {
    host->of_setstyle(u_cst_toolbarstrip::xp);
    host->of_displaysolidbackground(true);
    QImage image = picture();
    const int right = host->width() - 1;
    EXPECT_EQ(px(image, {right - 20, 1}), std::uint32_t(host->of_getcolor("BACKGROUND3")));
    // Row 1 and the second-lowest row share one colour, so no gradient is drawn, while row 0 still
    // shows the border.
    EXPECT_EQ(px(image, {right - 20, host->height() - 2}), std::uint32_t(host->of_getcolor("BACKGROUND3")));
    EXPECT_EQ(px(image, {right - 20, 0}), std::uint32_t(host->of_getcolor("BORDER")));
    host->of_displayraisedborder(true);
    image = picture();
    const int edge = gdi::UnitsToPixelsY(host->Height() - 3);
    EXPECT_EQ(px(image, {right - 20, edge}), std::uint32_t(host->of_getcolor("CAP")));
    // With the raised edge on, the top row no longer shows the plain border colour.
    EXPECT_NE(px(image, {right - 20, 0}), std::uint32_t(host->of_getcolor("BORDER"))); // plain border off
}

TEST_F(StripPainting, GradientRunsFromTheFirstBackgroundColour) {
    host->of_setstyle(u_cst_toolbarstrip::xp);
    const QImage image = picture();
    const int x = host->width() - 30;
    EXPECT_EQ(px(image, {x, 1}), std::uint32_t(host->of_getcolor("BACKGROUND1")));
    // Only a difference from BACKGROUND1 near the bottom is checked; the gradient's end colour is
    // not.
    EXPECT_NE(px(image, {x, host->height() - 3}), std::uint32_t(host->of_getcolor("BACKGROUND1")));
}

TEST_F(StripPainting, UnknownStyleStillPaintsTheItems) {
    // Only styles xp and 1 are set elsewhere in these tests; under style 7 only the pictures are
    // checked.
    host->of_setstyle(7);
    const QImage image = picture();
    const toolbaritem& add = host->toolbaritemsleft[2];
    // The add picture's green plus lies in its lower right quarter.
    const QPoint p0(add.paintregion[0].px + 2, add.paintregion[0].py + 2);
    bool green = false;
    for (int y = 12; y < 24; ++y)
        for (int x = 12; x < 24; ++x) {
            const QColor c = image.pixelColor(p0 + QPoint(x, y));
            // Counts as green when green is above 140 and both red and blue are below 120.
            green = green || (c.green() > 140 && c.red() < 120 && c.blue() < 120);
        }
    EXPECT_TRUE(green);
}

TEST_F(StripPainting, HotAndPressedItemsInTheThemeColours) {
    // Colours are asked of the strip, so the check holds for whichever theme is current.
    host->of_setstyle(1);
    const toolbaritem& item = host->toolbaritemsleft[3];
    const QPoint c = centreOf(item);
    const QPoint inside(item.paintregion[0].px + 1, item.paintregion[0].py);
    moveTo(*host, c);
    QImage image = picture();
    EXPECT_EQ(px(image, inside), std::uint32_t(host->of_getcolor("HIGHLIGHT1")));
    EXPECT_EQ(px(image, inside - QPoint(0, 1)), std::uint32_t(host->of_getcolor("HIGHLIGHTBORDER")));
    press(*host, c);
    image = picture();
    EXPECT_EQ(px(image, inside), std::uint32_t(host->of_getcolor("SELECTED1")));
    release(*host, c);
    leave(*host);
    image = picture();
    // After the release and the leave, the item must no longer show the hot fill.
    EXPECT_NE(px(image, inside), std::uint32_t(host->of_getcolor("HIGHLIGHT1")));
}

TEST_F(StripPainting, DisabledButtonIsDrawnFaded) {
    const toolbaritem& item = host->toolbaritemsleft[4]; // 删除, a red cross
    const QPoint p0(item.paintregion[0].px + 2, item.paintregion[0].py + 2);
    // Returns the largest red-minus-green value over the 24-by-24 picture area, as a measure of
    // how red the cross is.
    const auto reddest = [&](const QImage& image) {
        int best = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const QColor c = image.pixelColor(p0 + QPoint(x, y));
                best = std::max(best, c.red() - c.green());
            }
        return best;
    };
    const int enabled = reddest(picture());
    // Item numbers start at 1, so number 5 is toolbaritemsleft[4], the cross measured above.
    host->of_setenabled(5, false);
    const int disabled = reddest(picture());
    // For example, with an enabled peak of 200, the disabled peak must stay below 110.
    EXPECT_LT(disabled, enabled / 2 + 10);
}

} // namespace
