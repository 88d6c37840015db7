/*
 * Checks the shared painter routines through n_cst_toolbarstrip_gradient. Each test binds a
 * Surface's device context with of_sethdc, draws, then reads pixels back with px and inkBox. The
 * tests cover colour splitting, the bit helpers with optional arguments, the corner tables that
 * of_setdevicecontext lays out from a control's size, gradient fills, caption drawing and
 * measuring, etched lines, and whether GDI state is restored. Order matters in two places: a
 * context must be set before anything is drawn, and the two-argument of_verticalgradient repaints
 * the area that an earlier gradient call recorded.
 */
#include "kit/painters/n_cst_toolbarstrip_gradient.h"
#include "kit/painters/paintercore.h"

#include "platform/gdi/units.h"
#include "tests/kit/painters/surface.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using painters::test::px;
using painters::test::Surface;

namespace {

// Only the sign bit is set. It is used as bit 32 and as an operand that must survive AND and OR
// with itself.
constexpr std::int32_t intMin = std::numeric_limits<std::int32_t>::min();

// Drops the colour fields of a trivertex, so whole tables can be compared with EXPECT_EQ through
// the defaulted equality.
struct Point {
    std::int32_t x, y;
    friend bool operator==(const Point&, const Point&) = default;
};

// Keeps the table's order, so a wrong vertex order fails the comparison just as a wrong position
// does.
std::vector<Point> points(const std::array<trivertex, 4>& t) {
    std::vector<Point> out;
    for (const trivertex& v : t)
        out.push_back({v.x, v.y});
    return out;
}

// of_sethdc returns 1, and each routine draws into the context bound most recently. The vertical
// line appears only in the first picture and the horizontal line only in the second. Its box, 28
// rows starting at y 2, shows that the end point y 30 is not drawn.
TEST(PainterCore, RoutinesDrawIntoTheContextSetLast) {
    Surface first(40, 40);
    Surface second(40, 40);
    n_cst_toolbarstrip_gradient p;
    EXPECT_EQ(p.of_sethdc(first.dc()), 1);
    p.of_drawverticalline(10, 2, 10, 30, 0);
    EXPECT_EQ(p.of_sethdc(second.dc()), 1);
    p.of_drawhorizontalline(2, 20, 30, 20, 0);
    const QImage& one = first.picture();
    const QImage& two = second.picture();
    EXPECT_EQ(painters::test::inkBox(one), QRect(10, 2, 1, 28)); // the white companion is lost on white
    EXPECT_EQ(px(one, 10, 20), 0u);
    EXPECT_EQ(px(one, 20, 20), 0x00FFFFFFu);
    EXPECT_EQ(px(two, 20, 20), 0u);
    EXPECT_EQ(px(two, 10, 10), 0x00FFFFFFu);
}

// Each colour byte becomes a 16-bit intensity, shifted up by 8 bits, with red taken from the low
// byte. For example 0x40 gives 0x4000. In the 0x01FFFFFF case the top byte is not masked off, so
// blue becomes 0x1FF00.
TEST(PainterCore, SplitRgbGivesIntensities) {
    struct Case {
        std::int32_t colour, red, green, blue;
    };
    const Case cases[] = {{0x00FF8040, 0x4000, 0x8000, 0xFF00},
                          {0, 0, 0, 0},
                          {0x01FFFFFF, 0xFF00, 0xFF00, 0x1FF00},
                          {-1, -256, 0, 0}};
    for (const Case& c : cases) {
        // The outputs start at 1 rather than 0, so a channel the routine fails to write is caught
        // even when zero is expected.
        std::int32_t r = 1, g = 1, b = 1;
        PainterCore::of_splitrgb(c.colour, r, g, b);
        EXPECT_EQ(r, c.red) << c.colour;
        EXPECT_EQ(g, c.green) << c.colour;
        EXPECT_EQ(b, c.blue) << c.colour;
    }
    std::int32_t r = 0, g = 0, b = 0;
    // 0xFF00 does not fit a signed 16-bit value. Casting back to unsigned shows the bit pattern is
    // kept even though the signed value is negative.
    PainterCore::of_splitrgb(0xFF, r, g, b);
    EXPECT_EQ(std::uint16_t(std::int16_t(r)), 0xFF00); // a vertex keeps the 16-bit pattern
}

// of_getbit counts bits from 1, the least significant, up to 32. With 5 = binary 101, bits 1 and 3
// are set and bit 2 is clear. Bits 0 and -3 are out of range and read as false.
TEST(PainterCore, BitHelpers) {
    struct Bit {
        std::int32_t value;
        std::int16_t bit;
        bool set;
    };
    const Bit bits[] = {{5, 1, true},        {5, 2, false},  {5, 3, true},    {2147483647, 31, true},
                        {123456, 32, false}, {-1, 1, false}, {-1, 32, false}, {intMin, 32, true},
                        {5, 0, false},       {5, -3, false}};
    for (const Bit& b : bits)
        EXPECT_EQ(PainterCore::of_getbit(b.value, b.bit), b.set) << b.value << " bit " << b.bit;
    // A null value or a null bit number yields an empty optional, not false.
    EXPECT_FALSE(PainterCore::of_getbit(std::nullopt, 1).has_value());
    EXPECT_FALSE(PainterCore::of_getbit(5, std::nullopt).has_value());

    struct Pair {
        std::int32_t a, b, andResult, orResult;
    };
    const Pair pairs[] = {{12, 10, 8, 14},
                          {-1, 255, 0, -1},
                          {intMin, intMin, intMin, intMin},
                          {262144, 16, 0, 262160},
                          {1024, 1024, 1024, 1024},
                          {0, 0, 0, 0},
                          {intMin, 1, 0, intMin + 1},
                          {255, -1, 0, -1},
                          {-5, -3, 0, -1},
                          {intMin, -1, 0, -1},
                          {2147483647, 255, 255, 2147483647}};
    for (const Pair& p : pairs) {
        // For non-negative operands these match C++ & and |; for example 12 & 10 = 8 and 12 | 10 =
        // 14. Every row with a negative operand is pinned to the result listed in the table.
        EXPECT_EQ(PainterCore::of_bitwiseand(p.a, p.b), p.andResult) << p.a << " & " << p.b;
        EXPECT_EQ(PainterCore::of_bitwiseor(p.a, p.b), p.orResult) << p.a << " | " << p.b;
    }
    // The two helpers treat null differently: AND with null is empty, while OR with null returns
    // the other operand, here 3.
    EXPECT_FALSE(PainterCore::of_bitwiseand(std::nullopt, 3).has_value());
    EXPECT_EQ(PainterCore::of_bitwiseor(std::nullopt, 3), 3);
    EXPECT_EQ(PainterCore::of_bitwiseor(1, 4), 5);
}

// For every case boundrect is the control's client rectangle. With a border in the one-argument
// form, every table is inset by one pixel, so 200 x 40 becomes 1..199 by 1..39. The upper band
// keeps its bottom at 14, and the lower band's top moves from 12 to 13.
TEST(PainterCore, SetDeviceContextLaysOutTheTables) {
    struct Case {
        const char* what;
        int w, h;
        // Style 2 insets the corner table by one even without a border, and splits 100 rows into
        // bands 0..52 and 53..100.
        int form; // 1: one-argument form; 2: style 2
        bool border;
        std::vector<Point> corner, upper, lower;
    };
    const Case cases[] = {
        {"one-argument, no border",
         200,
         40,
         1,
         false,
         {{0, 0}, {200, 0}, {200, 40}, {0, 40}},
         {{0, 0}, {200, 0}, {200, 14}, {0, 14}},
         {{0, 12}, {200, 12}, {200, 40}, {0, 40}}},
        {"one-argument, border",
         200,
         40,
         1,
         true,
         {{1, 1}, {199, 1}, {199, 39}, {1, 39}},
         {{1, 1}, {199, 1}, {199, 14}, {1, 14}},
         {{1, 13}, {199, 13}, {199, 39}, {1, 39}}},
        {"style 2, no border",
         200,
         100,
         2,
         false,
         {{1, 1}, {199, 1}, {199, 99}, {1, 99}},
         {{0, 0}, {200, 0}, {200, 52}, {0, 52}},
         {{0, 53}, {200, 53}, {200, 100}, {0, 100}}},
        {"empty client area with border",
         0,
         0,
         1,
         true,
         {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}},
         {{1, 1}, {-1, 1}, {-1, 0}, {1, 0}},
         {{1, 0}, {-1, 0}, {-1, -1}, {1, -1}}},
    };
    for (const Case& c : cases) {
        n_cst_toolbarstrip_gradient p;
        QWidget control;
        control.resize(c.w, c.h);
        p.ib_displayborder = c.border;
        // The one-argument form can learn about the border only from ib_displayborder, which is
        // why the field is set before either call.
        ASSERT_TRUE(c.form == 1 ? p.of_setdevicecontext(&control)
                                : p.of_setdevicecontext(&control, 2, c.border));
        // The empty 0 x 0 case shows the insets are not clamped: right and bottom edges reach -1.
        EXPECT_EQ(p.boundrect(), (rect{0, 0, c.w, c.h})) << c.what;
        EXPECT_EQ(points(p.cornertable()), c.corner) << c.what;
        EXPECT_EQ(points(p.vistacorner1table()), c.upper) << c.what;
        EXPECT_EQ(points(p.vistacorner3table()), c.lower) << c.what;
    }
}

