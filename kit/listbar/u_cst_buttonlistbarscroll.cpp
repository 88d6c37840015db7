/*
 * Runs one scroll arrow of the button list bar: a strip painted flat in the bar's theme colours
 * with a small black triangle, which takes the mouse capture on the first move over it and gives
 * it up on the first move outside. While the bar holds the capture, moves go to the bar first, and
 * the entered and left signals are the arrow's only effect.
 */
#include "kit/listbar/u_cst_buttonlistbarscroll.h"

#include "kit/listbar/u_cst_buttonlistbar.h"
#include "platform/gdi/units.h"
#include "platform/gdi/window.h"

u_cst_buttonlistbarscroll::u_cst_buttonlistbarscroll(QWidget* parent) : u_cst_canvas(parent) {
    resize(gdi::UnitsToPixelsX(699), gdi::UnitsToPixelsY(36));
}

std::int16_t u_cst_buttonlistbarscroll::of_setparent(u_cst_buttonlistbar* auo_parent) {
    iuo_parent = auo_parent;
    return 1;
}

std::int16_t u_cst_buttonlistbarscroll::of_setarrow(const QString& as_arrow) {
    if (as_arrow == QLatin1String("up"))
        ib_arrowup = true;
    else if (as_arrow == QLatin1String("down"))
        ib_arrowup = false;
    return 1;
}

std::int16_t u_cst_buttonlistbarscroll::of_capturemouse() {
    if (ib_mousecaptured)
        return -1;
    gdi::SetCapture(handle());
    ib_mousecaptured = true;
    return 1;
}

std::int16_t u_cst_buttonlistbarscroll::of_releasemouse() {
    if (!ib_mousecaptured)
        return -1;
    // Only a system capture this arrow still holds is released; the flag is cleared either way.
    if (gdi::GetCapture() == handle())
        gdi::ReleaseCapture();
    ib_mousecaptured = false;
    return 1;
}

std::int16_t u_cst_buttonlistbarscroll::of_drawarrow(gdi::Handle ahdc) {
    // x0 sits 4 pixels left of the middle: the up triangle spans x0 to x0+6 with its tip at x0+3,
    // the down one x0+2 to x0+8 with its tip at x0+5.
    const int x0 = gdi::UnitsToPixelsX(int(unitwidth() * 0.5)) - 4;
    const int y0 = gdi::UnitsToPixelsY(0);
    const auto row = [&](int y, int from, int to) {
        for (int x = from; x <= to; ++x)
            gdi::SetPixel(ahdc, x0 + x, y0 + y, 0);
    };
    if (ib_arrowup) {
        row(2, 3, 3);
        row(3, 2, 4);
        row(4, 1, 5);
        row(5, 0, 6);
    } else {
        row(2, 2, 8);
        row(3, 3, 7);
        row(4, 4, 6);
        row(5, 5, 5);
    }
    return 1;
}

int u_cst_buttonlistbarscroll::onpaint(gdi::Handle hdc) {
    u_cst_canvas::onpaint(hdc);
    if (!iuo_parent)
        return 1;
    in_gradient.of_sethdc(std::int32_t(hdc));
    // The highlight follows the capture flag, which is set or cleared just before mouseenter and
    // mouseleave run.
    const bool hot = ib_mousecaptured;
    const QString face = hot ? QStringLiteral("SCROLLBARSELECTED") : QStringLiteral("SCROLLBAR");
    const QString border =
        hot ? QStringLiteral("SCROLLBARSELECTEDBORDER") : QStringLiteral("SCROLLBARBORDER");
    in_gradient.of_verticalgradient(iuo_parent->of_getcolor(face), iuo_parent->of_getcolor(face), this, true,
                                    iuo_parent->of_getcolor(border), 0);
    of_drawarrow(hdc);
    return 1;
}

void u_cst_buttonlistbarscroll::mousemove(std::uint32_t flags, int xpos, int ypos) {
    // While the bar holds the capture, the move is the bar's: it lets go of the
    // capture as the pointer reaches the arrow's band, and the arrow takes over.
    if (iuo_parent && iuo_parent->of_ismousecaptured()) {
        const QPoint at =
            mapTo(iuo_parent.data(), QPoint(gdi::UnitsToPixelsX(xpos), gdi::UnitsToPixelsY(ypos)));
        iuo_parent->mousemove(flags, gdi::PixelsToUnitsX(at.x()), gdi::PixelsToUnitsY(at.y()));
        // The bar's handler can drop its capture, or the bar can be gone; only then does the arrow
        // carry on with the move.
        if (!iuo_parent || iuo_parent->of_ismousecaptured())
            return;
    }
    if (!of_ismousecaptured()) {
        of_capturemouse();
        mouseenter();
        return;
    }
    // The edges count as inside, and the move that takes the capture is not tested.
    if (xpos < 0 || ypos < 0 || xpos > unitwidth() || ypos > unitheight()) {
        of_releasemouse();
        mouseleave();
    }
}

void u_cst_buttonlistbarscroll::lbuttonup(std::uint32_t, int, int) {}

void u_cst_buttonlistbarscroll::mouseenter() {
    SetRedraw(true);
    emit entered();
}

void u_cst_buttonlistbarscroll::mouseleave() {
    SetRedraw(true);
    emit left();
}
