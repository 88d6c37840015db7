// The drawing core of the control kit's painters: gradients, fonts, text drawn and measured, lines.

#include "kit/painters/paintercore.h"

#include "platform/gdi/imagelist.h"
#include "platform/gdi/units.h"
#include "platform/gdi/window.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The colour with all three low bytes at 255; the doubled and companion lines below draw their
// second stroke in it.
constexpr std::int32_t white = 0x00FFFFFF;

/// Blank as the runtime's Trim sees it: nothing but U+0020.
bool blank(const QString& s) {
    // An empty string also counts as blank, since all_of holds on no characters; tabs and other
    // whitespace do not.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u' '; });
}

/// Split rows are exact decimal fractions; whole pixels drop the fraction.
std::int32_t fraction(std::int64_t numerator, std::int64_t denominator) {
    // Integer division truncates toward zero, so 35 * 30 / 100 = 1050 / 100 gives row 10 and the
    // .5 is lost.
    return std::int32_t(numerator / denominator);
}

// Sets only the position, so colours already in the vertex survive a new layout.
void place(trivertex& v, std::int32_t x, std::int32_t y) {
    v.x = x;
    v.y = y;
}

// The int16 channels from setcolor hold values above 32767 as negatives (65280 is stored as -256);
// the cast to uint16 here turns them back into 65280.
gdi::TRIVERTEX toGdi(const trivertex& v) {
    return gdi::TRIVERTEX{v.x,
                          v.y,
                          std::uint16_t(v.red),
                          std::uint16_t(v.green),
                          std::uint16_t(v.blue),
                          std::uint16_t(v.alpha)};
}

} // namespace

// The stored rules choose how of_drawtext builds its rectangle, when it restores the right edge
// and whether it reports sizes in units.
PainterCore::PainterCore(TextRules rules) : m_rules(rules) {}

// --- bindings ----------------------------------------------------------------

std::uint32_t PainterCore::setbkmode(std::uint32_t dc, std::uint32_t mode) {
    return gdi::SetBkMode(dc, int(mode));
}

// The rectangle goes in and comes back by reference; the result is 1 when the platform call
// succeeds and 0 when it fails.
std::int32_t PainterCore::getclientrect(std::int32_t hwnd, rect& r) {
    gdi::RECT g{r.left, r.top, r.right, r.bottom};
    const bool ok = gdi::GetClientRect(gdi::Handle(hwnd), g);
    r = rect{g.left, g.top, g.right, g.bottom};
    return ok ? 1 : 0;
}

// Both arrays are copied into the platform's types, so the caller must supply at least count
// vertices and meshCount rectangles; the counts are passed on unchanged.
bool PainterCore::gradientrectangle(std::int32_t dc, const trivertex* vertices, std::uint32_t count,
                                    const gradient_rect* mesh, std::uint32_t meshCount, std::uint32_t mode) {
    std::vector<gdi::TRIVERTEX> v;
    for (std::uint32_t i = 0; i < count; ++i)
        v.push_back(toGdi(vertices[i]));
    std::vector<gdi::GRADIENT_RECT> m;
    for (std::uint32_t i = 0; i < meshCount; ++i)
        m.push_back({mesh[i].upperleft, mesh[i].lowerright});
    return gdi::GradientFill(gdi::Handle(dc), v.data(), count, m.data(), meshCount, mode);
}

std::uint32_t PainterCore::rectangle(std::uint32_t dc, std::int32_t left, std::int32_t top,
                                     std::int32_t right, std::int32_t bottom) {
    return gdi::Rectangle(dc, left, top, right, bottom);
}

std::uint32_t PainterCore::createpen(std::uint32_t style, std::uint32_t width, std::uint32_t color) {
    return gdi::CreatePen(int(style), int(width), color);
}

std::uint32_t PainterCore::createsolidbrush(std::int32_t color) {
    return gdi::CreateSolidBrush(gdi::COLORREF(color));
}

std::uint32_t PainterCore::selectobject(std::uint32_t dc, std::uint32_t object) {
    return gdi::SelectObject(dc, object);
}

bool PainterCore::deleteobject(std::uint32_t object) {
    return gdi::DeleteObject(object);
}

