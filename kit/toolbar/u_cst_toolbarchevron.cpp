#include "kit/toolbar/u_cst_toolbarchevron.h"

#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "platform/gdi/units.h"
#include "platform/gdi/window.h"
#include "platform/ui/fonts.h"
#include "platform/ui/popup_menu.h"

#include <array>

namespace {

/// The menu's font: Tahoma, 8 points, normal weight. The substitution set at
/// start-up supplies the installed face; Chinese labels fall back to a face
/// that has them.
QFont menuFont() {
    return ui::makeFont(QStringLiteral("Tahoma"), 8);
}

} // namespace

namespace {

struct Pixel {
    int dx;
    int dy;
};

/// The double angle bracket: five rows of four pixels.
constexpr std::array<Pixel, 20> bracket{{{0, 0}, {1, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {4, 1},
                                         {5, 1}, {2, 2}, {3, 2}, {5, 2}, {6, 2}, {1, 3}, {2, 3},
                                         {4, 3}, {5, 3}, {0, 4}, {1, 4}, {3, 4}, {4, 4}}};
/// The small triangle below the bracket (horizontal strip) or to its right.
constexpr std::array<Pixel, 9> triangleBelow{
    {{1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {2, 10}, {3, 10}, {4, 10}, {3, 11}}};
constexpr std::array<Pixel, 9> triangleRight{
    {{12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {13, 2}, {14, 2}, {15, 2}, {14, 3}}};

} // namespace

u_cst_toolbarchevron::u_cst_toolbarchevron(u_cst_toolbarstrip* parent) : u_cst_canvas(parent) {
    setObjectName(QStringLiteral("uo_toolbarchevron"));
    setCursor(Qt::PointingHandCursor);
    of_settransparent(true);
    m_units.resize(59, 88);
    m_units.setX(439);
    hide();
    of_setparent(parent);
}

std::int16_t u_cst_toolbarchevron::of_setparent(u_cst_toolbarstrip* auo_parent) {
    iuo_parent = auo_parent;
    return 1;
}

std::int16_t u_cst_toolbarchevron::of_clearitems() {
    itoolbaritems.clear();
    return 1;
}

std::int16_t u_cst_toolbarchevron::of_registeritem(toolbaritem luo_item) {
    itoolbaritems.append(std::move(luo_item));
    return 1;
}

std::int16_t u_cst_toolbarchevron::of_capturemouse() {
    if (of_ismousecaptured())
        return -1;
    gdi::SetCapture(handle());
    ib_mousecaptured = true;
    return 1;
}

std::int16_t u_cst_toolbarchevron::of_releasemouse() {
    if (!of_ismousecaptured())
        return -1;
    gdi::ReleaseCapture();
    ib_mousecaptured = false;
    return 1;
}

void u_cst_toolbarchevron::requestRepaint() {
    // The normal look lets the strip show through; the hot and pressed looks fill
    // the whole chevron. Set before the paint so no stale background is drawn.
    of_settransparent(!ib_mousecaptured);
    SetRedraw(true);
}

void u_cst_toolbarchevron::mousewithin(std::uint32_t, int xpos, int ypos) {
    if (!of_ismousecaptured()) {
        of_capturemouse();
        mouseenter();
        return;
    }
    if (xpos < 0 || ypos < 0 || xpos > Width() || ypos > Height()) {
        of_releasemouse();
        mouseleave();
        ib_mouseleave = true;
        requestRepaint();
    } else if (ib_selected) {
        ib_mouseleave = false;
        requestRepaint();
    }
}

void u_cst_toolbarchevron::mouseenter() {
    requestRepaint();
}

void u_cst_toolbarchevron::mouseleave() {
    ib_mousecaptured = false;
    ib_selected = false;
    requestRepaint();
}

void u_cst_toolbarchevron::lbuttondown(std::uint32_t, int, int) {
    // The pressed look, shown until the menu opens.
    ib_selected = true;
    ib_mouseleave = false;
    requestRepaint();
}

QList<m_toolbarstripmenu> u_cst_toolbarchevron::menuentries() const {
    QList<m_toolbarstripmenu> entries;
    bool lb_line = false;
    for (const toolbaritem& item : itoolbaritems) {
        m_toolbarstripmenu entry;
        entry.text.clear();
        if (!item.separator && !item.objecttype) {
            entry.text = item.text;
            entry.enabled = item.enabled;
            lb_line = false;
        } else if (!item.objecttype) {
            entry.text = QStringLiteral("-");
        }
        if (!entry.text.isEmpty() && !lb_line) {
            entry.iuo_parent = iuo_parent;
            entries.append(entry);
        }
        if (entry.isLine())
            lb_line = true;
    }
    return entries;
}

void u_cst_toolbarchevron::clicked(std::uint32_t, int, int) {
    const QList<m_toolbarstripmenu> entries = menuentries();
    int chosen = -1;
    if (!entries.isEmpty()) {
        QList<ui::PopupEntry> shown;
        for (const m_toolbarstripmenu& e : entries)
            shown.append({e.isLine() ? QString() : e.text, e.isLine(), e.isLine() || e.enabled});
        // The menu's top-left corner on the chevron's left edge, 10 units above its bottom.
        const QPoint corner(0, gdi::UnitsToPixelsY(Height() - 10));
        chosen = ui::PopupMenu(shown, mapToGlobal(corner), this, menuFont());
    }
    of_releasemouse();
    mouseleave();
    requestRepaint();
    // The choice goes out after the menu has closed and the chevron is normal again.
    if (chosen >= 0)
        entries[chosen].clicked();
}

int u_cst_toolbarchevron::onpaint(gdi::Handle hdc) {
    u_cst_canvas::onpaint(hdc);
    if (!iuo_parent)
        return 0;
    const bool lb_horizontal = iuo_parent->il_currentorientation == u_cst_toolbarstrip::horizontal;
    in_gradient.of_sethdc(std::int32_t(hdc));
    if (!ib_mousecaptured) {
        of_settransparent(true);
    } else {
        of_settransparent(false);
        const bool pressed = ib_selected && !ib_mouseleave;
        const std::int32_t c1 = iuo_parent->of_getcolor(pressed ? "SELECTED1" : "HIGHLIGHT1");
        const std::int32_t c2 = iuo_parent->of_getcolor(pressed ? "SELECTED2" : "HIGHLIGHT2");
        const std::int32_t border = iuo_parent->of_getcolor("HIGHLIGHTBORDER");
        in_gradient.of_xpgradient(c1, c2, this, true, border, lb_horizontal);
    }
    of_drawchevron(std::int32_t(hdc));
    return 1;
}

std::int16_t u_cst_toolbarchevron::of_drawchevron(std::int32_t ahdc) {
    const bool horizontal = iuo_parent && iuo_parent->il_currentorientation == u_cst_toolbarstrip::horizontal;
    const int x0 = horizontal ? gdi::UnitsToPixelsX(15) : 4;
    const int y0 = horizontal ? gdi::UnitsToPixelsY(25) : 4;
    const auto dc = gdi::Handle(ahdc);
    for (const Pixel& p : bracket)
        gdi::SetPixel(dc, x0 + p.dx, y0 + p.dy, 0);
    for (const Pixel& p : horizontal ? triangleBelow : triangleRight)
        gdi::SetPixel(dc, x0 + p.dx, y0 + p.dy, 0);
    return 1;
}
