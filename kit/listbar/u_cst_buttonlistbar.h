#pragma once

#include "kit/base/n_cst_imagelist.h"
#include "kit/base/u_cst_canvas.h"
#include "kit/listbar/u_cst_buttonlistbarscroll.h"
#include "kit/painters/buttons.h"
#include "kit/painters/n_cst_buttonlistbar_gradient.h"
#include "platform/gdi/picturelist.h"
#include "platform/ui/ticks.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QLabel;

/// The side bar of large picture-and-text buttons (items). It paints itself:
/// a framed gradient background, a rounded gradient plate behind the selected
/// and the hovered item, each item's picture and wrapped label, in a button
/// layout (picture above a centred label) or a list layout (picture left of
/// the label). It follows the pointer with a hover look, selects an item on a
/// release over it after asking its owner (selectionchanging answers 1 to let
/// the change go ahead), reports the change (selectionchanged), and, when its
/// items do not fit, shows scroll arrows that move the items while the pointer
/// rests on them, one step per tick.
///
/// Item numbers (`al_index`) are 1, 2, 3 … in order of adding and are also the
/// items' positions; every operation checks them, and a number that no item
/// carries changes nothing and raises nothing. Positions and sizes of the
/// control and the pointer are layout units; item outlines are pixels.
class u_cst_buttonlistbar : public u_cst_canvas {
    Q_OBJECT
public:
    static constexpr std::int32_t vertical = 1;
    static constexpr std::int32_t horizontal = 2;
    static constexpr std::int32_t lvm_getimagelist = 4098;
    static constexpr std::int32_t lvsil_normal = 0;
    static constexpr std::int32_t blue = 16306873;
    static constexpr std::int32_t silver = 15788264;
    static constexpr std::int32_t olive = 13626090;
    static constexpr std::int32_t classic = 16184306;
    static constexpr std::int32_t default_ = 0; ///< the theme `default`
    static constexpr std::int32_t small = 16;
    static constexpr std::int32_t medium = 24;
    static constexpr std::int32_t large = 36;
    static constexpr std::int32_t xlarge = 48;
    static constexpr std::int32_t button = 1;
    static constexpr std::int32_t list = 2;
    static constexpr std::int16_t wm_getfont = 49;
    /// Milliseconds between two scroll steps.
    static constexpr int scrollInterval = 20;

    /// The bar at its placed size in pixels (by default its designed 599 x 596
    /// layout units); the shape at construction decides the orientation for good.
    explicit u_cst_buttonlistbar(QWidget* parent = nullptr, QSize placed = {});
    ~u_cst_buttonlistbar() override;

    // --- pictures and size ---
    /// Adds the picture to the four picture lists; answers its number from 1. A
    /// picture that cannot be loaded takes its number as a blank picture.
    std::int16_t of_addimage(const QString& as_image);
    /// Picture size in pixels (16, 24, 36 or 48); any value is stored. Answers 1.
    std::int16_t of_setsize(std::int16_t ai_size);

    // --- themes and colours ---
    std::int16_t of_settheme(std::int32_t al_color);
    std::int16_t of_settheme(const QString& as_color);
    /// The colour of a key (any case) in the current theme; 0 for an unknown key or theme.
    std::int32_t of_getcolor(const QString& as_color) const;

    // --- items ---
    std::int32_t of_additem(const QString& as_text, const QString& as_image);
    std::int16_t of_additem(const QString& as_text, const QString& as_image, const QVariant& aa_data);
    std::int16_t of_settext(std::int32_t al_item, const QString& as_text);
    std::int16_t of_settext(const QString& as_item, const QString& as_text);
    std::int16_t of_setenabled(std::int32_t al_index, bool ab_enabled);
    std::int16_t of_setenabled(const QString& as_text, bool ab_enabled);
    /// Selects the first item with that text (case ignored). Answers 1.
    std::int16_t of_selectbutton(const QString& as_text);
    /// The item's text; empty for a number no item carries.
    QString of_gettext(std::int32_t al_index) const;
    /// The data the item was added with; null for none or for a number no item carries.
    QVariant of_getdata(std::int16_t ai_index) const;
    std::int16_t of_setscrollspeed(std::int32_t al_speed);
    /// Empties the bar: no items, data or pictures, nothing hovered or selected,
    /// the capture flag cleared (the capture itself stays until the next move
    /// takes it anew), the list at its home position.
    std::int16_t of_reset();
    QWidget* of_getparentwindow();
    /// The position of the item with that number, 0 for none.
    std::int16_t of_getarrayposition(std::int32_t al_index) const;

    // --- layout ---
    std::int16_t of_updatepoints();
    std::int16_t of_updatepointsbutton();
    std::int16_t of_updatepointslist();
    std::int16_t of_setstyle(std::int32_t al_style);
    std::int16_t of_gettextwidth(const QString& as_text);

