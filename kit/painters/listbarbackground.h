#pragma once

#include "kit/painters/paintercore.h"

/// What the two list-bar painters add alike to the drawing core: their one
/// background style, a vertical two-colour gradient over the control with an
/// optional one-pixel frame.
class ListBarBackground : public PainterCore {
public:
    using PainterCore::of_verticalgradient;
    using PainterCore::of_xpgradient;
    using PainterCore::PainterCore;

    /// Style 0 draws the background (of_xpgradient); every other style draws
    /// nothing and changes nothing.
    void of_verticalgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                             bool ab_displayborder, std::int32_t al_bordercolor, std::int16_t ai_style);
    /// Records the frame flag, takes the area from the control (inset by one
    /// pixel when framed), frames it in al_bordercolor and fills it top to bottom.
    void of_xpgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                       bool ab_displayborder, std::int32_t al_bordercolor);
};
