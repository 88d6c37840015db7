/*
 * Drives one tip window through the drawing layer: the constructor initializes the tab common
 * controls, creates the window and sets its maximum width, and the destructor destroys it. Adding
 * a tool gives it the next counter value and appends its window to a list. Later calls reach a
 * tool by its window and that identifier. Texts pass through cut() before reaching the control,
 * and failures go to a replaceable reporter that falls back to a modal message box.
 */
#include "kit/base/n_cst_tooltip.h"

#include "kit/base/u_canvas.h"

#include "platform/gdi/tooltip.h"
#include "platform/gdi/units.h"
#include "platform/gdi/window.h"

#include <QCursor>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>

namespace {

// A function-local static, so every instance shares the one reporter that setErrorReporter()
// replaces.
n_cst_tooltip::ErrorReporter& reporter() {
    static n_cst_tooltip::ErrorReporter r;
    return r;
}

// Only the window and the identifier are filled in; each caller adds flags, a rectangle or a text
// as its message needs.
gdi::TOOLINFO toolOf(gdi::Handle hwnd, std::int32_t uid) {
    gdi::TOOLINFO t;
    t.hwnd = hwnd;
    t.uId = std::uint32_t(uid);
    return t;
}

} // namespace

void n_cst_tooltip::setErrorReporter(ErrorReporter r) {
    reporter() = std::move(r);
}

void n_cst_tooltip::report(const QString& title, const QString& text, Icon icon) const {
    // A set reporter takes over completely, and no box is shown.
    if (reporter()) {
        reporter()(title, text, icon);
        return;
    }
    // StopSign maps to a critical box; Information maps to an information box.
    QMessageBox box(icon == Icon::StopSign ? QMessageBox::Critical : QMessageBox::Information, title, text,
                    QMessageBox::Ok);
    box.exec();
}

QString n_cst_tooltip::cut(const QString& text, int length) {
    if (text.size() <= length)
        return text;
    int n = length;
    // When the last kept unit is a high surrogate, its low half would be cut off, so that unit
    // goes too: a 120 limit with a pair at indexes 119 and 120 keeps 119 units.
    if (n > 0 && text[n - 1].isHighSurrogate())
        --n;
    return text.left(n);
}

n_cst_tooltip::n_cst_tooltip() {
    // On failure no tip window is made, hwndtt stays 0, and every later call passes 0 as the tip
    // window.
    if (!gdi::InitCommonControlsEx(gdi::ICC_TAB_CLASSES)) {
        report(QStringLiteral("Error!"), QStringLiteral("Could not Intialize Commom Windows Controls"),
               Icon::Information);
        return;
    }
    hwndtt = gdi::CreateToolTipWindow();
    // 1500 layout units, which of_setmaxwidth converts to pixels.
    of_setmaxwidth(1500);
}

n_cst_tooltip::~n_cst_tooltip() {
    gdi::DestroyToolTipWindow(hwndtt);
}

std::int16_t n_cst_tooltip::registerTool(gdi::Handle hwnd, const gdi::RECT& rect, const QString& text) {
    gdi::TOOLINFO t = toolOf(hwnd, toolid);
    t.uFlags = gdi::TTF_SUBCLASS; // every tool watches its own window
    t.rect = rect;
    t.text = cut(text, registrationLength);
    // The handle is appended and the counter advanced before the add step, even when the add is
    // refused, so entry n - 1 keeps matching tool n and no identifier is handed out twice.
    iul_handle.append(hwnd);
    const std::int32_t id = toolid++;
    if (gdi::ToolTip_AddTool(hwndtt, t) == 0) {
        report(QStringLiteral("Error"), QStringLiteral("Cannot register object in the toolwindow control!"),
               Icon::StopSign);
        return -1;
    }
    return std::int16_t(id);
}

std::int16_t n_cst_tooltip::of_addtool(QWidget* ado_object, const QString& as_tiptext, std::int16_t) {
    const gdi::Handle hwnd = gdi::windowHandle(ado_object);
    gdi::RECT rect;
    if (ado_object) {
        const int w = gdi::PixelsToUnitsX(ado_object->width());
        // The widget's pixel size goes to layout units and back, so the rectangle has the size
        // after that round trip rather than the raw size.
        const int h = gdi::PixelsToUnitsY(ado_object->height());
        rect = {0, 0, gdi::UnitsToPixelsX(w), gdi::UnitsToPixelsY(h)};
    }
    return registerTool(hwnd, rect, as_tiptext);
}

std::int16_t n_cst_tooltip::of_addtool(std::uint32_t aul_handle, const QString& as_tiptext, std::int16_t) {
    // Only the handle list is searched, so a window first added through its widget also answers
    // here; the index plus 1 is the tool's identifier.
    const qsizetype known = iul_handle.indexOf(aul_handle);
    if (known >= 0)
        return std::int16_t(known + 1);
    gdi::RECT rect;
    gdi::GetClientRect(aul_handle, rect);
    return registerTool(aul_handle, rect, as_tiptext);
}

std::int16_t n_cst_tooltip::of_removetool(QWidget* ado_object, std::int16_t ai_toolid) {
    // The handle list is left unchanged, so the remaining identifiers still match their entries,
    // and the result is 1 in every case.
    gdi::TOOLINFO t = toolOf(gdi::windowHandle(ado_object), ai_toolid);
    t.uFlags = gdi::TTF_SUBCLASS;
    gdi::ToolTip_DelTool(hwndtt, t);
    return 1;
}

