/*
 * Checks the two list-bar painters by running them against a Surface, an in-memory image behind a
 * device context, and looking at both the logged drawing calls and the resulting pixels.
 * LoggedPainter sits between the bar painter and its drawing primitives: it writes each call as a
 * line of text and then forwards it, so one run gives both a call sequence and a picture. Every
 * test that draws binds the painter to its surface with of_sethdc first, and reads pixels only
 * through Surface::picture, which ends the paint before answering. The xp painter's tests cover
 * its gradients, lines, circle and text measuring, and a last test checks that no routine leaks
 * objects or leaves a different pen, brush or font selected.
 */
#include "kit/painters/n_cst_buttonlistbar_gradient.h"
#include "kit/painters/n_cst_xplistbar_gradient.h"

#include "platform/gdi/imagelist.h"
#include "platform/gdi/units.h"
#include "tests/kit/painters/surface.h"

#include <QFontMetrics>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

using painters::test::inkBox;
using painters::test::Pictures;
using painters::test::px;
using painters::test::Surface;
using Places = n_cst_buttonlistbar_gradient::ItemPlaces;

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// PrintTo above covers how gtest prints compared QString values; this covers the extra message
// text streamed after an expectation, as in << texts[0].
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << s.toStdString();
}

namespace {

// A fresh Surface is filled white, so a pixel still equal to this was left untouched by the
// painter.
constexpr gdi::COLORREF white = 0x00FFFFFF;
// Border colour passed to of_drawbuttons; the pixel checks look for it on the outline drawn around
// a plate.
constexpr std::int32_t itemBorder = 0x00943804;
// Every item() gets these two back colours; the fill's first row shows top, and its bytes appear
// in the fill log lines.
constexpr std::int32_t top = 0x007CDBF7;
constexpr std::int32_t bottom = 0x001596EE;

// Same order as the rect fields, left,top,right,bottom, which is how the text log lines show a
// label rectangle.
QString rectText(const rect& r) {
    return QString("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

/// The bar painter with its drawing calls written down, each still carried out.
class LoggedPainter : public n_cst_buttonlistbar_gradient {
public:
    // Call lines in the order the painter made them; tests slice it with mid() or filter it with
    // starting().
    QStringList log;

    std::uint32_t createroundrectrgn(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                                     std::int32_t w, std::int32_t h) override {
        // The last two numbers are the corner ellipse's width and height.
        log << QString("region %1,%2,%3,%4 %5,%6").arg(l).arg(t).arg(r).arg(b).arg(w).arg(h);
        return n_cst_buttonlistbar_gradient::createroundrectrgn(l, t, r, b, w, h);
    }
    std::uint32_t roundrect(std::uint32_t dc, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                            std::int32_t w, std::int32_t h) override {
        log << QString("outline %1,%2,%3,%4 %5,%6").arg(l).arg(t).arg(r).arg(b).arg(w).arg(h);
        return n_cst_buttonlistbar_gradient::roundrect(dc, l, t, r, b, w, h);
    }
    std::int32_t selectcliprgn(std::uint32_t dc, std::uint32_t region) override {
        // A zero region means the clip is being lifted, logged as unclip so the clip, fill, unclip
        // sequence can be checked.
        log << (region ? QString("clip") : QString("unclip"));
        return n_cst_buttonlistbar_gradient::selectcliprgn(dc, region);
    }
    bool gradientrectangle(std::int32_t dc, const trivertex* v, std::uint32_t count,
                           const gradient_rect* mesh, std::uint32_t meshCount, std::uint32_t mode) override {
        // Reads v[0] and v[2] as the rectangle's corners, so it expects at least three vertices;
        // the colours are vertex 0's 16-bit channels in hex, where a colour byte such as F7 is
        // widened to f700.
        log << QString("fill %1,%2,%3,%4 mode %5 colours %6,%7,%8")
                   .arg(v[0].x)
                   .arg(v[0].y)
                   .arg(v[2].x)
                   .arg(v[2].y)
                   .arg(mode)
                   .arg(std::uint16_t(v[0].red), 0, 16)
                   .arg(std::uint16_t(v[0].green), 0, 16)
                   .arg(std::uint16_t(v[0].blue), 0, 16);
        return n_cst_buttonlistbar_gradient::gradientrectangle(dc, v, count, mesh, meshCount, mode);
    }
    std::uint32_t drawtext(std::uint32_t dc, const QString& text, std::uint32_t count, rect& r,
                           std::uint32_t format) override {
        gdi::LOGFONT lf;
        // Reads the font and text colour actually selected into the context, so the log shows what
        // the painter set up before this call rather than anything passed in.
        gdi::GetLogFont(gdi::GetCurrentObject(dc, gdi::OBJ_FONT), lf);
        log << QString("text %1 %2 format %3 weight %4 colour %5")
                   .arg(text, rectText(r))
                   .arg(format, 0, 16)
                   .arg(lf.lfWeight)
                   .arg(gdi::GetTextColor(dc), 0, 16);
        return n_cst_buttonlistbar_gradient::drawtext(dc, text, count, r, format);
    }
    bool imagelist_draw(std::int32_t list, std::int32_t index, std::int32_t dc, std::int32_t x,
                        std::int32_t y, std::uint32_t style) override {
        // item() sets al_image to 1, and the tests expect index 0 in this line.
        log << QString("picture %1 at %2,%3 style %4").arg(index).arg(x).arg(y).arg(style);
        return n_cst_buttonlistbar_gradient::imagelist_draw(list, index, dc, x, y, style);
    }
    bool imagelist_drawex(std::int32_t list, std::int32_t index, std::int32_t dc, std::int32_t x,
                          std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t back,
                          std::int32_t fore, std::uint32_t style) override {
        // Logged as "blended picture", which starting("picture") does not match because it filters
        // by prefix; back and style are decimal, fore is hex.
        log << QString("blended picture %1 at %2,%3 size %4x%5 back %6 fore %7 style %8")
                   .arg(index)
                   .arg(x)
                   .arg(y)
                   .arg(w)
                   .arg(h)
                   .arg(back)
                   .arg(fore, 0, 16)
                   .arg(style);
        return n_cst_buttonlistbar_gradient::imagelist_drawex(list, index, dc, x, y, w, h, back, fore, style);
    }

    // Keeps the matching lines in log order; an empty result means the painter made no such call.
    QStringList starting(const QString& prefix) const {
        QStringList out;
        for (const QString& line : log)
            if (line.startsWith(prefix))
                out << line;
        return out;
    }
};

// Builds an enabled item whose corners run clockwise from p1 at top left to p3 at bottom right:
// with p1 {5,100} and p3 {115,140} they are 5,100, 115,100, 115,140 and 5,140. Text height is left
// for each test to set.
buttons item(point p1, point p3, const QString& text = "Sales") {
    buttons b;
    b.as_text = text;
    b.al_image = 1;
    b.ab_enabled = true;
    b.ast_point = {p1, {p3.px, p1.py}, p3, {p1.px, p3.py}};
    b.al_backcolor1 = top;
    b.al_backcolor2 = bottom;
    return b;
}

TEST(ListBarPainter, PlacesOfTheWorkedExamples) {
    // The expected values recur in the drawing tests: 5,130,115,15 is the label rectangle logged
    // for this item and 48,104 is where its picture is drawn. 48 centres a 24-pixel picture in
    // 5..115, leaving 43 pixels on either side.
    buttons button = item({5, 100}, {115, 140});
    button.al_textheight = 15;
    // The label spans the item from its left to its right edge.
    EXPECT_EQ(n_cst_buttonlistbar_gradient::itemplaces(button, 24, 1), (Places{1, 5, 130, 115, 15, 48, 104}));
    // For this row style 0 and style 2 give the same places: the picture at 4,-23 and a label
    // starting at 24, past the 16-pixel picture placed at x 4.
    buttons row = item({2, -40}, {150, 10});
    row.al_textheight = 15;
    for (std::int16_t style : {0, 2})
        EXPECT_EQ(n_cst_buttonlistbar_gradient::itemplaces(row, 16, style),
                  (Places{0, 24, -22, 150, 10, 4, -23}))
            << style;
}

TEST(ListBarPainter, PlateIsOutlinedBeforeTheClippedFill) {
    Surface s(200, 300);
    LoggedPainter p;
    p.of_sethdc(s.dc());
    buttons b = item({5, 100}, {115, 140});
    b.ab_selected = true;
    b.al_textheight = 15;
    Pictures pictures(24);
    EXPECT_EQ(p.of_drawbuttons(&s.widget, {b}, itemBorder, pictures.handle(), false, 24, 300, 1), 1);
    // The first five calls build the plate: the rounded region over the item, an outline one pixel
    // further up and left with larger corners, then a fill limited to the region. The fill's
    // colours are top's red, green and blue bytes F7, DB and 7C, each widened to 16 bits.
    const QStringList plate = p.log.mid(0, 5);
    EXPECT_EQ(plate, (QStringList{"region 5,100,115,140 7,7", "outline 4,99,115,140 10,10", "clip",
                                  "fill 5,100,115,140 mode 1 colours f700,db00,7c00", "unclip"}));
    // Each item draws its label twice: the first call's format carries 0x400, the DrawText
    // measuring flag, and the second, with 11, draws the text; only the first three edges of the
    // second rectangle are pinned.
    const QStringList texts = p.starting("text");
    ASSERT_EQ(texts.size(), 2);
    // Weight 400 because bold was not asked for in this call, and text colour 0 for an enabled
    // item.
    EXPECT_TRUE(texts[0].startsWith("text Sales 5,130,115,15 format 410 weight 400 colour 0")) << texts[0];
    EXPECT_TRUE(texts[1].startsWith("text Sales 5,130,115,")) << texts[1];
    EXPECT_TRUE(texts[1].contains("format 11 ")) << texts[1];
    EXPECT_EQ(p.starting("picture"), QStringList{"picture 0 at 48,104 style 1"});
    EXPECT_EQ(p.log.last(), "picture 0 at 48,104 style 1"); // the picture comes last, over the label

    // Reading the picture ends the paint, so these pixel checks see the result of every logged
    // call.
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 60, 100), gdi::COLORREF(top));       // first row of the plate
    EXPECT_EQ(px(img, 4, 120), gdi::COLORREF(itemBorder)); // outline one pixel left of the plate
    EXPECT_EQ(px(img, 60, 99), gdi::COLORREF(itemBorder)); // and one above it
    EXPECT_EQ(px(img, 60, 120) != white, true);            // the fill covers the outline's inside
    EXPECT_EQ(px(img, 60, 104), gdi::RGB(0, 255, 0));      // the picture
    EXPECT_EQ(px(img, 150, 120), white);
}

TEST(ListBarPainter, ListLayoutPlacesPictureAndLabelBesideEachOther) {
    Surface s(200, 100);
    LoggedPainter p;
    p.of_sethdc(s.dc());
    buttons b = item({2, -40}, {150, 10});
    b.al_textheight = 15;
    Pictures pictures(16);
    p.of_drawbuttons(&s.widget, {b}, itemBorder, pictures.handle(), false, 16, 100, 2);
    EXPECT_TRUE(p.starting("region").isEmpty()); // neither selected nor hovered: no plate
    const QStringList texts = p.starting("text");
    ASSERT_EQ(texts.size(), 2);
    // The label rectangle 24,-22,150,10 and the picture at 4,-23 are the list-style places from
    // the first test; the item reaches above the bar at -40 but is still drawn because its bottom
    // edge 10 lies inside.
    EXPECT_TRUE(texts[0].startsWith("text Sales 24,-22,150,10 format 410")) << texts[0];
    EXPECT_TRUE(texts[1].contains("format 10 ")) << texts[1]; // left-aligned with word break
    EXPECT_EQ(p.starting("picture"), QStringList{"picture 0 at 4,-23 style 1"});
}

TEST(ListBarPainter, OnlySelectedOrHoveredItemsStandOnAPlate) {
    Surface s(140, 200);
    LoggedPainter p;
    p.of_sethdc(s.dc());
    buttons plain = item({10, 10}, {130, 60}, "");
    buttons hovered = item({10, 70}, {130, 120}, "");
    hovered.ab_mouseover = true;
    buttons selected = item({10, 130}, {130, 180}, "");
    selected.ab_selected = true;
    // Image list 0 and empty texts keep the log to the plates, and only the hovered and selected
    // items get a region.
    p.of_drawbuttons(&s.widget, {plain, hovered, selected}, itemBorder, 0, false, 24, 200, 1);
    EXPECT_EQ(p.starting("region"), (QStringList{"region 10,70,130,120 7,7", "region 10,130,130,180 7,7"}));
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 70, 35), white); // the plain item leaves the background alone
    // Both plates show the top colour on their first row, 70 and 130.
    EXPECT_EQ(px(img, 70, 70), gdi::COLORREF(top));
    EXPECT_EQ(px(img, 70, 130), gdi::COLORREF(top));
    // Each plate keeps its outline at the right and the bottom, the second one too.
    for (int y : {90, 150})
        EXPECT_EQ(px(img, 129, y), gdi::COLORREF(itemBorder)) << y;
    // The outline's bottom row lies one pixel above each item's bottom edge, at 119 and 179, just
    // as its right column sits at 129 inside the right edge 130.
    EXPECT_EQ(px(img, 70, 119), gdi::COLORREF(itemBorder));
    EXPECT_EQ(px(img, 70, 179), gdi::COLORREF(itemBorder));
}