std::uint32_t PainterCore::drawtext(std::uint32_t dc, const QString& text, std::uint32_t count, rect& r,
                                    std::uint32_t format) {
    gdi::RECT g{r.left, r.top, r.right, r.bottom};
    const int height = gdi::DrawText(dc, text, int(count), g, format);
    r = rect{g.left, g.top, g.right, g.bottom};
    return std::uint32_t(height);
}

std::uint32_t PainterCore::settextcolor(std::uint32_t dc, std::uint32_t color) {
    return gdi::SetTextColor(dc, color);
}

std::uint32_t PainterCore::createfontindirect(const logfont& lf) {
    gdi::LOGFONT g;
    g.lfHeight = lf.lfheight;
    g.lfWidth = lf.lfwidth;
    g.lfEscapement = lf.lfescapement;
    g.lfOrientation = lf.lforientation;
    g.lfWeight = lf.lfweight;
    g.lfItalic = lf.lfitalic;
    g.lfUnderline = lf.lfunderline;
    g.lfStrikeOut = lf.lfstrikeout;
    g.lfCharSet = lf.lfcharset;
    g.lfOutPrecision = lf.lfoutprecision;
    g.lfClipPrecision = lf.lfclipprecision;
    g.lfQuality = lf.lfquality;
    g.lfPitchAndFamily = lf.lfpitchandfamily;
    g.lfFaceName = lf.lffacename;
    return gdi::CreateFontIndirect(g);
}

std::uint32_t PainterCore::roundrect(std::uint32_t dc, std::int32_t left, std::int32_t top,
                                     std::int32_t right, std::int32_t bottom, std::int32_t width,
                                     std::int32_t height) {
    return gdi::RoundRect(dc, left, top, right, bottom, width, height);
}

std::uint32_t PainterCore::fillrgn(std::int32_t dc, std::int32_t region, std::int32_t brush) {
    return gdi::FillRgn(gdi::Handle(dc), gdi::Handle(region), gdi::Handle(brush));
}

std::uint32_t PainterCore::createrectrgn(std::int32_t left, std::int32_t top, std::int32_t right,
                                         std::int32_t bottom) {
    return gdi::CreateRectRgn(left, top, right, bottom);
}

std::uint32_t PainterCore::createroundrectrgn(std::int32_t left, std::int32_t top, std::int32_t right,
                                              std::int32_t bottom, std::int32_t width, std::int32_t height) {
    return gdi::CreateRoundRectRgn(left, top, right, bottom, width, height);
}

// Reuses gradient_rect as a point: upperleft carries x and lowerright carries y, and the cast back
// to int32 restores the negative coordinates that stroke stored as unsigned.
std::uint32_t PainterCore::polyline(std::int32_t dc, const gradient_rect* points, std::int16_t count) {
    std::vector<gdi::POINT> p;
    for (int i = 0; i < count; ++i)
        p.push_back({std::int32_t(points[i].upperleft), std::int32_t(points[i].lowerright)});
    return gdi::Polyline(gdi::Handle(dc), p.data(), count);
}

bool PainterCore::ellipse(std::uint32_t dc, std::int32_t left, std::int32_t top, std::int32_t right,
                          std::int32_t bottom) {
    return gdi::Ellipse(dc, left, top, right, bottom);
}

std::int32_t PainterCore::selectcliprgn(std::uint32_t dc, std::uint32_t region) {
    return gdi::SelectClipRgn(dc, region);
}

// Maps the platform's bool onto 1 or 0.
std::int32_t PainterCore::ptinregion(std::uint32_t region, std::int16_t x, std::int16_t y) {
    return gdi::PtInRegion(region, x, y) ? 1 : 0;
}

bool PainterCore::imagelist_draw(std::int32_t imagelist, std::int32_t index, std::int32_t dc, std::int32_t x,
                                 std::int32_t y, std::uint32_t style) {
    return gdi::ImageList_Draw(gdi::Handle(imagelist), index, gdi::Handle(dc), x, y, style);
}

bool PainterCore::imagelist_drawex(std::int32_t imagelist, std::int32_t index, std::int32_t dc,
                                   std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                   std::int32_t background, std::int32_t foreground, std::uint32_t style) {
    return gdi::ImageList_DrawEx(gdi::Handle(imagelist), index, gdi::Handle(dc), x, y, width, height,
                                 gdi::COLORREF(background), gdi::COLORREF(foreground), style);
}

