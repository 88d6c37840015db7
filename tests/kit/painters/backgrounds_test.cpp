/*
 * Paints each toolbar-strip gradient style onto a test surface and checks single pixels: the
 * border colour on the outer ring, the surface's white where the bands leave it, flat colours and
 * stepped shades whose values the tests work out. Each test hands the painter a device context
 * with of_sethdc before painting, and the painter's n_theme computes the lightened and mixed
 * colours the pixels are compared with.
 */
#include "kit/painters/n_cst_toolbarstrip_gradient.h"

#include "tests/kit/painters/surface.h"

#include <gtest/gtest.h>

using painters::test::inkBox;
using painters::test::px;
using painters::test::Surface;

namespace {

// Two gradient colours and a border colour shared by the tests; second is the colour the glass
// style's plate and lower band are checked against.
constexpr std::int32_t first = 0x00F8D2B9;
constexpr std::int32_t second = 0x00E0A060;
constexpr std::int32_t border = 0x00202020;
constexpr gdi::COLORREF white = 0x00FFFFFF;

// Turns the int32 colours the painter takes into COLORREF, the type px returns, so the comparisons
// match.
gdi::COLORREF colour(std::int32_t c) {
    return gdi::COLORREF(c);
}

TEST(PainterBackgrounds, VistaGlassPlateShowsOnlyAboveTheLowerBand) {
    Surface s(200, 40);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_vista3gradient(0x00123456, second, &s.widget, true, border, true);
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 0, 20), colour(border));
    EXPECT_EQ(px(img, 199, 20), colour(border));
    EXPECT_EQ(px(img, 100, 0), colour(border));
    EXPECT_EQ(px(img, 100, 39), colour(border));
    EXPECT_EQ(px(img, 100, 1), white);           // the first colour is replaced by white
    EXPECT_EQ(px(img, 100, 11), colour(second)); // plate, rows 11 and 12
    EXPECT_EQ(px(img, 2, 12), colour(second));
    EXPECT_EQ(px(img, 197, 12), colour(second));
    EXPECT_NE(px(img, 198, 12), colour(second)); // the plate stops one short of its right edge
    EXPECT_NE(px(img, 100, 10), colour(second)); // upper band above the plate
    EXPECT_EQ(px(img, 100, 13), colour(second)); // lower band starts in the second colour
    EXPECT_NE(px(img, 100, 30), colour(second)); // and shades back toward white
}

TEST(PainterBackgrounds, VistaGlassLowerBandCoversTheRoundedPlateBelowRow12) {
    // Client rectangle 0, 0, 200, 40 with a border: the lower band runs from row
    // 13 to row 38 (26 rows) from the second colour to white, over the plate
    // that reaches down to row 22. Row 15 is two of its 26 steps toward white.
    Surface s(200, 40);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_vista3gradient(first, second, &s.widget, true, border, true);
    const QImage& img = s.picture();
    // Moves a channel, scaled by 256, steps twenty-sixths of the way to 0xFF00 and scales back:
    // for 0x60 at 2 steps, 24576 + 40704 * 2 / 26 = 27707, and 27707 >> 8 = 108.
    auto towardWhite = [](int channel, int steps) {
        return (channel * 256 + (0xFF00 - channel * 256) * steps / 26) >> 8;
    };
    // COLORREF keeps red in the low byte, so second gives red 0x60, green 0xA0 and blue 0xE0.
    const gdi::COLORREF row15 = gdi::RGB(towardWhite(0x60, 2), towardWhite(0xA0, 2), towardWhite(0xE0, 2));
    EXPECT_EQ(row15, gdi::RGB(108, 167, 226));
    for (int x : {1, 2, 100, 197, 198})
        EXPECT_EQ(px(img, x, 15), row15) << x;
    // Row 22, the plate's lowest row, is 9 steps past row 13.
    EXPECT_EQ(px(img, 100, 22), gdi::RGB(towardWhite(0x60, 9), towardWhite(0xA0, 9), towardWhite(0xE0, 9)));
    EXPECT_EQ(px(img, 100, 12), colour(second)); // plate rows above the lower band stay flat
}

TEST(PainterBackgrounds, VistaEmbossedBandsLeaveTheRingInsideTheBorderToTheBrush) {
    Surface s(200, 100);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_vista1gradient(first, second, &s.widget, true, border, true);
    const QImage& img = s.picture();
    // The top corners just inside the border take the first colour lightened by 90.
    const gdi::COLORREF a = colour(p.n_theme.of_lightencolor(std::int32_t(90), first));
    EXPECT_EQ(px(img, 2, 2), a);
    EXPECT_EQ(px(img, 197, 2), a);
    EXPECT_EQ(px(img, 100, 53), colour(second));
    // Pixels just inside the border on all four sides, and the row just above the second-colour
    // row 53, stay in the surface's white.
    for (auto [x, y] : {std::pair{1, 50}, {198, 50}, {100, 1}, {100, 52}, {100, 98}})
        EXPECT_EQ(px(img, x, y), white) << x << "," << y;
    EXPECT_EQ(px(img, 0, 0), colour(border));
}

