#pragma once

#include "kit/base/n_cst_tooltip.h"
#include "kit/base/u_cst_canvas.h"
#include "kit/painters/n_cst_toolbarstrip_gradient.h"
#include "kit/painters/toolbaritem.h"
#include "kit/toolbar/unit_geometry.h"
#include "platform/gdi/picturelist.h"
#include "platform/gdi/window.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>

class u_cst_toolbarchevron;

/// The owner-drawn command strip: a row of picture buttons (a column when the
/// strip is at least as high as wide) with optional labels, separators and
/// embedded controls, in a left group packed from the start and a right group
/// packed from the far end. It lays itself out after every change, paints itself
/// in one of five styles and four colour themes, follows the pointer with a hot
/// and a pressed item, shows the hot item's tip, and reports a press and release
/// over one button to its owner as `ue_buttonclicked` with the button's label.
/// Items that do not fit are offered by the overflow chevron's menu instead.
///
/// Positions and sizes of the strip and of embedded controls are layout units;
/// item outlines, pictures and text extents are pixels. Items are numbered from
/// 1 in the order added; an operation given a number outside 1..count changes
/// nothing. Hover uses the drawing layer's capture flag and the leave message,
/// never a real mouse grab. The strip owns its painter, tooltip service, picture
/// lists and chevron; embedded controls become its children. Nothing is reported
/// to the user.
class u_cst_toolbarstrip : public u_cst_canvas {
    Q_OBJECT
public:
    // Colour themes; the values serve only as names.
    static constexpr std::int32_t blue = 0xF8D2B9;
    static constexpr std::int32_t silver = 0xF0E8E8;
    static constexpr std::int32_t olive = 0xCFEAEA;
    static constexpr std::int32_t classic = 0xF6F3F2;
    static constexpr std::int32_t default_ = 0;
    // Background styles.
    static constexpr std::int32_t xp = 0;
    static constexpr std::int32_t vistaembossed = 1;
    static constexpr std::int32_t vistaoriginal = 2;
    static constexpr std::int32_t vistaglass = 3;
    static constexpr std::int32_t custom = 4;
    // Item groups.
    static constexpr std::int32_t left = 1;
    static constexpr std::int32_t right = 2;
    // Label places.
    static constexpr std::int32_t texttop = 1;
    static constexpr std::int32_t textbottom = 2;
    static constexpr std::int32_t textright = 3;
    static constexpr std::int32_t textleft = 4;
    // Orientations.
    static constexpr std::int32_t horizontal = 1;
    static constexpr std::int32_t vertical = 2;
    // Picture sizes in pixels.
    static constexpr std::int32_t small = 16;
    static constexpr std::int32_t medium = 24;
    static constexpr std::int32_t large = 32;
    static constexpr std::int32_t xlarge = 48;
    static constexpr std::uint32_t wm_mouseleave = 675;
    static constexpr std::uint32_t tme_leave = 2;

    /// A strip of the given size in layout units (the class's design size by
    /// default), set up completely before the owner adds its first item: tooltip
    /// tool, leave tracking, owner window, chevron, orientation from the shape,
    /// picture size, theme from the desktop, first layout and font metrics.
    explicit u_cst_toolbarstrip(QWidget* parent = nullptr, int unitwidth = 498, int unitheight = 104);
    ~u_cst_toolbarstrip() override;

    // --- geometry in layout units ---
    int X() const { return m_units.x(); }
    int Y() const { return m_units.y(); }
    int Width() const { return m_units.width(); }
    int Height() const { return m_units.height(); }
    void Move(int x, int y) { m_units.move(x, y); }
    void Resize(int width, int height) { m_units.resize(width, height); }

    // --- items ---
    std::int16_t of_additem(const QString& as_text, const QString& as_image, const QString& as_tiptext,
                            std::int16_t al_position);
    std::int16_t of_additem(const QString& as_text, const QString& as_image, const QString& as_tiptext);
    std::int16_t of_additem(const QString& as_text, const QString& as_image, std::int16_t al_position);
    std::int16_t of_additem(const QString& as_text, const QString& as_image);
    std::int16_t of_addseparator(std::int16_t al_position);
    std::int16_t of_addseparator();
    /// -1 on a vertical strip. The control becomes a child of the strip.
    std::int16_t of_addobject(const QString& as_text, QWidget* ado_object, std::int16_t al_position);
    std::int16_t of_addobject(const QString& as_text, QWidget* ado_object);
    /// Removes every item whose label is exactly `as_text`; their controls are hidden.
    std::int16_t of_removeitem(const QString& as_text);
    /// Removes all items; their controls are hidden. Picture numbers go on counting.
    std::int16_t of_reset();