std::uint32_t PainterCore::textout(std::uint32_t dc, std::uint32_t x, std::uint32_t y, const QString& text,
                                   std::uint32_t count) {
    return gdi::TextOut(dc, std::int32_t(x), std::int32_t(y), text, int(count));
}

std::uint32_t PainterCore::createpolygonrgn(const point* points, std::int16_t count, std::int16_t fillmode) {
    std::vector<gdi::POINT> p;
    for (int i = 0; i < count; ++i)
        p.push_back({points[i].px, points[i].py});
    return gdi::CreatePolygonRgn(p.data(), count, fillmode);
}

std::uint32_t PainterCore::chord(std::int32_t dc, std::int32_t left, std::int32_t top, std::int32_t right,
                                 std::int32_t bottom, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                 std::int32_t y2) {
    return gdi::Chord(gdi::Handle(dc), left, top, right, bottom, x1, y1, x2, y2) ? 1 : 0;
}

// --- state and helpers ---------------------------------------------------------

std::int16_t PainterCore::of_sethdc(std::int32_t al_hdc) {
    // The drawing routines below draw on il_hdc, and in this file only this call sets it; bind
    // stores the window handle in hdc instead, so of_sethdc must run before any fill, text or line
    // is drawn.
    il_hdc = al_hdc;
    return 1;
}

// The lowest byte becomes red, the next green and the rest blue, each times 256 to fill a 16-bit
// channel: 0x00336699 gives red 0x99*256 = 39168, green 0x66*256 = 26112, blue 0x33*256 = 13056.
// Blue is not masked, so bits above the third byte land in it too.
void PainterCore::of_splitrgb(std::int32_t al_color, std::int32_t& red, std::int32_t& green,
                              std::int32_t& blue) {
    std::int32_t x = al_color;
    red = (x % 256) * 256; // the remainder keeps the sign of x
    x = x / 256;
    green = (x % 256) * 256;
    blue = (x / 256) * 256;
}

// Bits count from 1. The value is divided by 2^(bit-1) and the floored remainder modulo 2 decides:
// 6 at bit 2 gives 6/2 = 3, remainder 1, so true; at bit 1 it gives 6, remainder 0, so false. A
// negative quotient leaves a remainder of 0 or below, which reads as false.
std::optional<bool> PainterCore::of_getbit(std::optional<std::int32_t> al_decimal,
                                           std::optional<std::int16_t> ai_bit) {
    if (!al_decimal || !ai_bit)
        return std::nullopt;
    if (*ai_bit < 1)
        return false; // no bit below the first: no division by zero
    // Bit 32 cannot be shifted into a positive int32, so its divisor is the lowest long; only a
    // negative value then gives a positive quotient.
    const std::int32_t d =
        *ai_bit >= 32 ? std::numeric_limits<std::int32_t>::min() : std::int32_t(1) << (*ai_bit - 1);
    const double q = double(*al_decimal) / double(d);
    const double k = std::floor(std::fmod(q, 2.0));
    return k > 0;
}

std::optional<std::int32_t> PainterCore::of_bitwiseand(std::optional<std::int32_t> al_value1,
                                                       std::optional<std::int32_t> al_value2) {
    // A missing argument gives no result at all, unlike of_bitwiseor. For example, 12 and 10 share
    // only bit 4, so the loop adds 8.
    if (!al_value1 || !al_value2)
        return std::nullopt;
    // Bit by bit through of_getbit, which sees no bits 1 to 31 in a negative
    // value: any negative argument gives 0, except the lowest long with itself.
    std::int32_t result = 0;
    for (std::int16_t bit = 1; bit <= 32; ++bit) {
        if (of_getbit(al_value1, bit).value_or(false) && of_getbit(al_value2, bit).value_or(false))
            result += bit == 32 ? std::numeric_limits<std::int32_t>::min() : std::int32_t(1) << (bit - 1);
    }
    return result;
}

// A missing argument counts as 0 here, and the plain operator is used, so negative values combine
// as usual.
std::int32_t PainterCore::of_bitwiseor(std::optional<std::int32_t> aul_arg1,
                                       std::optional<std::int32_t> aul_arg2) {
    return aul_arg1.value_or(0) | aul_arg2.value_or(0);
}