// With a border, style 2 leaves the corner table as it is without one. Only the bands move in by
// two pixels, to x 2..198, a top of 2 and a bottom of 98, while the 52/53 split stays.
TEST(PainterCore, StyleTwoWithBorderInsetsTheBandsByTwo) {
    n_cst_toolbarstrip_gradient p;
    QWidget control;
    control.resize(200, 100);
    ASSERT_TRUE(p.of_setdevicecontext(&control, 2, true));
    EXPECT_EQ(points(p.cornertable()), (std::vector<Point>{{1, 1}, {199, 1}, {199, 99}, {1, 99}}));
    EXPECT_EQ((Point{p.vistacorner1table()[0].x, p.vistacorner1table()[0].y}), (Point{2, 2}));
    EXPECT_EQ((Point{p.vistacorner1table()[2].x, p.vistacorner1table()[2].y}), (Point{198, 52}));
    EXPECT_EQ((Point{p.vistacorner3table()[0].x, p.vistacorner3table()[0].y}), (Point{2, 53}));
    EXPECT_EQ((Point{p.vistacorner3table()[2].x, p.vistacorner3table()[2].y}), (Point{198, 98}));
}

// A style other than 2 updates boundrect to the new 50 x 10 control but keeps the tables from the
// previous call. A null control returns false and changes neither boundwindow nor the tables.
TEST(PainterCore, OtherStylesAndMissingControlsKeepTheTables) {
    n_cst_toolbarstrip_gradient p;
    QWidget first;
    first.resize(200, 40);
    ASSERT_TRUE(p.of_setdevicecontext(&first));
    const auto before = points(p.cornertable());
    QWidget second;
    second.resize(50, 10);
    EXPECT_TRUE(p.of_setdevicecontext(&second, 1, true));
    EXPECT_EQ(p.boundrect(), (rect{0, 0, 50, 10}));
    EXPECT_EQ(points(p.cornertable()), before);
    const std::int32_t bound = p.boundwindow();
    EXPECT_FALSE(p.of_setdevicecontext(nullptr));
    EXPECT_FALSE(p.of_setdevicecontext(nullptr, 2, false));
    EXPECT_EQ(p.boundwindow(), bound);
    EXPECT_EQ(points(p.cornertable()), before);
}