TEST(ListBarPainter, ItemsWhollyAboveOrBelowTheBarAreSkipped) {
    struct Case {
        int y1, y4;
        bool painted;
    } cases[] = {{-50, -1, false}, {-50, 0, true}, {100, 150, true}, {101, 150, false}};
    for (const Case& c : cases) {
        Surface s(100, 100);
        LoggedPainter p;
        p.of_sethdc(s.dc());
        buttons b = item({10, c.y1}, {90, c.y4});
        b.ab_selected = true;
        p.of_drawbuttons(&s.widget, {b}, itemBorder, 0, false, 24, 100, 1);
        // Skipping holds for the whole item: neither its plate nor its label calls appear.
        EXPECT_EQ(!p.starting("region").isEmpty(), c.painted) << c.y1 << ".." << c.y4;
        EXPECT_EQ(!p.starting("text").isEmpty(), c.painted) << c.y1 << ".." << c.y4;
    }
}

TEST(ListBarPainter, DisabledItemKeepsItsPlateWithAGreyLabelAndABlendedPicture) {
    Surface s(140, 100);
    LoggedPainter p;
    p.of_sethdc(s.dc());
    buttons b = item({10, 10}, {130, 80});
    b.ab_selected = true;
    b.ab_enabled = false;
    Pictures pictures(24);
    p.of_drawbuttons(&s.widget, {b}, itemBorder, pictures.handle(), true, 24, 100, 1);
    EXPECT_EQ(p.starting("region").size(), 1);
    EXPECT_TRUE(p.starting("text").first().contains("colour 646464")) << p.starting("text").first();
    EXPECT_TRUE(p.starting("text").first().contains("weight 700")); // selected and bold asked for
    // A disabled item's picture goes through the blending call instead, with grey 808080 as the
    // fore colour. Its x of 58 centres the 24-pixel picture in 10..130: 10 + (120 - 24) / 2.
    EXPECT_EQ(p.starting("blended"),
              QStringList{"blended picture 0 at 58,14 size 24x24 back -1 fore 808080 style 5"});
    EXPECT_TRUE(p.starting("picture").isEmpty());
    // Green (0,255,0) mixed half and half with grey 128 gives 64, 191.5 rounded to 192, and 64.
    EXPECT_EQ(px(s.picture(), 60, 20), gdi::RGB(64, 192, 64)); // green half mixed with grey 128
}

