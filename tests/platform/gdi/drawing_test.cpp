/*
 * Pins down how the gdi layer draws into a QImage: the colour layout, the defaults and lifetime
 * rules of a device context and its selected objects, and the exact pixels each primitive covers.
 * Most tests paint through a PaintDC in an inner scope, so the context is released before the px
 * and inkBox helpers read the pixels. The expected shapes follow GDI conventions: right and bottom
 * edges are exclusive, outlines lie inside the box, polylines leave out their last point, and
 * clipping and selections belong to one context.
 */
#include "platform/gdi/gdi.h"

#include "tests/platform/gdi/pixels.h"

#include <QRegion>

#include <gtest/gtest.h>

using namespace gdi;
using gdi::test::canvas;
using gdi::test::px;

namespace {

// COLORREF keeps red in the low byte and blue in the third, so white is all three low bytes set.
constexpr COLORREF white = 0xFFFFFF;
constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);

// 0x00336699 must come out as red 0x99, green 0x66, blue 0x33. Swapping twice, or not at all,
// would break this round trip.
TEST(GdiColour, ConvertsBgrLayoutOnce) {
    EXPECT_EQ(toQColor(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(fromQColor(QColor(0x99, 0x66, 0x33)), 0x00336699u);
    EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
}

// The green ground shows what Rectangle paints: the black stock pen outlines pixel 0,0 and the
// white stock brush fills the inside at 5,5.
TEST(GdiDC, FreshContextHasWhiteBrushBlackPenOpaqueBackground) {
    QImage image = canvas(10, 10, Qt::green);
    {
        PaintDC dc(&image);
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        EXPECT_EQ(GetTextColor(dc), 0u);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
        Rectangle(dc, 0, 0, 10, 10);
    }
    EXPECT_EQ(px(image, 0, 0), 0u);
    EXPECT_EQ(px(image, 5, 5), white);
}

// Once the PaintDC scope ends, its handle is stale. Calls on it, and on handle 0, must fail with 0
// or false and leave both the image and the live-object count as they were.
TEST(GdiDC, ReleasedOrNullContextDoesNothing) {
    QImage image = canvas(10, 10);
    Handle stale = 0;
    {
        PaintDC dc(&image);
        stale = dc;
    }
    const int before = liveObjectCount();
    const Handle pen = CreatePen(PS_SOLID, 0, red);
    EXPECT_EQ(SelectObject(stale, pen), 0u);
    EXPECT_FALSE(Rectangle(stale, 0, 0, 5, 5));
    EXPECT_FALSE(Rectangle(0, 0, 0, 5, 5));
    EXPECT_EQ(SetBkMode(stale, TRANSPARENT), 0);
    // Deleting succeeds only because the failed SelectObject left the pen unselected; the next
    // test shows that a selected object cannot be deleted.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(liveObjectCount(), before);
    EXPECT_EQ(px(image, 0, 0), white);
}

// SelectObject returns the object it displaced, and that is how callers restore a context. A pen
// still selected cannot be deleted, a second delete of the same brush fails, and deleting a stock
// object reports success while leaving the stock brush valid.
TEST(GdiObjects, SelectReturnsPreviousAndDeletingSelectedObjectIsRefused) {
    QImage image = canvas(4, 4);
    PaintDC dc(&image);
    const int before = liveObjectCount();
    const Handle pen = CreatePen(PS_SOLID, 0, red);
    const Handle brush = CreateSolidBrush(blue);
    EXPECT_EQ(liveObjectCount(), before + 2);
    const Handle oldPen = SelectObject(dc, pen);
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen)); // still selected
    EXPECT_EQ(SelectObject(dc, oldPen), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush)); // already gone
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    // Only the pen and brush created here moved the count; stock lookups and the existing context
    // did not.
    EXPECT_EQ(liveObjectCount(), before);
}