// A 100 x 24 strip with a border gets the border colour on rows 0 and 23 and columns 0 and 99. The
// fill starts at (1, 1) in the first colour.
TEST(PainterXpGradient, BorderOnOutermostPixelsAndFillInside) {
    Surface s(100, 24);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    const std::int32_t top = gdi::RGB(0, 0, 255);
    const std::int32_t bottom = gdi::RGB(255, 255, 0);
    const std::int32_t border = gdi::RGB(255, 0, 0);
    p.of_xpgradient(top, bottom, &s.widget, true, border, true);
    const QImage& img = s.picture();
    for (int x : {0, 50, 99}) {
        EXPECT_EQ(px(img, x, 0), gdi::COLORREF(border));
        EXPECT_EQ(px(img, x, 23), gdi::COLORREF(border));
    }
    EXPECT_EQ(px(img, 0, 12), gdi::COLORREF(border));
    EXPECT_EQ(px(img, 99, 12), gdi::COLORREF(border));
    EXPECT_EQ(px(img, 1, 1), gdi::COLORREF(top));
    EXPECT_EQ(px(img, 98, 1), gdi::COLORREF(top));
    // Rows are one colour; the last row (22) is just short of the second colour.
    EXPECT_EQ(px(img, 1, 12), px(img, 98, 12));
    // Fill rows 1 to 22 give n = 22, and row 22 is step 21. Red climbs from 0 to 0xFF00, so it
    // becomes 65280 * 21 / 22 = 62312, shifted down to 243.
    const int n = 22 - 1 + 1;
    const int expectedRed = (0xFF00 * 21 / n) >> 8;
    EXPECT_EQ(gdi::GetRValue(px(img, 50, 22)), expectedRed);
}