    // Per item number; the position argument of the full forms is not used.
    std::int16_t of_displaytext(std::int32_t al_item, bool ab_display, std::int32_t al_position);
    std::int16_t of_displaytext(std::int32_t al_item, bool ab_display);
    std::int16_t of_setenabled(std::int32_t al_item, bool ab_switch, std::int16_t al_position);
    std::int16_t of_setenabled(std::int32_t al_item, bool ab_switch);
    std::int16_t of_settext(std::int32_t al_item, const QString& as_text, std::int16_t al_position);
    std::int16_t of_settext(std::int32_t al_item, const QString& as_text);
    std::int16_t of_settiptext(std::int32_t al_item, const QString& as_text, std::int16_t al_position);
    std::int16_t of_settiptext(std::int32_t al_item, const QString& as_text);
    std::int16_t of_toggle(std::int32_t al_item, std::int16_t al_position);
    std::int16_t of_toggle(std::int32_t al_item);
    std::int16_t of_setvisible(std::int32_t al_item, bool ab_switch, std::int16_t al_position);
    std::int16_t of_setvisible(std::int32_t al_item, bool ab_switch);

    // By label, letter case ignored; the first match counts.
    std::int16_t of_displaytext(const QString& as_item, bool ab_display);
    std::int16_t of_setenabled(const QString& as_item, bool ab_switch);
    std::int16_t of_toggle(const QString& as_item);
    std::int16_t of_setvisible(const QString& as_item, bool ab_switch);
    /// Changes the label without a new layout.
    std::int16_t of_settext(const QString& as_item, const QString& as_text);
    std::int16_t of_settiptext(const QString& as_item, const QString& as_text);
    std::int16_t of_setimage(const QString& as_item, const QString& as_image);
    QString of_getimage(const QString& as_item) const;
    bool of_istoggleon(const QString& as_item) const;
    bool of_isvisible(const QString& as_item) const;
    bool of_isenabled(const QString& as_item) const;

    /// Label display for every item.
    std::int16_t of_displaytext(bool ab_display);
    /// Finds the window that holds the strip; 0 when it is already known.
    std::int16_t of_getwindow();
    std::int16_t of_reorganize() { return 1; }
    std::int16_t of_reorganizeright() { return 1; }
    std::int16_t of_settextposition(std::int16_t) { return 1; }

    // --- appearance ---
    std::int16_t of_settheme(std::int32_t al_color);
    /// "BLUE", "SILVER", "OLIVE", "CLASSIC", "DEFAULT" in any case; anything else is classic.
    std::int16_t of_settheme(const QString& as_color);
    /// The colour of a key ("BORDER", "BACKGROUND1" ... "CAP", any case) in the
    /// current theme; 0 for an unknown key or theme.
    std::int32_t of_getcolor(const QString& as_color) const;
    std::int16_t of_setstyle(std::int32_t al_style);
    std::int16_t of_displayborder(bool ab_border);
    /// Also switches the plain border off.
    std::int16_t of_displayraisedborder(bool ab_show);
    std::int16_t of_displaysolidbackground(bool ab_switch);
    std::int16_t of_setfontname(const QString& as_font);
    std::int16_t of_setfontcolor(std::int32_t al_color);
    std::int16_t of_setfontsize(std::int16_t ai_fontsize);

    // --- text and pictures ---
    std::int16_t of_getfontsize();
    /// The text's extent in pixels in the strip's font (horizontal: measured + 4
    /// both ways; vertical: the turned text's extent, height + 2).
    point of_gettextwidth(const QString& as_text, bool ab_bold);
    /// Adds the picture at every size and answers its number (from 1). A picture
    /// that cannot be read takes its number with an empty image, so later
    /// pictures keep theirs.
    std::int16_t of_addimage(const QString& as_image);
    /// Picture size; a horizontal strip takes the matching height, a vertical one the width.
    std::int16_t of_setsize(std::int16_t al_size);

    // --- layout and painting ---
    std::int16_t of_updatepoints();
    std::int16_t of_updatepointsleft();
    std::int16_t of_updatepointsright();
    /// Width for items in layout units: in a horizontal strip the free length
    /// (visibleEnd) less the chevron's width.
    std::int16_t of_getwidth() const;
    std::int16_t of_getheight() const;
    int onpaint(gdi::Handle hdc) override;

    // --- pointer ---
    std::int16_t of_capturemouse();
    bool of_ismousecaptured() const { return ib_mousecaptured; }
    std::int16_t of_releasemouse();
    /// The enabled, visible, not overflowed item whose outline holds the point
    /// (layout units); the lowest number wins; -1 for none.
    std::int16_t of_indexfrompoint(std::int32_t xpos, std::int32_t ypos);
    /// Whether the point (layout units) lies strictly inside a shown embedded control.
    bool of_isinobject(std::int32_t xpos, std::int32_t ypos) const;

    void resizeevent(std::uint32_t sizetype, int newwidth, int newheight) override;
    void mousemove(std::uint32_t flags, int xpos, int ypos) override;
    void lbuttondown(std::uint32_t flags, int xpos, int ypos) override;
    void lbuttonup(std::uint32_t flags, int xpos, int ypos) override;
    long other(std::uint32_t wparam, std::int32_t lparam) override;
    void mouseenter(int xpos, int ypos);
    void mouseleave();

