/*
 * Answers the visual-style queries from a process-wide ThemeEnvironment and logs the name of each
 * query, so tests can check which calls were made and in what order. setThemeEnvironment replaces
 * the answers and clears the log. OpenThemeData takes handles from the shared handle counter and
 * records them in a set; GetThemeColor accepts only handles in that set, and CloseThemeData
 * removes them, so liveThemeDataCount counts the handles not yet closed.
 */
#include "platform/gdi/theme.h"

#include "platform/gdi/internal.h"

#include <set>

namespace gdi {

namespace {

constexpr std::uint32_t S_OK = 0;
constexpr std::uint32_t E_FAIL = 0x80004005u;

// Default-constructed, so until it is replaced it holds the defaults declared in ThemeEnvironment.
ThemeEnvironment& environment() {
    static ThemeEnvironment env;
    return env;
}
QStringList& calls() {
    static QStringList log;
    return log;
}
std::set<Handle>& openThemes() {
    static std::set<Handle> handles;
    return handles;
}

} // namespace

const ThemeEnvironment& themeEnvironment() {
    return environment();
}

void setThemeEnvironment(const ThemeEnvironment& env) {
    environment() = env;
    calls().clear();
}

const QStringList& themeCalls() {
    return calls();
}
void clearThemeCalls() {
    calls().clear();
}

bool IsThemeActive() {
    calls() << QStringLiteral("IsThemeActive");
    return environment().themeActive;
}

bool IsAppThemed() {
    calls() << QStringLiteral("IsAppThemed");
    // The application counts as themed only while a theme is also active.
    return environment().themeActive && environment().appThemed;
}

std::uint32_t GetCurrentThemeName(QString& fileName, int capacity) {
    calls() << QStringLiteral("GetCurrentThemeName");
    // With no active theme, or no room, nothing is written and the call fails.
    if (!environment().themeActive || capacity <= 0)
        return E_FAIL;
    // capacity counts a terminating character, so at most capacity - 1 characters are written:
    // capacity 5 and "abcdefgh" give "abcd".
    fileName = environment().themeFileName.left(capacity - 1);
    return S_OK;
}

std::int32_t SetWindowTheme(Handle, const QString&, const QString&) {
    calls() << QStringLiteral("SetWindowTheme");
    // The call is only logged; nothing changes.
    return S_OK;
}

Handle OpenThemeData(Handle, const QString&) {
    calls() << QStringLiteral("OpenThemeData");
    // Both an active theme and theme data are needed; otherwise the answer is 0 and no handle is
    // recorded.
    if (!environment().themeActive || !environment().themeData)
        return 0;
    const Handle h = detail::newHandle();
    openThemes().insert(h);
    return h;
}

std::uint32_t GetThemeColor(Handle theme, int part, int state, int property, COLORREF& color) {
    calls() << QStringLiteral("GetThemeColor");
    if (!openThemes().count(theme))
        return E_FAIL;
    // Colours are looked up by the exact (part, state, property) triple; a missing triple fails
    // and leaves color untouched.
    auto it = environment().colors.find({part, state, property});
    if (it == environment().colors.end())
        return E_FAIL;
    color = it->second;
    return S_OK;
}

std::uint32_t CloseThemeData(Handle theme) {
    calls() << QStringLiteral("CloseThemeData");
    // erase answers how many handles it removed, so closing a handle twice, or one never opened,
    // fails.
    return openThemes().erase(theme) ? S_OK : E_FAIL;
}

int liveThemeDataCount() {
    return int(openThemes().size());
}

} // namespace gdi
