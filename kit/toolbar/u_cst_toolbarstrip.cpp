/*
 * Keeps the strip's items, appearance settings, text measures and picture lists. All items live in
 * one list numbered from 1. Adding and removing switch updates off, change the list, lay out again
 * through of_updatepoints and switch updates back on, while most setters change one item and then
 * refresh. Label lookups ignore letter case and take the first match, but removal compares labels
 * exactly and drops every match. Each picture goes into all four size lists at once, so one
 * picture number serves every size.
 */
#include "kit/toolbar/u_cst_toolbarstrip.h"

#include "kit/base/n_cst_theme.h"
#include "kit/painters/n_cst_xplistbar_gradient.h"
#include "kit/toolbar/u_cst_toolbarchevron.h"
#include "platform/gdi/units.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

/// The strip's colour table: one row per key, one colour per theme (blue,
/// silver, olive, classic), as red, green, blue.
struct ColourRow {
    // Compared against the caller's key after that key is upper-cased, so keys here must stay
    // upper case.
    const char* key;
    std::array<std::array<int, 3>, 4> rgb;
};
// The four columns follow the order of the themes array in of_getcolor; reordering one without the
// other gives each theme another theme's colours.
constexpr std::array<ColourRow, 11> colourTable{{
    {"BORDER", {{{108, 138, 181}, {112, 111, 145}, {99, 122, 68}, {128, 128, 128}}}},
    {"BACKGROUND1", {{{221, 236, 254}, {243, 244, 250}, {244, 247, 222}, {245, 244, 242}}}},
    {"BACKGROUND2", {{{129, 169, 226}, {153, 151, 181}, {183, 198, 145}, {213, 210, 202}}}},
    {"BACKGROUND3", {{{182, 207, 242}, {201, 201, 218}, {213, 222, 183}, {230, 228, 223}}}},
    {"HIGHLIGHT1", {{{255, 245, 204}, {255, 244, 204}, {255, 244, 204}, {182, 189, 210}}}},
    {"HIGHLIGHT2", {{{255, 208, 145}, {255, 208, 145}, {255, 208, 145}, {182, 189, 210}}}},
    {"HIGHLIGHTBORDER", {{{0, 0, 128}, {75, 75, 111}, {63, 93, 56}, {10, 36, 106}}}},
    {"SELECTED1", {{{254, 145, 78}, {254, 145, 78}, {254, 145, 78}, {133, 146, 181}}}},
    {"SELECTED2", {{{255, 211, 142}, {255, 211, 142}, {255, 211, 142}, {133, 146, 181}}}},
    {"SEPARATOR", {{{106, 140, 203}, {110, 109, 143}, {96, 128, 88}, {166, 166, 166}}}},
    {"CAP", {{{59, 97, 156}, {112, 111, 145}, {99, 122, 68}, {128, 128, 128}}}},
}};

/// The strip's extent for a picture size: height when horizontal, width when vertical.
struct Extent {
    std::int16_t size;
    int height;
    int width;
};
constexpr std::array<Extent, 4> extents{{{16, 104, 121}, {24, 135, 155}, {32, 175, 193}, {48, 235, 263}}};

} // namespace

// --- construction ------------------------------------------------------------

u_cst_toolbarstrip::u_cst_toolbarstrip(QWidget* parent, int unitwidth, int unitheight)
    : u_cst_canvas(parent) {
    setObjectName(QStringLiteral("u_cst_toolbarstrip"));
    // The chevron is made first because the filter and of_setparent below use it.
    uo_toolbarchevron = new u_cst_toolbarchevron(this);
    // Entering the chevron leaves the strip, as entering a child window does.
    uo_toolbarchevron->installEventFilter(this);
    // Width() and Height() read these units, so the size must be set before the orientation is
    // chosen from them.
    m_units.resize(unitwidth, unitheight);

    // Registers the strip with the tooltip service, with no text yet; the returned id is kept in
    // il_id.
    il_id = inv_tooltip.of_addtool(this, QString(), n_cst_tooltip::ttf_subclass);
    // Prepares a request for leave notification (tme_leave) on the strip's own handle.
    istr_trackmouseevent = {16, tme_leave, handle(), 0};
    of_getwindow();
    uo_toolbarchevron->of_setparent(this);
    // Example: the default 498 by 104 units is wider than high, so the strip is horizontal; a
    // square strip counts as vertical.
    il_currentorientation = Width() > Height() ? horizontal : vertical;
    // Must follow the orientation, because of_setsize sets a horizontal strip's height but a
    // vertical strip's width; with the default small size the height stays 104.
    of_setsize(std::int16_t(il_currentsize));
    chooseThemeFromDesktop();
    // Gives the strip its first layout before any item exists.
    resizeevent(0, Width(), Height());
    of_getfontsize();
}

