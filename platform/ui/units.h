#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

/// The runtime's layout units and pixels. One unit is 7/32 of a pixel across and
/// 1/4 of a pixel down; every conversion rounds to the nearest whole number
/// (halves away from zero), so pixels -> units -> pixels gives back the pixels.
namespace ui {

int unitsToPixelsX(int units);
int unitsToPixelsY(int units);
int pixelsToUnitsX(int pixels);
int pixelsToUnitsY(int pixels);

QPoint unitsToPixels(const QPoint& units);
QSize unitsToPixels(const QSize& units);
/// Position and size convert separately, as the runtime's X, Y, Width, Height do.
QRect unitsToPixels(const QRect& units);
QPoint pixelsToUnits(const QPoint& pixels);
QSize pixelsToUnits(const QSize& pixels);
QRect pixelsToUnits(const QRect& pixels);

/// A rectangle given as the runtime writes it: x, y, width, height in units.
inline QRect unitRect(int x, int y, int width, int height) {
    return unitsToPixels(QRect(x, y, width, height));
}

} // namespace ui