// Without a border the fill reaches column 0. Each column is a single colour, and column 39 of 40
// is close to the white end.
TEST(PainterXpGradient, HorizontalColumnsWithoutBorderCoverEverything) {
    Surface s(40, 10);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    // The count of live GDI objects must return to this value, so every object the gradient
    // creates is deleted.
    const int before = gdi::liveObjectCount();
    p.of_xpgradient(0, 0x00FFFFFF, &s.widget, false, 0xFF, false);
    EXPECT_EQ(gdi::liveObjectCount(), before);
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 0, 0), 0u);
    EXPECT_EQ(px(img, 0, 9), 0u);
    EXPECT_EQ(px(img, 20, 0), px(img, 20, 9));
    EXPECT_GT(gdi::GetRValue(px(img, 39, 5)), 240);
}

// A null control paints nothing, yet the border flag from the arguments is still stored in
// ib_displayborder.
TEST(PainterXpGradient, MissingControlDrawsNothingButKeepsTheBorderFlag) {
    Surface s(20, 10);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_xpgradient(0, 0, nullptr, true, 0, true);
    EXPECT_TRUE(p.ib_displayborder);
    EXPECT_TRUE(painters::test::inkBox(s.picture()).isEmpty());
}

// The six-argument call paints nothing. The of_xpgradient call then records the strip's area, and
// the two-argument of_verticalgradient repaints that area with 0x00FF0000.
TEST(PainterVerticalGradient, SixArgumentFormDoesNothingAndTwoArgumentFormReusesTheArea) {
    Surface s(30, 12);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_verticalgradient(0, 0, &s.widget, true, 0, 0);
    p.of_xpgradient(0x0000FF, 0x0000FF, &s.widget, true, 0x00FF00, true);
    p.of_verticalgradient(0x00FF0000, 0x00FF0000);
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 5, 5), 0x00FF0000u);
    EXPECT_EQ(px(img, 0, 0), 0x00FFFFFFu); // the fixed frame colour, drawn as white
}

// Builds the font from of_logfont, measures in pixels, then deselects and deletes everything it
// made, so tests that count live objects are not disturbed.
int textWidth(const QString& text, int size) {
    const gdi::Handle dc = gdi::CreateCompatibleDC(0);
    const logfont lf = PainterCore::of_logfont("Tahoma", size, false);
    gdi::LOGFONT g;
    g.lfHeight = lf.lfheight;
    g.lfWeight = lf.lfweight;
    g.lfFaceName = lf.lffacename;
    const gdi::Handle font = gdi::CreateFontIndirect(g);
    const gdi::Handle old = gdi::SelectObject(dc, font);
    gdi::SIZE sz;
    gdi::GetTextExtentPoint32(dc, text, -1, sz);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(font);
    gdi::DeleteDC(dc);
    return sz.cx;
}

