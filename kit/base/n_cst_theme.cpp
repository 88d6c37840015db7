/*
 * Classifies the running system from the theme environment's family and version numbers, and on
 * the XP class also reads the current style name. Colour queries open theme data for the Window
 * class, read one colour and close the data again. The colour helpers split a 0x00BBGGRR value
 * into channels, apply a formula to each channel and recombine the result with each channel
 * clamped to 0..255.
 */
#include "kit/base/n_cst_theme.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/theme.h"

#include <algorithm>
#include <cmath>

namespace {

struct Channels {
    int red;
    int green;
    int blue;
};

/// The runtime's channel split: blue and green by truncated division, red the rest.
Channels split(std::int32_t v) {
    // For 0x00102030 (1056816): blue = trunc(1056816 / 65536) = 16, green = trunc(8240 / 256) =
    // 32, red = 8240 - 8192 = 48. Negative inputs give negative channels, which combine() later
    // clamps to 0.
    const auto blue = std::int16_t(std::trunc(v / 65536.0));
    const auto green = std::int16_t(std::trunc((v - blue * 65536.0) / 256.0));
    const auto red = std::int16_t(v - blue * 65536 - green * 256);
    return {red, green, blue};
}

/// Channels are clamped to 0..255 before they are combined, so an overflowing
/// channel cannot carry into its neighbour (a blend of two 255s stays white).
std::int32_t combine(int red, int green, int blue) {
    const auto clamp = [](int c) { return std::clamp(c, 0, 255); };
    return clamp(blue) * 65536 + clamp(green) * 256 + clamp(red);
}

// The same formula is applied to red, green and blue, and the results are clamped and packed
// again.
template <typename F> std::int32_t perChannel(std::int32_t color, F f) {
    const Channels c = split(color);
    return combine(f(c.red), f(c.green), f(c.blue));
}

} // namespace

n_cst_theme::n_cst_theme() {
    of_setwindowsversion();
    // Only the XP class reads the style name here; any other class leaves it empty.
    if (of_getwindowsversion() == windowsxp)
        of_setcurrenttheme();
}

void n_cst_theme::of_setwindowsversion() {
    ii_windowsversion = windowselse;
    const gdi::ThemeEnvironment& env = gdi::themeEnvironment();
    // An unknown family counts as not NT.
    if (env.ntFamily.value_or(false)) {
        // NT 5.0 maps to 2000, 5.1 to XP and 6.0 to Vista; other minors of 5 or 6 stay
        // windowselse. Any other major maps to windowsnt, so major 10 gives windowsnt.
        if (env.majorVersion == 5) {
            if (env.minorVersion == 0)
                ii_windowsversion = windows2000;
            else if (env.minorVersion == 1)
                ii_windowsversion = windowsxp;
        } else if (env.majorVersion == 6) {
            if (env.minorVersion == 0)
                ii_windowsversion = windowsvista;
        } else {
            ii_windowsversion = windowsnt;
        }
        return;
    }
    // Outside the NT family, an unknown minor version keeps windowselse.
    if (!env.minorVersion)
        return;
    // Minor 0 or 3 maps to 95, 1 to 3.1, 10 to 98 and 90 to ME.
    switch (*env.minorVersion) {
    case 0:
    case 3:
        ii_windowsversion = windows95;
        break;
    case 1:
        ii_windowsversion = windows31;
        break;
    case 10:
        ii_windowsversion = windows98;
        break;
    case 90:
        ii_windowsversion = windowsme;
        break;
    default:
        break;
    }
}

bool n_cst_theme::of_isappthemed() const {
    if (!of_iswindowsxp())
        return false;
    const bool active = gdi::IsThemeActive();
    const bool themed = gdi::IsAppThemed();
    return active && themed;
}

void n_cst_theme::of_setcurrenttheme() {
    // The 256 spaces remain when the name query fails; a result of 0 replaces them with the name
    // read, which is limited to 100.
    is_currentthemename = QString(256, u' ');
    QString written;
    if (gdi::GetCurrentThemeName(written, 100) == 0)
        is_currentthemename = written;
}

void n_cst_theme::of_setwindowtheme(std::uint32_t aul_handle, const QString& as_subappname,
                                    const QString& as_subidlist) {
    if (!of_iswindowsxp())
        return;
    // The name is refreshed only while the application is themed.
    if (of_isappthemed())
        of_setcurrenttheme();
    gdi::SetWindowTheme(aul_handle, as_subappname, as_subidlist);
}

std::uint32_t n_cst_theme::of_opentheme(const QString& as_classlist) const {
    return gdi::OpenThemeData(0, as_classlist);
}

std::int32_t n_cst_theme::of_getcolor(std::int16_t ai_partid, std::int16_t ai_stateid,
                                      std::int16_t ai_propid) const {
    const std::uint32_t theme = of_opentheme(QStringLiteral("Window"));
    // No theme answers 0, which is the same value as black.
    if (theme == 0)
        return 0;
    gdi::COLORREF color = 0;
    gdi::GetThemeColor(theme, ai_partid, ai_stateid, ai_propid, color);
    gdi::CloseThemeData(theme);
    return std::int32_t(color);
}

std::int32_t n_cst_theme::of_lightencolor(std::int32_t al_scale, std::int32_t al_color) const {
    // MulDiv rounds to the nearest value: with x = 100 and a scale of 128, the channel becomes 100
    // + MulDiv(155, 128, 255) = 100 + 78 = 178.
    return perChannel(al_color, [&](int x) { return x + gdi::MulDiv(255 - x, al_scale, 255); });
}

std::int32_t n_cst_theme::of_lightencolor(double ad_factor, std::int32_t al_color) const {
    // With a factor of 0.5 and x = 100, trunc(177.5) gives 177. A factor above 1 overshoots 255,
    // and combine() clamps the result.
    return perChannel(al_color, [&](int x) { return int(std::trunc(ad_factor * (255 - x) + x)); });
}

std::int32_t n_cst_theme::of_darkencolor(std::int32_t al_scale, std::int32_t al_color) const {
    // A scale of 0 keeps the channel and a scale of 255 gives 0.
    return perChannel(al_color, [&](int x) { return gdi::MulDiv(x, 255 - al_scale, 255); });
}

std::int32_t n_cst_theme::of_midcolor(std::int32_t al_color1, std::int32_t al_color2) const {
    const Channels a = split(al_color1);
    const Channels b = split(al_color2);
    // Red 200 and 100 give MulDiv(7, 200, 10) + MulDiv(3, 100, 10) = 140 + 30 = 170.
    const auto mid = [](int x1, int x2) { return gdi::MulDiv(7, x1, 10) + gdi::MulDiv(3, x2, 10); };
    return combine(mid(a.red, b.red), mid(a.green, b.green), mid(a.blue, b.blue));
}

std::int32_t n_cst_theme::of_darkencolorxp(std::int32_t al_color) const {
    // Each channel keeps 7/10 of its value, so 200 becomes 140.
    return perChannel(al_color, [](int x) { return gdi::MulDiv(x, 7, 10); });
}