TEST(PainterBackgrounds, VistaOriginalFlatPartStartsAt53PercentOfTheFarCorner) {
    struct Case {
        int height;
        int top;
    };
    // The flat part starts at 53% of the far corner's row, rounded down: 0.53 * 40 = 21.2 gives
    // row 21 for height 41, and 0.53 * 100 gives row 53 for height 101.
    for (const Case c : {Case{41, 21}, Case{101, 53}}) {
        Surface s(120, c.height);
        n_cst_toolbarstrip_gradient p;
        p.of_sethdc(s.dc());
        p.of_vista2gradient(first, second, &s.widget, true, border, true);
        const std::int32_t b = p.n_theme.of_lightencolor(0.2, second);
        // The expected flat colour is second lightened by 0.2, passed through of_midcolor with
        // of_midcolor of itself and 0.
        const gdi::COLORREF flat = colour(p.n_theme.of_midcolor(b, p.n_theme.of_midcolor(b, 0)));
        const QImage& img = s.picture();
        EXPECT_EQ(px(img, 60, c.top), flat) << c.height;
        // The flat part reaches height - 3, the last row inside the ring.
        EXPECT_EQ(px(img, 60, c.height - 3), flat) << c.height;
        EXPECT_NE(px(img, 60, c.top - 1), flat) << c.height;
        EXPECT_EQ(px(img, 2, c.top), flat) << c.height;
        EXPECT_EQ(px(img, 1, c.top), white) << c.height; // the ring inside the border keeps the brush
    }
}

TEST(PainterBackgrounds, VistaOriginalWithoutBorderFillsFromTheLeftEdge) {
    Surface s(120, 41);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    // Without a border the flat part reaches column 0 at row 21 and the bottom-right pixel.
    p.of_vista2gradient(first, second, &s.widget, false, border, true);
    const std::int32_t b = p.n_theme.of_lightencolor(0.2, second);
    const gdi::COLORREF flat = colour(p.n_theme.of_midcolor(b, p.n_theme.of_midcolor(b, 0)));
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 0, 21), flat);
    EXPECT_EQ(px(img, 119, 40), flat);
}

TEST(PainterBackgrounds, CustomRunsTopToBottomWhateverTheFlagAndVistaStylesFollowIt) {
    for (bool horizontal : {true, false}) {
        Surface s(100, 40);
        n_cst_toolbarstrip_gradient p;
        p.of_sethdc(s.dc());
        // Either value of the direction flag gives rows of one colour, and with no border the
        // top-left pixel is the first colour itself.
        p.of_customgradient(0x000000FF, 0x00FF0000, &s.widget, false, border, horizontal);
        const QImage& img = s.picture();
        EXPECT_EQ(px(img, 0, 3), px(img, 99, 3)) << horizontal;
        EXPECT_EQ(px(img, 0, 0), 0x000000FFu);
    }
    Surface s(100, 40);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_vista3gradient(0, 0x00FF0000, &s.widget, false, border, false);
    const QImage& img = s.picture();
    EXPECT_NE(px(img, 1, 3), px(img, 90, 3)); // left to right
}

TEST(PainterBackgrounds, VistaGlassIgnoresTheFirstColour) {
    Surface a(80, 30);
    Surface b(80, 30);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(a.dc());
    // The same painter is pointed at a second surface; only the first colour differs between the
    // two paints.
    p.of_vista3gradient(0x00000000, second, &a.widget, true, border, true);
    p.of_sethdc(b.dc());
    p.of_vista3gradient(0x00FF00FF, second, &b.widget, true, border, true);
    EXPECT_EQ(a.picture(), b.picture());
}

TEST(PainterBackgrounds, ShortStripGetsNoTurnedOverPlate) {
    // 20 pixels high: the plate's bottom (19 - 16) lies above its top (1 + 10).
    Surface s(100, 20);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_customgradient(0x00FFFFFF, 0x000000FF, &s.widget, true, border, true);
    const QImage& img = s.picture();
    for (int y = 1; y < 19; ++y)
        EXPECT_EQ(px(img, 5, y), px(img, 50, y)) << y; // rows stay one colour: no plate anywhere
    // Row 5 is not the second colour, so the gradient is still drawn though no plate is.
    EXPECT_NE(px(img, 50, 5), 0x000000FFu);
}

TEST(PainterBackgrounds, MissingControlDrawsNothingInAnyStyle) {
    Surface s(50, 20);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    // Each style returns without drawing when given no control, and the border flag still reads
    // true after these calls.
    p.of_vista1gradient(first, second, nullptr, true, border, true);
    p.of_vista2gradient(first, second, nullptr, false, border, true);
    p.of_vista3gradient(first, second, nullptr, true, border, true);
    p.of_customgradient(first, second, nullptr, true, border, true);
    EXPECT_TRUE(p.ib_displayborder);
    EXPECT_TRUE(inkBox(s.picture()).isEmpty());
}

} // namespace