// With a zero-width pen, box 2,3,10,8 gets its outline on columns 2 and 9 and rows 3 and 7, and
// the brush fills between them. Column 10 and row 8 stay white because right and bottom are
// exclusive.
TEST(GdiRectangle, OutlineLiesInsideBoxWithExclusiveRightAndBottom) {
    QImage image = canvas(20, 20);
    {
        PaintDC dc(&image);
        const Handle pen = CreatePen(PS_SOLID, 0, red);
        const Handle brush = CreateSolidBrush(blue);
        const Handle oldPen = SelectObject(dc, pen);
        const Handle oldBrush = SelectObject(dc, brush);
        Rectangle(dc, 2, 3, 10, 8);
        // The old objects go back in before the deletes, because selected objects cannot be
        // deleted.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    struct Case {
        int x, y;
        COLORREF expected;
    };
    const Case cases[] = {{2, 3, red},  {9, 3, red},    {2, 7, red},   {9, 7, red},   {3, 4, blue},
                          {8, 6, blue}, {10, 3, white}, {2, 8, white}, {1, 3, white}, {2, 2, white}};
    for (const Case& c : cases)
        EXPECT_EQ(px(image, c.x, c.y), c.expected) << c.x << "," << c.y;
}

// With no pen nothing is outlined, and the fill ends one pixel sooner. For box 0,0,5,5 the black
// fill covers 0..3, so column 4 and row 4 stay white.
TEST(GdiRectangle, NullPenFillsOnePixelLess) {
    QImage image = canvas(10, 10);
    {
        PaintDC dc(&image);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 0, 0, 5, 5);
    }
    EXPECT_EQ(px(image, 3, 3), 0u);
    EXPECT_EQ(px(image, 4, 3), white);
    EXPECT_EQ(px(image, 3, 4), white);
}

// Row 1 is inked from x 1 to 6, because 6,1 ends the first segment and starts the second. Column 6
// is inked down to row 4, and the final point 6,5 is left white.
TEST(GdiPolyline, LeavesOutTheEndPoint) {
    QImage image = canvas(12, 12);
    {
        PaintDC dc(&image);
        const POINT pts[] = {{1, 1}, {6, 1}, {6, 5}};
        Polyline(dc, pts, 3);
    }
    for (int x = 1; x <= 6; ++x)
        EXPECT_EQ(px(image, x, 1), 0u) << x;
    for (int y = 2; y <= 4; ++y)
        EXPECT_EQ(px(image, 6, y), 0u) << y;
    EXPECT_EQ(px(image, 6, 5), white);
    EXPECT_EQ(px(image, 0, 1), white);
    EXPECT_EQ(px(image, 7, 1), white);
}

// A 45-degree line from 0,0 to 5,5 sets exactly i,i for i from 0 to 4 and skips the end point.
TEST(GdiPolyline, DiagonalStepsOnePixelPerRow) {
    QImage image = canvas(12, 12);
    {
        PaintDC dc(&image);
        const POINT pts[] = {{0, 0}, {5, 5}};
        Polyline(dc, pts, 2);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(px(image, i, i), 0u) << i;
    EXPECT_EQ(px(image, 5, 5), white);
}

// Each pass draws an unclipped RoundRect, clips to a rounded region, floods the whole canvas red,
// and then drops the clip. In both passes column 40 lies outside the region and must stay white,
// while column 20 lies inside and turns red.
TEST(GdiClip, EveryClipRegionHoldsAfterUnclippedDrawing) {
    QImage image = canvas(60, 60);
    {
        PaintDC dc(&image);
        for (int top : {5, 35}) {
            const Handle region = CreateRoundRectRgn(10, top, 31, top + 21, 7, 7);
            RoundRect(dc, 0, top, 8, top + 8, 4, 4); // a shape drawn without a clip
            SelectClipRgn(dc, region);
            const RECT all{0, 0, 60, 60};
            const Handle brush = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, all, brush);
            DeleteObject(brush);
            // Clip 0 removes the clip, so the next pass starts unclipped.
            SelectClipRgn(dc, 0);
            DeleteObject(region);
        }
    }
    EXPECT_EQ(px(image, 40, 10), RGB(255, 255, 255));
    EXPECT_EQ(px(image, 40, 40), RGB(255, 255, 255)); // the second fill keeps to its region too
    EXPECT_EQ(px(image, 20, 10), RGB(255, 0, 0));
    EXPECT_EQ(px(image, 20, 40), RGB(255, 0, 0));
}