// Alpha is left as it was; only the three colour channels are replaced.
void PainterCore::setcolor(trivertex& v, std::int32_t color) {
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    of_splitrgb(color, r, g, b);
    v.red = std::int16_t(r);
    v.green = std::int16_t(g);
    v.blue = std::int16_t(b);
}

// --- binding to a control ------------------------------------------------------

bool PainterCore::bind(QWidget* ado_palette) {
    // A null control changes no state and reports failure, so callers keep their previous vertex
    // tables.
    if (!ado_palette)
        return false;
    hdc = std::int32_t(gdi::windowHandle(ado_palette));
    getclientrect(hdc, dc_rect);
    return true;
}

// Lays out three vertex tables from the client rectangle: corner spans the whole area,
// vistacorner1 runs from the top to row upper and vistacorner3 from row y3 to the bottom, all
// inset by one pixel when ib_displayborder is set. Colours are untouched. With T = 0 and B = 40:
// upper = 14, lower = 2600/200 = 13, lowerNoBorder = 2400/200 = 12.
bool PainterCore::of_setdevicecontext(QWidget* ado_palette) {
    if (!bind(ado_palette))
        return false;
    const std::int64_t L = dc_rect.left;
    const std::int64_t T = dc_rect.top;
    const std::int64_t R = dc_rect.right;
    const std::int64_t B = dc_rect.bottom;
    const std::int32_t upper = fraction(35 * B, 100);           // B - 0.65 B
    const std::int32_t lower = fraction(200 * T + 65 * B, 200); // T + 0.65 B / 2
    const std::int32_t lowerNoBorder = fraction(200 * T + 65 * B - 200, 200);
    // ib_displayborder must be set before this call; of_xpgradient does so, while
    // of_horizontalgradient sets it only afterwards.
    const std::int32_t i = ib_displayborder ? 1 : 0;
    const auto l = std::int32_t(L + i);
    const auto t = std::int32_t(T + i);
    const auto r = std::int32_t(R - i);
    const auto b = std::int32_t(B - i);
    const std::int32_t y3 = ib_displayborder ? lower : lowerNoBorder;
    place(corner[0], l, t);
    place(corner[1], r, t);
    place(corner[2], r, b);
    place(corner[3], l, b);
    place(vistacorner1[0], l, t);
    place(vistacorner1[1], r, t);
    place(vistacorner1[2], r, upper);
    place(vistacorner1[3], l, upper);
    place(vistacorner3[0], l, y3);
    place(vistacorner3[1], r, y3);
    place(vistacorner3[2], r, b);
    place(vistacorner3[3], l, b);
    return true;
}

// Only style 2 lays out vertices; any other style binds the control and leaves all three tables as
// the previous layout left them. corner is always inset by one pixel, the two vista tables by two
// when ab_border is set. With T = 0 and B = 40: upper = 2080/100 = 20 and lower = 2120/100 = 21.
bool PainterCore::of_setdevicecontext(QWidget* ado_palette, std::int16_t ai_style, bool ab_border) {
    if (!bind(ado_palette))
        return false;
    if (ai_style != 2)
        return true;
    const std::int64_t L = dc_rect.left;
    const std::int64_t T = dc_rect.top;
    const std::int64_t R = dc_rect.right;
    const std::int64_t B = dc_rect.bottom;
    const std::int32_t upper = fraction(52 * B, 100);           // B - 0.48 B
    const std::int32_t lower = fraction(100 * T + 53 * B, 100); // T + 0.53 B
    place(corner[0], std::int32_t(L + 1), std::int32_t(T + 1));
    place(corner[1], std::int32_t(R - 1), std::int32_t(T + 1));
    place(corner[2], std::int32_t(R - 1), std::int32_t(B - 1));
    place(corner[3], std::int32_t(L + 1), std::int32_t(B - 1));
    const std::int32_t i = ab_border ? 2 : 0;
    const auto l = std::int32_t(L + i);
    const auto r = std::int32_t(R - i);
    place(vistacorner1[0], l, std::int32_t(T + i));
    place(vistacorner1[1], r, std::int32_t(T + i));
    place(vistacorner1[2], r, upper);
    place(vistacorner1[3], l, upper);
    place(vistacorner3[0], l, lower);
    place(vistacorner3[1], r, lower);
    place(vistacorner3[2], r, std::int32_t(B - i));
    place(vistacorner3[3], l, std::int32_t(B - i));
    return true;
}

