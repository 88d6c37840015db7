#pragma once

#include "platform/gdi/gdi.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <tuple>

/// Stand-in for the operating system's version record and the visual-style
/// library. By default it reports what the kit expects of a modern desktop: an
/// NT-family 6.0 system (the Vista class) with visual styles active and no theme
/// data to open. Tests replace the answers with setThemeEnvironment() and read
/// the calls made in themeCalls().
namespace gdi {

struct ThemeEnvironment {
    std::optional<bool> ntFamily = true;
    std::optional<int> majorVersion = 6;
    std::optional<int> minorVersion = 0;
    /// The runtime's major revision; none reported counts as a new runtime.
    std::optional<int> runtimeMajorRevision = 11;
    bool themeActive = true;
    bool appThemed = true;
    /// Whether OpenThemeData finds theme data (a classic desktop has none).
    bool themeData = false;
    QString themeFileName;
    /// GetThemeColor answers by (part, state, property); a missing entry writes nothing.
    std::map<std::tuple<int, int, int>, COLORREF> colors;
};

const ThemeEnvironment& themeEnvironment();
/// Replaces the answers and clears the call log.
void setThemeEnvironment(const ThemeEnvironment& environment);
/// Names of the library functions called since the last reset, in order.
const QStringList& themeCalls();
void clearThemeCalls();

bool IsThemeActive();
bool IsAppThemed();
/// Writes the file name (cut to `capacity` characters) when a theme is active.
std::uint32_t GetCurrentThemeName(QString& fileName, int capacity);
std::int32_t SetWindowTheme(Handle hwnd, const QString& subAppName, const QString& subIdList);
/// A theme-data handle, 0 when there is none. Close it with CloseThemeData.
Handle OpenThemeData(Handle hwnd, const QString& classList);
std::uint32_t GetThemeColor(Handle theme, int part, int state, int property, COLORREF& color);
std::uint32_t CloseThemeData(Handle theme);
/// Open theme-data handles, for leak checks.
int liveThemeDataCount();

} // namespace gdi
