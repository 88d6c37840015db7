#include "platform/gdi/tooltip.h"

#include "platform/gdi/internal.h"
#include "platform/gdi/window.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <unordered_map>

namespace gdi {

namespace {

struct TipWindow {
    QList<TOOLINFO> tools;
    int maxWidth = -1;
    COLORREF background = 0xE1FFFF;
    COLORREF foreground = 0;
    int titleIcon = 0;
    QString title;
    Handle font = 0;
    bool tracking = false;
    std::uint32_t trackPosition = 0;
};

bool g_commonControls = true;

std::unordered_map<Handle, TipWindow>& tipWindows() {
    static std::unordered_map<Handle, TipWindow> table;
    return table;
}

TipWindow* tipWindow(Handle h) {
    auto it = tipWindows().find(h);
    return it == tipWindows().end() ? nullptr : &it->second;
}

TOOLINFO* findTool(TipWindow& w, Handle hwnd, std::uint32_t id) {
    for (TOOLINFO& t : w.tools)
        if (t.hwnd == hwnd && t.uId == id)
            return &t;
    return nullptr;
}

bool contains(const RECT& r, const QPoint& p) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

/// Watches a subclassed tool window and shows the tip of the tool under the pointer.
class Watcher : public QObject {
public:
    Watcher(Handle hwndtt, Handle hwnd, QObject* parent) : QObject(parent), m_tip(hwndtt), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        const std::optional<TOOLINFO> tool = ToolTip_ToolAt(m_tip, m_hwnd, help->pos());
        if (!tool || tool->text.isEmpty()) {
            QToolTip::hideText();
            return tipWindow(m_tip) != nullptr; // our tools own this window's tips
        }
        const RECT& r = tool->rect;
        QToolTip::showText(help->globalPos(), tool->text, widget,
                           QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        return true;
    }

private:
    Handle m_tip;
    Handle m_hwnd;
};

void watch(Handle hwndtt, Handle hwnd) {
    QWidget* widget = windowWidget(hwnd);
    if (!widget)
        return;
    const QString name = QStringLiteral("korvane_tip_%1").arg(hwndtt);
    if (widget->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* watcher = new Watcher(hwndtt, hwnd, widget);
    watcher->setObjectName(name);
    widget->installEventFilter(watcher);
}

} // namespace

bool InitCommonControlsEx(std::uint32_t) {
    return g_commonControls;
}
void setCommonControlsAvailable(bool available) {
    g_commonControls = available;
}

Handle CreateToolTipWindow() {
    if (!g_commonControls)
        return 0;
    const Handle h = detail::newHandle();
    tipWindows().emplace(h, TipWindow{});
    return h;
}

bool DestroyToolTipWindow(Handle hwndtt) {
    if (!tipWindows().erase(hwndtt))
        return false;
    QToolTip::hideText();
    return true;
}

bool IsToolTipWindow(Handle hwndtt) {
    return tipWindow(hwndtt) != nullptr;
}

int ToolTip_AddTool(Handle hwndtt, const TOOLINFO& tool) {
    TipWindow* w = tipWindow(hwndtt);
    if (!w || !IsWindow(tool.hwnd))
        return 0;
    if (TOOLINFO* existing = findTool(*w, tool.hwnd, tool.uId))
        *existing = tool;
    else
        w->tools.append(tool);
    if (tool.uFlags & TTF_SUBCLASS)
        watch(hwndtt, tool.hwnd);
    return 1;
}

int ToolTip_DelTool(Handle hwndtt, const TOOLINFO& tool) {
    TipWindow* w = tipWindow(hwndtt);
    if (!w)
        return 0;
    w->tools.removeIf([&](const TOOLINFO& t) { return t.hwnd == tool.hwnd && t.uId == tool.uId; });
    return 0;
}

int ToolTip_NewToolRect(Handle hwndtt, const TOOLINFO& tool) {
    TipWindow* w = tipWindow(hwndtt);
    TOOLINFO* t = w ? findTool(*w, tool.hwnd, tool.uId) : nullptr;
    if (t)
        t->rect = tool.rect;
    return 0;
}

int ToolTip_UpdateTipText(Handle hwndtt, const TOOLINFO& tool) {
    TipWindow* w = tipWindow(hwndtt);
    TOOLINFO* t = w ? findTool(*w, tool.hwnd, tool.uId) : nullptr;
    if (t)
        t->text = tool.text;
    return 0;
}

int ToolTip_TrackActivate(Handle hwndtt, bool activate, const TOOLINFO&) {
    if (TipWindow* w = tipWindow(hwndtt))
        w->tracking = activate;
    return 0;
}

int ToolTip_TrackPosition(Handle hwndtt, std::uint32_t lparam) {
    if (TipWindow* w = tipWindow(hwndtt))
        w->trackPosition = lparam;
    return 0;
}

int ToolTip_SetMaxTipWidth(Handle hwndtt, int width) {
    TipWindow* w = tipWindow(hwndtt);
    return w ? std::exchange(w->maxWidth, width) : 0;
}

int ToolTip_GetMaxTipWidth(Handle hwndtt) {
    const TipWindow* w = tipWindow(hwndtt);
    return w ? w->maxWidth : 0;
}

int ToolTip_SetTipBkColor(Handle hwndtt, COLORREF color) {
    if (TipWindow* w = tipWindow(hwndtt))
        w->background = color;
    return 0;
}

int ToolTip_SetTipTextColor(Handle hwndtt, COLORREF color) {
    if (TipWindow* w = tipWindow(hwndtt))
        w->foreground = color;
    return 0;
}

int ToolTip_SetTitle(Handle hwndtt, int icon, const QString& title) {
    TipWindow* w = tipWindow(hwndtt);
    if (!w)
        return 0;
    w->titleIcon = icon;
    w->title = title;
    return 1;
}

int ToolTip_SetFont(Handle hwndtt, Handle font) {
    if (TipWindow* w = tipWindow(hwndtt))
        w->font = font;
    return 0;
}

Handle ToolTip_GetFont(Handle hwndtt) {
    const TipWindow* w = tipWindow(hwndtt);
    return w ? w->font : 0;
}

int ToolTip_RelayEvent(Handle, std::uint32_t, std::uint32_t, std::int32_t) {
    return 0;
}

std::optional<TOOLINFO> ToolTip_ToolAt(Handle hwndtt, Handle hwnd, const QPoint& point) {
    const TipWindow* w = tipWindow(hwndtt);
    if (!w)
        return std::nullopt;
    for (const TOOLINFO& t : w->tools)
        if (t.hwnd == hwnd && contains(t.rect, point))
            return t;
    return std::nullopt;
}

std::optional<TOOLINFO> ToolTip_Tool(Handle hwndtt, Handle hwnd, std::uint32_t id) {
    TipWindow* w = tipWindow(hwndtt);
    TOOLINFO* t = w ? findTool(*w, hwnd, id) : nullptr;
    return t ? std::optional<TOOLINFO>(*t) : std::nullopt;
}

int ToolTip_ToolCount(Handle hwndtt) {
    const TipWindow* w = tipWindow(hwndtt);
    return w ? int(w->tools.size()) : 0;
}

} // namespace gdi