    /// Registers a control of the strip's parent that stands in front of part of
    /// the strip. While it is shown and overlaps the strip, a horizontal strip
    /// ends at its left edge: the items that would lie under it go to the
    /// chevron, and the chevron is placed before it. The strip lays itself out
    /// again when the control is shown, hidden, moved or sized; the control
    /// stays its owner's. Vertical strips ignore covers.
    void addCover(QWidget* cover);
    /// Where a horizontal strip's free length ends, in layout units from its
    /// left edge: its width, or less where a shown cover or the right edge of
    /// its parent cuts it off (never below 0). A vertical strip's width.
    int visibleEnd() const;

    u_cst_toolbarchevron* chevron() const { return uo_toolbarchevron; }
    const n_cst_tooltip& tooltip() const { return inv_tooltip; }
    /// The picture list of a size (16, 24, 32, 48), 0 for any other.
    std::uint32_t imagelist(std::int32_t al_size) const;

    // State, as the layout, the painting, the chevron and tests read it.
    std::int32_t il_currenttextposition = textright;
    QString fontname = QStringLiteral("Tahoma");
    std::int32_t fontsize = 11;
    std::int32_t fontcolor = 0;
    bool bold = false;
    std::int32_t il_currentorientation = horizontal;
    std::int32_t il_currentstyle = xp;
    std::int32_t il_currenttheme = blue;
    std::int32_t il_textheight = 0;
    bool ib_displaytext = false;
    bool ib_displayborder = true;
    bool ib_raisedborder = false;
    bool ib_solidbackground = false;
    bool ib_mousecaptured = false;
    std::int32_t il_index = 0;
    std::int32_t il_id = 0;
    std::int32_t il_moindex = 0;
    bool ib_mouseleave = false;
    bool ib_selected = false;
    bool ib_mousedown = false;
    QList<toolbaritem> toolbaritemsleft;
    /// A second item list the strip declares for its owners; the strip itself
    /// never reads or writes it: every item, right group included, lives in
    /// toolbaritemsleft.
    QList<toolbaritem> toolbaritemsright;
    QPointer<QWidget> iw_parent;
    std::int32_t il_currentsize = small;
    std::int32_t imagecount = 0;
    std::int32_t il_leftendpoint = 0;
    bool ib_lefthidden = false;
    gdi::TRACKMOUSEEVENT istr_trackmouseevent{0, 0, 0, 0};

signals:
    /// A button was clicked, or chosen from the chevron's menu; carries its label.
    void ue_buttonclicked(const QString& as_button);
    /// The pointer came onto another item; carries its tip text.
    void ue_mouseenter(const QString& as_tiptext);
    /// Declared for owners that listen; the strip itself never raises it.
    void ue_mousemove(const QString& as_button, std::int16_t ai_xpos, std::int16_t ai_ypos);
    /// Declared for owners that listen; the strip itself never raises it.
    void ue_mouseleave(const QString& as_button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// A move changes what covers the strip and where its parent cuts it off.
    void moveEvent(QMoveEvent* event) override;

private:
    /// Item `index` (from 1), nullptr outside 1..count.
    toolbaritem* item(std::int32_t index);
    const toolbaritem* item(std::int32_t index) const;
    /// The first item whose label equals `name` with letter case ignored; 0 for none.
    std::int32_t find(const QString& name) const;
    std::int16_t append(toolbaritem record);
    void suspendRedraw();
    void resumeRedraw();
    /// Lays out and repaints.
    void refresh();
    /// Hides the controls of embedded-control items that leave the strip.
    void releaseControls(const QList<toolbaritem>& removed);
    /// The state colours of item `index`.
    void stateColours(toolbaritem& it, std::int32_t index) const;
    void placeChevron();
    /// A button's length along the strip: its picture and label with their
    /// margins. Records the button's picture size and its label's measures.
    std::int32_t buttonLength(toolbaritem& it, bool upright);
    /// Points the tooltip at the hot item, or gives it no area when there is none.
    void updateHotTip();
    void chooseThemeFromDesktop();

    n_cst_tooltip inv_tooltip;
    n_cst_toolbarstrip_gradient in_gradient;
    // The picture lists of 48, 32, 24 and 16 pixels; each holds every picture.
    gdi::PictureList lv_imagelistxlarge{xlarge, xlarge};
    gdi::PictureList lv_imagelistlarge{large, large};
    gdi::PictureList lv_imagelistmedium{medium, medium};
    gdi::PictureList lv_imagelistsmall{small, small};
    u_cst_toolbarchevron* uo_toolbarchevron = nullptr;
    UnitGeometry m_units{*this};
    /// Counts removals and resets: a press that began before one names an item
    /// that may be gone, so its release reports no click.
    int m_itemsGeneration = 0;
    int m_pressGeneration = 0;
    /// Controls that stand in front of the strip (addCover).
    QList<QPointer<QWidget>> m_covers;
};
