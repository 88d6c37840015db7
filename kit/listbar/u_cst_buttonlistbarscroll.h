#pragma once

#include "kit/base/u_cst_canvas.h"
#include "kit/painters/n_cst_buttonlistbar_gradient.h"

#include <QPointer>

class u_cst_buttonlistbar;

/// One scroll arrow of the button list bar: a strip along the bar's top or
/// bottom edge that scrolls the items while the pointer rests on it. It takes
/// the mouse capture on the first move over it (mouseenter) and gives it up on
/// the first move outside it (mouseleave), and paints itself flat in the bar's
/// theme colours, highlighted while it holds the capture, with a small black
/// triangle pointing its way.
class u_cst_buttonlistbarscroll : public u_cst_canvas {
    Q_OBJECT
public:
    explicit u_cst_buttonlistbarscroll(QWidget* parent = nullptr);

    /// The bar whose colours the arrow paints with; not owned.
    std::int16_t of_setparent(u_cst_buttonlistbar* auo_parent);
    /// "up" or "down"; any other text keeps the direction. Answers 1.
    std::int16_t of_setarrow(const QString& as_arrow);
    bool arrowup() const { return ib_arrowup; }
    /// 1 when the capture was taken, -1 when the arrow held it already.
    std::int16_t of_capturemouse();
    bool of_ismousecaptured() const { return ib_mousecaptured; }
    /// 1 when the capture was given up, -1 when the arrow did not hold it.
    std::int16_t of_releasemouse();
    /// The triangle, black, on pixel rows 2 to 5 from the top. Answers 1.
    std::int16_t of_drawarrow(gdi::Handle ahdc);

    int onpaint(gdi::Handle hdc) override;
    void mousemove(std::uint32_t flags, int xpos, int ypos) override;
    void lbuttonup(std::uint32_t flags, int xpos, int ypos) override;
    virtual void mouseenter();
    virtual void mouseleave();

signals:
    /// Raised right after the arrow took the capture.
    void entered();
    /// Raised right after the arrow gave the capture up.
    void left();

private:
    QPointer<u_cst_buttonlistbar> iuo_parent;
    n_cst_buttonlistbar_gradient in_gradient;
    bool ib_mousecaptured = false;
    bool ib_arrowup = false;
};
