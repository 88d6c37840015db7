/*
 * Gives the list bar's painters their one background style by passing style 0 calls to the drawing
 * core's gradient with its last argument true.
 */
#include "kit/painters/listbarbackground.h"

void ListBarBackground::of_verticalgradient(std::int32_t al_color1, std::int32_t al_color2,
                                            QWidget* ado_palette, bool ab_displayborder,
                                            std::int32_t al_bordercolor, std::int16_t ai_style) {
    // Every other style returns without drawing.
    if (ai_style == 0)
        of_xpgradient(al_color1, al_color2, ado_palette, ab_displayborder, al_bordercolor);
}

void ListBarBackground::of_xpgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                                      bool ab_displayborder, std::int32_t al_bordercolor) {
    PainterCore::of_xpgradient(al_color1, al_color2, ado_palette, ab_displayborder, al_bordercolor, true);
}