TEST(ListBarPainter, OnlyTheSelectedItemGetsTheBoldLabel) {
    Surface s(140, 200);
    LoggedPainter p;
    p.of_sethdc(s.dc());
    buttons hovered = item({10, 10}, {130, 60}, "Hover");
    hovered.ab_mouseover = true;
    buttons selected = item({10, 70}, {130, 120}, "Chosen");
    selected.ab_selected = true;
    p.of_drawbuttons(&s.widget, {hovered, selected}, itemBorder, 0, true, 24, 200, 1);
    const QStringList texts = p.starting("text");
    // Two items with two text calls each, so indices 1 and 3 are the drawing calls; hover alone
    // keeps weight 400 even though bold was asked for.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[1].startsWith("text Hover") && texts[1].contains("weight 400")) << texts[1];
    EXPECT_TRUE(texts[3].startsWith("text Chosen") && texts[3].contains("weight 700")) << texts[3];
}

TEST(ListBarPainter, EmptyListAndShortItemsDrawNothing) {
    Surface s(100, 100);
    LoggedPainter p;
    p.of_sethdc(s.dc());
    EXPECT_EQ(p.of_drawbuttons(&s.widget, {}, itemBorder, 0, false, 24, 100, 1), 1);
    buttons fresh; // never laid out
    fresh.as_text = "New";
    fresh.ab_selected = true;
    // A selected item whose corner points were never set still draws nothing and answers 1, the
    // same as an empty list.
    EXPECT_EQ(p.of_drawbuttons(&s.widget, {fresh}, itemBorder, 0, false, 24, 100, 1), 1);
    // Neither call reached a drawing primitive, and the picture stays blank.
    EXPECT_TRUE(p.log.isEmpty());
    EXPECT_TRUE(inkBox(s.picture()).isEmpty());
}

