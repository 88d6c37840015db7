#include "platform/gdi/window.h"

#include "platform/gdi/internal.h"

#include <QPointer>
#include <QWidget>

#include <set>
#include <unordered_map>

namespace gdi {

namespace {

std::unordered_map<Handle, QPointer<QWidget>>& windows() {
    static std::unordered_map<Handle, QPointer<QWidget>> table;
    return table;
}
std::set<Handle>& leaveRequests() {
    static std::set<Handle> requests;
    return requests;
}
Handle g_capture = 0;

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
    if (request.dwFlags & TME_CANCEL)
        leaveRequests().erase(request.hwndTrack);
    else if (request.dwFlags & TME_LEAVE)
        leaveRequests().insert(request.hwndTrack);
    return true;
}

bool takeMouseLeaveRequest(Handle hwnd) {
    return leaveRequests().erase(hwnd) > 0;
}

} // namespace gdi