// --- gradients -----------------------------------------------------------------

void PainterCore::frame(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        std::int32_t color) {
    // A temporary pen in the given colour is selected, used and then replaced by the previous pen
    // before it is deleted, so the device context keeps no object of this call.
    const std::uint32_t pen = createpen(0, 0, std::uint32_t(color));
    const std::uint32_t old = selectobject(std::uint32_t(il_hdc), pen);
    rectangle(std::uint32_t(il_hdc), left, top, right, bottom);
    selectobject(std::uint32_t(il_hdc), old);
    deleteobject(pen);
}

// Copies the first four points into corner, colours corners 0 and 2, draws the outline with a
// border-colour pen, then fills the gradient clipped to the region from region(). The region is
// created by the caller's function but deleted here.
void PainterCore::gradientPlate(const QList<point>& p, std::int32_t color1, std::int32_t color2,
                                std::int32_t bordercolor, const std::function<std::uint32_t()>& region,
                                const std::function<void(std::uint32_t dc)>& outline) {
    // The list must hold at least four points; fewer would index past its end.
    for (int k = 0; k < 4; ++k) {
        corner[k].x = p[k].px;
        corner[k].y = p[k].py;
    }
    setcolor(corner[0], color1);
    setcolor(corner[2], color2);
    const auto dc = std::uint32_t(il_hdc);
    const std::uint32_t pen = createpen(0, 0, std::uint32_t(bordercolor));
    const std::uint32_t oldPen = selectobject(dc, pen);
    const std::uint32_t clip = region();
    // The outline first: it also fills its inside, which the clipped gradient then covers.
    outline(dc);
    // The gradient covers corner's whole rectangle; only the clip keeps it inside the region's
    // shape.
    selectcliprgn(dc, clip);
    band(corner, gradient_fill_rect_v);
    // A zero region lifts the clip so later drawing on the same context is not confined to this
    // plate.
    selectcliprgn(dc, 0);
    selectobject(dc, oldPen);
    deleteobject(pen);
    // The region is deleted only after it is no longer the clip region.
    deleteobject(clip);
}

void PainterCore::band(const std::array<trivertex, 4>& table, std::uint32_t mode) {
    // The single mesh rectangle runs from vertex 0 to vertex 2, so only those two vertices'
    // positions and colours shape the fill; vertices 1 and 3 are passed but not used.
    const gradient_rect mesh{0, 2};
    gradientrectangle(il_hdc, table.data(), 4, &mesh, 1, mode);
}

// The frame lies one pixel outside the fill on every side, from corner 0 minus one to corner 2
// plus one.
void PainterCore::twoColourFill(std::int32_t al_color1, std::int32_t al_color2, bool border,
                                std::int32_t bordercolor, std::uint32_t mode) {
    setcolor(corner[0], al_color1);
    setcolor(corner[2], al_color2);
    // The frame comes first: Rectangle also paints its inside, which the fill then covers.
    if (border)
        frame(corner[0].x - 1, corner[0].y - 1, corner[2].x + 1, corner[2].y + 1, bordercolor);
    band(corner, mode);
}

// Draws on the current vertex tables without binding, so a layout by of_setdevicecontext must come
// first; the border flag is whatever was stored last and the border colour is fixed.
void PainterCore::of_verticalgradient(std::int32_t al_color1, std::int32_t al_color2) {
    twoColourFill(al_color1, al_color2, ib_displayborder, 0x40FFFFFF, gradient_fill_rect_v);
}

void PainterCore::of_verticalgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette) {
    // When no control is given nothing is drawn.
    if (!of_setdevicecontext(ado_palette))
        return;
    of_verticalgradient(al_color1, al_color2);
}

void PainterCore::of_xpgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                                bool ab_displayborder, std::int32_t al_bordercolor, bool ab_vertical) {
    // Stored before the layout so the inset follows this call's border flag, and twoColourFill
    // gets the same flag directly.
    ib_displayborder = ab_displayborder;
    if (!of_setdevicecontext(ado_palette))
        return;
    twoColourFill(al_color1, al_color2, ab_displayborder, al_bordercolor,
                  ab_vertical ? gradient_fill_rect_v : gradient_fill_rect_h);
}

