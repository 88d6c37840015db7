#pragma once

#include "platform/gdi/gdi.h"

#include <QString>

#include <optional>

class QPoint;

/// Stand-in for the common controls' tooltip window: a registry of tools, each a
/// rectangle in a window's client area with a text. A tool registered with
/// TTF_SUBCLASS watches its window itself and shows its text with QToolTip while
/// the pointer rests inside the rectangle; a relayed mouse move shows the tip of
/// the tool under it at once; an empty rectangle or text shows nothing. A shown
/// tip takes the tip window's colours and font once they are set, and its title
/// in bold above the text (the title's icon is not drawn). An active tracking
/// tip shows its tool's text at the tracking position, in screen pixels, until
/// tracking ends.
namespace gdi {

constexpr std::uint32_t TTF_SUBCLASS = 0x10;
constexpr std::uint32_t ICC_TAB_CLASSES = 0x8;

struct TOOLINFO {
    std::uint32_t cbSize = 40;
    std::uint32_t uFlags = 0;
    Handle hwnd = 0;
    std::uint32_t uId = 0;
    RECT rect;
    std::uint32_t hinst = 0;
    QString text;
};

/// Whether the common controls start; tests make it fail.
bool InitCommonControlsEx(std::uint32_t classes);
void setCommonControlsAvailable(bool available);

/// A tip window; 0 when the common controls are not available.
Handle CreateToolTipWindow();
/// Destroys a tip window with all its tools.
bool DestroyToolTipWindow(Handle hwndtt);

/// TTM_ADDTOOL: 1 when registered, 0 when refused (bad tip window or tool window).
int ToolTip_AddTool(Handle hwndtt, const TOOLINFO& tool);
int ToolTip_DelTool(Handle hwndtt, const TOOLINFO& tool);
int ToolTip_NewToolRect(Handle hwndtt, const TOOLINFO& tool);
int ToolTip_UpdateTipText(Handle hwndtt, const TOOLINFO& tool);
int ToolTip_TrackActivate(Handle hwndtt, bool activate, const TOOLINFO& tool);
int ToolTip_TrackPosition(Handle hwndtt, std::uint32_t lparam);
int ToolTip_SetMaxTipWidth(Handle hwndtt, int width);
int ToolTip_GetMaxTipWidth(Handle hwndtt);
int ToolTip_SetTipBkColor(Handle hwndtt, COLORREF color);
int ToolTip_SetTipTextColor(Handle hwndtt, COLORREF color);
int ToolTip_SetTitle(Handle hwndtt, int icon, const QString& title);
int ToolTip_SetFont(Handle hwndtt, Handle font);
Handle ToolTip_GetFont(Handle hwndtt);
/// TTM_RELAYEVENT of a mouse move in `hwnd` (lparam: x in the low, y in the high
/// 16 bits, client pixels): shows the tip of the tool under that point, or hides
/// this window's tip when there is none. Other messages do nothing.
int ToolTip_RelayEvent(Handle hwndtt, Handle hwnd, std::uint32_t message, std::uint32_t wparam,
                       std::int32_t lparam);

/// For tests and the watcher: the tool of `hwnd` under `point`, if any.
std::optional<TOOLINFO> ToolTip_ToolAt(Handle hwndtt, Handle hwnd, const QPoint& point);
std::optional<TOOLINFO> ToolTip_Tool(Handle hwndtt, Handle hwnd, std::uint32_t id);
int ToolTip_ToolCount(Handle hwndtt);
bool IsToolTipWindow(Handle hwndtt);

} // namespace gdi