TEST(ListBarPainter, BackgroundFramesTheClientAreaAndFillsInside) {
    Surface s(100, 20);
    n_cst_buttonlistbar_gradient p;
    p.of_sethdc(s.dc());
    // Style 0 with the frame on: the outermost ring of pixels takes the frame colour, and the
    // inside runs top to bottom from the first colour, so row 1 shows it at both ends.
    p.of_verticalgradient(0x00E6A17A, 0x00D67563, &s.widget, true, 0x00B58A6C, 0);
    const QImage& img = s.picture();
    for (int y = 0; y < 20; ++y) {
        ASSERT_EQ(px(img, 0, y), 0x00B58A6Cu) << y;
        ASSERT_EQ(px(img, 99, y), 0x00B58A6Cu) << y;
    }
    for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(px(img, x, 0), 0x00B58A6Cu) << x;
        ASSERT_EQ(px(img, x, 19), 0x00B58A6Cu) << x;
    }
    EXPECT_EQ(px(img, 1, 1), 0x00E6A17Au);
    EXPECT_EQ(px(img, 98, 1), 0x00E6A17Au);
    for (int y = 1; y < 19; ++y)
        EXPECT_EQ(px(img, 1, y), px(img, 98, y)) << "each row is one colour";
}

TEST(ListBarPainter, OnlyStyleZeroDrawsABackground) {
    for (std::int16_t style : {1, 2, -1}) {
        Surface s(50, 20);
        n_cst_buttonlistbar_gradient p;
        p.of_sethdc(s.dc());
        p.of_verticalgradient(0, 0, &s.widget, true, 0, style);
        // Any style other than 0 leaves the frame flag false and paints nothing.
        EXPECT_FALSE(p.ib_displayborder);
        EXPECT_TRUE(inkBox(s.picture()).isEmpty()) << style;
    }
    Surface s(50, 20);
    n_cst_xplistbar_gradient p;
    p.of_sethdc(s.dc());
    p.of_verticalgradient(0x000000FF, 0x000000FF, &s.widget, false, 0, 0);
    EXPECT_EQ(inkBox(s.picture()), QRect(0, 0, 50, 20)); // no frame: the fill covers everything
}