// No frame is drawn here, whatever the border flag.
void PainterCore::of_horizontalgradient(std::int32_t al_color1, std::int32_t al_color2) {
    setcolor(corner[0], al_color1);
    setcolor(corner[2], al_color2);
    band(corner, gradient_fill_rect_h);
}

void PainterCore::of_horizontalgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                                        bool ab_border) {
    // A missing control leaves the area as it was; the fill goes ahead on it.
    of_setdevicecontext(ado_palette);
    // The layout above has already used the previous border flag; this value takes effect only on
    // the next layout.
    ib_displayborder = ab_border;
    of_horizontalgradient(al_color1, al_color2);
}

// --- fonts and text ------------------------------------------------------------

logfont PainterCore::of_logfont(const QString& as_name, std::int32_t al_size, bool ab_underline) {
    logfont lf;
    qsizetype n = std::min<qsizetype>(as_name.size(), 31);
    if (n > 0 && n < as_name.size() && as_name[n - 1].isHighSurrogate())
        --n;
    lf.lffacename = as_name.left(n);
    lf.lfweight = 400;
    lf.lfheight = -al_size;
    lf.lfpitchandfamily = 0x31;
    lf.lfclipprecision = 2;
    lf.lfoutprecision = 1;
    lf.lfquality = 1;
    lf.lfcharset = 1;
    lf.lfunderline = ab_underline ? 1 : 0;
    return lf;
}

// Creates a normal and a bold (weight 700) font into members and returns 1 without checking
// either; whoever selects them must delete both, as of_drawtext does.
std::uint32_t PainterCore::of_createfont(const QString& as_name, std::int32_t al_size, bool ab_underline) {
    logfont lf = of_logfont(as_name, al_size, ab_underline);
    iul_font = createfontindirect(lf);
    lf.lfweight = 700;
    iul_fontbold = createfontindirect(lf);
    return 1;
}

// The escapement is given in degrees and stored in tenths, so 270 becomes 2700; iul_font stays
// upright, iul_fontv is turned and iul_fontbold is not touched.
std::uint32_t PainterCore::of_createfont(const QString& as_name, std::int32_t al_size, bool ab_underline,
                                         std::int32_t al_escapment) {
    logfont lf = of_logfont(as_name, al_size, ab_underline);
    iul_font = createfontindirect(lf);
    lf.lfescapement = al_escapment * 10;
    lf.lforientation = al_escapment * 10;
    iul_fontv = createfontindirect(lf);
    return 1;
}

