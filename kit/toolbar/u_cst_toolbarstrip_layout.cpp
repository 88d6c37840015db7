/*
 * Lays the strip's items out as pixel polygons and paints them. of_updatepoints first runs the
 * left pass, which clears the chevron's list, packs items from the start, sends each one past the
 * free length to the chevron and records il_leftendpoint. It then runs the right pass, which packs
 * back from visibleEnd and sends to the chevron any item reaching il_leftendpoint, or every item
 * once the chevron shows. The right pass reads what the left one leaves, so the order is fixed.
 * onpaint draws the styled background, then the items.
 */
#include "kit/toolbar/u_cst_toolbarchevron.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "platform/gdi/units.h"

#include <algorithm>

// Layout and painting of the strip. Every position inside the passes is pixels
// relative to the strip; the strip's and the chevron's own geometry is layout
// units. The left group (position other than 2) is packed from the start, the
// right group (position other than 1) from the far end.

namespace {

// True for an empty string as well as for spaces only, so either gives an embedded control no
// label.
bool blank(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u' '; });
}

} // namespace

// Always returns 1; every resize event runs it, so each size change repacks both groups and
// rebuilds the chevron's list.
std::int16_t u_cst_toolbarstrip::of_updatepoints() {
    of_updatepointsleft();
    of_updatepointsright();
    return 1;
}

// Callers reset both back colours to -1 first, so only the hot item and toggled items get colours.
// The hot item shows SELECTED only while the button is down, the pointer has not left and
// il_moindex is still this item; otherwise it shows HIGHLIGHT.
void u_cst_toolbarstrip::stateColours(toolbaritem& it, std::int32_t index) const {
    if (index == il_index) {
        const bool pressed = ib_mousedown && !ib_mouseleave && il_moindex == index;
        it.backcolor1 = of_getcolor(pressed ? "SELECTED1" : "HIGHLIGHT1");
        it.backcolor2 = of_getcolor(pressed ? "SELECTED2" : "HIGHLIGHT2");
        it.bordercolor = of_getcolor("HIGHLIGHTBORDER");
    }
    // A latched button always shows the highlight, even while pressed.
    if (it.toggle) {
        it.backcolor1 = of_getcolor("HIGHLIGHT1");
        it.backcolor2 = of_getcolor("HIGHLIGHT2");
        it.bordercolor = of_getcolor("HIGHLIGHTBORDER");
    }
}

// Works in layout units. Horizontally the chevron sits at visibleEnd less its width and a margin,
// so a cover shortening the strip moves it too; with a border and Height 30 it is 20 high at y 2.
// Vertically it is 50 high at the foot; other orientations leave it alone.
void u_cst_toolbarstrip::placeChevron() {
    u_cst_toolbarchevron& c = *uo_toolbarchevron;
    if (il_currentorientation == horizontal) {
        c.setHeight(Height() - (ib_displayborder ? 10 : 8));
        c.setY(2);
        c.setX(visibleEnd() - c.Width() - (ib_displayborder ? 4 : 2));
    } else if (il_currentorientation == vertical) {
        c.setHeight(50);
        c.setWidth(Width() - (ib_displayborder ? 8 : 6));
        c.setX(4);
        c.setY(Height() - c.Height() - (ib_displayborder ? 8 : 0));
    }
}

// Returns the pixel length along the strip, with the label's along-extent kept in textwidth across
// a horizontal strip and in textheight down a vertical one. Example: image size 16 and a 40-pixel
// label give 16 + 2 + 2 + 40 + 2 = 62; without an image, 44.
std::int32_t u_cst_toolbarstrip::buttonLength(toolbaritem& it, bool upright) {
    // The label's extent along the strip: its width across a horizontal strip,
    // its height down a vertical one.
    std::int32_t ll_textwidth = 0;
    if (it.displaytext) {
        const point lp = of_gettextwidth(it.text, false);
        if (upright) {
            ll_textwidth = lp.py;
            it.textwidth = lp.px;
        } else {
            ll_textwidth = lp.px;
            it.textheight = lp.py;
        }
    }
    std::int32_t ll_width = 0;
    if (!it.image.isEmpty()) {
        it.imagesize = il_currentsize;
        ll_width = il_currentsize + 2 + 2 + ll_textwidth + 2;
    } else {
        it.imagesize = 0;
        ll_width = ll_textwidth + 2 + 2;
    }
    if (upright) {
        if (it.displaytext)
            ll_width += 5;
        it.textheight = ll_textwidth;
    } else {
        it.textwidth = ll_textwidth;
    }
    return ll_width;
}