u_cst_toolbarstrip::~u_cst_toolbarstrip() {
    // Hides embedded controls and takes the strip's event filter off them; they stay children of
    // the strip.
    of_reset();
}

void u_cst_toolbarstrip::chooseThemeFromDesktop() {
    const n_cst_theme lnv_theme;
    const bool themed = lnv_theme.of_isappthemed();
    const bool xpClass = lnv_theme.of_iswindowsxp();
    // Both must hold. A themed desktop of another class falls through to the Vista test, and an
    // unrecognised hint picks classic.
    if (themed && xpClass) {
        // The caption's fill-colour hint names the XP colour scheme.
        switch (lnv_theme.of_getcolor(1, 1, 3821)) {
        case 0x00E55400:
            of_settheme(blue);
            break;
        case 0x00BEA3A4:
            of_settheme(silver);
            break;
        case 0x0086B8AA:
            of_settheme(olive);
            break;
        default:
            of_settheme(classic);
            break;
        }
    } else if (lnv_theme.of_iswindowsvista()) {
        of_settheme(blue);
    } else {
        of_settheme(classic);
    }
}

std::int16_t u_cst_toolbarstrip::of_getwindow() {
    // Cached. While no holder is found, for example before the strip has a parent, each call
    // searches again and returns 1.
    if (iw_parent)
        return 0;
    QWidget* w = parentWidget();
    // Climbs to the nearest ancestor that is a window; stays null when there is none.
    while (w && !w->isWindow())
        w = w->parentWidget();
    iw_parent = w;
    return 1;
}

// --- items -------------------------------------------------------------------

toolbaritem* u_cst_toolbarstrip::item(std::int32_t index) {
    // Numbers are 1-based, so item 1 is element 0. Example: with 3 items, both 0 and 4 give
    // nullptr.
    return index >= 1 && index <= toolbaritemsleft.size() ? &toolbaritemsleft[index - 1] : nullptr;
}

const toolbaritem* u_cst_toolbarstrip::item(std::int32_t index) const {
    return index >= 1 && index <= toolbaritemsleft.size() ? &toolbaritemsleft[index - 1] : nullptr;
}

std::int32_t u_cst_toolbarstrip::find(const QString& name) const {
    // Both sides are upper-cased, so "save" finds an item labelled "Save"; of_removeitem compares
    // exactly instead.
    const QString folded = name.toUpper();
    const auto count = std::int32_t(toolbaritemsleft.size());
    for (std::int32_t i = 1; i <= count; ++i)
        if (toolbaritemsleft[i - 1].text.toUpper() == folded)
            return i;
    // 0 is never a valid number, so callers that chain item(find(...)) get nullptr for an unknown
    // label.
    return 0;
}

void u_cst_toolbarstrip::suspendRedraw() {
    // Pairs with resumeRedraw: the adding and removing paths call both, so the list is not painted
    // halfway through a change.
    setUpdatesEnabled(false);
}

void u_cst_toolbarstrip::resumeRedraw() {
    setUpdatesEnabled(true);
    SetRedraw(true);
}

void u_cst_toolbarstrip::refresh() {
    of_updatepoints();
    SetRedraw(true);
}