// Builds a normal-weight Tahoma LOGFONT by hand and takes the line height from Qt's metrics for
// the same font.
int textHeight(int size) {
    gdi::LOGFONT g;
    g.lfHeight = -size;
    g.lfWeight = 400;
    g.lfFaceName = "Tahoma";
    const gdi::Handle font = gdi::CreateFontIndirect(g);
    const int h = QFontMetrics(gdi::fontOf(font)).height();
    gdi::DeleteObject(font);
    return h;
}

// A compatible DC with no widget surface is enough for measuring. The call returns 1, stores the
// caption's pixel extents converted to layout units, and leaves the DC in transparent background
// mode.
TEST(PainterText, MeasuringCallReportsTheCaptionSizeInLayoutUnits) {
    const gdi::Handle dc = gdi::CreateCompatibleDC(0);
    QWidget hiddenLabel;
    n_cst_toolbarstrip_gradient p;
    // of_sethdc takes the handle as a 32-bit integer.
    p.of_sethdc(std::int32_t(dc));
    EXPECT_EQ(p.of_drawtext(&hiddenLabel, "Print preview", 0, "Tahoma", 11, false, 0, 0, 0, 0, 50, false,
                            false, false, false),
              1);
    EXPECT_EQ(p.il_newwidth, gdi::PixelsToUnitsX(textWidth("Print preview", 11)));
    EXPECT_EQ(p.il_newheight, gdi::PixelsToUnitsY(textHeight(11)));
    EXPECT_EQ(gdi::GetBkMode(dc), gdi::TRANSPARENT);
    gdi::DeleteDC(dc);
}

// A blank caption returns 0 and draws nothing. Width becomes 1 and height becomes the passed
// height (37 here, 12 for the vertical form). The DC's background mode stays opaque, and no GDI
// objects are left behind.
TEST(PainterText, BlankCaptionDrawsNothingAndReportsOneAndTheBottom) {
    Surface s(60, 20);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    const int before = gdi::liveObjectCount();
    EXPECT_EQ(p.of_drawtext(&s.widget, "   ", 0, "Tahoma", 11, false, 0, 0, 0, 0, 37, false), 0);
    EXPECT_EQ(p.il_newwidth, 1);
    EXPECT_EQ(p.il_newheight, 37);
    EXPECT_EQ(p.of_drawverticaltext(&s.widget, "", 0, "Tahoma", 11, false, 0, 0, 0, 0, 12, false, false,
                                    false, false),
              0);
    EXPECT_EQ(p.il_newheight, 12);
    EXPECT_EQ(gdi::liveObjectCount(), before);
    EXPECT_EQ(gdi::GetBkMode(gdi::Handle(s.dc())), gdi::OPAQUE);
    EXPECT_TRUE(painters::test::inkBox(s.picture()).isEmpty());
}

// With right alignment in the box x 10, width 100, the reported width is the right edge 10 + 100 =
// 110 in units. The ink ends within a few pixels of it.
TEST(PainterText, RightAlignedCaptionEndsAtTheBoxEdge) {
    Surface s(120, 20);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_drawtext(&s.widget, "IIII", 0, "Tahoma", 11, false, PainterCore::align_right, 10, 0, 100, 20, false);
    EXPECT_EQ(p.il_newwidth, gdi::PixelsToUnitsX(110));
    const QRect ink = painters::test::inkBox(s.picture());
    EXPECT_LE(ink.right(), 109);
    EXPECT_GE(ink.right(), 104);
}

// With the ellipsis flag the caption is not measured. Width reports x + width = 5 + 40 = 45
// pixels, but height reports only the passed 20, not y + height.
TEST(PainterText, EllipsisSkipsMeasuringAndReportsTheCallersEdges) {
    Surface s(200, 30);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_drawtext(&s.widget, "A caption that is far too long", 0, "Tahoma", 11, false, 0, 5, 2, 40, 20, false,
                  true, false, true);
    EXPECT_EQ(p.il_newwidth, gdi::PixelsToUnitsX(45));
    EXPECT_EQ(p.il_newheight, gdi::PixelsToUnitsY(20));
    EXPECT_LE(painters::test::inkBox(s.picture()).right(), 44);
}

/// One caption drawn alone on a fresh surface, with the extents it reported.
struct Caption {
    QImage picture;
    std::int32_t newwidth = 0;
    std::int32_t newheight = 0;
};