// Box 2..22 inks columns and rows 2 through 21 and sits centred in the 24-pixel canvas, so the
// image mirrors onto itself both ways. With corner size 10 the rounding takes 5 pixels, so each
// straight edge runs from 7 to 16. Row 12 is green between its two black ends.
TEST(GdiRoundRect, OutlineIsTheRimOfTheBoxAndSymmetric) {
    QImage image = canvas(24, 24);
    {
        PaintDC dc(&image);
        const Handle brush = CreateSolidBrush(RGB(0, 255, 0));
        const Handle old = SelectObject(dc, brush);
        RoundRect(dc, 2, 2, 22, 22, 10, 10);
        SelectObject(dc, old);
        DeleteObject(brush);
    }
    EXPECT_EQ(gdi::test::inkBox(image), QRect(QPoint(2, 2), QPoint(21, 21)));
    EXPECT_EQ(image, image.mirrored(true, false));
    EXPECT_EQ(image, image.mirrored(false, true));
    EXPECT_EQ(px(image, 2, 2), RGB(255, 255, 255)); // the corner is rounded off
    for (int i = 7; i <= 16; ++i) {
        EXPECT_EQ(px(image, 2, i), RGB(0, 0, 0)) << i;
        EXPECT_EQ(px(image, 21, i), RGB(0, 0, 0)) << i;
        EXPECT_EQ(px(image, i, 2), RGB(0, 0, 0)) << i;
        EXPECT_EQ(px(image, i, 21), RGB(0, 0, 0)) << i;
        EXPECT_EQ(px(image, i, 12), i == 2 || i == 21 ? RGB(0, 0, 0) : RGB(0, 255, 0)) << i;
    }
}

// When the two radial points coincide, Chord draws the full ellipse. The result must equal Ellipse
// pixel for pixel and stay within 9..30.
TEST(GdiChord, EqualRadialPointsDrawTheWholeEllipseOfTheBox) {
    QImage chord = canvas(40, 40);
    QImage ellipse = canvas(40, 40);
    {
        PaintDC a(&chord);
        Chord(a, 9, 9, 31, 31, 1, 1, 1, 1);
        PaintDC b(&ellipse);
        Ellipse(b, 9, 9, 31, 31);
    }
    EXPECT_EQ(chord, ellipse);
    EXPECT_EQ(gdi::test::inkBox(chord), QRect(QPoint(9, 9), QPoint(30, 30)));
}

// GetPixel reads back through the same context that SetPixel wrote to.
TEST(GdiPixel, SetPixelAndGetPixel) {
    QImage image = canvas(4, 4);
    PaintDC dc(&image);
    SetPixel(dc, 2, 1, red);
    EXPECT_EQ(GetPixel(dc, 2, 1), red);
    EXPECT_EQ(GetPixel(dc, 1, 1), white);
}