// Blank text reports width 1 and the given height and returns 0 without drawing. Otherwise the
// fonts are created for this call, the text is measured unless ellipsis is asked for, drawn, and
// il_newwidth and il_newheight receive the rectangle's right and bottom. The unnamed shadow flag
// is not read.
std::int16_t PainterCore::of_drawtext(QWidget* ado_palette, const QString& as_text, std::int32_t al_color,
                                      const QString& as_font, std::int32_t al_size, bool ab_bold,
                                      std::int32_t al_align, std::int32_t al_x, std::int32_t al_y,
                                      std::int32_t al_width, std::int32_t al_height, bool, bool ab_elipse,
                                      bool ab_underline, bool ab_wordwrap) {
    if (blank(as_text)) {
        il_newwidth = 1;
        il_newheight = al_height;
        return 0;
    }
    // A failed binding returns 0 and leaves il_newwidth and il_newheight as they were.
    if (!of_setdevicecontext(ado_palette))
        return 0;
    const auto dc = std::uint32_t(il_hdc);
    of_createfont(as_font, al_size, ab_underline);
    const std::uint32_t oldFont = selectobject(dc, ab_bold ? iul_fontbold : iul_font);
    // Ellipsis wins over word wrap: with both set only the ellipsis flag joins the alignment.
    const std::int32_t drawing = ab_elipse     ? of_bitwiseor(al_align, dt_word_ellipsis)
                                 : ab_wordwrap ? of_bitwiseor(al_align, dt_wordbreak)
                                               : al_align;
    const std::int32_t measuring = ab_wordwrap ? of_bitwiseor(dt_calcrect, dt_wordbreak) : dt_calcrect;
    setbkmode(dc, 1);
    rect r;
    switch (m_rules.right) {
    case TextRules::Right::XPlusWidth:
        // Width is added to x, but height is used as the bottom edge as given: x 10, width 50 and
        // height 20 give the rectangle 10, y, 60, 20.
        r = {al_x, al_y, al_x + al_width, al_height};
        break;
    case TextRules::Right::Edge:
        r = {al_x, al_y, al_width, al_height};
        break;
    case TextRules::Right::EdgeInUnits:
        // Each value is cast to int16 before conversion, so inputs beyond its range wrap.
        r = {gdi::UnitsToPixelsX(std::int16_t(al_x)), gdi::UnitsToPixelsY(std::int16_t(al_y)),
             gdi::UnitsToPixelsX(std::int16_t(al_width)), gdi::UnitsToPixelsY(std::int16_t(al_height))};
        break;
    }
    // Kept because the measuring call rewrites the rectangle to the text's extent.
    const std::int32_t right = r.right;
    settextcolor(dc, std::uint32_t(al_color));
    const auto length = std::uint32_t(as_text.size());
    // With ellipsis the text is drawn into the rectangle as given, with no measurement first.
    if (!ab_elipse)
        drawtext(dc, as_text, length, r, std::uint32_t(measuring));
    // The right edge goes back only for exactly align_right; right alignment combined with other
    // flags keeps the measured edge unless the rules say Always.
    if (m_rules.putBack == TextRules::PutBack::Always || drawing == align_right)
        r.right = right;
    drawtext(dc, as_text, length, r, std::uint32_t(drawing));
    // The reported size is the rectangle after drawing, converted back to layout units when the
    // rules ask for it.
    if (m_rules.reportInUnits) {
        il_newheight = gdi::PixelsToUnitsY(std::int16_t(r.bottom));
        il_newwidth = gdi::PixelsToUnitsX(std::int16_t(r.right));
    } else {
        il_newheight = r.bottom;
        il_newwidth = r.right;
    }
    // The previous font is restored before both created fonts are deleted, so neither is still
    // selected when it goes.
    selectobject(dc, oldFont);
    deleteobject(iul_font);
    deleteobject(iul_fontbold);
    return 1;
}

std::int16_t PainterCore::of_drawtext(QWidget* ado_palette, const QString& as_text, std::int32_t al_color,
                                      const QString& as_font, std::int32_t al_size, bool ab_bold,
                                      std::int32_t al_align, std::int32_t al_x, std::int32_t al_y,
                                      std::int32_t al_width, std::int32_t al_height, bool ab_displayshadow) {
    // The shadow flag is passed on but not read; ellipsis, underline and word wrap are all off.
    return of_drawtext(ado_palette, as_text, al_color, as_font, al_size, ab_bold, al_align, al_x, al_y,
                       al_width, al_height, ab_displayshadow, false, false, false);
}

// Bold, alignment, shadow, ellipsis and word wrap are ignored. The text is measured with the
// upright font, then drawn with the turned one after the cell is moved. Measured 0, 0, 60, 14
// becomes left 37, top -5 and bottom 14 + 60 - 20 = 54; il_newheight is then 59 and il_newwidth
// 60, always in pixels.
std::int16_t PainterCore::of_drawverticaltext(QWidget* ado_palette, const QString& as_text,
                                              std::int32_t al_color, const QString& as_font,
                                              std::int32_t al_size, bool, std::int32_t, std::int32_t al_x,
                                              std::int32_t al_y, std::int32_t al_width,
                                              std::int32_t al_height, bool, bool, bool ab_underline, bool) {
    if (blank(as_text)) {
        il_newwidth = 1;
        il_newheight = al_height;
        return 0;
    }
    if (!of_setdevicecontext(ado_palette))
        return 0;
    const auto dc = std::uint32_t(il_hdc);
    of_createfont(as_font, al_size, ab_underline, 270);
    const std::uint32_t oldFont = selectobject(dc, iul_font);
    setbkmode(dc, 1);
    // Width and height are taken as right and bottom edges, not as sizes.
    rect r{al_x, al_y, al_width, al_height};
    settextcolor(dc, std::uint32_t(al_color));
    const auto length = std::uint32_t(as_text.size());
    drawtext(dc, as_text, length, r, std::uint32_t(dt_calcrect));
    const std::int32_t format = of_bitwiseor(of_bitwiseor(dt_vbottom, dt_hcenter), dt_noclip);
    // The turned text runs down from its start point with its cell to the left of it.
    r.left += 37;
    r.top -= 5;
    r.bottom = r.bottom + r.right - 20;
    // Selected over iul_font; the font saved before this call is still restored at the end.
    selectobject(dc, iul_fontv);
    drawtext(dc, as_text, length, r, std::uint32_t(format));
    il_newheight = r.bottom + 5;
    il_newwidth = r.right;
    selectobject(dc, oldFont);
    deleteobject(iul_font);
    deleteobject(iul_fontv);
    return 1;
}

