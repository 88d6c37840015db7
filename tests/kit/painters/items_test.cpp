/*
 * Checks how of_drawbuttons renders toolbar items onto a Surface. The items are button boxes with
 * a border and a two-colour gradient, captions placed by labelbox, separators whose direction
 * follows the orientation argument, embedded-control labels, and images from an image list. The
 * tests pin each item's geometry and colours. They also check that hidden, invisible or
 * under-specified items draw nothing and that the box clip does not outlive its box. Some tests
 * rebuild the expected picture from separate calls, such as a box followed by of_drawtext, and
 * require identical pixels.
 */
#include "kit/painters/n_cst_toolbarstrip_gradient.h"

#include "platform/gdi/imagelist.h"
#include "tests/kit/painters/surface.h"

#include <gtest/gtest.h>

using painters::test::inkBox;
using painters::test::Pictures;
using painters::test::px;
using painters::test::Surface;
using LabelBox = n_cst_toolbarstrip_gradient::LabelBox;

namespace {

// The Surface background, and the value darkest returns for an empty box.
constexpr gdi::COLORREF white = 0x00FFFFFF;

// Builds the four corners clockwise from the top-left p1 and the bottom-right p3. backcolor1 is
// -1, which by the test further down means no box is drawn.
toolbaritem button(point p1, point p3, const QString& text = {}) {
    toolbaritem item;
    item.visible = item.enabled = true;
    item.text = text;
    item.paintregion = {p1, {p3.px, p1.py}, p3, {p1.px, p3.py}};
    item.backcolor1 = -1;
    item.imagesize = 16;
    return item;
}

/// The darkest pixel in a box, by the sum of its channels.
gdi::COLORREF darkest(const QImage& img, QRect box) {
    // The starting sum is above the 765 maximum, so the first pixel always replaces it. On ties
    // the earliest pixel scanned is kept.
    gdi::COLORREF best = white;
    int bestSum = 3 * 255 + 1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const gdi::COLORREF c = px(img, x, y);
            const int sum = gdi::GetRValue(c) + gdi::GetGValue(c) + gdi::GetBValue(c);
            if (sum < bestSum) {
                bestSum = sum;
                best = c;
            }
        }
    return best;
}

TEST(PainterItems, LabelPlacesFollowTheOrientation) {
    toolbaritem b = button({10, 3}, {60, 25});
    b.textheight = 13;
    b.textwidth = 40;
    EXPECT_EQ(n_cst_toolbarstrip_gradient::labelbox(b, 1), (LabelBox{31, 9, 40, 18, false}));
    b.paintregion[2].py = 24;
    EXPECT_EQ(n_cst_toolbarstrip_gradient::labelbox(b, 1).y, 8); // 8.5 is cut, not rounded
    EXPECT_EQ(n_cst_toolbarstrip_gradient::labelbox(b, 2), (LabelBox{0, 29, 18, 0, true}));
    toolbaritem control = b;
    control.objecttype = true;
    control.paintregion = {{100, 3}, {150, 3}, {150, 26}};
    EXPECT_EQ(n_cst_toolbarstrip_gradient::labelbox(control, 1), (LabelBox{102, 7, 40, 26, false}));
}