// The box is deliberately narrow: 40 pixels wide at (5, 2) and 70 high, so the caption cannot fit
// on one line.
Caption drawCaption(bool ellipsis, bool wordwrap) {
    Surface s(200, 80);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_drawtext(&s.widget, "A caption that is far too long", 0, "Tahoma", 11, false, 0, 5, 2, 40, 70, false,
                  ellipsis, false, wordwrap);
    return {s.picture(), p.il_newwidth, p.il_newheight};
}

// The ellipsis flag takes precedence over word wrap. A wrapped caption reports a measured height
// between two lines (plus y 2) and the box height 70.
TEST(PainterText, EllipsisKeepsOneLineWhereWordWrapBreaksTheCaption) {
    const Caption cut = drawCaption(true, false);
    const Caption wrapped = drawCaption(false, true);
    const Caption both = drawCaption(true, true);
    const int line = textHeight(11);

    // Ellipsis: no measuring, one line inside the caller's box, the caller's edges reported.
    const QRect cutInk = painters::test::inkBox(cut.picture);
    ASSERT_FALSE(cutInk.isEmpty());
    EXPECT_LE(cutInk.height(), line);
    EXPECT_LE(cutInk.right(), 44);
    EXPECT_EQ(cut.newwidth, gdi::PixelsToUnitsX(45));
    EXPECT_EQ(cut.newheight, gdi::PixelsToUnitsY(70));
    // With both flags the ellipsis wins: the very same picture.
    EXPECT_EQ(both.picture, cut.picture);
    EXPECT_EQ(both.newheight, cut.newheight);

    // Word wrap: the caption is measured and broken over several lines.
    const QRect wrappedInk = painters::test::inkBox(wrapped.picture);
    ASSERT_FALSE(wrappedInk.isEmpty());
    EXPECT_GT(wrappedInk.height(), 2 * line);
    EXPECT_LE(wrappedInk.right(), 44);
    EXPECT_LT(wrapped.newheight, gdi::PixelsToUnitsY(70));
    EXPECT_GT(wrapped.newheight, gdi::PixelsToUnitsY(std::int16_t(2 + 2 * line)));
    EXPECT_NE(wrapped.picture, cut.picture);
}

// At the origin, the vertical form reports the caption's pixel width as width and height + width -
// 15 as height, with no unit conversion. The ink is taller than it is wide.
TEST(PainterText, VerticalCaptionAtTheOriginReportsWidthAndHeightPlusWidthLess15) {
    Surface s(60, 160);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    EXPECT_EQ(p.of_drawverticaltext(&s.widget, "Vertical", 0, "Tahoma", 11, true, 2, 0, 0, 0, 0, false, true,
                                    false, true),
              1);
    const int w = textWidth("Vertical", 11);
    const int h = textHeight(11);
    EXPECT_EQ(p.il_newwidth, w);
    EXPECT_EQ(p.il_newheight, h + w - 15);
    const QRect ink = painters::test::inkBox(s.picture());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width()); // reads downwards
}

// A 40-character face name is cut to 31. The height is the negated size, and the third argument
// true sets the underline flag.
TEST(PainterText, FaceNamesAreCutTo31Characters) {
    const logfont lf = PainterCore::of_logfont(QString(40, u'x'), 11, true);
    EXPECT_EQ(lf.lffacename.size(), 31);
    EXPECT_EQ(lf.lfheight, -11);
    EXPECT_EQ(lf.lfweight, 400);
    EXPECT_EQ(lf.lfpitchandfamily, 0x31);
    EXPECT_EQ(lf.lfunderline, 1);
}