TEST(ListBarPainter, LabelsAreMeasuredInPixelsWithinTheirOwnWidth) {
    Surface s(300, 100);
    n_cst_buttonlistbar_gradient p;
    p.of_sethdc(s.dc());
    const QString text = "Purchase records and more";
    EXPECT_EQ(
        p.of_drawtext(&s.widget, text, 0, "tahoma", 11, false, 1, 0, 7, 60, 0, false, false, false, true), 1);
    gdi::LOGFONT lf;
    lf.lfHeight = -11;
    lf.lfWeight = 400;
    lf.lfFaceName = "tahoma";
    // Builds the same 11-pixel tahoma font the painter asks for, only to learn one line's height,
    // and deletes it at once so no object stays alive.
    const gdi::Handle font = gdi::CreateFontIndirect(lf);
    const QFontMetrics metrics(gdi::fontOf(font));
    gdi::DeleteObject(font);
    EXPECT_EQ(p.il_newwidth, 60);
    EXPECT_GT(p.il_newheight, 7 + metrics.height()); // wrapped onto more than one line
    const std::int32_t wrapped = p.il_newheight;
    // With width 290 the text needs fewer lines, so the reported height drops.
    p.of_drawtext(&s.widget, text, 0, "tahoma", 11, false, 1, 0, 7, 290, 0, false, false, false, true);
    EXPECT_LT(p.il_newheight, wrapped);
    // Blank text answers 0 and reports width 1, with the height left at 33, the value passed as
    // the eleventh argument.
    EXPECT_EQ(
        p.of_drawtext(&s.widget, "   ", 0, "tahoma", 11, false, 1, 0, 0, 60, 33, false, false, false, true),
        0);
    EXPECT_EQ(p.il_newwidth, 1);
    EXPECT_EQ(p.il_newheight, 33);
}

