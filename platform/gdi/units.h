#pragma once

/// The runtime's layout units and pixels, per axis: x pixels = round(units * 7 / 32),
/// y pixels = round(units / 4), and back by rounding to the nearest unit, so
/// pixel -> unit -> pixel is exact. Halves round away from zero.
namespace gdi {

int UnitsToPixelsX(int units);
int UnitsToPixelsY(int units);
int PixelsToUnitsX(int pixels);
int PixelsToUnitsY(int pixels);

} // namespace gdi
