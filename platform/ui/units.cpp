/*
 * Converts layout units to pixels and back, each axis on its own: x scales by 7/32 and y by 1/4.
 * Multiplications that could overflow int are done in 64 bits and rounded through roundDiv. The
 * point, size and rect forms only apply the axis functions.
 */
#include "platform/ui/units.h"

#include <cstdlib>

namespace ui {

namespace {

/// a / b rounded to nearest, halves away from zero (b > 0).
int roundDiv(long long a, long long b) {
    // Example of a half: a = -6, b = 4 gives (12 + 4) / 8 = 2, so -2 for -1.5; a = 9 gives 22 / 8
    // = 2 for 2.25.
    const long long q = (std::llabs(a) * 2 + b) / (2 * b);
    return static_cast<int>(a < 0 ? -q : q);
}

} // namespace

int unitsToPixelsX(int units) {
    // For example 100 units: 700 / 32 = 21.875, and (1400 + 32) / 64 = 22 pixels.
    return roundDiv(static_cast<long long>(units) * 7, 32);
}
int unitsToPixelsY(int units) {
    return roundDiv(units, 4);
}
int pixelsToUnitsX(int pixels) {
    return roundDiv(static_cast<long long>(pixels) * 32, 7);
}
int pixelsToUnitsY(int pixels) {
    // Exact, so no rounding is needed on this axis.
    return pixels * 4;
}

QPoint unitsToPixels(const QPoint& units) {
    return {unitsToPixelsX(units.x()), unitsToPixelsY(units.y())};
}
QSize unitsToPixels(const QSize& units) {
    return {unitsToPixelsX(units.width()), unitsToPixelsY(units.height())};
}
QRect unitsToPixels(const QRect& units) {
    return {unitsToPixels(units.topLeft()), unitsToPixels(units.size())};
}
QPoint pixelsToUnits(const QPoint& pixels) {
    return {pixelsToUnitsX(pixels.x()), pixelsToUnitsY(pixels.y())};
}
QSize pixelsToUnits(const QSize& pixels) {
    return {pixelsToUnitsX(pixels.width()), pixelsToUnitsY(pixels.height())};
}
QRect pixelsToUnits(const QRect& pixels) {
    return {pixelsToUnits(pixels.topLeft()), pixelsToUnits(pixels.size())};
}

} // namespace ui