std::int16_t u_cst_toolbarstrip::append(toolbaritem record) {
    toolbaritemsleft.append(std::move(record));
    // The new item's number is the list size after appending, e.g. 1 for the first item.
    const auto index = std::int16_t(toolbaritemsleft.size());
    of_updatepoints();
    // Ends the update pause that the caller's suspendRedraw began.
    resumeRedraw();
    return index;
}

std::int16_t u_cst_toolbarstrip::of_additem(const QString& as_text, const QString& as_image,
                                            const QString& as_tiptext, std::int16_t al_position) {
    suspendRedraw();
    toolbaritem record;
    record.text = as_text;
    record.tiptext = as_tiptext;
    record.image = as_image;
    record.enabled = true;
    record.visible = true;
    // New items take the strip-wide label setting as it stands now; of_displaytext(bool) does not
    // change that setting.
    record.displaytext = ib_displaytext;
    record.separator = false;
    // A file added before still gets a fresh picture number, so each item has its own.
    record.imageindex = of_addimage(as_image);
    record.position = al_position;
    return append(std::move(record));
}

std::int16_t u_cst_toolbarstrip::of_additem(const QString& as_text, const QString& as_image,
                                            const QString& as_tiptext) {
    // Without a group the item goes to the left group; the shorter forms also use the label as the
    // tip text.
    return of_additem(as_text, as_image, as_tiptext, std::int16_t(left));
}

std::int16_t u_cst_toolbarstrip::of_additem(const QString& as_text, const QString& as_image,
                                            std::int16_t al_position) {
    return of_additem(as_text, as_image, as_text, al_position);
}

std::int16_t u_cst_toolbarstrip::of_additem(const QString& as_text, const QString& as_image) {
    return of_additem(as_text, as_image, as_text, std::int16_t(left));
}

std::int16_t u_cst_toolbarstrip::of_addseparator(std::int16_t al_position) {
    suspendRedraw();
    toolbaritem record;
    record.separator = true;
    record.visible = true;
    record.position = al_position;
    return append(std::move(record));
}

std::int16_t u_cst_toolbarstrip::of_addseparator() {
    return of_addseparator(std::int16_t(left));
}

std::int16_t u_cst_toolbarstrip::of_addobject(const QString& as_text, QWidget* ado_object,
                                              std::int16_t al_position) {
    // Returns before suspending updates, so no resumeRedraw is owed.
    if (il_currentorientation == vertical)
        return -1;
    suspendRedraw();
    // Looked up again in case the strip gained a parent after construction.
    of_getwindow();
    if (ado_object) {
        // Moving into the strip keeps the control as shown or hidden as it was.
        const bool hiddenBefore =
            ado_object->testAttribute(Qt::WA_WState_ExplicitShowHide) && ado_object->isHidden();
        ado_object->setParent(this);
        ado_object->setVisible(!hiddenBefore);
        // Entering the control leaves the strip, as entering a child window does.
        ado_object->installEventFilter(this);
    }
    toolbaritem record;
    // A null control is accepted and still makes an item; releaseControls skips it.
    record.objectreference = ado_object;
    record.objecttype = true;
    record.visible = true;
    record.text = as_text;
    record.position = al_position;
    return append(std::move(record));
}

std::int16_t u_cst_toolbarstrip::of_addobject(const QString& as_text, QWidget* ado_object) {
    return of_addobject(as_text, ado_object, std::int16_t(left));
}

void u_cst_toolbarstrip::releaseControls(const QList<toolbaritem>& removed) {
    // Controls are hidden, not deleted, and stay children of the strip.
    for (const toolbaritem& it : removed)
        if (it.objecttype && it.objectreference) {
            // Without the filter, entering the control no longer counts as leaving the strip.
            it.objectreference->removeEventFilter(this);
            it.objectreference->hide();
        }
}

