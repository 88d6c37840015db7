#pragma once

#include "platform/gdi/gdi.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

/// The tooltip service of the control kit: one tip window (the drawing layer's
/// stand-in) and the tools registered with it. A tool is a rectangle in a
/// control's client area with a tip text; identifiers come from the service's own
/// counter and are never reused. Texts stay Unicode: a registration keeps the
/// first 120 characters, a later text the first 255, never splitting a surrogate
/// pair. The two set-up failures are reported through the error reporter (a
/// message box unless a test replaces it). Owned as a member by its control.
class n_cst_tooltip {
public:
    enum class Icon { Information, StopSign };
    using ErrorReporter = std::function<void(const QString& title, const QString& text, Icon icon)>;
    /// Replaces how the two failures are shown; an empty function restores the message box.
    static void setErrorReporter(ErrorReporter reporter);

    static constexpr std::int16_t ttf_subclass = 16;
    static constexpr std::int16_t tti_none = 0;
    static constexpr std::int16_t tti_info = 1;
    static constexpr std::int16_t tti_warning = 2;
    static constexpr std::int16_t tti_error = 3;
    static constexpr int registrationLength = 120;
    static constexpr int updateLength = 255;

    n_cst_tooltip();
    ~n_cst_tooltip();
    n_cst_tooltip(const n_cst_tooltip&) = delete;
    n_cst_tooltip& operator=(const n_cst_tooltip&) = delete;

    /// Registers the whole control as a tool; the new identifier, -1 when refused.
    std::int16_t of_addtool(QWidget* ado_object, const QString& as_tiptext, std::int16_t ai_flags);
    /// The same for a bare window handle (its client rectangle); a window already
    /// listed answers its identifier and registers nothing.
    std::int16_t of_addtool(std::uint32_t aul_handle, const QString& as_tiptext, std::int16_t ai_flags);
    std::int16_t of_removetool(QWidget* ado_object, std::int16_t ai_toolid);
    void of_updatetiprect(QWidget* ado_object, std::int32_t al_uid, std::int32_t al_left, std::int32_t al_top,
                          std::int32_t al_right, std::int32_t al_bottom);
    void of_settiptext(QWidget* ado_object, std::int32_t al_uid, const QString& as_tiptext);
    void of_settiptext(std::uint32_t aul_handle, std::int32_t al_uid, const QString& as_tiptext);
    /// The tool of the item under the pointer: the whole control with the item's
    /// text when the text is not blank and the item is shown, else an empty
    /// rectangle, so no earlier item's text stays behind.
    void of_sethottip(QWidget* ado_object, std::int32_t al_uid, const QString& as_tiptext, bool ab_hidden);
    void of_settrack(QWidget* ado_object, std::int16_t ai_uid, std::optional<bool> ab_status);
    void of_settipposition(std::int16_t ai_x, std::int16_t ai_y);
    void of_relaymsg(QWidget* ado_object);
    void of_relaymsg(std::uint32_t aul_handle);
    void of_setfont(std::int32_t hfont);
    std::int32_t of_getfont() const;
    /// The maximum tip width in layout units.
    void of_setmaxwidth(std::int32_t al_maxwidth);
    void of_settipbkcolor(std::uint32_t aul_color);
    void of_settiptextcolor(std::uint32_t aul_color);
    void of_settiptitle(std::int16_t ai_icon, const QString& as_title);

    /// The tip window's handle, 0 when it could not be made.
    gdi::Handle tipwindow() const { return hwndtt; }

    /// The first `length` characters of `text`, one fewer when that would split a
    /// surrogate pair.
    static QString cut(const QString& text, int length);

private:
    std::int16_t registerTool(gdi::Handle hwnd, const gdi::RECT& rect, const QString& text);
    void report(const QString& title, const QString& text, Icon icon) const;

    gdi::Handle hwndtt = 0;
    std::int32_t toolid = 1;
    QList<std::uint32_t> iul_handle; // entry n - 1 holds the window of tool n
};