void n_cst_tooltip::of_updatetiprect(QWidget* ado_object, std::int32_t al_uid, std::int32_t al_left,
                                     std::int32_t al_top, std::int32_t al_right, std::int32_t al_bottom) {
    gdi::TOOLINFO t = toolOf(gdi::windowHandle(ado_object), al_uid);
    t.rect = {al_left, al_top, al_right, al_bottom};
    gdi::ToolTip_NewToolRect(hwndtt, t);
}

void n_cst_tooltip::of_settiptext(QWidget* ado_object, std::int32_t al_uid, const QString& as_tiptext) {
    of_settiptext(gdi::windowHandle(ado_object), al_uid, as_tiptext);
}

void n_cst_tooltip::of_settiptext(std::uint32_t aul_handle, std::int32_t al_uid, const QString& as_tiptext) {
    gdi::TOOLINFO t = toolOf(aul_handle, al_uid);
    // A later text may keep up to 255 units, more than the 120 kept at registration.
    t.text = cut(as_tiptext, updateLength);
    gdi::ToolTip_UpdateTipText(hwndtt, t);
}

void n_cst_tooltip::of_sethottip(QWidget* ado_object, std::int32_t al_uid, const QString& as_tiptext,
                                 bool ab_hidden) {
    // Blank means nothing but U+0020, as the runtime's Trim sees it.
    const bool blank = std::all_of(as_tiptext.begin(), as_tiptext.end(), [](QChar c) { return c == u' '; });
    // "   " counts as blank but a tab does not; each of the three cases shrinks the rectangle to
    // zero size.
    if (!ado_object || blank || ab_hidden) {
        of_updatetiprect(ado_object, al_uid, 0, 0, 0, 0);
        return;
    }
    // Uses the widget's pixel size directly, without the unit round trip that of_addtool()
    // applies.
    of_updatetiprect(ado_object, al_uid, 0, 0, ado_object->width(), ado_object->height());
    of_settiptext(ado_object, al_uid, as_tiptext);
}

void n_cst_tooltip::of_settrack(QWidget* ado_object, std::int16_t ai_uid, std::optional<bool> ab_status) {
    // An absent status turns tracking off.
    gdi::ToolTip_TrackActivate(hwndtt, ab_status.value_or(false),
                               toolOf(gdi::windowHandle(ado_object), ai_uid));
}

void n_cst_tooltip::of_settipposition(std::int16_t ai_x, std::int16_t ai_y) {
    // x goes into the low 16 bits and y into the high 16 bits: x = 10 and y = 20 give 0x0014000A,
    // and x = -1 gives 0xFFFF in the low half.
    gdi::ToolTip_TrackPosition(hwndtt, (std::uint32_t(std::uint16_t(ai_y)) << 16) | std::uint16_t(ai_x));
}

void n_cst_tooltip::of_relaymsg(QWidget* ado_object) {
    of_relaymsg(gdi::windowHandle(ado_object));
}

void n_cst_tooltip::of_relaymsg(std::uint32_t aul_handle) {
    // The parameters of the message the control is handling; a window that is
    // not one of the kit's controls has none, so the pointer's place stands in.
    std::uint32_t wparam = 0;
    std::int32_t lparam = 0;
    QWidget* widget = gdi::windowWidget(aul_handle);
    // A kit canvas passes on the parameters of the message it is handling.
    if (const auto* canvas = qobject_cast<const u_canvas*>(widget)) {
        wparam = canvas->message().wordparm;
        lparam = canvas->message().longparm;
    } else if (widget) {
        // The pointer's position in widget coordinates is packed as y << 16 | x; without a widget,
        // both parameters stay 0.
        const QPoint p = widget->mapFromGlobal(QCursor::pos());
        lparam = std::int32_t((std::uint32_t(std::uint16_t(p.y())) << 16) | std::uint16_t(p.x()));
    }
    // Every relay is sent as a mouse move, whatever message the parameters came from.
    gdi::ToolTip_RelayEvent(hwndtt, aul_handle, gdi::WM_MOUSEMOVE, wparam, lparam);
}

void n_cst_tooltip::of_setfont(std::int32_t hfont) {
    gdi::ToolTip_SetFont(hwndtt, gdi::Handle(hfont));
}

std::int32_t n_cst_tooltip::of_getfont() const {
    return std::int32_t(gdi::ToolTip_GetFont(hwndtt));
}

void n_cst_tooltip::of_setmaxwidth(std::int32_t al_maxwidth) {
    // The width is narrowed to 16 bits before the conversion, which 1500 survives.
    gdi::ToolTip_SetMaxTipWidth(hwndtt, gdi::UnitsToPixelsX(std::int16_t(al_maxwidth)));
}

void n_cst_tooltip::of_settipbkcolor(std::uint32_t aul_color) {
    gdi::ToolTip_SetTipBkColor(hwndtt, aul_color);
}

void n_cst_tooltip::of_settiptextcolor(std::uint32_t aul_color) {
    gdi::ToolTip_SetTipTextColor(hwndtt, aul_color);
}

void n_cst_tooltip::of_settiptitle(std::int16_t ai_icon, const QString& as_title) {
    // The icon number is passed on unchanged; the class's tti_ constants name the values 0 to 3.
    gdi::ToolTip_SetTitle(hwndtt, ai_icon, as_title);
}
