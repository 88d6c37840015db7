/*
 * Paints a toolbar strip: four background styles built from two gradient bands, an optional frame
 * and flat or rounded fills, and the strip's items, each from its own paint region: separators,
 * labels of embedded controls, and buttons with an optional gradient box, a label and a picture.
 * Orientation 1 turns separators vertical and puts labels beside the picture rather than in
 * vertical text below it.
 */
#include "kit/painters/n_cst_toolbarstrip_gradient.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t white = 0x00FFFFFF;
constexpr std::int32_t disabledText = 0x00646464;
constexpr std::int32_t disabledBlend = 0x00808080;
constexpr std::int32_t noColour = -1; // CLR_NONE

bool blank(const QString& s) {
    // True for text of spaces only, and for empty text, so neither gets a label.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u' '; });
}

/// A pixel from a value computed in double precision: the fraction is dropped (8.5 gives 8).
std::int32_t whole(double v) {
    return std::int32_t(std::trunc(v));
}

} // namespace

n_cst_toolbarstrip_gradient::n_cst_toolbarstrip_gradient() : PainterCore(toolbarStripText) {}

void n_cst_toolbarstrip_gradient::of_verticalgradient(std::int32_t, std::int32_t, QWidget*, bool,
                                                      std::int32_t, std::int16_t) {}

// --- backgrounds ---------------------------------------------------------------

void n_cst_toolbarstrip_gradient::of_vista1gradient(std::int32_t al_color1, std::int32_t al_color2,
                                                    QWidget* ado_palette, bool ab_displayborder,
                                                    std::int32_t al_bordercolor, bool al_horizontal) {
    // The four public backgrounds differ only in the style handed to vistaBackground: vista1
    // embossed, vista2 original, vista3 glass, custom custom.
    vistaBackground(Style::Embossed, al_color1, al_color2, ado_palette, ab_displayborder, al_bordercolor,
                    al_horizontal);
}

void n_cst_toolbarstrip_gradient::of_vista2gradient(std::int32_t al_color1, std::int32_t al_color2,
                                                    QWidget* ado_palette, bool ab_displayborder,
                                                    std::int32_t al_bordercolor, bool al_horizontal) {
    vistaBackground(Style::Original, al_color1, al_color2, ado_palette, ab_displayborder, al_bordercolor,
                    al_horizontal);
}

void n_cst_toolbarstrip_gradient::of_vista3gradient(std::int32_t al_color1, std::int32_t al_color2,
                                                    QWidget* ado_palette, bool ab_displayborder,
                                                    std::int32_t al_bordercolor, bool ab_horizontal) {
    vistaBackground(Style::Glass, al_color1, al_color2, ado_palette, ab_displayborder, al_bordercolor,
                    ab_horizontal);
}

void n_cst_toolbarstrip_gradient::of_customgradient(std::int32_t al_color1, std::int32_t al_color2,
                                                    QWidget* ado_palette, bool ab_displayborder,
                                                    std::int32_t al_bordercolor, bool ab_horizontal) {
    vistaBackground(Style::Custom, al_color1, al_color2, ado_palette, ab_displayborder, al_bordercolor,
                    ab_horizontal);
}

void n_cst_toolbarstrip_gradient::fillRoundRegion(std::int32_t left, std::int32_t top, std::int32_t right,
                                                  std::int32_t bottom, std::int32_t rounding,
                                                  std::int32_t color) {
    // A strip too small for the plate would otherwise get a turned-over region.
    if (bottom < top || right < left)
        return;
    // Region and brush are created and deleted within this call, so nothing is kept between calls.
    const std::uint32_t region = createroundrectrgn(left, top, right, bottom, rounding, rounding);
    const std::uint32_t brush = createsolidbrush(color);
    fillrgn(il_hdc, std::int32_t(region), std::int32_t(brush));
    deleteobject(brush);
    deleteobject(region);
}