// Vertices 1,2 and 5,9 fill x 1..4 and y 2..8, which is n = 7 rows. Row i takes colour1 + (colour2
// - colour1) * i / n on the 16-bit channels, shifted down to 8 bits. For i = 1, red is 65280 / 7 =
// 9325, giving 36. Blue is 65280 - 9325 = 55955, giving 218. Green stays 0x10.
TEST(GdiGradient, VerticalRowsStartAtFirstColourAndFollowTheRowFormula) {
    QImage image = canvas(6, 10);
    {
        PaintDC dc(&image);
        TRIVERTEX v[2];
        v[0] = {1, 2, 0x0000, 0x1000, 0xFF00, 0};
        v[1] = {5, 9, 0xFF00, 0x1000, 0x0000, 0};
        const GRADIENT_RECT mesh{0, 1};
        GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
    }
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        const int r = (0xFF00 * i / n) >> 8;
        const int b = (0xFF00 + (0 - 0xFF00) * i / n) >> 8;
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(px(image, x, 2 + i), RGB(r, 0x10, b)) << x << "," << i;
    }
    EXPECT_EQ(px(image, 1, 2), RGB(0, 0x10, 0xFF)); // first row is exactly colour 1
    // Column 5, row 9 and row 1 are just outside the filled box.
    EXPECT_EQ(px(image, 0, 4), white);
    EXPECT_EQ(px(image, 5, 4), white);
    EXPECT_EQ(px(image, 2, 9), white);
    EXPECT_EQ(px(image, 2, 1), white);
}

// Each column takes one colour, 0xFF00 * x / 10 shifted down 8 bits. At x = 5 that is 32640 >> 8 =
// 127 on all three channels.
TEST(GdiGradient, HorizontalColumnsAreOneColour) {
    QImage image = canvas(10, 4);
    {
        PaintDC dc(&image);
        TRIVERTEX v[2];
        v[0] = {0, 0, 0, 0, 0, 0};
        v[1] = {10, 4, 0xFF00, 0xFF00, 0xFF00, 0};
        const GRADIENT_RECT mesh{0, 1};
        GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
    }
    for (int x = 0; x < 10; ++x) {
        const int c = (0xFF00 * x / 10) >> 8;
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(px(image, x, y), RGB(c, c, c));
    }
}

// Deleting the region right after SelectClipRgn must not lift the clip, so the black fill lands
// only on 2..4. Once the clip is removed with 0, the pixel at 9,9 draws again.
TEST(GdiClip, SelectClipRgnCopiesTheRegionAndZeroRemovesIt) {
    QImage image = canvas(10, 10);
    {
        PaintDC dc(&image);
        const Handle rgn = CreateRectRgn(2, 2, 5, 5);
        EXPECT_EQ(SelectClipRgn(dc, rgn), SIMPLEREGION);
        DeleteObject(rgn); // the context keeps its own copy
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 0, 0, 10, 10);
        SelectClipRgn(dc, 0);
        SetPixel(dc, 9, 9, red);
    }
    EXPECT_EQ(px(image, 2, 2), 0u);
    EXPECT_EQ(px(image, 4, 4), 0u);
    EXPECT_EQ(px(image, 5, 5), white);
    EXPECT_EQ(px(image, 1, 1), white);
    EXPECT_EQ(px(image, 9, 9), red);
}

