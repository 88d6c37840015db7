#pragma once

#include "platform/gdi/gdi.h"

#include <QEvent>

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
constexpr std::uint32_t WM_TIMER = 0x113;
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

/// The timer message: what a window receives, as an event of this type, each
/// time a timer that SetTimer started for it runs out.
class TimerMessage : public QEvent {
public:
    explicit TimerMessage(std::uint32_t id);
    /// The event type of every timer message.
    static QEvent::Type eventType();
    std::uint32_t id() const { return m_id; }

private:
    std::uint32_t m_id;
};

/// Starts timer `id` of a window: every `elapseMs` milliseconds (10 at least)
/// the window receives a TimerMessage with that id, until KillTimer or until
/// the window goes. A timer of the same id already running for the window is
/// replaced. Answers the id, 1 for id 0 (a nonzero answer is success), or 0
/// for a handle that names no window.
std::uint32_t SetTimer(Handle hwnd, std::uint32_t id, std::uint32_t elapseMs);
/// Stops timer `id` of a window; false when it has no such timer.
bool KillTimer(Handle hwnd, std::uint32_t id);

} // namespace gdi