// --- lines ---------------------------------------------------------------------

void PainterCore::stroke(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         std::int32_t color) {
    // Coordinates travel as unsigned pairs; polyline casts them back, so negative positions
    // survive.
    const gradient_rect points[2] = {{std::uint32_t(x1), std::uint32_t(y1)},
                                     {std::uint32_t(x2), std::uint32_t(y2)}};
    const auto dc = std::uint32_t(il_hdc);
    const std::uint32_t pen = createpen(0, 0, std::uint32_t(color));
    const std::uint32_t old = selectobject(dc, pen);
    polyline(il_hdc, points, 2);
    selectobject(dc, old);
    deleteobject(pen);
}

void PainterCore::of_drawline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                              std::int32_t al_color1) {
    // Layout units are turned into pixels before the stroke, unlike of_drawverticalline and
    // of_drawhorizontalline.
    stroke(gdi::UnitsToPixelsX(x1), gdi::UnitsToPixelsY(y1), gdi::UnitsToPixelsX(x2), gdi::UnitsToPixelsY(y2),
           al_color1);
}

void PainterCore::of_drawline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                              std::int32_t al_color1, bool ab_double) {
    const std::int32_t px1 = gdi::UnitsToPixelsX(x1);
    const std::int32_t py1 = gdi::UnitsToPixelsY(y1);
    const std::int32_t px2 = gdi::UnitsToPixelsX(x2);
    const std::int32_t py2 = gdi::UnitsToPixelsY(y2);
    stroke(px1, py1, px2, py2, al_color1);
    if (ab_double)
        stroke(px1, py1 + 1, px2, py2 + 1, white);
}

// Outlines in the first colour and fills with the second: the outer ellipse is one pixel larger on
// each side, the inner is drawn over it, and both objects are restored and deleted afterwards.
void PainterCore::of_drawcircle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                                std::int32_t al_color1, std::int32_t al_color2) {
    const std::int32_t left = gdi::UnitsToPixelsX(x1);
    const std::int32_t top = gdi::UnitsToPixelsY(y1);
    const std::int32_t right = gdi::UnitsToPixelsX(x2);
    const std::int32_t bottom = gdi::UnitsToPixelsY(y2);
    const auto dc = std::uint32_t(il_hdc);
    const std::uint32_t pen = createpen(0, 0, std::uint32_t(al_color1));
    const std::uint32_t oldPen = selectobject(dc, pen);
    const std::uint32_t brush = createsolidbrush(al_color2);
    const std::uint32_t oldBrush = selectobject(dc, brush);
    // Equal radial points make each chord the whole ellipse of its box.
    chord(il_hdc, left - 1, top - 1, right + 1, bottom + 1, 1, 1, 1, 1);
    chord(il_hdc, left, top, right, bottom, 1, 1, 1, 1);
    selectobject(dc, oldBrush);
    selectobject(dc, oldPen);
    deleteobject(brush);
    deleteobject(pen);
}

void PainterCore::of_drawverticalline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                                      std::int32_t al_color1) {
    // Coordinates are pixels here with no unit conversion; the white companion sits one pixel to
    // the right.
    stroke(x1, y1, x2, y2, al_color1);
    stroke(x1 + 1, y1, x2 + 1, y2, white);
}

void PainterCore::of_drawhorizontalline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                                        std::int32_t al_color1) {
    // Pixel coordinates as given; the white companion sits one pixel below.
    stroke(x1, y1, x2, y2, al_color1);
    stroke(x1, y1 + 1, x2, y2 + 1, white);
}
