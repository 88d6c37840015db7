/*
 * Paints the button list bar's items: each item's four outline points give the places of its label
 * and picture, a rounded gradient plate goes behind the selected or hovered item, and items wholly
 * outside the bar's height are skipped.
 */
#include "kit/painters/n_cst_buttonlistbar_gradient.h"

namespace {

constexpr std::int32_t regionCorner = 7;
constexpr std::int32_t outlineCorner = 10;
constexpr std::int32_t noColour = -1; // CLR_NONE

/// Half of a sum, the fraction dropped toward zero (-45 / 2 is -22).
std::int32_t half(std::int32_t v) {
    return v / 2;
}

} // namespace

n_cst_buttonlistbar_gradient::n_cst_buttonlistbar_gradient() : ListBarBackground(buttonListBarText) {}

n_cst_buttonlistbar_gradient::ItemPlaces n_cst_buttonlistbar_gradient::itemplaces(const buttons& item,
                                                                                  std::int32_t il_imagesize,
                                                                                  std::int16_t al_style) {
    // Missing points read as default-constructed points.
    const point p1 = item.ast_point.value(0);
    const point p2 = item.ast_point.value(1);
    const point p4 = item.ast_point.value(3);
    const std::int32_t S = il_imagesize;
    // Example, button layout with p1 (10, 0), p2.px 110 and S 24: picture at (48, 4), its middle
    // 60 matching the item's; label from x 10 to 110, starting at y 30.
    if (al_style == 1)
        // The label is centred across the whole item, under the picture.
        return {align_center, p1.px, p1.py + S + 6, p2.px, item.al_textheight, half(p1.px + p2.px - S),
                p1.py + 4};
    // Example, list layout with p1 (10, 0), p4.py 40, S 24 and text height 14: picture at (12, 8),
    // label from x 40 with top 13.
    return {align_left, p1.px + S + 6,          half(p1.py + p4.py - item.al_textheight), p2.px, p4.py,
            p1.px + 2,  half(p1.py + p4.py - S)};
}

void n_cst_buttonlistbar_gradient::drawPlate(const buttons& item, std::int32_t al_bordercolor) {
    const auto& p = item.ast_point;
    gradientPlate(
        p, item.al_backcolor1, item.al_backcolor2, al_bordercolor,
        [&] { return createroundrectrgn(p[0].px, p[0].py, p[2].px, p[2].py, regionCorner, regionCorner); },
        [&](std::uint32_t dc) {
            // The outline sits one pixel up and left of the fill region and uses the larger corner
            // rounding.
            roundrect(dc, p[0].px - 1, p[0].py - 1, p[2].px, p[2].py, outlineCorner, outlineCorner);
        });
}

std::int16_t n_cst_buttonlistbar_gradient::of_drawbuttons(QWidget* ado_palette, QList<buttons> ast_buttons,
                                                          std::int32_t al_bordercolor,
                                                          std::int32_t al_imagelist, bool ab_boldselected,
                                                          std::int32_t il_imagesize, std::int32_t al_height,
                                                          std::int16_t al_style) {
    for (const buttons& item : ast_buttons) {
        const auto& p = item.ast_point;
        if (p.size() < 4)
            continue;
        // p[3] is the bottom-left and p[0] the top-left point, so only items wholly above or
        // wholly below the bar are skipped.
        if (p[3].py < 0 || p[0].py > al_height)
            continue;
        // Only the selected and the hovered item stand on a plate; the others
        // show the bar's own background.
        if (item.ab_selected || item.ab_mouseover)
            drawPlate(item, al_bordercolor);
        const ItemPlaces at = itemplaces(item, il_imagesize, al_style);
        const std::int32_t textcolor = item.ab_enabled ? 0 : disabledText;
        const bool bold = ab_boldselected && item.ab_selected;
        of_drawtext(ado_palette, item.as_text, textcolor, QStringLiteral("tahoma"), itemFontSize, bold,
                    at.align, at.textLeft, at.textTop, at.textRight, at.textBottom, false, false, false,
                    true);
        // Picture numbers start at 1 and the list's at 0; the picture is drawn last, over the
        // plate and label.
        if (item.ab_enabled)
            imagelist_draw(al_imagelist, item.al_image - 1, il_hdc, at.pictureX, at.pictureY,
                           std::uint32_t(ild_transparent));
        else
            imagelist_drawex(al_imagelist, item.al_image - 1, il_hdc, at.pictureX, at.pictureY, il_imagesize,
                             il_imagesize, noColour, disabledBlend,
                             std::uint32_t(of_bitwiseor(ild_transparent, ild_blend50)));
    }
    return 1;
}