TEST(XpListBarPainter, TextIsMeasuredAndReportedInLayoutUnits) {
    Surface s(600, 100);
    n_cst_xplistbar_gradient p;
    p.of_sethdc(s.dc());
    const QString sample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(
        p.of_drawtext(&s.widget, sample, 0, "Tahoma", 12, false, 0, 0, 0, 0, 50, false, false, false, false),
        1);
    gdi::LOGFONT lf;
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfFaceName = "Tahoma";
    const gdi::Handle font = gdi::CreateFontIndirect(lf);
    const QFontMetrics metrics(gdi::fontOf(font));
    gdi::DeleteObject(font);
    // The xp painter reports sizes in layout units: one line's pixel height converted by
    // PixelsToUnitsY, and a width within 5 units of the converted text advance.
    EXPECT_EQ(p.il_newheight, gdi::PixelsToUnitsY(metrics.height()));
    EXPECT_NEAR(p.il_newwidth, gdi::PixelsToUnitsX(metrics.horizontalAdvance(sample)), 5);
    EXPECT_EQ(
        p.of_drawtext(&s.widget, "", 0, "Tahoma", 12, false, 0, 0, 0, 0, 50, false, false, false, false), 0);
    EXPECT_EQ(p.il_newheight, 50);
    EXPECT_EQ(p.il_newwidth, 1);
}

TEST(XpListBarPainter, HorizontalGradientRunsColumnByColumn) {
    Surface s(100, 20);
    n_cst_xplistbar_gradient p;
    p.of_sethdc(s.dc());
    // of_setdevicecontext is called first so the two-argument form has an area to fill.
    ASSERT_TRUE(p.of_setdevicecontext(&s.widget));
    p.of_horizontalgradient(0x000000FF, 0x00FF0000);
    EXPECT_EQ(p.cornertable()[1].red, 0); // vertices 2 and 4 keep their colours
    // The second colour's blue FF widened to 16 bits reads back as 0xFF00, which is negative as an
    // int16.
    EXPECT_EQ(p.cornertable()[2].blue, std::int16_t(0xFF00));
    const QImage& img = s.picture();
    EXPECT_EQ(px(img, 0, 0), 0x000000FFu);
    EXPECT_EQ(px(img, 0, 19), 0x000000FFu);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(px(img, x, 0), px(img, x, 19)) << x;
    // Halfway across the 100 columns, red has fallen from 255 to 127 and blue has risen to 127.
    EXPECT_EQ(px(img, 50, 10), gdi::RGB(255 - 128, 0, 127));
    EXPECT_NE(px(img, 99, 10), white);
}

