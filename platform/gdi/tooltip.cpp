/*
 * Shows tooltip windows through QToolTip. Each tip window is a TipWindow in a static table keyed
 * by a handle from the shared counter, and holds its tools and its look. A tip reaches the screen
 * by one of three paths: a Watcher event filter on the window of a TTF_SUBCLASS tool,
 * ToolTip_RelayEvent for forwarded mouse moves, or tracking, where ToolTip_TrackActivate and
 * ToolTip_TrackPosition show a chosen tool's tip at a given screen point. Every path ends in
 * showTip. QToolTip has one label for all windows, so each window's showing flag records whether
 * the tip on screen is its own before that tip is restyled or hidden.
 */
#include "platform/gdi/tooltip.h"

#include "platform/gdi/internal.h"
#include "platform/gdi/window.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <climits>
#include <unordered_map>
#include <utility>

namespace gdi {

namespace {

struct TipWindow {
    // Tools are matched by (hwnd, uId), and adding a pair already present replaces it, so each
    // pair appears once.
    QList<TOOLINFO> tools;
    int maxWidth = -1;
    // Unset colours and font leave the desktop's tip look.
    std::optional<COLORREF> background;
    std::optional<COLORREF> foreground;
    int titleIcon = 0;
    QString title;
    Handle font = 0;
    std::optional<TOOLINFO> tracked; // the tool whose tip tracks, while active
    // Packed like a mouse lParam: x in the low 16 bits and y in the high 16, both signed.
    std::uint32_t trackPosition = 0;
    bool showing = false; // the tip on screen is this window's
};

// Set by setCommonControlsAvailable; while it is false, InitCommonControlsEx answers false and no
// tip window can be created.
bool g_commonControls = true;

// unordered_map keeps its elements at fixed addresses when others are inserted, so a TipWindow
// pointer stays valid until its own entry is erased.
std::unordered_map<Handle, TipWindow>& tipWindows() {
    static std::unordered_map<Handle, TipWindow> table;
    return table;
}

TipWindow* tipWindow(Handle h) {
    auto it = tipWindows().find(h);
    return it == tipWindows().end() ? nullptr : &it->second;
}

// A linear search that answers the first tool with the same window and id.
TOOLINFO* findTool(TipWindow& w, Handle hwnd, std::uint32_t id) {
    for (TOOLINFO& t : w.tools)
        if (t.hwnd == hwnd && t.uId == id)
            return &t;
    return nullptr;
}

bool contains(const RECT& r, const QPoint& p) {
    // Right and bottom are exclusive, as in RECT.
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

/// The label QToolTip shows its text in, while it is on screen.
QLabel* shownTipLabel() {
    // QToolTip's label is found by its object name among the top-level widgets, and only a visible
    // one counts.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

/// The text a tip shows: with a title, the title in bold on a line of its own.
QString tipText(const TipWindow& w, const QString& text) {
    if (w.title.isEmpty())
        return text;
    // Title and text are HTML-escaped so any markup in them shows as written, and newlines become
    // <br> because rich text ignores them. Without a title, the text is returned unchanged.
    return QStringLiteral("<b>%1</b><br>%2")
        .arg(w.title.toHtmlEscaped(), text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
}

/// Gives the tip on screen, when it is this window's, its colours and font.
void styleShownTip(const TipWindow& w) {
    // The tip is restyled only when this window owns it, so one window's colours never land on
    // another window's tip.
    QLabel* label = w.showing ? shownTipLabel() : nullptr;
    if (!label)
        return;
    QPalette palette = QToolTip::palette();
    if (w.background)
        palette.setColor(QPalette::ToolTipBase, toQColor(*w.background));
    if (w.foreground)
        palette.setColor(QPalette::ToolTipText, toQColor(*w.foreground));
    label->setPalette(palette);
    // A handle that is not a font falls back to the default tip font; the label is resized because
    // a new font changes its size.
    label->setFont(GetObjectType(w.font) == OBJ_FONT ? fontOf(w.font) : QToolTip::font());
    label->resize(label->sizeHint());
}

/// Shows a tool's text with the tip window's title, colours and font. With an
/// empty rectangle the tip stays until it is hidden (a tracking tip).
void showTip(TipWindow& w, const TOOLINFO& tool, const QPoint& globalPos, QWidget* widget,
             const QRect& rect) {
    // A null rect means there is no tool area, so the tip stays up for INT_MAX ms. With a rect, -1
    // lets QToolTip pick the time from the text length and hide the tip when the pointer leaves
    // the rect.
    QToolTip::showText(globalPos, tipText(w, tool.text), widget, rect, rect.isNull() ? INT_MAX : -1);
    // showing follows whether QToolTip actually shows something, which is false for empty text,
    // for example.
    w.showing = QToolTip::isVisible();
    styleShownTip(w);
}

/// Takes this window's tip off the screen at once (QToolTip alone fades it out
/// later).
void hideTip(TipWindow& w) {
    // exchange clears showing and answers its old value, so a window whose tip is not on screen
    // leaves another window's tip alone.
    if (!std::exchange(w.showing, false))
        return;
    QToolTip::hideText();
    // The label is also hidden directly, so the tip disappears at once.
    if (QLabel* label = shownTipLabel())
        label->hide();
}

/// Shows the tip of the tracked tool at the tracking position, in screen pixels.
void showTracked(TipWindow& w) {
    if (!w.tracked)
        return;
    // The tool is looked up again on each show, so text updates and deletions made since
    // activation are seen; a deleted tool, or one with empty text, hides the tip.
    const std::optional<TOOLINFO> tool = [&]() -> std::optional<TOOLINFO> {
        for (const TOOLINFO& t : w.tools)
            if (t.hwnd == w.tracked->hwnd && t.uId == w.tracked->uId)
                return t;
        return std::nullopt;
    }();
    if (!tool || tool->text.isEmpty()) {
        hideTip(w);
        return;
    }
    // Each word is cast to int16 so positions left of or above the screen's origin stay negative:
    // 0xFFFF0010 gives (16, -1).
    const QPoint at(std::int16_t(w.trackPosition & 0xFFFF), std::int16_t(w.trackPosition >> 16));
    // QToolTip keeps a tip with an unchanged text where it is; a new position
    // needs a new tip.
    hideTip(w);
    // An empty rect keeps the tracking tip up until it is hidden.
    showTip(w, *tool, at, windowWidget(tool->hwnd), QRect());
}

/// Watches a subclassed tool window and shows the tip of the tool under the pointer.
class Watcher : public QObject {
public:
    Watcher(Handle hwndtt, Handle hwnd, QObject* parent) : QObject(parent), m_tip(hwndtt), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only ToolTip events are handled here; all others pass on unchanged.
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        TipWindow* tip = tipWindow(m_tip);
        // The tool is found from the event's position in the watched widget, compared against the
        // tool rectangles of this window.
        const std::optional<TOOLINFO> tool = ToolTip_ToolAt(m_tip, m_hwnd, help->pos());
        if (!tip || !tool || tool->text.isEmpty()) {
            QToolTip::hideText();
            // While the tip window exists, the event is consumed even when no tool is hit, so the
            // widget's own tooltip does not appear; once the tip window is destroyed, the event
            // passes on.
            return tip != nullptr; // our tools own this window's tips
        }
        const RECT& r = tool->rect;
        showTip(*tip, *tool, help->globalPos(), widget,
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
    // The watcher is a child of the widget named after the tip window, so further tools on the
    // same window install no second filter for that tip window; the widget deletes it as its
    // child.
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
    // Answers 0 while common controls are unavailable.
    if (!g_commonControls)
        return 0;
    const Handle h = detail::newHandle();
    tipWindows().emplace(h, TipWindow{});
    return h;
}

bool DestroyToolTipWindow(Handle hwndtt) {
    TipWindow* w = tipWindow(hwndtt);
    if (!w)
        return false;
    // The tip is taken off the screen before the entry is erased, since afterwards nothing would
    // record that the tip was this window's.
    hideTip(*w);
    tipWindows().erase(hwndtt);
    return true;
}

bool IsToolTipWindow(Handle hwndtt) {
    return tipWindow(hwndtt) != nullptr;
}

int ToolTip_AddTool(Handle hwndtt, const TOOLINFO& tool) {
    TipWindow* w = tipWindow(hwndtt);
    // A tool whose window does not exist is refused with 0.
    if (!w || !IsWindow(tool.hwnd))
        return 0;
    if (TOOLINFO* existing = findTool(*w, tool.hwnd, tool.uId))
        *existing = tool;
    else
        w->tools.append(tool);
    // A subclassed tool gets an event filter, so its tip shows without any relayed messages.
    if (tool.uFlags & TTF_SUBCLASS)
        watch(hwndtt, tool.hwnd);
    return 1;
}

int ToolTip_DelTool(Handle hwndtt, const TOOLINFO& tool) {
    TipWindow* w = tipWindow(hwndtt);
    if (!w)
        return 0;
    // Every tool with the same window and id is removed; a watcher already installed stays in
    // place.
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

int ToolTip_TrackActivate(Handle hwndtt, bool activate, const TOOLINFO& tool) {
    TipWindow* w = tipWindow(hwndtt);
    if (!w)
        return 0;
    if (activate) {
        // Only the window and id of the given tool are used later, because each show looks up the
        // current tool; an unknown id shows nothing.
        w->tracked = tool;
        showTracked(*w);
    } else if (w->tracked) {
        w->tracked.reset();
        hideTip(*w);
    }
    return 0;
}

int ToolTip_TrackPosition(Handle hwndtt, std::uint32_t lparam) {
    TipWindow* w = tipWindow(hwndtt);
    if (!w)
        return 0;
    w->trackPosition = lparam;
    // While a tool is tracked, each new position shows the tip again there; with none tracked, the
    // position is only stored.
    showTracked(*w);
    return 0;
}

int ToolTip_SetMaxTipWidth(Handle hwndtt, int width) {
    TipWindow* w = tipWindow(hwndtt);
    // Answers the previous width, which is -1 for a new window.
    return w ? std::exchange(w->maxWidth, width) : 0;
}

int ToolTip_GetMaxTipWidth(Handle hwndtt) {
    const TipWindow* w = tipWindow(hwndtt);
    return w ? w->maxWidth : 0;
}

int ToolTip_SetTipBkColor(Handle hwndtt, COLORREF color) {
    if (TipWindow* w = tipWindow(hwndtt)) {
        w->background = color;
        // Colour and font changes also restyle a tip that is already on screen.
        styleShownTip(*w);
    }
    return 0;
}

int ToolTip_SetTipTextColor(Handle hwndtt, COLORREF color) {
    if (TipWindow* w = tipWindow(hwndtt)) {
        w->foreground = color;
        styleShownTip(*w);
    }
    return 0;
}

int ToolTip_SetTitle(Handle hwndtt, int icon, const QString& title) {
    TipWindow* w = tipWindow(hwndtt);
    if (!w)
        return 0;
    w->titleIcon = icon;
    // The title takes effect the next time a tip shows; a tip already on screen keeps its text.
    w->title = title;
    return 1;
}

int ToolTip_SetFont(Handle hwndtt, Handle font) {
    if (TipWindow* w = tipWindow(hwndtt)) {
        w->font = font;
        styleShownTip(*w);
    }
    return 0;
}

Handle ToolTip_GetFont(Handle hwndtt) {
    const TipWindow* w = tipWindow(hwndtt);
    return w ? w->font : 0;
}

int ToolTip_RelayEvent(Handle hwndtt, Handle hwnd, std::uint32_t message, std::uint32_t,
                       std::int32_t lparam) {
    TipWindow* w = tipWindow(hwndtt);
    QWidget* widget = windowWidget(hwnd);
    if (!w || !widget || message != WM_MOUSEMOVE)
        return 0;
    // lparam packs client coordinates as signed 16-bit words, as mouse messages do.
    const QPoint at(std::int16_t(lparam & 0xFFFF), std::int16_t(std::uint32_t(lparam) >> 16));
    const std::optional<TOOLINFO> tool = ToolTip_ToolAt(hwndtt, hwnd, at);
    if (!tool || tool->text.isEmpty()) {
        hideTip(*w);
        return 0;
    }
    const RECT& r = tool->rect;
    // Passing the tool's rect makes QToolTip hide the tip once the pointer leaves it.
    showTip(*w, *tool, widget->mapToGlobal(at), widget,
            QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    return 0;
}

std::optional<TOOLINFO> ToolTip_ToolAt(Handle hwndtt, Handle hwnd, const QPoint& point) {
    const TipWindow* w = tipWindow(hwndtt);
    if (!w)
        return std::nullopt;
    // When tool rectangles overlap, the first tool of the window that contains the point wins.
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
