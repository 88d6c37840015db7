#pragma once

#include "kit/base/u_cst_canvas.h"
#include "kit/painters/n_cst_toolbarstrip_gradient.h"
#include "kit/painters/toolbaritem.h"
#include "kit/toolbar/m_toolbarstripmenu.h"
#include "kit/toolbar/unit_geometry.h"

#include <QList>
#include <QPointer>

class u_cst_toolbarstrip;

/// The overflow chevron of a toolbar strip: a small button that keeps copies of
/// the strip's items that did not fit on the last layout and, when clicked, pops
/// up a menu of them; choosing an entry raises the strip's `ue_buttonclicked`
/// with the item's label once the menu has closed. Normally transparent with a
/// black glyph (a double angle bracket over a small triangle); hot while the
/// pointer is over it and pressed while the button is held on it, in the strip's
/// highlight colours. Placed, sized and shown by the strip's layout; a child of
/// the strip, which it refers to without owning it.
class u_cst_toolbarchevron : public u_cst_canvas {
    Q_OBJECT
public:
    explicit u_cst_toolbarchevron(u_cst_toolbarstrip* parent);

    // Geometry in layout units (59 x 88 by design).
    int X() const { return m_units.x(); }
    int Y() const { return m_units.y(); }
    int Width() const { return m_units.width(); }
    int Height() const { return m_units.height(); }
    void setX(int x) { m_units.setX(x); }
    void setY(int y) { m_units.setY(y); }
    void setWidth(int width) { m_units.setWidth(width); }
    void setHeight(int height) { m_units.setHeight(height); }

    std::int16_t of_setparent(u_cst_toolbarstrip* auo_parent);
    std::int16_t of_clearitems();
    std::int16_t of_registeritem(toolbaritem luo_item);

    std::int16_t of_capturemouse();
    std::int16_t of_releasemouse();
    bool of_ismousecaptured() const { return ib_mousecaptured; }
    /// Draws the glyph's 29 black pixels into the context.
    std::int16_t of_drawchevron(std::int32_t ahdc);

    /// The entries the pop-up shows for the registered items: a run of separators
    /// with no listed button between gives one line, embedded controls and
    /// buttons without a label give none.
    QList<m_toolbarstripmenu> menuentries() const;

    int onpaint(gdi::Handle hdc) override;
    void mousewithin(std::uint32_t flags, int xpos, int ypos) override;
    void lbuttondown(std::uint32_t flags, int xpos, int ypos) override;
    void clicked(std::uint32_t flags, int xpos, int ypos) override;
    void mouseenter();
    void mouseleave();

    QPointer<u_cst_toolbarstrip> iuo_parent;
    bool ib_selected = false;
    bool ib_mousecaptured = false;
    bool ib_mouseleave = false;
    QList<toolbaritem> itoolbaritems;

private:
    /// Repaints; the look decides whether the strip shows through.
    void requestRepaint();

    n_cst_toolbarstrip_gradient in_gradient;
    UnitGeometry m_units{*this};
};