TEST(XpListBarPainter, FourArgumentGradientRecordsTheFrameFlagForTheNextCall) {
    n_cst_xplistbar_gradient p;
    {
        Surface s(60, 20);
        p.of_sethdc(s.dc());
        // The frame flag is stored in ib_displayborder, yet this call still fills the area from x
        // 0; only the next call is inset by one pixel.
        p.of_horizontalgradient(0x00FFFFFF, 0x40FFFFFF, &s.widget, true);
        EXPECT_TRUE(p.ib_displayborder);
        EXPECT_EQ(p.cornertable()[0].red, std::int16_t(0xFF00));
        EXPECT_EQ(p.cornertable()[2].red, std::int16_t(0xFF00)); // the high byte does not count
        EXPECT_EQ(p.cornertable()[0].x, 0);                      // this call took the area unframed
    }
    Surface s(60, 20);
    p.of_sethdc(s.dc());
    p.of_horizontalgradient(0x000000FF, 0x000000FF, &s.widget, true);
    EXPECT_EQ(inkBox(s.picture()), QRect(1, 1, 58, 18)); // one pixel in, and no frame line
}

TEST(XpListBarPainter, LinesAreDoubledUnlessAskedOtherwise) {
    // The line routine takes layout units, so pixel positions are converted first to land on
    // columns 10 to 50 and row 5.
    const int x1 = gdi::PixelsToUnitsX(10);
    const int x2 = gdi::PixelsToUnitsX(50);
    const int y = gdi::PixelsToUnitsY(5);
    Surface s(60, 20, QColor(0, 0, 0));
    n_cst_xplistbar_gradient p;
    p.of_sethdc(s.dc());
    // With doubling left at its default a white line follows one pixel lower, at row 6.
    p.of_drawline(std::int16_t(x1), std::int16_t(y), std::int16_t(x2), std::int16_t(y), 0x000000FF);
    const QImage img = s.picture();
    EXPECT_EQ(px(img, 10, 5), 0x000000FFu);
    EXPECT_EQ(px(img, 49, 5), 0x000000FFu);
    EXPECT_EQ(px(img, 50, 5), 0u); // Polyline leaves out the end point
    EXPECT_EQ(px(img, 10, 6), white);
    // Row 7 keeps the black background, so the doubled line is two rows thick.
    EXPECT_EQ(px(img, 30, 7), 0u);
    for (bool dbl : {false}) {
        Surface t(60, 20, QColor(0, 0, 0));
        p.of_sethdc(t.dc());
        p.of_drawline(std::int16_t(x1), std::int16_t(y), std::int16_t(x2), std::int16_t(y), 0x000000FF, dbl);
        // With doubling turned off, row 6 keeps the black background.
        EXPECT_EQ(px(t.picture(), 10, 6), 0u);
    }
    Surface v(20, 60, QColor(0, 0, 0));
    p.of_sethdc(v.dc());
    const int vx = gdi::PixelsToUnitsX(5);
    p.of_drawline(std::int16_t(vx), std::int16_t(gdi::PixelsToUnitsY(10)), std::int16_t(vx),
                  std::int16_t(gdi::PixelsToUnitsY(40)), 0x000000FF);
    const QImage vertical = v.picture();
    EXPECT_EQ(px(vertical, 5, 10), 0x000000FFu); // only the top pixel stays in the line colour
    EXPECT_EQ(px(vertical, 5, 11), white);
    EXPECT_EQ(px(vertical, 5, 40), white);
}