// Each etched line has a white companion one pixel to the right (vertical) or one pixel below
// (horizontal). The end point is left out, so the vertical line covers y 2..19.
TEST(PainterLines, EtchedLinesHaveAWhiteCompanion) {
    Surface s(30, 30);
    // A grey background shows the white companion.
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_xpgradient(0x00C0C0C0, 0x00C0C0C0, &s.widget, false, 0, true);
    const std::int32_t grey = 0x00808080;
    p.of_drawverticalline(10, 2, 10, 20, grey);
    p.of_drawhorizontalline(2, 25, 20, 25, grey);
    const QImage& img = s.picture();
    for (int y = 2; y < 20; ++y) {
        EXPECT_EQ(px(img, 10, y), gdi::COLORREF(grey)) << y;
        EXPECT_EQ(px(img, 11, y), 0x00FFFFFFu) << y;
    }
    EXPECT_EQ(px(img, 10, 20), 0x00C0C0C0u); // end point left out
    EXPECT_EQ(px(img, 5, 25), gdi::COLORREF(grey));
    EXPECT_EQ(px(img, 5, 26), 0x00FFFFFFu);
}

// of_drawline takes layout units and converts x and y separately. Pixel 21 is the converted end
// point, so it stays white.
TEST(PainterLines, DrawLineConvertsEachAxisOnItsOwn) {
    Surface s(40, 40);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    p.of_drawline(0, 40, 96, 40, 0); // x 0..21 pixels, y 10 pixels
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 0, 10), 0u);
    EXPECT_EQ(px(img, 20, 10), 0u);
    EXPECT_EQ(px(img, 21, 10), 0x00FFFFFFu);
}

// Every public drawing routine runs on one shared DC. After each one, the live object count and
// the selected pen, font and brush must be unchanged.
TEST(PainterHygiene, EveryRoutineLeavesObjectsPenAndFontAsItFoundThem) {
    Surface s(200, 40);
    n_cst_toolbarstrip_gradient p;
    const gdi::Handle dc = gdi::Handle(s.dc());
    p.of_sethdc(s.dc());
    toolbaritem button;
    button.visible = button.enabled = button.displaytext = true;
    button.text = "Save";
    button.paintregion = {{10, 3}, {60, 3}, {60, 27}, {10, 27}};
    button.backcolor1 = 0x00FFEEDD;
    button.backcolor2 = 0x00DDCCBB;
    button.imagesize = 16;
    toolbaritem separator;
    separator.visible = separator.separator = true;
    separator.paintregion = {{70, 3}, {70, 27}};
    const std::pair<const char*, std::function<void()>> routines[] = {
        {"xp", [&] { p.of_xpgradient(1, 2, &s.widget, true, 3, true); }},
        {"vista1", [&] { p.of_vista1gradient(1, 2, &s.widget, true, 3, true); }},
        {"vista2", [&] { p.of_vista2gradient(1, 2, &s.widget, false, 3, true); }},
        {"vista3", [&] { p.of_vista3gradient(1, 2, &s.widget, true, 3, false); }},
        {"custom", [&] { p.of_customgradient(1, 2, &s.widget, true, 3, true); }},
        {"vertical", [&] { p.of_verticalgradient(1, 2, &s.widget); }},
        {"text", [&] { p.of_drawtext(&s.widget, "Text", 0, "Tahoma", 11, true, 0, 0, 0, 50, 20, false); }},
        {"vertical text",
         [&] {
             p.of_drawverticaltext(&s.widget, "Text", 0, "Tahoma", 11, false, 0, 0, 0, 0, 0, false, false,
                                   false, false);
         }},
        {"line", [&] { p.of_drawline(0, 0, 40, 40, 5); }},
        {"etched", [&] { p.of_drawverticalline(1, 1, 1, 9, 5); }},
        {"items",
         [&] {
             p.of_drawbuttons(&s.widget, {button, separator}, "Tahoma", 11, 0, 0, 1);
         }},
    };
    for (const auto& [name, routine] : routines) {
        const int objects = gdi::liveObjectCount();
        const gdi::Handle pen = gdi::GetCurrentObject(dc, gdi::OBJ_PEN);
        const gdi::Handle font = gdi::GetCurrentObject(dc, gdi::OBJ_FONT);
        const gdi::Handle brush = gdi::GetCurrentObject(dc, gdi::OBJ_BRUSH);
        routine();
        EXPECT_EQ(gdi::liveObjectCount(), objects) << name;
        EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_PEN), pen) << name;
        EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_FONT), font) << name;
        EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_BRUSH), brush) << name;
    }
}

} // namespace
