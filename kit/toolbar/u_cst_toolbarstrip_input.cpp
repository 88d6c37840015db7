#include "kit/toolbar/u_cst_toolbarchevron.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "platform/gdi/units.h"

#include <QEvent>

#include <utility>

// Pointer input of the strip. States: Free (no capture), Tracking (capture, no
// button: the hot item follows the pointer), Pressed (button held on the strip:
// the pressed item stays, il_moindex follows the pointer) and Pressed outside
// (as Pressed with the pointer off the strip). A click is reported only when the
// button goes up over the item it went down on.

std::int16_t u_cst_toolbarstrip::of_capturemouse() {
    if (of_ismousecaptured())
        return -1;
    gdi::SetCapture(handle());
    ib_mousecaptured = true;
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_releasemouse() {
    if (!of_ismousecaptured())
        return -1;
    gdi::ReleaseCapture();
    ib_mousecaptured = false;
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_getwidth() const {
    return std::int16_t(il_currentorientation == horizontal ? visibleEnd() - uo_toolbarchevron->Width()
                                                            : Width());
}

std::int16_t u_cst_toolbarstrip::of_getheight() const {
    return std::int16_t(il_currentorientation == horizontal ? Height() - uo_toolbarchevron->Height()
                                                            : Height());
}

std::int16_t u_cst_toolbarstrip::of_indexfrompoint(std::int32_t xpos, std::int32_t ypos) {
    const auto x = std::int16_t(gdi::UnitsToPixelsX(xpos));
    const auto y = std::int16_t(gdi::UnitsToPixelsY(ypos));
    const auto count = std::int32_t(toolbaritemsleft.size());
    for (std::int32_t i = 1; i <= count; ++i) {
        const toolbaritem& it = toolbaritemsleft[i - 1];
        if (!it.enabled || !it.visible || it.hidden)
            continue;
        const std::uint32_t region = in_gradient.createpolygonrgn(
            it.paintregion.constData(), std::int16_t(it.paintregion.size()), std::int16_t(gdi::ALTERNATE));
        const std::int32_t hit = in_gradient.ptinregion(region, x, y);
        in_gradient.deleteobject(region);
        if (hit != 0)
            return std::int16_t(i);
    }
    return -1;
}

bool u_cst_toolbarstrip::of_isinobject(std::int32_t xpos, std::int32_t ypos) const {
    for (const toolbaritem& it : toolbaritemsleft) {
        const QWidget* control = it.objectreference;
        if (!it.objecttype || !control || control->isHidden())
            continue;
        const int x = gdi::PixelsToUnitsX(control->x());
        const int y = gdi::PixelsToUnitsY(control->y());
        const int w = gdi::PixelsToUnitsX(control->width());
        const int h = gdi::PixelsToUnitsY(control->height());
        if (x < xpos && xpos < x + w && y < ypos && ypos < y + h)
            return true;
    }
    return false;
}

void u_cst_toolbarstrip::updateHotTip() {
    if (il_id <= 0)
        return;
    const toolbaritem* hot = il_index > 0 ? item(il_index) : nullptr;
    inv_tooltip.of_sethottip(this, il_id, hot ? hot->tiptext : QString(), hot && hot->hidden);
}

void u_cst_toolbarstrip::mousemove(std::uint32_t, int xpos, int ypos) {
    if (!of_ismousecaptured()) {
        of_capturemouse();
        ib_mouseleave = false;
        mouseenter(xpos, ypos);
    }
    const bool outside =
        xpos < 0 || ypos < 0 || xpos > of_getwidth() || ypos > Height() || of_isinobject(xpos, ypos);
    if (outside) {
        if (!ib_selected) {
            of_releasemouse();
        } else {
            ib_mouseleave = true;
            refresh();
        }
        return;
    }
    const bool cameBack = std::exchange(ib_mouseleave, false);
    const std::int32_t ll_moindex = of_indexfrompoint(xpos, ypos);
    if (ib_mousedown) {
        // Coming back onto the pressed item shows it pressed again at once.
        if (ll_moindex != il_moindex || cameBack) {
            il_moindex = ll_moindex;
            refresh();
        }
        return;
    }
    if (ll_moindex == il_index)
        return;
    il_index = ll_moindex;
    refresh();
    if (il_index > 0)
        emit ue_mouseenter(item(il_index)->tiptext);
    updateHotTip();
}

void u_cst_toolbarstrip::mouseenter(int, int) {
    gdi::TrackMouseEvent(istr_trackmouseevent);
}

void u_cst_toolbarstrip::mouseleave() {
    // The capture flag goes without a release: the pointer has already left.
    ib_mousecaptured = false;
    if (!ib_mousedown) {
        il_index = 0;
        updateHotTip();
    }
    refresh();
}

void u_cst_toolbarstrip::lbuttondown(std::uint32_t, int xpos, int ypos) {
    ib_mousedown = true;
    ib_selected = true;
    il_index = of_indexfrompoint(xpos, ypos);
    il_moindex = il_index;
    m_pressGeneration = m_itemsGeneration;
    refresh();
}

void u_cst_toolbarstrip::lbuttonup(std::uint32_t, int xpos, int ypos) {
    const bool ib_click = ib_selected && !ib_mouseleave && il_index == il_moindex;
    const std::int32_t ll_index = il_index;
    // Items removed during the press may have moved another item to that number.
    const bool stale = m_pressGeneration != m_itemsGeneration;
    ib_selected = false;
    ib_mouseleave = false;
    ib_mousedown = false;
    of_releasemouse();
    il_index = of_indexfrompoint(xpos, ypos);
    il_moindex = il_index;
    refresh();
    updateHotTip();
    const toolbaritem* clickedItem = item(ll_index);
    if (ib_click && !stale && clickedItem)
        emit ue_buttonclicked(clickedItem->text);
}

void u_cst_toolbarstrip::resizeevent(std::uint32_t, int, int) {
    of_updatepoints();
}

long u_cst_toolbarstrip::other(std::uint32_t wparam, std::int32_t lparam) {
    u_cst_canvas::other(wparam, lparam);
    if (message().number == wm_mouseleave)
        mouseleave();
    return 0;
}

bool u_cst_toolbarstrip::eventFilter(QObject* watched, QEvent* event) {
    // The chevron and embedded controls are child windows: the pointer entering
    // one of them leaves the strip (a move outside while captured, then the
    // leave message that was asked for).
    const bool cover = m_covers.contains(qobject_cast<QWidget*>(watched));
    if (event->type() == QEvent::Enter && watched != this && !cover) {
        QEvent leave(QEvent::Leave);
        u_cst_canvas::leaveEvent(&leave);
    }
    // A cover shown, hidden, moved or sized changes the strip's free length.
    if (cover) {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Move:
        case QEvent::Resize:
            refresh();
            break;
        default:
            break;
        }
    }
    return u_cst_canvas::eventFilter(watched, event);
}

void u_cst_toolbarstrip::moveEvent(QMoveEvent* event) {
    u_cst_canvas::moveEvent(event);
    if (il_currentorientation == horizontal && parentWidget())
        refresh();
}