TEST(XpListBarPainter, CircleIsADiscWithATwoPixelRim) {
    Surface s(40, 40);
    n_cst_xplistbar_gradient p;
    p.of_sethdc(s.dc());
    const auto ux = [](int v) { return std::int16_t(gdi::PixelsToUnitsX(v)); };
    const auto uy = [](int v) { return std::int16_t(gdi::PixelsToUnitsY(v)); };
    // Corners 10 and 30 in pixels, converted to units; the rim is two pixels thick starting at
    // column 9, one outside the given left edge, and the inside takes the fill colour. The ink box
    // 9..30 shows that one-pixel shift at the top and left only.
    p.of_drawcircle(ux(10), uy(10), ux(30), uy(30), 0x000000FF, 0x0000FF00);
    const QImage& img = s.picture();
    EXPECT_EQ(inkBox(img), QRect(QPoint(9, 9), QPoint(30, 30)));
    EXPECT_EQ(px(img, 9, 20), 0x000000FFu);
    EXPECT_EQ(px(img, 10, 20), 0x000000FFu);
    EXPECT_EQ(px(img, 20, 20), 0x0000FF00u);
    EXPECT_EQ(px(img, 9, 9), white);
}

TEST(ListBarPainterHygiene, EveryRoutineLeavesTheObjectCountAsItFoundIt) {
    Surface s(200, 200);
    Pictures pictures(24);
    n_cst_buttonlistbar_gradient bar;
    n_cst_xplistbar_gradient xp;
    bar.of_sethdc(s.dc());
    xp.of_sethdc(s.dc());
    buttons b = item({10, 10}, {190, 80});
    b.ab_selected = true;
    // A hovered disabled item takes the path through the blended picture alongside the selected
    // one.
    buttons off = item({10, 90}, {190, 150});
    off.ab_mouseover = true;
    off.ab_enabled = false;
    const gdi::Handle penBefore = gdi::GetCurrentObject(gdi::Handle(s.dc()), gdi::OBJ_PEN);
    const gdi::Handle brushBefore = gdi::GetCurrentObject(gdi::Handle(s.dc()), gdi::OBJ_BRUSH);
    const gdi::Handle fontBefore = gdi::GetCurrentObject(gdi::Handle(s.dc()), gdi::OBJ_FONT);
    // Each routine runs on its own between two snapshots: afterwards the live object count and the
    // pen, brush and font selected into the shared context must match, whatever the routine
    // creates along the way.
    const std::vector<std::function<void()>> routines = {
        [&] { bar.of_verticalgradient(1, 2, &s.widget, true, 3, 0); },
        [&] {
            bar.of_drawbuttons(&s.widget, {b, off}, 5, pictures.handle(), true, 24, 200, 1);
        },
        [&] {
            bar.of_drawbuttons(&s.widget, {b, off}, 5, pictures.handle(), true, 24, 200, 2);
        },
        [&] {
            bar.of_drawtext(&s.widget, "Label", 0, "tahoma", 11, true, 1, 0, 0, 80, 0, false, false, true,
                            true);
        },
        [&] { xp.of_verticalgradient(1, 2, &s.widget, true, 3, 0); },
        [&] { xp.of_horizontalgradient(1, 2, &s.widget, true); },
        [&] { xp.of_drawline(10, 10, 100, 100, 4); },
        [&] { xp.of_drawcircle(10, 10, 100, 100, 4, 5); },
        [&] {
            xp.of_drawtext(&s.widget, "Label", 0, "Tahoma", 11, false, 0, 0, 0, 0, 50, false, false, false,
                           false);
        },
    };
    for (std::size_t i = 0; i < routines.size(); ++i) {
        const int before = gdi::liveObjectCount();
        routines[i]();
        EXPECT_EQ(gdi::liveObjectCount(), before) << "routine " << i;
        EXPECT_EQ(gdi::GetCurrentObject(gdi::Handle(s.dc()), gdi::OBJ_PEN), penBefore) << i;
        EXPECT_EQ(gdi::GetCurrentObject(gdi::Handle(s.dc()), gdi::OBJ_BRUSH), brushBefore) << i;
        EXPECT_EQ(gdi::GetCurrentObject(gdi::Handle(s.dc()), gdi::OBJ_FONT), fontBefore) << i;
    }
}

} // namespace