    // --- pointer and selection ---
    std::int16_t of_capturemouse();
    bool of_ismousecaptured() const { return ib_mousecaptured; }
    std::int16_t of_releasemouse();
    /// The first enabled item whose outline holds the point (layout units); -1 for none.
    std::int16_t of_indexfrompoint(std::int32_t xpos, std::int32_t ypos);
    std::int16_t of_mouseover(std::int32_t al_index);
    std::int16_t of_mouseleave();
    /// Selects the item with that number after asking selectionchanging; 0 when
    /// no enabled item carries the number (nothing raised), 1 otherwise.
    std::int16_t of_selectbutton(std::int32_t al_selected);

    // --- scrolling ---
    std::int16_t of_reorganize(std::int32_t al_y);
    /// Start scrolling while the arrow is hovered and shown: one step per tick.
    std::int16_t of_scrolldown();
    std::int16_t of_scrollup();

    // --- events ---
    int onpaint(gdi::Handle hdc) override;
    void resizeevent(std::uint32_t sizetype, int newwidth, int newheight) override;
    void mousemove(std::uint32_t flags, int xpos, int ypos) override;
    void lbuttonup(std::uint32_t flags, int xpos, int ypos) override;
    virtual void mouseenter();
    virtual void mouseleave();
    /// Asked before every change of selection: 1 lets it go ahead, anything else
    /// cancels it. Runs the owner's handler when one is set, else answers 1.
    virtual std::int32_t selectionchanging(std::int32_t oldindex, std::int32_t newindex);
    /// Told after a change of selection; emits selectionChanged.
    virtual void selectionchanged(std::int32_t oldindex, std::int32_t newindex);
    void setSelectionChangingHandler(std::function<std::int32_t(std::int32_t, std::int32_t)> handler) {
        m_selectionChanging = std::move(handler);
    }

    // --- read access for owners and tests ---
    const QList<buttons>& items() const { return ist_buttons; }
    std::int32_t hoveredindex() const { return il_index; }
    std::int32_t selectedindex() const { return il_selected; }
    std::int32_t homeoffset() const { return il_y; }
    std::int32_t scrollspeed() const { return il_speed; }
    std::int32_t currentsize() const { return il_currentsize; }
    std::int32_t currentstyle() const { return il_currentstyle; }
    std::int32_t currenttheme() const { return il_currenttheme; }
    std::int32_t currentorientation() const { return il_currentorientation; }
    std::uint32_t currentimagelist() const { return il_imagelist; }
    bool layoutpending() const { return ib_dirty; }
    bool scrolling() const { return m_ticks && m_ticks->isActive(); }
    u_cst_buttonlistbarscroll* uo_scrollup = nullptr;
    u_cst_buttonlistbarscroll* uo_scrolldown = nullptr;

signals:
    void selectionChanged(std::int32_t oldindex, std::int32_t newindex);

private:
    /// One look of an item, by whether it is selected and hovered.
    void setlook(buttons& item, bool selected, bool hovered) const;
    /// Runs `place` over every valid item, its points cleared and its look set
    /// first; `measure` is a painter on a memory DC that wraps the labels.
    void placeButtons(const std::function<void(buttons& item, n_cst_buttonlistbar_gradient& measure)>& place);
    void selectimagelist();
    /// One scroll step; false when scrolling ends.
    bool scrollstep(bool down);
    void startscroll(bool down);

    n_cst_buttonlistbar_gradient in_gradient;
    std::int32_t il_y = 20;
    std::uint32_t il_imagelistsmall = 0;
    std::uint32_t il_imagelistmedium = 0;
    std::uint32_t il_imagelistlarge = 0;
    std::uint32_t il_imagelistxlarge = 0;
    std::uint32_t il_imagelist = 0;
    std::int32_t il_speed = 10;
    std::int32_t il_index = 0;
    std::int32_t il_selected = 0;
    std::int32_t il_nextindex = 0;
    bool ib_mousecaptured = false;
    QStringList is_images;
    bool ib_boldselected = false;
    bool ib_dirty = false;
    n_cst_imagelist inv_imagelist;
    QList<buttons> ist_buttons;
    std::int32_t il_currentorientation = 0;
    std::int32_t il_currentsize = medium;
    std::int32_t il_currenttheme = blue;
    std::int32_t il_currentstyle = button;
    QPointer<QWidget> iw_parent;
    /// The data of every item at its position; null for items added without.
    QList<QVariant> ia_data;

    std::unique_ptr<gdi::PictureList> lv_imagelistlarge;
    std::unique_ptr<gdi::PictureList> lv_imagelistxlarge;
    std::unique_ptr<gdi::PictureList> lv_imagelistmedium;
    std::unique_ptr<gdi::PictureList> lv_imagelistsmall;
    QLabel* st_buttonlistbarlabel = nullptr;

    std::unique_ptr<ui::TickSource> m_ticks;
    bool m_scrollingDown = false;
    std::function<std::int32_t(std::int32_t, std::int32_t)> m_selectionChanging;
};
