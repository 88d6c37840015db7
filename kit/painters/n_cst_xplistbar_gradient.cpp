/*
 * Builds the list-bar painter on the xpListBarText rules and routes its five-argument line through
 * the core's doubled-line form, which always adds the white companion.
 */
#include "kit/painters/n_cst_xplistbar_gradient.h"

n_cst_xplistbar_gradient::n_cst_xplistbar_gradient() : ListBarBackground(xpListBarText) {}

void n_cst_xplistbar_gradient::of_drawline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                                           std::int32_t al_color1) {
    PainterCore::of_drawline(x1, y1, x2, y2, al_color1, true);
}