std::int16_t u_cst_toolbarstrip::of_updatepointsleft() {
    const auto count = std::int32_t(toolbaritemsleft.size());
    std::int32_t ll_y = 3;
    std::int32_t ll_x = 2;
    const std::int32_t ll_height = gdi::UnitsToPixelsY(Height());
    const std::int32_t ll_controlwidth = gdi::UnitsToPixelsX(Width());
    bool lb_somehidden = false;
    // Only this pass clears the chevron's list; the right pass only adds to it.
    uo_toolbarchevron->of_clearitems();

    const auto overflowStep = [&](toolbaritem& it, bool overflows) {
        it.hidden = overflows;
        if (overflows) {
            uo_toolbarchevron->of_registeritem(it);
            lb_somehidden = true;
        }
    };

    for (std::int32_t index = 1; index <= count; ++index) {
        toolbaritem& it = toolbaritemsleft[index - 1];
        // Skipped items keep their old region, colours and hidden flag.
        if (!it.visible || it.position == right)
            continue;
        it.paintregion.clear();
        it.backcolor1 = -1;
        it.backcolor2 = -1;
        stateColours(it, index);
        QWidget* control = it.objectreference;

        if (il_currentorientation != vertical) {
            if (it.separator) {
                it.separatorcolor = of_getcolor("SEPARATOR");
                // The free width is of_getwidth in pixels, which already leaves room for the
                // chevron; a separator overflows when its x passes it.
                it.paintregion = {{ll_x, ll_y + 3}, {ll_x, ll_height - ll_y - 4}};
                overflowStep(it, it.paintregion[1].px > gdi::UnitsToPixelsX(of_getwidth()));
                ll_x += 5;
            } else if (it.objecttype) {
                std::int32_t ll_textwidth = 0;
                if (!blank(it.text)) {
                    const point lp = of_gettextwidth(it.text, false);
                    it.textwidth = lp.px;
                    it.textheight = lp.py;
                    it.paintregion = {{ll_x, 0}, {0, 0}, {0, gdi::UnitsToPixelsY(Height())}};
                    ll_textwidth = lp.px + 2;
                }
                std::int32_t controlwidth = 0;
                if (control) {
                    // The position goes through layout units and back so the control lands where
                    // units can place it. Example: a 30-pixel label at x 100 puts the control at
                    // 136; an 80-pixel control moves ll_x to 220.
                    control->move(gdi::UnitsToPixelsX(gdi::PixelsToUnitsX(ll_x + ll_textwidth + 4)),
                                  gdi::UnitsToPixelsY(gdi::PixelsToUnitsY(ll_y - 1)));
                    controlwidth = gdi::UnitsToPixelsX(gdi::PixelsToUnitsX(control->width()));
                }
                ll_x += ll_textwidth + 4 + controlwidth + 4;
            } else {
                const std::int32_t ll_width = buttonLength(it, false);
                // It overflows when its right edge (point 2) passes the free width; at x 2 with
                // length 62 it spans 2..64.
                it.paintregion = {{ll_x, ll_y},
                                  {ll_x + ll_width, ll_y},
                                  {ll_x + ll_width, ll_height - ll_y + 1},
                                  {ll_x, ll_height - ll_y + 1}};
                overflowStep(it, it.paintregion[2].px > gdi::UnitsToPixelsX(of_getwidth()));
                // Advances only while nothing has overflowed (66 in that example); the right pass
                // treats anything left of it as taken.
                if (!lb_somehidden)
                    il_leftendpoint = ll_x + ll_width + 2;
                ll_x += ll_width + 2;
            }
        } else {
            if (it.separator) {
                it.separatorcolor = of_getcolor("SEPARATOR");
                // Compared with the full height: of_getheight subtracts the chevron only on a
                // horizontal strip.
                it.paintregion = {{ll_x + 3, ll_y}, {ll_controlwidth - ll_x - 4, ll_y}};
                overflowStep(it, it.paintregion[1].py > gdi::UnitsToPixelsY(of_getheight()));
                ll_y += 4;
            } else if (it.objecttype) {
                // A vertical strip shows no embedded controls.
                if (control)
                    control->setVisible(false);
            } else {
                const std::int32_t ll_width = buttonLength(it, true);
                it.paintregion = {{ll_x, ll_y},
                                  {ll_controlwidth - ll_x, ll_y},
                                  {ll_controlwidth - ll_x, ll_y + ll_width},
                                  {ll_x, ll_y + ll_width}};
                // The foot of a vertical strip keeps 12 pixels free.
                overflowStep(it, it.paintregion[2].py + 12 > gdi::UnitsToPixelsY(of_getheight()));
                ll_y += ll_width + 2;
            }
        }
    }

    // ib_lefthidden carries the left outcome into the right pass, which decides the final
    // visibility.
    uo_toolbarchevron->setVisible(lb_somehidden);
    ib_lefthidden = lb_somehidden;
    if (lb_somehidden)
        placeChevron();
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_updatepointsright() {
    const auto ll_count = std::int32_t(toolbaritemsleft.size());
    std::int32_t ll_y = il_currentorientation == vertical ? gdi::UnitsToPixelsY(Height()) - 3 : 3;
    // The right group packs from where the strip can still be seen.
    std::int32_t ll_x = gdi::UnitsToPixelsX(visibleEnd()) - 2;
    const std::int32_t ll_height = gdi::UnitsToPixelsY(Height());
    const std::int32_t ll_controlwidth = gdi::UnitsToPixelsX(Width());
    bool lb_somehidden = false;

    const auto overflowStep = [&](toolbaritem& it, bool overflows) {
        it.hidden = overflows;
        if (overflows) {
            uo_toolbarchevron->of_registeritem(it);
            lb_somehidden = true;
        }
    };

    for (std::int32_t index = 1; index <= ll_count; ++index) {
        toolbaritem& it = toolbaritemsleft[index - 1];
        if (!it.visible || it.position == left)
            continue;
        // Once the left group overflowed, the whole right group goes to the chevron.
        if (!uo_toolbarchevron->isHidden()) {
            it.hidden = true;
            uo_toolbarchevron->of_registeritem(it);
            continue;
        }
        it.paintregion.clear();
        // Reset because only horizontal separators and buttons get an overflow test here; vertical
        // items and embedded controls always end up shown.
        it.hidden = false;
        it.backcolor1 = -1;
        it.backcolor2 = -1;
        stateColours(it, index);
        QWidget* control = it.objectreference;

        if (il_currentorientation == vertical) {
            if (it.separator) {
                it.separatorcolor = of_getcolor("SEPARATOR");
                it.paintregion = {{5, ll_y - 2}, {ll_controlwidth - 6, ll_y - 2}};
                ll_y -= 4;
            } else if (it.objecttype) {
                if (control)
                    control->setVisible(false);
            } else {
                const std::int32_t ll_width = buttonLength(it, true);
                it.paintregion = {{2, ll_y - ll_width},
                                  {ll_controlwidth - 2, ll_y - ll_width},
                                  {ll_controlwidth - 2, ll_y},
                                  {2, ll_y}};
                ll_y -= ll_width + 2;
            }
            continue;
        }

        if (it.separator) {
            it.separatorcolor = of_getcolor("SEPARATOR");
            it.paintregion = {{ll_x - 2, ll_y + 3}, {ll_x - 2, ll_height - ll_y - 4}};
            overflowStep(it, it.paintregion[0].px < il_leftendpoint);
            ll_x -= 4;
        } else if (it.objecttype) {
            const std::int32_t w = control ? gdi::UnitsToPixelsX(gdi::PixelsToUnitsX(control->width())) : 0;
            std::int32_t ll_textwidth = 0;
            if (!blank(it.text)) {
                const point objectwidth = of_gettextwidth(it.text, false);
                ll_textwidth = objectwidth.px + 2;
                it.textwidth = objectwidth.px;
                it.textheight = objectwidth.py;
                it.paintregion = {{ll_x - w - ll_textwidth - 4, 0}, {0, 0}, {0, ll_height}};
            }
            if (control)
                control->move(gdi::UnitsToPixelsX(gdi::PixelsToUnitsX(ll_x - w - 4)),
                              gdi::UnitsToPixelsY(gdi::PixelsToUnitsY(ll_y - 1)));
            ll_x -= ll_textwidth + 4 + w + 4;
        } else {
            const std::int32_t ll_width = buttonLength(it, false);
            // Example: visibleEnd at 500 pixels puts ll_x at 498, so a 62-long button spans
            // 436..498; with il_leftendpoint 450 it goes to the chevron.
            it.paintregion = {{ll_x - ll_width, ll_y},
                              {ll_x, ll_y},
                              {ll_x, ll_height - ll_y + 1},
                              {ll_x - ll_width, ll_height - ll_y + 1}};
            // An item reaching into the left group goes to the chevron.
            overflowStep(it, it.paintregion[0].px < il_leftendpoint);
            ll_x -= ll_width + 2;
        }
    }

    // A left overflow keeps the chevron shown; it is only placed again when this pass hid
    // something, since the left pass placed it otherwise.
    uo_toolbarchevron->setVisible(lb_somehidden || ib_lefthidden);
    if (lb_somehidden)
        placeChevron();
    return 1;
}

// Ignores null and repeated covers. The filter lets eventFilter refresh the strip when a cover is
// shown, hidden, moved or sized; a deleted cover is skipped by visibleEnd.
void u_cst_toolbarstrip::addCover(QWidget* cover) {
    if (!cover || m_covers.contains(cover))
        return;
    m_covers.append(cover);
    cover->installEventFilter(this);
    refresh();
}

// Returns layout units. A horizontal child strip ends at the smaller of its pixel width and the
// parent's right edge, cut again at any visible sibling cover overlapping it. Example: strip at x
// 100, 400 pixels wide, parent 450 wide gives 350; a cover at x 380 gives 280. Uncut, Width()
// comes back exactly.
int u_cst_toolbarstrip::visibleEnd() const {
    const QWidget* parent = parentWidget();
    if (il_currentorientation != horizontal || !parent || isWindow())
        return Width();
    // Pixels from the strip's left edge, in its parent's coordinates.
    const QRect strip = geometry();
    const int full = gdi::UnitsToPixelsX(Width());
    int end = std::min(full, parent->width() - strip.x());
    for (const QPointer<QWidget>& cover : m_covers) {
        if (cover && !cover->isHidden() && cover->parentWidget() == parent &&
            cover->geometry().intersects(strip))
            end = std::min(end, cover->x() - strip.x());
    }
    return end >= full ? Width() : gdi::PixelsToUnitsX(std::max(0, end));
}

int u_cst_toolbarstrip::onpaint(gdi::Handle hdc) {
    u_cst_canvas::onpaint(hdc);
    // A solid background uses BACKGROUND3 at both ends of the gradient.
    const std::int32_t ll_color1 = of_getcolor(ib_solidbackground ? "BACKGROUND3" : "BACKGROUND1");
    const std::int32_t ll_color2 = of_getcolor(ib_solidbackground ? "BACKGROUND3" : "BACKGROUND2");
    in_gradient.of_sethdc(std::int32_t(hdc));
    const bool lb_horizontal = il_currentorientation == horizontal;
    switch (il_currentstyle) {
    case xp:
        in_gradient.of_xpgradient(ll_color1, ll_color2, this, ib_displayborder, of_getcolor("BORDER"),
                                  lb_horizontal);
        break;
    case vistaembossed:
        in_gradient.of_vista1gradient(ll_color1, ll_color2, this, ib_displayborder, of_getcolor("BORDER"),
                                      lb_horizontal);
        break;
    case vistaoriginal:
        in_gradient.of_vista2gradient(ll_color1, ll_color2, this, ib_displayborder, of_getcolor("BORDER"),
                                      lb_horizontal);
        break;
    case vistaglass:
        in_gradient.of_vista3gradient(ll_color1, ll_color2, this, ib_displayborder, of_getcolor("BORDER"),
                                      lb_horizontal);
        break;
    case custom:
        in_gradient.of_customgradient(ll_color1, ll_color2, this, ib_displayborder, of_getcolor("BORDER"),
                                      lb_horizontal);
        break;
    default:
        break; // an unknown style paints no background
    }
    if (ib_raisedborder) {
        const auto w = std::int16_t(Width());
        const auto h = std::int16_t(Height());
        in_gradient.of_drawline(std::int16_t(w - 3), 0, std::int16_t(w - 3), h, of_getcolor("CAP"));
        in_gradient.of_drawline(0, std::int16_t(h - 3), w, std::int16_t(h - 3), of_getcolor("CAP"));
    }
    in_gradient.of_drawbuttons(this, toolbaritemsleft, fontname, std::int16_t(fontsize), fontcolor,
                               std::int32_t(imagelist(il_currentsize)), il_currentorientation);
    return 1;
}