void n_cst_toolbarstrip_gradient::vistaBackground(Style style, std::int32_t al_color1, std::int32_t al_color2,
                                                  QWidget* ado_palette, bool ab_displayborder,
                                                  std::int32_t al_bordercolor, bool horizontal) {
    // The border flag is recorded even when no device context can be set up.
    ib_displayborder = ab_displayborder;
    const bool twoBand = style == Style::Embossed || style == Style::Original;
    if (!(twoBand ? of_setdevicecontext(ado_palette, 2, ab_displayborder) : of_setdevicecontext(ado_palette)))
        return;

    std::int32_t a = al_color1;
    std::int32_t b = al_color2;
    // a and b are the two band colours: embossed lightens the first, original lightens both, glass
    // replaces the first with white and custom keeps them as given.
    switch (style) {
    case Style::Embossed:
        a = n_theme.of_lightencolor(std::int32_t(90), al_color1);
        break;
    case Style::Original:
        b = n_theme.of_lightencolor(0.2, al_color2);
        a = n_theme.of_lightencolor(0.9, al_color1);
        break;
    case Style::Glass:
        a = white;
        break;
    case Style::Custom:
        break;
    }
    // Element 0 of vistacorner1 and element 2 of vistacorner3 take a, the other two take b.
    setcolor(vistacorner1[0], a);
    setcolor(vistacorner3[2], a);
    setcolor(vistacorner3[0], b);
    setcolor(vistacorner1[2], b);
    // bordercorner[0] becomes the area's lower-right corner.
    bordercorner[0].x = corner[2].x;
    bordercorner[0].y = corner[2].y;
    const trivertex& lowerRight = bordercorner[0];

    if (ab_displayborder)
        frame(corner[0].x - 1, corner[0].y - 1, lowerRight.x + 1, lowerRight.y + 1, al_bordercolor);

    // A horizontal strip, and every custom background, takes gradient_fill_rect_v; a vertical
    // strip of the other styles takes gradient_fill_rect_h.
    const std::uint32_t mode =
        (style == Style::Custom || horizontal) ? gradient_fill_rect_v : gradient_fill_rect_h;
    switch (style) {
    case Style::Embossed:
        band(vistacorner1, mode);
        band(vistacorner3, mode);
        break;
    case Style::Original: {
        band(vistacorner1, mode);
        band(vistacorner3, mode);
        // darker is of_midcolor of b and 0, black in 0x00BBGGRR, and flat is of_midcolor of b and
        // darker.
        const std::int32_t darker = n_theme.of_midcolor(b, 0);
        const std::int32_t flat = n_theme.of_midcolor(b, darker);
        // Example: lowerRight.y 40 gives 2120 / 100 = 21, so the flat fill starts at y 21; the
        // 64-bit product keeps large heights from overflowing.
        const std::int32_t top =
            std::int32_t(std::int64_t(lowerRight.y) * 53 / 100); // exact 0.53, fraction dropped
        // With a frame the fill stays inside it; without, it starts at 0 and reaches 4 pixels past
        // the corner, and rounding 0 gives square corners.
        if (ab_displayborder)
            fillRoundRegion(corner[0].x + 1, top, lowerRight.x, lowerRight.y, 0, flat);
        else
            fillRoundRegion(0, top, lowerRight.x + 4, lowerRight.y + 4, 0, flat);
        break;
    }
    case Style::Glass:
    case Style::Custom:
        band(vistacorner1, mode);
        // The rounded plate lies between the two bands, 10 pixels below the top and 16 above the
        // bottom; corner[0].y 0 and lowerRight.y 20 give top 10 and bottom 4, so nothing is drawn.
        fillRoundRegion(corner[0].x + 1, corner[0].y + 10, lowerRight.x, lowerRight.y - 16, 4, b);
        band(vistacorner3, mode);
        break;
    }
}

// --- items ---------------------------------------------------------------------