std::int16_t u_cst_toolbarstrip::of_removeitem(const QString& as_text) {
    suspendRedraw();
    QList<toolbaritem> kept;
    QList<toolbaritem> removed;
    for (const toolbaritem& it : std::as_const(toolbaritemsleft))
        (it.text == as_text ? removed : kept).append(it);
    toolbaritemsleft = kept;
    if (!removed.isEmpty())
        ++m_itemsGeneration;
    releaseControls(removed);
    of_updatepoints();
    resumeRedraw();
    // Answers 1 whether or not anything matched.
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_reset() {
    // Takes the whole list and leaves it empty in one step; imagecount is not reset.
    const QList<toolbaritem> removed = std::exchange(toolbaritemsleft, {});
    // Bumped even when the list was already empty.
    ++m_itemsGeneration;
    releaseControls(removed);
    refresh();
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_displaytext(std::int32_t al_item, bool ab_display, std::int32_t) {
    toolbaritem* it = item(al_item);
    if (!it)
        return 0;
    it->displaytext = ab_display;
    refresh();
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_displaytext(std::int32_t al_item, bool ab_display) {
    return of_displaytext(al_item, ab_display, left);
}

std::int16_t u_cst_toolbarstrip::of_setenabled(std::int32_t al_item, bool ab_switch, std::int16_t) {
    toolbaritem* it = item(al_item);
    if (!it)
        return 0;
    it->enabled = ab_switch;
    refresh();
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_setenabled(std::int32_t al_item, bool ab_switch) {
    return of_setenabled(al_item, ab_switch, std::int16_t(left));
}

std::int16_t u_cst_toolbarstrip::of_settext(std::int32_t al_item, const QString& as_text, std::int16_t) {
    toolbaritem* it = item(al_item);
    if (!it)
        return 0;
    it->text = as_text;
    refresh();
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_settext(std::int32_t al_item, const QString& as_text) {
    return of_settext(al_item, as_text, std::int16_t(left));
}

std::int16_t u_cst_toolbarstrip::of_settiptext(std::int32_t al_item, const QString& as_text, std::int16_t) {
    toolbaritem* it = item(al_item);
    if (!it)
        return 0;
    it->tiptext = as_text;
    // No layout or repaint follows.
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_settiptext(std::int32_t al_item, const QString& as_text) {
    return of_settiptext(al_item, as_text, std::int16_t(left));
}

std::int16_t u_cst_toolbarstrip::of_toggle(std::int32_t al_item, std::int16_t) {
    toolbaritem* it = item(al_item);
    if (!it)
        return 0;
    it->toggle = !it->toggle;
    refresh();
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_toggle(std::int32_t al_item) {
    return of_toggle(al_item, std::int16_t(left));
}

std::int16_t u_cst_toolbarstrip::of_setvisible(std::int32_t al_item, bool ab_switch, std::int16_t) {
    toolbaritem* it = item(al_item);
    if (!it)
        return 0;
    it->visible = ab_switch;
    refresh();
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_setvisible(std::int32_t al_item, bool ab_switch) {
    return of_setvisible(al_item, ab_switch, std::int16_t(left));
}

std::int16_t u_cst_toolbarstrip::of_displaytext(const QString& as_item, bool ab_display) {
    const std::int32_t i = find(as_item);
    if (i == 0)
        return 0;
    of_displaytext(i, ab_display);
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_setenabled(const QString& as_item, bool ab_switch) {
    const std::int32_t i = find(as_item);
    // Unlike the label form of of_displaytext, an unknown label answers 1 here, not 0.
    return i == 0 ? 1 : of_setenabled(i, ab_switch);
}

std::int16_t u_cst_toolbarstrip::of_toggle(const QString& as_item) {
    const std::int32_t i = find(as_item);
    return i == 0 ? 1 : of_toggle(i);
}

std::int16_t u_cst_toolbarstrip::of_setvisible(const QString& as_item, bool ab_switch) {
    const std::int32_t i = find(as_item);
    return i == 0 ? 1 : of_setvisible(i, ab_switch);
}

std::int16_t u_cst_toolbarstrip::of_settext(const QString& as_item, const QString& as_text) {
    // item(0) is nullptr, so an unknown label changes nothing; no refresh follows.
    if (toolbaritem* it = item(find(as_item)))
        it->text = as_text;
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_settiptext(const QString& as_item, const QString& as_text) {
    if (toolbaritem* it = item(find(as_item)))
        it->tiptext = as_text;
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_setimage(const QString& as_item, const QString& as_image) {
    toolbaritem* it = item(find(as_item));
    if (!it)
        return 1;
    it->image = as_image;
    // Takes a new picture number each time; the old pictures stay in the lists.
    it->imageindex = of_addimage(as_image);
    of_updatepoints();
    // Runs without a matching suspendRedraw; it switches updates on and repaints.
    resumeRedraw();
    return 1;
}

QString u_cst_toolbarstrip::of_getimage(const QString& as_item) const {
    const toolbaritem* it = item(find(as_item));
    return it ? it->image : QString();
}

bool u_cst_toolbarstrip::of_istoggleon(const QString& as_item) const {
    const toolbaritem* it = item(find(as_item));
    return it && it->toggle;
}

bool u_cst_toolbarstrip::of_isvisible(const QString& as_item) const {
    const toolbaritem* it = item(find(as_item));
    return it && it->visible;
}

bool u_cst_toolbarstrip::of_isenabled(const QString& as_item) const {
    const toolbaritem* it = item(find(as_item));
    return it && it->enabled;
}

std::int16_t u_cst_toolbarstrip::of_displaytext(bool ab_display) {
    // Sets every existing item but leaves ib_displaytext unchanged, so later items still follow
    // the strip-wide setting.
    for (toolbaritem& it : toolbaritemsleft)
        it.displaytext = ab_display;
    refresh();
    return 1;
}

// --- appearance --------------------------------------------------------------

std::int16_t u_cst_toolbarstrip::of_settheme(std::int32_t al_color) {
    // Any value is stored as given; a value outside the four themes makes of_getcolor answer 0 for
    // every key.
    il_currenttheme = al_color;
    SetRedraw(true);
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_settheme(const QString& as_color) {
    const QString name = as_color.toUpper();
    // Unknown names fall back to classic. "DEFAULT" selects default_, for which of_getcolor
    // answers 0.
    std::int32_t theme = classic;
    if (name == QLatin1String("BLUE"))
        theme = blue;
    else if (name == QLatin1String("SILVER"))
        theme = silver;
    else if (name == QLatin1String("OLIVE"))
        theme = olive;
    else if (name == QLatin1String("CLASSIC"))
        theme = classic;
    else if (name == QLatin1String("DEFAULT"))
        theme = default_;
    of_settheme(theme);
    return 1;
}

std::int32_t u_cst_toolbarstrip::of_getcolor(const QString& as_color) const {
    // Its order matches the table's columns: blue, silver, olive, classic.
    const std::array<std::int32_t, 4> themes{blue, silver, olive, classic};
    const auto column = std::find(themes.begin(), themes.end(), il_currenttheme);
    if (column == themes.end())
        return 0;
    const QString key = as_color.toUpper();
    for (const ColourRow& row : colourTable)
        if (key == QLatin1String(row.key)) {
            const auto& c = row.rgb[std::size_t(column - themes.begin())];
            // Packs red into the low byte, green above it and blue above that. Example: BORDER in
            // blue gives 108 + 256×138 + 65536×181 = 11897452.
            return c[0] + 256 * c[1] + 65536 * c[2];
        }
    return 0;
}

std::int16_t u_cst_toolbarstrip::of_setstyle(std::int32_t al_style) {
    il_currentstyle = al_style;
    SetRedraw(true);
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_displayborder(bool ab_border) {
    ib_displayborder = ab_border;
    refresh();
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_displayraisedborder(bool ab_show) {
    ib_raisedborder = ab_show;
    // Switching the plain border off also lays out and repaints, so no separate refresh is needed.
    of_displayborder(false);
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_displaysolidbackground(bool ab_switch) {
    ib_solidbackground = ab_switch;
    SetRedraw(true);
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_setfontname(const QString& as_font) {
    fontname = as_font;
    of_getfontsize();
    // Only the text height is measured again; no layout runs, unlike of_setfontsize.
    SetRedraw(true);
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_setfontcolor(std::int32_t al_color) {
    fontcolor = al_color;
    SetRedraw(true);
    return 1;
}

std::int16_t u_cst_toolbarstrip::of_setfontsize(std::int16_t ai_fontsize) {
    fontsize = ai_fontsize;
    // The text height is measured again before the layout runs.
    of_getfontsize();
    refresh();
    return 1;
}

// --- text and pictures -------------------------------------------------------

std::int16_t u_cst_toolbarstrip::of_getfontsize() {
    // Measured on a context of its own, as on a hidden text control.
    const gdi::Handle dc = gdi::CreateCompatibleDC(0);
    n_cst_xplistbar_gradient painter;
    painter.of_sethdc(std::int32_t(dc));
    // Upper- and lower-case letters together give one height that covers the strip's letters.
    painter.of_drawtext(this, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), 0,
                        fontname, fontsize, bold, 0, 0, 0, 0, 50, false, false, false, false);
    gdi::DeleteDC(dc);
    // Kept as the painter reports it, whereas of_gettextwidth converts its horizontal measures to
    // pixels.
    il_textheight = painter.il_newheight;
    return 1;
}

point u_cst_toolbarstrip::of_gettextwidth(const QString& as_text, bool ab_bold) {
    const gdi::Handle dc = gdi::CreateCompatibleDC(0);
    n_cst_toolbarstrip_gradient painter;
    painter.of_sethdc(std::int32_t(dc));
    point extent;
    if (il_currentorientation == horizontal) {
        painter.of_drawtext(this, as_text, 0, fontname, fontsize, ab_bold, 0, 0, 0, 0, 50, false, false,
                            false, false);
        // The horizontal measures are converted from layout units to pixels, with a 4-pixel margin
        // each way.
        extent.px = gdi::UnitsToPixelsX(painter.il_newwidth) + 4;
        extent.py = gdi::UnitsToPixelsY(painter.il_newheight) + 4;
    } else {
        painter.of_drawverticaltext(this, as_text, 0, fontname, fontsize, ab_bold, 0, 0, 0, 0, 0, false,
                                    false, false, false);
        // The vertical path uses the painter's values as they are, with no unit conversion.
        extent.px = painter.il_newwidth;
        extent.py = painter.il_newheight + 2;
    }
    // The measuring context is deleted in both branches before returning.
    gdi::DeleteDC(dc);
    return extent;
}

std::int16_t u_cst_toolbarstrip::of_addimage(const QString& as_image) {
    // Incremented first, so numbers start at 1 and keep counting across resets.
    ++imagecount;
    // Each list gets exactly one entry per call, which keeps the four lists in step: one number
    // selects the same picture at every size.
    for (gdi::PictureList* list :
         {&lv_imagelistsmall, &lv_imagelistmedium, &lv_imagelistlarge, &lv_imagelistxlarge})
        // A picture that cannot be read still takes its place, so the pictures
        // added later keep the numbers their buttons were given.
        if (list->AddLargePicture(as_image) < 0)
            list->AddBlankPicture();
    return std::int16_t(imagecount);
}

std::uint32_t u_cst_toolbarstrip::imagelist(std::int32_t al_size) const {
    // Only the four exact sizes match; 20, for example, answers 0.
    switch (al_size) {
    case small:
        return lv_imagelistsmall.imageList();
    case medium:
        return lv_imagelistmedium.imageList();
    case large:
        return lv_imagelistlarge.imageList();
    case xlarge:
        return lv_imagelistxlarge.imageList();
    default:
        return 0;
    }
}

std::int16_t u_cst_toolbarstrip::of_setsize(std::int16_t al_size) {
    // Stored even when no extent matches; the geometry then stays as it is.
    il_currentsize = al_size;
    for (const Extent& e : extents)
        if (e.size == al_size) {
            // Example: with size 32, a horizontal strip's height becomes 175 units and a vertical
            // strip's width becomes 193.
            if (il_currentorientation == horizontal)
                m_units.setHeight(e.height);
            else
                m_units.setWidth(e.width);
        }
    return 1;
}
