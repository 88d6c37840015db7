/*
 * Converts between layout units and pixels on each axis: a horizontal unit is 7/32 of a pixel, and
 * a vertical unit is a quarter pixel.
 */
#include "platform/gdi/units.h"

#include <cmath>

namespace gdi {

namespace {

// Rounds to the nearest whole number, with halves going away from zero: 3 X units give 21/32, so 1
// pixel.
int roundRatio(long long numerator, long long denominator) {
    return int(std::llround(double(numerator) / double(denominator)));
}

} // namespace

int UnitsToPixelsX(int units) {
    return roundRatio(static_cast<long long>(units) * 7, 32);
}
int UnitsToPixelsY(int units) {
    return roundRatio(units, 4);
}
int PixelsToUnitsX(int pixels) {
    return roundRatio(static_cast<long long>(pixels) * 32, 7);
}
int PixelsToUnitsY(int pixels) {
    return pixels * 4;
}

} // namespace gdi