// The border is drawn one pixel outside the region's top-left and one pixel inside its
// bottom-right, at columns 9 and 59 and rows 2 and 26. The gradient starts at (10, 3), and nothing
// is painted outside the frame.
TEST(PainterItems, BoxBorderAndGradientGeometry) {
    Surface s(80, 30);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    toolbaritem b = button({10, 3}, {60, 27});
    b.backcolor1 = 0x000000FF;
    b.backcolor2 = 0x00FF0000;
    b.bordercolor = 0x00008000;
    EXPECT_EQ(p.of_drawbuttons(&s.widget, {b}, "Tahoma", 11, 0, 0, 1), 1);
    const QImage& img = s.picture();
    for (int y = 2; y <= 26; ++y) {
        EXPECT_EQ(px(img, 9, y), 0x00008000u) << y;
        EXPECT_EQ(px(img, 59, y), 0x00008000u) << y;
    }
    for (int x = 9; x <= 59; ++x) {
        EXPECT_EQ(px(img, x, 2), 0x00008000u) << x;
        EXPECT_EQ(px(img, x, 26), 0x00008000u) << x;
    }
    EXPECT_EQ(px(img, 10, 3), 0x000000FFu);
    EXPECT_EQ(px(img, 58, 3), 0x000000FFu);
    // Row 25 is the last row of the box: 22 of 24 steps toward the second colour.
    const int step = 0xFF00 * 22 / 24;
    EXPECT_EQ(px(img, 30, 25), gdi::RGB((0xFF00 - step) >> 8, 0, step >> 8));
    EXPECT_EQ(px(img, 8, 10), white);
    EXPECT_EQ(px(img, 60, 10), white);
    EXPECT_EQ(px(img, 30, 27), white);
}

// Drawing a labelled button must match, pixel for pixel, drawing the box alone and then calling
// of_drawtext at the labelbox place. That call uses left alignment and the strip's font colour.
TEST(PainterItems, ButtonLabelIsDrawnOverItsBoxAsADirectCaption) {
    toolbaritem b = button({10, 3}, {90, 25}, "Open");
    b.backcolor1 = 0x00FFE0C0;
    b.backcolor2 = 0x00C08040;
    b.bordercolor = 0x00004080;
    b.displaytext = true;
    b.textwidth = 60;
    b.textheight = 13;
    const std::int32_t red = 0x000000FF;

    Surface drawn(100, 30);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(drawn.dc());
    p.of_drawbuttons(&drawn.widget, {b}, "Tahoma", 11, red, 0, 1);

    // The same box without its label, then the label as one direct caption.
    Surface direct(100, 30);
    n_cst_toolbarstrip_gradient q;
    q.of_sethdc(direct.dc());
    toolbaritem boxOnly = b;
    boxOnly.displaytext = false;
    q.of_drawbuttons(&direct.widget, {boxOnly}, "Tahoma", 11, red, 0, 1);
    // A box with no label, on its own surface, proves the label changed the picture.
    Surface bare(100, 30);
    q.of_sethdc(bare.dc());
    q.of_drawbuttons(&bare.widget, {boxOnly}, "Tahoma", 11, red, 0, 1);
    q.of_sethdc(direct.dc());
    const LabelBox l = n_cst_toolbarstrip_gradient::labelbox(b, 1);
    q.of_drawtext(&direct.widget, "Open", red, "Tahoma", 11, false, PainterCore::align_left, l.x, l.y,
                  l.width, l.height, false, false, false, true);

    const QImage& got = drawn.picture();
    const QImage& want = direct.picture();
    ASSERT_EQ(got.size(), want.size());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            ASSERT_EQ(px(got, x, y), px(want, x, y)) << x << "," << y;
    // The label really is there, in red, over the box.
    EXPECT_NE(got, bare.picture());
    // The darkest ink inside the box is strongly red, so the strip's font colour reached the
    // label.
    const gdi::COLORREF ink = darkest(got, QRect(l.x, 4, 50, 20));
    EXPECT_GT(gdi::GetRValue(ink), 200);
    EXPECT_LT(gdi::GetGValue(ink), 128);
}

