/*
 * Gives widgets numeric window handles and emulates mouse capture, one-shot leave requests and
 * per-window timers in process-wide tables keyed by handle. A widget's destruction clears its
 * entry, its leave request and its capture. Every other call resolves a handle through
 * windowWidget, so an unknown or dead handle fails without reaching a widget.
 */
#include "platform/gdi/window.h"

#include "platform/gdi/internal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace gdi {

namespace {

// QPointer values read null once their widget is destroyed, so windowWidget never returns a
// dangling pointer.
std::unordered_map<Handle, QPointer<QWidget>>& windows() {
    static std::unordered_map<Handle, QPointer<QWidget>> table;
    return table;
}
std::set<Handle>& leaveRequests() {
    static std::set<Handle> requests;
    return requests;
}
Handle g_capture = 0;

/// The running timers, by window and id; each timer belongs to its window and
/// goes with it.
std::map<std::pair<Handle, std::uint32_t>, QPointer<QTimer>>& timers() {
    static std::map<std::pair<Handle, std::uint32_t>, QPointer<QTimer>> table;
    return table;
}

const char* const handleProperty = "korvane_hwnd";

} // namespace

Handle windowHandle(QWidget* widget) {
    if (!widget)
        return 0;
    const QVariant known = widget->property(handleProperty);
    if (known.isValid())
        return known.value<Handle>();
    const Handle h = detail::newHandle();
    widget->setProperty(handleProperty, QVariant::fromValue(h));
    windows().emplace(h, widget);
    // Runs as the widget is destroyed, so no table entry, leave request or capture outlives it.
    QObject::connect(widget, &QObject::destroyed, [h] {
        windows().erase(h);
        leaveRequests().erase(h);
        if (g_capture == h)
            g_capture = 0;
    });
    return h;
}

QWidget* windowWidget(Handle hwnd) {
    auto it = windows().find(hwnd);
    return it == windows().end() ? nullptr : it->second.data();
}

bool IsWindow(Handle hwnd) {
    return windowWidget(hwnd) != nullptr;
}

bool GetClientRect(Handle hwnd, RECT& rect) {
    const QWidget* w = windowWidget(hwnd);
    if (!w)
        return false;
    rect = RECT{0, 0, w->width(), w->height()};
    return true;
}

// A dead handle leaves capture as it is and returns the current holder; otherwise the previous
// holder is returned, 0 for none.
Handle SetCapture(Handle hwnd) {
    if (!IsWindow(hwnd))
        return g_capture;
    return std::exchange(g_capture, hwnd);
}

bool ReleaseCapture() {
    g_capture = 0;
    return true;
}

Handle GetCapture() {
    return IsWindow(g_capture) ? g_capture : 0;
}

bool TrackMouseEvent(const TRACKMOUSEEVENT& request) {
    if (!IsWindow(request.hwndTrack))
        return false;
    // Cancel wins when both flags are set, and a repeated leave request is stored once, so it
    // yields one message.
    if (request.dwFlags & TME_CANCEL)
        leaveRequests().erase(request.hwndTrack);
    else if (request.dwFlags & TME_LEAVE)
        leaveRequests().insert(request.hwndTrack);
    return true;
}

bool takeMouseLeaveRequest(Handle hwnd) {
    // erase returns the count it removed, so a second call for a spent request returns false.
    return leaveRequests().erase(hwnd) > 0;
}

TimerMessage::TimerMessage(std::uint32_t id) : QEvent(eventType()), m_id(id) {}

QEvent::Type TimerMessage::eventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

std::uint32_t SetTimer(Handle hwnd, std::uint32_t id, std::uint32_t elapseMs) {
    QWidget* window = windowWidget(hwnd);
    if (!window)
        return 0;
    (void)KillTimer(hwnd, id);
    // Windows runs a timer no faster than every 10 ms.
    constexpr std::uint32_t kShortest = 10;
    // Clamped to the 10 ms floor and to QTimer's int range: 5 becomes 10, and 4,000,000,000
    // becomes 2,147,483,647.
    const int interval = int(std::clamp<std::uint32_t>(elapseMs, kShortest, std::numeric_limits<int>::max()));
    auto* timer = new QTimer(window);
    timer->setInterval(interval);
    const QPointer<QWidget> target(window);
    // Delivered synchronously; the guard skips the send if the window has gone.
    QObject::connect(timer, &QTimer::timeout, timer, [target, id] {
        if (!target)
            return;
        TimerMessage message(id);
        QCoreApplication::sendEvent(target, &message);
    });
    const std::pair key{hwnd, id};
    // A timer that goes with its window leaves no entry behind; one that was
    // replaced finds its successor under the key and leaves it.
    QObject::connect(timer, &QObject::destroyed, [key] {
        const auto it = timers().find(key);
        if (it != timers().end() && it->second.isNull())
            timers().erase(it);
    });
    timers()[key] = timer;
    timer->start();
    // Id 0 runs under key 0 but answers 1; stopping it takes KillTimer with 0.
    return id != 0 ? id : 1;
}

bool KillTimer(Handle hwnd, std::uint32_t id) {
    const auto it = timers().find({hwnd, id});
    if (it == timers().end())
        return false;
    // The entry is erased before the timer is deleted, so the destroyed hook finds no entry. A
    // null pointer means the timer already went with its window.
    QTimer* timer = it->second.data();
    timers().erase(it);
    if (!timer)
        return false;
    timer->stop();
    // deleteLater rather than delete, so a timer killed from its own timeout handler is not freed
    // during that call.
    timer->deleteLater();
    return true;
}

} // namespace gdi
