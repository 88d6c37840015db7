#pragma once

#include "platform/gdi/gdi.h"

class QWidget;

/// Window handles for widgets, client rectangles, and the stand-ins for mouse
/// capture and mouse-leave tracking. Capture is a flag, not a grab: the holder of
/// the flag is told about moves that leave it by its own leave event.
namespace gdi {

/// The handle of a widget's window, made on first request; 0 for no widget. The
/// handle dies with the widget.
Handle windowHandle(QWidget* widget);
/// The widget of a live window handle, else nullptr.
QWidget* windowWidget(Handle hwnd);
bool IsWindow(Handle hwnd);
/// The client rectangle (0, 0, width, height) in pixels; false for a bad handle,
/// which leaves `rect` as it was.
bool GetClientRect(Handle hwnd, RECT& rect);

Handle SetCapture(Handle hwnd);
bool ReleaseCapture();
Handle GetCapture();

constexpr std::uint32_t TME_LEAVE = 0x2;
constexpr std::uint32_t TME_CANCEL = 0x80000000u;
constexpr std::uint32_t WM_MOUSEMOVE = 0x200;
constexpr std::uint32_t WM_MOUSELEAVE = 0x2A3; // 675

struct TRACKMOUSEEVENT {
    std::uint32_t cbSize = 16;
    std::uint32_t dwFlags = 0;
    Handle hwndTrack = 0;
    std::uint32_t dwHoverTime = 0;
};

/// Asks for one mouse-leave message for the window (or cancels the request).
bool TrackMouseEvent(const TRACKMOUSEEVENT& request);
/// True once after a leave request for the window; the request is then spent, as
/// Windows ends tracking when it posts the message.
bool takeMouseLeaveRequest(Handle hwnd);

} // namespace gdi