// An 80-pixel label on a 30-pixel box still shows ink to the right of the box. The separator and
// the later line land outside the box too.
TEST(PainterItems, BoxClipEndsWithTheBox) {
    // The box is clipped to its own rectangle; what follows it is not: the label
    // running past the box, the next item, and a later drawing call.
    Surface s(120, 40);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    toolbaritem b = button({10, 3}, {40, 27}, "Printing");
    b.backcolor1 = 0x00FFE0C0;
    b.backcolor2 = 0x00C08040;
    b.bordercolor = 0x00004080;
    b.displaytext = true;
    b.textwidth = 80;
    b.textheight = 13;
    toolbaritem sep;
    sep.visible = sep.separator = true;
    sep.separatorcolor = 0x00808080;
    sep.paintregion = {{110, 2}, {110, 30}};
    p.of_drawbuttons(&s.widget, {b, sep}, "Tahoma", 11, 0, 0, 1);
    p.of_drawhorizontalline(0, 35, 120, 35, 0x00808080);
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 20, 10), px(img, 30, 10)); // inside the box: one band row
    const QRect label = inkBox(img.copy(41, 0, 60, 30));
    ASSERT_FALSE(label.isEmpty()); // label ink right of the box
    EXPECT_EQ(px(img, 110, 15), 0x00808080u);
    EXPECT_EQ(px(img, 5, 35), 0x00808080u);
    EXPECT_EQ(px(img, 115, 35), 0x00808080u);
}

// An empty list still returns 1.
TEST(PainterItems, EmptyHiddenAndInvisibleItemsDrawNothing) {
    Surface s(100, 30);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    EXPECT_EQ(p.of_drawbuttons(&s.widget, {}, "Tahoma", 11, 0, 0, 1), 1);
    toolbaritem hiddenSeparator;
    hiddenSeparator.visible = hiddenSeparator.separator = hiddenSeparator.hidden = true;
    hiddenSeparator.paintregion = {{50, 2}, {50, 28}};
    toolbaritem invisible = button({10, 3}, {40, 27}, "Open");
    invisible.visible = false;
    invisible.backcolor1 = 0;
    invisible.displaytext = true;
    toolbaritem hidden = invisible;
    hidden.visible = true;
    hidden.hidden = true;
    p.of_drawbuttons(&s.widget, {hiddenSeparator, invisible, hidden}, "Tahoma", 11, 0, 0, 1);
    EXPECT_TRUE(inkBox(s.picture()).isEmpty());
}

// Orientation 1 draws a separator as a vertical line starting at its first point. Orientation 2
// draws it horizontally, with the white companion one row below.
TEST(PainterItems, SeparatorsFollowTheOrientation) {
    Surface s(60, 60);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    toolbaritem sep;
    sep.visible = sep.separator = true;
    sep.separatorcolor = 0x00808080;
    sep.paintregion = {{10, 2}, {10, 20}};
    p.of_drawbuttons(&s.widget, {sep}, "Tahoma", 11, 0, 0, 1);
    sep.paintregion = {{2, 40}, {30, 40}};
    p.of_drawbuttons(&s.widget, {sep}, "Tahoma", 11, 0, 0, 2);
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 10, 10), 0x00808080u);
    EXPECT_EQ(inkBox(img).top(), 2);
    EXPECT_EQ(px(img, 10, 40), 0x00808080u);
    EXPECT_EQ(px(img, 10, 41), white); // white companion below, on white
}

// Only backcolor1 -1 suppresses the box, border included. 0 is a real colour and paints black.
TEST(PainterItems, NoBoxWithoutFirstColourAndBlackCountsAsAColour) {
    Surface none(60, 30);
    Surface black(60, 30);
    n_cst_toolbarstrip_gradient p;
    toolbaritem b = button({10, 3}, {50, 27});
    b.backcolor2 = 0x00FFFFFF;
    b.bordercolor = 0x000000FF;
    p.of_sethdc(none.dc());
    p.of_drawbuttons(&none.widget, {b}, "Tahoma", 11, 0, 0, 1);
    b.backcolor1 = 0;
    p.of_sethdc(black.dc());
    p.of_drawbuttons(&black.widget, {b}, "Tahoma", 11, 0, 0, 1);
    EXPECT_TRUE(inkBox(none.picture()).isEmpty());
    EXPECT_EQ(px(black.picture(), 20, 3), 0u);
}

