#pragma once

#include "kit/painters/listbarbackground.h"

/// The second list-bar painter: the drawing core with text rules in layout
/// units (it measures the toolbar strip's text), the list-bar background,
/// horizontal gradients, doubled lines and circles.
class n_cst_xplistbar_gradient : public ListBarBackground {
public:
    n_cst_xplistbar_gradient();

    using PainterCore::of_drawline;
    /// A line in layout units with its white companion one pixel below.
    void of_drawline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                     std::int32_t al_color1);
};
