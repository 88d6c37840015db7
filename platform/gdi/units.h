#pragma once

#include "platform/ui/units.h"

/// The runtime's layout units and pixels, per axis, as the drawing layer's
/// callers name them; the one conversion lives in platform/ui.
namespace gdi {

inline int UnitsToPixelsX(int units) {
    return ui::unitsToPixelsX(units);
}
inline int UnitsToPixelsY(int units) {
    return ui::unitsToPixelsY(units);
}
inline int PixelsToUnitsX(int pixels) {
    return ui::pixelsToUnitsX(pixels);
}
inline int PixelsToUnitsY(int pixels) {
    return ui::pixelsToUnitsY(pixels);
}

} // namespace gdi