// The enabled image shows pure green at (4, 5). The disabled copy of the same image comes out near
// 64, 192, 64. The disabled label is drawn in grey 0x646464 rather than the red font colour.
TEST(PainterItems, DisabledButtonHasGreyLabelAndHalfBlendedImage) {
    Pictures pictures;
    Surface s(120, 30);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    toolbaritem enabled = button({2, 3}, {50, 25}, "Go");
    enabled.imageindex = 1;
    toolbaritem disabled = button({60, 3}, {110, 25}, "MMMM");
    disabled.imageindex = 1;
    disabled.enabled = false;
    disabled.displaytext = true;
    disabled.textwidth = 40;
    disabled.textheight = 13;
    p.of_drawbuttons(&s.widget, {enabled, disabled}, "Tahoma", 11, 0x000000FF, pictures.handle(), 1);
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 4, 5), gdi::RGB(0, 255, 0));
    const gdi::COLORREF blended = px(img, 62, 5);
    EXPECT_NEAR(gdi::GetRValue(blended), 64, 1);
    EXPECT_NEAR(gdi::GetGValue(blended), 192, 1);
    EXPECT_NEAR(gdi::GetBValue(blended), 64, 1);
    EXPECT_EQ(darkest(img, QRect(81, 3, 38, 22)), 0x00646464u);
}

// An embedded control's label uses the strip's red font colour and starts at x 62. A blank label
// draws nothing at all.
TEST(PainterItems, EmbeddedControlLabelUsesTheStripFontColour) {
    Surface s(200, 30);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    toolbaritem disabled = button({2, 3}, {40, 25}, "Off");
    disabled.enabled = false;
    toolbaritem control;
    control.visible = control.objecttype = true;
    control.text = "Find:";
    control.textwidth = 40;
    control.textheight = 13;
    control.paintregion = {{60, 3}, {120, 3}, {120, 26}};
    toolbaritem blankControl = control;
    blankControl.text = "   ";
    blankControl.paintregion = {{130, 3}, {190, 3}, {190, 26}};
    p.of_drawbuttons(&s.widget, {disabled, control, blankControl}, "Tahoma", 11, 0x000000FF, 0, 1);
    const QImage& img = s.picture();
    const QRect ink = inkBox(img);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 62);
    EXPECT_LT(ink.right(), 130); // the blank label draws nothing
    const gdi::COLORREF c = darkest(img, QRect(60, 3, 60, 23));
    EXPECT_EQ(gdi::GetRValue(c), 255);
    EXPECT_LT(gdi::GetGValue(c), 128);
}

// A button with three points, a separator with one and a control with two are each skipped. The
// call still returns 1.
TEST(PainterItems, ItemsWithTooFewPointsAreSkipped) {
    Surface s(100, 30);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    toolbaritem b = button({10, 3}, {40, 27}, "Open");
    b.backcolor1 = 0;
    b.displaytext = true;
    b.paintregion.resize(3);
    toolbaritem sep;
    sep.visible = sep.separator = true;
    sep.paintregion = {{50, 2}};
    toolbaritem control;
    control.visible = control.objecttype = true;
    control.text = "Find";
    control.paintregion = {{60, 3}, {90, 3}};
    EXPECT_EQ(p.of_drawbuttons(&s.widget, {b, sep, control}, "Tahoma", 11, 0, 0, 1), 1);
    EXPECT_TRUE(inkBox(s.picture()).isEmpty());
}

// Even with no image list, the label keeps the space reserved for the image and sits at or after x
// 31, y 9.
TEST(PainterItems, ButtonWithoutPictureStillGetsItsLabelAfterTheImageSpace) {
    Surface s(100, 30);
    n_cst_toolbarstrip_gradient p;
    p.of_sethdc(s.dc());
    toolbaritem b = button({10, 3}, {90, 25}, "Open");
    b.displaytext = true;
    b.textwidth = 60;
    b.textheight = 13;
    p.of_drawbuttons(&s.widget, {b}, "Tahoma", 11, 0, 0, 1);
    const QRect ink = inkBox(s.picture());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 31);
    EXPECT_GE(ink.top(), 9);
}

} // namespace