// A rect region excludes its right and bottom edges. A round-rect region with no corners drops one
// more column and row, so 9 is outside for box 0..10. An 8-pixel corner cuts 0,0 but keeps the
// middle of the edge at 0,9. Polygons keep their left and top edges and drop their right and
// bottom ones. For the triangle, 6,6 lies past the hypotenuse x + y = 10.
TEST(GdiRegion, MembershipAtTheEdges) {
    struct Case {
        const char* what;
        Handle region;
        int x, y;
        bool inside;
    };
    const Handle rect = CreateRectRgn(0, 0, 10, 10);
    const Handle round0 = CreateRoundRectRgn(0, 0, 10, 10, 0, 0);
    const Handle round4 = CreateRoundRectRgn(0, 0, 20, 20, 8, 8);
    const POINT box[] = {{10, 3}, {60, 3}, {60, 27}, {10, 27}};
    const Handle poly = CreatePolygonRgn(box, 4, ALTERNATE);
    const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    const Handle triangle = CreatePolygonRgn(tri, 3, ALTERNATE);
    const Case cases[] = {
        {"rect top-left", rect, 0, 0, true},
        {"rect last pixel", rect, 9, 9, true},
        {"rect right edge", rect, 10, 5, false},
        {"rect bottom edge", rect, 5, 10, false},
        {"round rect drops last column", round0, 9, 5, false},
        {"round rect drops last row", round0, 5, 9, false},
        {"round rect keeps 8,8", round0, 8, 8, true},
        {"round rect keeps 0,0 without corners", round0, 0, 0, true},
        {"rounded corner is cut", round4, 0, 0, false},
        {"rounded edge middle kept", round4, 0, 9, true},
        {"polygon keeps left/top", poly, 10, 3, true},
        {"polygon inner corner", poly, 59, 26, true},
        {"polygon drops right", poly, 60, 26, false},
        {"polygon drops bottom", poly, 59, 27, false},
        {"triangle corner", triangle, 0, 0, true},
        {"triangle beyond hypotenuse", triangle, 6, 6, false},
        {"triangle inside", triangle, 2, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PtInRegion(c.region, c.x, c.y), c.inside) << c.what;
    // Handle 0 is no region, and every point is outside it.
    EXPECT_FALSE(PtInRegion(0, 0, 0));
    for (Handle h : {rect, round0, round4, poly, triangle})
        EXPECT_TRUE(DeleteObject(h));
}

// A corner-free round region on 1..6 fills only 1..4, matching the dropped column and row above.
TEST(GdiRegion, FillRgnPaintsExactlyTheRegion) {
    QImage image = canvas(10, 10);
    {
        PaintDC dc(&image);
        const Handle rgn = CreateRoundRectRgn(1, 1, 6, 6, 0, 0);
        const Handle brush = CreateSolidBrush(blue);
        FillRgn(dc, rgn, brush);
        DeleteObject(brush);
        DeleteObject(rgn);
    }
    EXPECT_EQ(px(image, 1, 1), blue);
    EXPECT_EQ(px(image, 4, 4), blue);
    EXPECT_EQ(px(image, 5, 4), white);
    EXPECT_EQ(px(image, 4, 5), white);
}

// The chord's radial points 27,8 and 15,8 lie at the right and left of the box's middle row, so
// only the upper half is filled. Exclusive edges keep the ink right at or below 26 and the ink
// bottom at or below 27.
TEST(GdiShapes, EllipseAndChordStayInsideTheirBox) {
    QImage image = canvas(30, 30);
    {
        PaintDC dc(&image);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Ellipse(dc, 2, 2, 12, 12);
        Chord(dc, 15, 2, 27, 14, 27, 8, 15, 8); // upper half
        RoundRect(dc, 2, 16, 14, 28, 4, 4);
    }
    const QRect ink = gdi::test::inkBox(image);
    EXPECT_EQ(ink.left(), 2);
    EXPECT_EQ(ink.top(), 2);
    EXPECT_LE(ink.right(), 26);
    EXPECT_LE(ink.bottom(), 27);
    EXPECT_EQ(px(image, 7, 7), 0u);  // ellipse centre
    EXPECT_EQ(px(image, 21, 5), 0u); // upper half of the chord
    EXPECT_EQ(px(image, 21, 12), white);
}

// MulDiv computes a*b/c with a wide intermediate and rounds halves away from zero. 5/2 gives 3 and
// -5/2 gives -3; -7*3/-2 = 10.5 gives 11; 3*255/10 = 76.5 gives 77. 65536³/65536 needs the wide
// product. Division by zero, and a result too big for int, both give -1.
TEST(GdiMulDiv, RoundsHalvesAwayFromZero) {
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {102, 128, 255, 51},    {153, 191, 255, 115},
        {5, 1, 2, 3},           {-5, 1, 2, -3},
        {5, -1, 2, -3},         {7, 153, 10, 107},
        {3, 255, 10, 77},       {1, 1, 0, -1},
        {2147483647, 2, 1, -1}, {65536, 65536, 65536, 65536},
        {-7, 3, -2, 11},        {0, 5, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

} // namespace
