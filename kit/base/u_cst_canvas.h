#pragma once

#include "kit/base/u_canvas.h"

/// The kit's common base of the owner-drawn controls; adds nothing to the surface.
class u_cst_canvas : public u_canvas {
    Q_OBJECT
public:
    using u_canvas::u_canvas;
};