n_cst_toolbarstrip_gradient::LabelBox
n_cst_toolbarstrip_gradient::labelbox(const toolbaritem& item, std::int32_t al_currentorientation) {
    const point p1 = item.paintregion.value(0);
    const point p3 = item.paintregion.value(2);
    // Embedded control: label 2 pixels in, centred on half the region's bottom y; p3.py 24 and
    // text height 13 give 12 - 6.5 + 1 = 6.5, so y 6.
    if (item.objecttype)
        return {p1.px + 2, whole(p3.py * 0.5 - item.textheight * 0.5 + 1), item.textwidth, p3.py, false};
    // Orientation 1 puts the label right of the picture, centred from p1.py; any other orientation
    // writes vertical text at y p1.py + 10 + picture size.
    if (al_currentorientation == 1)
        return {p1.px + 5 + item.imagesize, whole(p3.py * 0.5 - item.textheight * 0.5 + p1.py),
                item.textwidth, item.imagesize + 2, false};
    return {0, p1.py + 10 + item.imagesize, item.imagesize + 2, 0, true};
}

void n_cst_toolbarstrip_gradient::drawBox(const toolbaritem& item) {
    const auto& p = item.paintregion;
    // The fill region stops one pixel short of p[2]; the outline starts one pixel up and left of
    // p[0].
    gradientPlate(
        p, item.backcolor1, item.backcolor2, item.bordercolor,
        [&] { return createrectrgn(p[0].px, p[0].py, p[2].px - 1, p[2].py - 1); },
        [&](std::uint32_t dc) { rectangle(dc, p[0].px - 1, p[0].py - 1, p[2].px, p[2].py); });
}

std::int16_t n_cst_toolbarstrip_gradient::of_drawbuttons(QWidget* ado_palette, QList<toolbaritem> ast_buttons,
                                                         const QString& fontname, std::int16_t fontsize,
                                                         std::int32_t fontcolor, std::int32_t al_imagelist,
                                                         std::int32_t al_currentorientation) {
    for (const toolbaritem& item : ast_buttons) {
        if (!item.visible || item.hidden)
            continue;
        const auto& p = item.paintregion;
        // A separator needs two points, narrowed to 16 bits; orientation 1 draws it as a vertical
        // line.
        if (item.separator) {
            if (p.size() < 2)
                continue;
            const auto x1 = std::int16_t(p[0].px);
            const auto y1 = std::int16_t(p[0].py);
            const auto x2 = std::int16_t(p[1].px);
            const auto y2 = std::int16_t(p[1].py);
            if (al_currentorientation == 1)
                of_drawverticalline(x1, y1, x2, y2, item.separatorcolor);
            else
                of_drawhorizontalline(x1, y1, x2, y2, item.separatorcolor);
            continue;
        }
        // An embedded control gets only its label, never a box or picture, and the label keeps the
        // font colour whatever its enabled state.
        if (item.objecttype) {
            if (p.size() < 3 || blank(item.text))
                continue;
            // The label of an embedded control is in the strip's font colour.
            const LabelBox l = labelbox(item, al_currentorientation);
            of_drawtext(ado_palette, item.text, fontcolor, fontname, fontsize, false, align_left, l.x, l.y,
                        l.width, l.height, false, false, false, true);
            continue;
        }
        if (p.size() < 4)
            continue;
        // A negative first back colour, such as noColour, means no box.
        if (item.backcolor1 > -1)
            drawBox(item);
        const std::int32_t textcolor = item.enabled ? fontcolor : disabledText;
        if (item.displaytext) {
            const LabelBox l = labelbox(item, al_currentorientation);
            if (l.vertical)
                of_drawverticaltext(ado_palette, item.text, textcolor, fontname, fontsize, false, align_left,
                                    l.x, l.y, l.width, l.height, false, false, false, true);
            else
                of_drawtext(ado_palette, item.text, textcolor, fontname, fontsize, false, align_left, l.x,
                            l.y, l.width, l.height, false, false, false, true);
        }
        // The picture sits 2 pixels in from the region's top-left; image numbers start at 1 and
        // the list's at 0, and a disabled picture is blended with grey.
        const std::int32_t x = p[0].px + 2;
        const std::int32_t y = p[0].py + 2;
        if (item.enabled)
            imagelist_draw(al_imagelist, item.imageindex - 1, il_hdc, x, y, std::uint32_t(ild_transparent));
        else
            imagelist_drawex(al_imagelist, item.imageindex - 1, il_hdc, x, y, item.imagesize, item.imagesize,
                             noColour, disabledBlend,
                             std::uint32_t(of_bitwiseor(ild_transparent, ild_blend50)));
    }
    return 1;
}
