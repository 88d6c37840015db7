/*
 * Draws a themed list of picture buttons that the user hovers, chooses and scrolls. Adding an item
 * appends its text, its data and one picture to each of four picture lists of different sizes, and
 * marks the layout dirty; the next paint lays the items out as four-corner pixel polygons, in
 * button or list style, starting at the vertical offset il_y. Mouse moves take the drawing layer's
 * capture and hit-test those polygons to set the hover look, and a left release over an item
 * selects it after the owner's selectionchanging handler allows it. Two arrow children start a
 * tick source that shifts every polygon by il_speed pixels on each tick.
 */
#include "kit/listbar/u_cst_buttonlistbar.h"

#include "kit/base/n_cst_theme.h"
#include "platform/gdi/units.h"
#include "platform/gdi/window.h"
#include "platform/ui/fonts.h"
#include "platform/ui/pointer.h"

#include <QFontInfo>
#include <QLabel>

#include <array>
#include <utility>

namespace {

/// One colour key: its value in the themes blue, silver, olive, classic, default.
struct ColourRow {
    // Upper-case key, compared exactly against the uppercased name given to of_getcolor.
    const char* key;
    // One value per theme, in the column order of `themes` below.
    std::array<std::int32_t, 5> colours;
};

// Rows in the order they are tried; every value 0x00BBGGRR.
constexpr ColourRow colourTable[] = {
    {"BORDER", {0xB58A6C, 0x916F70, 0x447A63, 0x808080, 0}},
    {"ITEMBORDER", {0x943804, 0x916F70, 0x447A63, 0x808080, 0}},
    {"HOVER1", {0xDCFFFF, 0xDCFFFF, 0xDCFFFF, 0xD2BDB6, 0xFFFFFF}},
    {"HOVER2", {0x5BC0F7, 0x5BC0F7, 0x5BC0F7, 0xD2BDB6, 0xFFFFFF}},
    {"BACKGROUND1", {0xE6A17A, 0xD4C8C4, 0xADD9CC, 0xFFFFFF, 0}},
    {"BACKGROUND2", {0xD67563, 0xC8B3B1, 0x84BDA5, 0xFFFFFF, 0}},
    {"HOVERSELECTED1", {0x087FE8, 0x087FE8, 0x087FE8, 0xB59285, 0}},
    {"HOVERSELECTED2", {0x7CDBF7, 0x7CDBF7, 0x7CDBF7, 0xB59285, 0}},
    {"SELECTED1", {0x7CDBF7, 0x94E6FB, 0x94E6FB, 0xD8D5D4, 0}},
    {"SELECTED2", {0x1596EE, 0x1596EE, 0x1596EE, 0xD8D5D4, 0}},
    {"ITEMTEXT", {0, 0, 0, 0, 0}},
    {"SCROLLBAR", {0xF0C7A9, 0xD3C0C0, 0x9FD4C5, 0xC8D0D4, 0}},
    {"SCROLLBARSELECTED", {0xC2EEFF, 0xC2EEFF, 0xC2EEFF, 0xD2BDB6, 0}},
    {"SCROLLBARBORDER", {0xB99D7F, 0xB2ACA5, 0x7FB9A4, 0x808080, 0}},
    {"SCROLLBARSELECTEDBORDER", {0x800000, 0x6F4B4B, 0x385D3F, 0x6A240A, 0}},
};

// Column order of colourTable: the theme at position t picks column t of every row.
constexpr std::array<std::int32_t, 5> themes{u_cst_buttonlistbar::blue, u_cst_buttonlistbar::silver,
                                             u_cst_buttonlistbar::olive, u_cst_buttonlistbar::classic,
                                             u_cst_buttonlistbar::default_};

// Resting value of il_y in layout units; il_y below it means the list is scrolled up and the up
// arrow shows.
constexpr std::int32_t home = 20;

} // namespace

// With no valid placed size the bar takes 599 by 596 layout units, converted to pixels.
u_cst_buttonlistbar::u_cst_buttonlistbar(QWidget* parent, QSize placed) : u_cst_canvas(parent) {
    resize(placed.isValid() ? placed : QSize(gdi::UnitsToPixelsX(599), gdi::UnitsToPixelsY(596)));

    // The arrows must exist before resizeevent and of_reorganize run, since both move or show
    // them.
    uo_scrolldown = new u_cst_buttonlistbarscroll(this);
    uo_scrolldown->move(0, gdi::UnitsToPixelsY(544));
    uo_scrolldown->of_setparent(this);
    uo_scrolldown->of_setarrow(QStringLiteral("down"));
    uo_scrollup = new u_cst_buttonlistbarscroll(this);
    uo_scrollup->move(0, 0);
    uo_scrollup->of_setparent(this);
    uo_scrollup->of_setarrow(QStringLiteral("up"));
    // Entering an arrow starts scrolling in its direction; startscroll only goes on while that
    // arrow holds its own capture.
    connect(uo_scrolldown, &u_cst_buttonlistbarscroll::entered, this, [this] { of_scrolldown(); });
    connect(uo_scrollup, &u_cst_buttonlistbarscroll::entered, this, [this] { of_scrollup(); });
    // An arrow the pointer leaves stops its scrolling at once and repaints the bar.
    connect(uo_scrolldown, &u_cst_buttonlistbarscroll::left, this, [this] {
        // The tick source is shared by both arrows, so an arrow stops it only if the scroll under
        // way is in its own direction.
        if (m_scrollingDown)
            m_ticks->stop();
        SetRedraw(true);
    });
    connect(uo_scrollup, &u_cst_buttonlistbarscroll::left, this, [this] {
        if (!m_scrollingDown)
            m_ticks->stop();
        SetRedraw(true);
    });

    // Each picture list is square at its size, and of_addimage keeps all four at the same count.
    lv_imagelistlarge = std::make_unique<gdi::PictureList>(large, large);
    lv_imagelistxlarge = std::make_unique<gdi::PictureList>(xlarge, xlarge);
    lv_imagelistmedium = std::make_unique<gdi::PictureList>(medium, medium);
    lv_imagelistsmall = std::make_unique<gdi::PictureList>(small, small);

    // The hidden label serves only as the font source for text measuring, in of_drawtext and
    // of_gettextwidth.
    st_buttonlistbarlabel = new QLabel(QStringLiteral("  Button Listbar"), this);
    st_buttonlistbarlabel->setFont(ui::makeFont(QStringLiteral("Tahoma"), 10));
    st_buttonlistbarlabel->hide();

    // Created before anything can call startscroll, which starts it unchecked.
    m_ticks = ui::makeTickSource();

    // Construction: the shape, the theme of the desktop, the arrows, the window.
    il_currentorientation = height() > width() ? vertical : horizontal;
    {
        const n_cst_theme theme;
        if (theme.of_isappthemed() && theme.of_iswindowsxp()) {
            // The theme colour read here is compared with three known values; any other value
            // falls back to classic.
            const std::int32_t hint = theme.of_getcolor(1, 1, 3821);
            of_settheme(hint == 0xE55400   ? blue
                        : hint == 0xBEA3A4 ? silver
                        : hint == 0x86B8AA ? olive
                                           : classic);
        } else {
            // Without the themed desktop the bar is blue on Vista and classic otherwise.
            of_settheme(theme.of_iswindowsvista() ? blue : classic);
        }
    }
    // Sizes the arrows to the bar and marks the first layout due.
    resizeevent(0, unitwidth(), unitheight());
    // Fills the cached top-level window at once.
    of_getparentwindow();
}

// The tick callback captures this, so the source goes first.
u_cst_buttonlistbar::~u_cst_buttonlistbar() {
    // No tick may reach a bar that is going away.
    m_ticks.reset();
    // The capture is released only if this window still holds it, since another window may have
    // taken it since.
    if (ib_mousecaptured && gdi::GetCapture() == handle())
        gdi::ReleaseCapture();
}

// --- pictures and size ---------------------------------------------------------

void u_cst_buttonlistbar::selectimagelist() {
    // Points il_imagelist at the list handle of the current size; a size outside the four
    // constants leaves it as it was.
    switch (il_currentsize) {
    case small:
        il_imagelist = il_imagelistsmall;
        break;
    case medium:
        il_imagelist = il_imagelistmedium;
        break;
    case large:
        il_imagelist = il_imagelistlarge;
        break;
    case xlarge:
        il_imagelist = il_imagelistxlarge;
        break;
    default:
        break; // any other size keeps the list in use
    }
}

// Returns the new picture's 1-based number, the same in all four lists: a third call returns 3.
std::int16_t u_cst_buttonlistbar::of_addimage(const QString& as_image) {
    is_images.append(as_image);
    const auto n = std::int16_t(is_images.size());
    for (gdi::PictureList* pictures : {lv_imagelistsmall.get(), lv_imagelistmedium.get(),
                                       lv_imagelistlarge.get(), lv_imagelistxlarge.get()}) {
        // A picture that cannot be loaded still takes its place, so that the
        // pictures after it keep their numbers.
        if (pictures->AddLargePicture(as_image) < 0)
            pictures->AddBlankPicture();
    }
    // The handles are read back after every add so that they follow the lists, then the one for
    // the current size is chosen again.
    il_imagelistsmall = lv_imagelistsmall->imageList();
    il_imagelistmedium = lv_imagelistmedium->imageList();
    il_imagelistlarge = lv_imagelistlarge->imageList();
    il_imagelistxlarge = lv_imagelistxlarge->imageList();
    selectimagelist();
    return n;
}

// Layout depends on picture size, so it is redone on the next paint; answers 1 whatever the size.
std::int16_t u_cst_buttonlistbar::of_setsize(std::int16_t ai_size) {
    il_currentsize = ai_size;
    selectimagelist();
    ib_dirty = true;
    SetRedraw(true);
    return 1;
}

// --- themes and colours --------------------------------------------------------

std::int16_t u_cst_buttonlistbar::of_settheme(std::int32_t al_color) {
    // Colours are read per paint and per layout, so marking the layout dirty applies the new theme
    // to every item's look.
    il_currenttheme = al_color;
    ib_dirty = true;
    SetRedraw(true);
    return 1;
}

// Case-insensitive; any unknown name selects classic, so "Olive" gives olive and "green" gives
// classic.
std::int16_t u_cst_buttonlistbar::of_settheme(const QString& as_color) {
    const QString name = as_color.toUpper();
    const std::int32_t theme = name == QLatin1String("BLUE")      ? blue
                               : name == QLatin1String("SILVER")  ? silver
                               : name == QLatin1String("OLIVE")   ? olive
                               : name == QLatin1String("DEFAULT") ? default_
                                                                  : classic;
    of_settheme(theme);
    return 1;
}

// Finds the first row whose key equals the uppercased name, then the column of the current theme;
// for "hover1" under silver it answers 0xDCFFFF.
std::int32_t u_cst_buttonlistbar::of_getcolor(const QString& as_color) const {
    const QString key = as_color.toUpper();
    for (const ColourRow& row : colourTable) {
        if (key != QLatin1String(row.key))
            continue;
        for (std::size_t t = 0; t < themes.size(); ++t)
            if (themes[t] == il_currenttheme)
                return row.colours[t];
        // A theme value outside `themes` answers 0, the same as an unknown key, so 0 does not tell
        // black from not found.
        return 0;
    }
    return 0;
}

// --- items ---------------------------------------------------------------------

std::int32_t u_cst_buttonlistbar::of_additem(const QString& as_text, const QString& as_image) {
    // The int16 result of the full overload is widened unchanged.
    return of_additem(as_text, as_image, QVariant());
}

// Item indexes start at 1 and grow by one per add until of_reset; the index, not the array
// position, is what callers pass back.
std::int16_t u_cst_buttonlistbar::of_additem(const QString& as_text, const QString& as_image,
                                             const QVariant& aa_data) {
    // The data sits at the item's own position, null when the item came without.
    ia_data.append(aa_data);
    ++il_nextindex;
    buttons item;
    item.as_text = as_text;
    // Every item adds a picture, even when the same file was added before.
    item.al_image = of_addimage(as_image);
    item.ab_enabled = true;
    item.al_index = il_nextindex;
    item.ab_invalid = false;
    // Four zero corners until the next layout, so the new item cannot be hit before it is painted.
    item.ast_point = {point{}, point{}, point{}, point{}};
    ist_buttons.append(item);
    // Keeps the scroll offset, updates arrow visibility and marks the layout due.
    of_reorganize(il_y);
    SetRedraw(true);
    return std::int16_t(il_nextindex);
}

// Linear search from the front; answers the 1-based position of the item with that index, or 0
// when none has it.
std::int16_t u_cst_buttonlistbar::of_getarrayposition(std::int32_t al_index) const {
    for (qsizetype i = 0; i < ist_buttons.size(); ++i)
        if (ist_buttons[i].al_index == al_index)
            return std::int16_t(i + 1);
    return 0;
}

// An unknown item changes nothing but still schedules a relayout; answers 1 either way.
std::int16_t u_cst_buttonlistbar::of_settext(std::int32_t al_item, const QString& as_text) {
    if (const std::int16_t at = of_getarrayposition(al_item); at > 0)
        ist_buttons[at - 1].as_text = as_text;
    ib_dirty = true;
    SetRedraw(true);
    return 1;
}

// Matches the current text exactly, case included, and renames only the first item that has it.
std::int16_t u_cst_buttonlistbar::of_settext(const QString& as_item, const QString& as_text) {
    for (const buttons& item : std::as_const(ist_buttons))
        if (item.as_text == as_item) {
            of_settext(item.al_index, as_text);
            break;
        }
    return 1;
}

// Enabled state changes hit testing and drawing, not the layout, so no relayout is marked.
std::int16_t u_cst_buttonlistbar::of_setenabled(std::int32_t al_index, bool ab_enabled) {
    if (const std::int16_t at = of_getarrayposition(al_index); at > 0)
        ist_buttons[at - 1].ab_enabled = ab_enabled;
    SetRedraw(true);
    return 1;
}

// Unlike of_settext by text, this match ignores case; only the first match changes.
std::int16_t u_cst_buttonlistbar::of_setenabled(const QString& as_text, bool ab_enabled) {
    const QString wanted = as_text.toLower();
    for (const buttons& item : std::as_const(ist_buttons))
        if (item.as_text.toLower() == wanted) {
            of_setenabled(item.al_index, ab_enabled);
            break;
        }
    return 1;
}

// Case-insensitive; selects the first item with that text through the index overload, and answers
// 1 even when none matches.
std::int16_t u_cst_buttonlistbar::of_selectbutton(const QString& as_text) {
    const QString wanted = as_text.toLower();
    for (const buttons& item : std::as_const(ist_buttons))
        if (item.as_text.toLower() == wanted) {
            of_selectbutton(item.al_index);
            break;
        }
    return 1;
}

QString u_cst_buttonlistbar::of_gettext(std::int32_t al_index) const {
    const std::int16_t at = of_getarrayposition(al_index);
    return at > 0 ? ist_buttons[at - 1].as_text : QString();
}

// Takes an item index, maps it to its position and reads the data stored there; a missing item or
// one with no data answers a null QVariant.
QVariant u_cst_buttonlistbar::of_getdata(std::int16_t ai_index) const {
    if (ai_index <= 0)
        return {};
    const std::int16_t at = of_getarrayposition(ai_index);
    if (at == 0 || at > ia_data.size())
        return {};
    return ia_data[at - 1];
}

// Pixels moved per scroll tick; a down step moves the items up by this amount.
std::int16_t u_cst_buttonlistbar::of_setscrollspeed(std::int32_t al_speed) {
    il_speed = al_speed;
    return 1;
}

// Numbering restarts, so the next item added gets index 1 again.
std::int16_t u_cst_buttonlistbar::of_reset() {
    il_y = home;
    ist_buttons.clear();
    ia_data.clear();
    // Pictures go from all four lists, keeping their counts equal at zero.
    for (gdi::PictureList* pictures : {lv_imagelistxlarge.get(), lv_imagelistlarge.get(),
                                       lv_imagelistsmall.get(), lv_imagelistmedium.get()}) {
        pictures->DeleteLargePictures();
        pictures->DeleteSmallPictures();
    }
    il_index = 0;
    il_selected = 0;
    il_nextindex = 0;
    // Only the flag goes: the next move takes the capture again and enters anew.
    ib_mousecaptured = false;
    is_images.clear();
    SetRedraw(true);
    return 1;
}

// A null result is not cached, so a bar with no window above it looks again on the next call.
QWidget* u_cst_buttonlistbar::of_getparentwindow() {
    if (iw_parent)
        return iw_parent;
    QWidget* w = parentWidget();
    while (w && !w->isWindow())
        w = w->parentWidget();
    iw_parent = w;
    return w;
}

// --- layout --------------------------------------------------------------------

void u_cst_buttonlistbar::setlook(buttons& item, bool selected, bool hovered) const {
    item.ab_selected = selected;
    item.ab_mouseover = hovered;
    if (selected && hovered) {
        item.al_backcolor1 = of_getcolor(QStringLiteral("HOVERSELECTED1"));
        item.al_backcolor2 = of_getcolor(QStringLiteral("HOVERSELECTED2"));
    } else if (hovered) {
        item.al_backcolor1 = of_getcolor(QStringLiteral("HOVER1"));
        item.al_backcolor2 = of_getcolor(QStringLiteral("HOVER2"));
    } else if (selected) {
        item.al_backcolor1 = of_getcolor(QStringLiteral("SELECTED1"));
        item.al_backcolor2 = of_getcolor(QStringLiteral("SELECTED2"));
    } else {
        item.al_backcolor1 = 0;
        item.al_backcolor2 = 0;
    }
}

// Only the button and list styles have a layout; any other style answers 0 and leaves the corners
// as they were.
std::int16_t u_cst_buttonlistbar::of_updatepoints() {
    switch (il_currentstyle) {
    case button:
        return of_updatepointsbutton();
    case list:
        return of_updatepointslist();
    default:
        return 0;
    }
}

// One memory device context serves the text measuring of every item and is deleted after the loop.
void u_cst_buttonlistbar::placeButtons(
    const std::function<void(buttons& item, n_cst_buttonlistbar_gradient& measure)>& place) {
    n_cst_buttonlistbar_gradient ln_gradient;
    const gdi::Handle ll_dc = gdi::CreateCompatibleDC(0);
    ln_gradient.of_sethdc(std::int32_t(ll_dc));
    // The looks are reapplied from il_selected and il_index, both 1-based array positions, so a
    // relayout keeps hover and selection; invalid items keep their old corners.
    for (qsizetype i = 0; i < ist_buttons.size(); ++i) {
        buttons& item = ist_buttons[i];
        if (item.ab_invalid)
            continue;
        item.ast_point.clear();
        setlook(item, i + 1 == il_selected, i + 1 == il_index);
        place(item, ln_gradient);
    }
    gdi::DeleteDC(ll_dc);
}

// Vertical bars stack full-width buttons from il_y; horizontal bars set buttons side by side from
// a 10 pixel margin.
std::int16_t u_cst_buttonlistbar::of_updatepointsbutton() {
    const bool upright = il_currentorientation == vertical;
    std::int32_t x = 10;
    std::int32_t y = upright ? gdi::UnitsToPixelsY(il_y) : 10;
    std::int32_t W = upright ? gdi::UnitsToPixelsX(unitwidth()) : il_currentsize;
    std::int32_t H = upright ? il_currentsize : gdi::UnitsToPixelsY(unitheight());
    const std::int32_t S = il_currentsize;
    placeButtons([&](buttons& item, n_cst_buttonlistbar_gradient& ln_gradient) {
        if (upright) {
            ln_gradient.of_drawtext(st_buttonlistbarlabel, item.as_text, 0, QStringLiteral("tahoma"), 11,
                                    false, 1, 0, 0, W - 2 * x, 0, false, false, false, true);
            const std::int32_t h = ln_gradient.il_newheight;
            // Height is picture size plus wrapped text plus 2; with S 32 and text 14 pixels high,
            // H is 48, the polygon spans 58 pixels and the next starts 60 lower.
            H = S + h + 2;
            item.ast_point = {{x, y}, {W - x, y}, {W - x, y + H + 10}, {x, y + H + 10}};
            y += H + 12;
        } else {
            const std::int32_t textwidth = of_gettextwidth(item.as_text);
            // A horizontal button is as wide as its picture or its text, whichever is wider, and
            // the next starts 12 pixels to the right.
            W = S > textwidth ? S : textwidth;
            // The bottom edge sits as far above the bar's bottom as the top edge sits below its
            // top.
            item.ast_point = {{x, y}, {x + W, y}, {x + W, H - y}, {x, H - y}};
            x += W + 12;
        }
    });
    // y has passed the last button, so the down arrow shows only while content reaches below the
    // bar.
    uo_scrolldown->setVisible(gdi::PixelsToUnitsY(y) > unitheight());
    return 1;
}

// Each row holds the picture at the left with the text wrapped in the width that remains after the
// picture and 8 pixels.
std::int16_t u_cst_buttonlistbar::of_updatepointslist() {
    const std::int32_t x = 10;
    std::int32_t y = gdi::UnitsToPixelsY(il_y);
    const std::int32_t W = gdi::UnitsToPixelsX(unitwidth());
    const std::int32_t S = il_currentsize;
    placeButtons([&](buttons& item, n_cst_buttonlistbar_gradient& ln_gradient) {
        ln_gradient.of_drawtext(st_buttonlistbarlabel, item.as_text, 0, QStringLiteral("tahoma"), 11, false,
                                0, 0, 0, W - 2 * x - S - 8, 0, false, false, false, true);
        const std::int32_t h = ln_gradient.il_newheight;
        // Row height is the taller of text and picture plus 4: with text 14 and picture 32 it is
        // 36, and the next row starts 38 lower.
        const std::int32_t H = h > S ? h + 4 : S + 4;
        // Kept for the drawing code to place the text in the row.
        item.al_textheight = h;
        item.ast_point = {{x, y}, {W - x, y}, {W - x, y + H}, {x, y + H}};
        y += H + 2;
    });
    uo_scrolldown->setVisible(gdi::PixelsToUnitsY(y) > unitheight());
    return 1;
}

// A new style starts again at the top.
std::int16_t u_cst_buttonlistbar::of_setstyle(std::int32_t al_style) {
    il_currentstyle = al_style;
    il_y = home;
    ib_dirty = true;
    SetRedraw(true);
    return 1;
}

// Measures with a font built from the label's family and pixel size at normal weight; the negative
// height asks for that character height in pixels.
std::int16_t u_cst_buttonlistbar::of_gettextwidth(const QString& as_text) {
    const gdi::Handle dc = gdi::CreateCompatibleDC(0);
    const QFont labelFont = st_buttonlistbarlabel->font();
    gdi::LOGFONT lf;
    lf.lfFaceName = labelFont.family();
    lf.lfHeight = -QFontInfo(labelFont).pixelSize();
    lf.lfWeight = 400;
    const gdi::Handle font = gdi::CreateFontIndirect(lf);
    // The old object is selected back before the font is deleted, and the answer adds 4 pixels to
    // the measured width.
    const gdi::Handle old = gdi::SelectObject(dc, font);
    gdi::SIZE size;
    gdi::GetTextExtentPoint32(dc, as_text, int(as_text.size()), size);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(font);
    gdi::DeleteDC(dc);
    return std::int16_t(size.cx + 4);
}

// --- painting ------------------------------------------------------------------

int u_cst_buttonlistbar::onpaint(gdi::Handle hdc) {
    u_cst_canvas::onpaint(hdc);
    in_gradient.of_sethdc(std::int32_t(hdc));
    in_gradient.of_verticalgradient(of_getcolor(QStringLiteral("BACKGROUND1")),
                                    of_getcolor(QStringLiteral("BACKGROUND2")), this, true,
                                    of_getcolor(QStringLiteral("BORDER")), 0);
    if (ib_dirty) {
        of_updatepoints();
        ib_dirty = false;
    }
    in_gradient.of_drawbuttons(this, ist_buttons, of_getcolor(QStringLiteral("ITEMBORDER")),
                               std::int32_t(il_imagelist), ib_boldselected, il_currentsize,
                               gdi::UnitsToPixelsY(unitheight()), std::int16_t(il_currentstyle));
    return 1;
}

// --- pointer and selection -----------------------------------------------------

void u_cst_buttonlistbar::resizeevent(std::uint32_t, int, int) {
    uo_scrollup->resize(width(), uo_scrollup->height());
    uo_scrolldown->resize(width(), uo_scrolldown->height());
    uo_scrolldown->move(uo_scrolldown->x(), height() - uo_scrolldown->height());
    of_reorganize(il_y);
    SetRedraw(true);
}

// Answers -1 without change when the bar already counts itself as capturing.
std::int16_t u_cst_buttonlistbar::of_capturemouse() {
    if (of_ismousecaptured())
        return -1;
    gdi::SetCapture(handle());
    ib_mousecaptured = true;
    return 1;
}

// The flag is cleared even when another window has taken the capture.
std::int16_t u_cst_buttonlistbar::of_releasemouse() {
    if (!of_ismousecaptured())
        return -1;
    if (gdi::GetCapture() == handle())
        gdi::ReleaseCapture();
    ib_mousecaptured = false;
    return 1;
}

// The first move without capture only takes it and enters; hover is tested from the next move on.
void u_cst_buttonlistbar::mousemove(std::uint32_t, int xpos, int ypos) {
    if (!of_ismousecaptured()) {
        of_capturemouse();
        mouseenter();
        return;
    }
    // Besides the client area, the pointer must stay in the band between the down arrow's height
    // from the top and the down arrow's top edge; outside it the bar lets go so the arrows get the
    // pointer.
    const int pointerY = ui::PointerY(this);
    const int bandTop = uo_scrolldown->unitheight();
    const int bandBottom = gdi::PixelsToUnitsY(uo_scrolldown->y());
    if (xpos < 0 || ypos < 0 || xpos > unitwidth() || ypos > unitheight() || pointerY < bandTop ||
        pointerY > bandBottom) {
        of_releasemouse();
        mouseleave();
        return;
    }
    // The hover look changes only when the item under the pointer changes.
    const std::int16_t hit = of_indexfrompoint(xpos, ypos);
    if (hit != il_index)
        of_mouseover(hit);
}

// Returns the 1-based position of the first enabled item whose polygon holds the point, or -1;
// disabled items can be neither hovered nor chosen.
std::int16_t u_cst_buttonlistbar::of_indexfrompoint(std::int32_t xpos, std::int32_t ypos) {
    const auto x = std::int16_t(gdi::UnitsToPixelsX(xpos));
    const auto y = std::int16_t(gdi::UnitsToPixelsY(ypos));
    for (qsizetype i = 0; i < ist_buttons.size(); ++i) {
        const buttons& item = ist_buttons[i];
        if (!item.ab_enabled)
            continue;
        // A region is built and deleted for each item tested, so nothing is kept between calls.
        const std::uint32_t region = in_gradient.createpolygonrgn(
            item.ast_point.constData(), std::int16_t(item.ast_point.size()), std::int16_t(gdi::ALTERNATE));
        const bool inside = in_gradient.ptinregion(region, x, y) != 0;
        in_gradient.deleteobject(region);
        if (inside)
            return std::int16_t(i + 1);
    }
    return -1;
}

// The old hovered item gets back its selected or plain look before the new one takes the hover
// look.
std::int16_t u_cst_buttonlistbar::of_mouseover(std::int32_t al_index) {
    const auto count = std::int32_t(ist_buttons.size());
    if (il_index > 0 && il_index <= count)
        setlook(ist_buttons[il_index - 1], il_index == il_selected, false);
    if (al_index > 0 && al_index <= count)
        setlook(ist_buttons[al_index - 1], al_index == il_selected, true);
    // A position past the end is stored as -1; 0 or -1 simply leaves nothing hovered.
    il_index = al_index > count ? -1 : al_index;
    // A layout still due (an item added, a text changed) stays due: the hover
    // repaint must not leave new items without their outline.
    SetRedraw(true);
    return 1;
}

// The selected item keeps its selected flag and colours; any other hovered item turns plain.
std::int16_t u_cst_buttonlistbar::of_mouseleave() {
    if (il_index > 0 && il_index <= ist_buttons.size()) {
        buttons& item = ist_buttons[il_index - 1];
        if (il_index == il_selected) {
            item.ab_mouseover = false;
            item.al_backcolor1 = of_getcolor(QStringLiteral("SELECTED1"));
            item.al_backcolor2 = of_getcolor(QStringLiteral("SELECTED2"));
        } else {
            setlook(item, false, false);
        }
    }
    il_index = 0;
    SetRedraw(true);
    return 1;
}

void u_cst_buttonlistbar::mouseenter() {
    SetRedraw(true);
}

void u_cst_buttonlistbar::mouseleave() {
    of_mouseleave();
}

void u_cst_buttonlistbar::lbuttonup(std::uint32_t, int xpos, int ypos) {
    // Only a release over an item chooses it, and it chooses that item. The
    // pointer can reach an item with no second move to hover it (quick moves
    // arrive merged into one, or a dialog closed over the bar); the item under
    // the release then takes the hover look first, as a move would give it.
    const std::int16_t hit = of_indexfrompoint(xpos, ypos);
    // A release over no enabled item does nothing.
    if (hit <= 0)
        return;
    if (!of_ismousecaptured())
        of_capturemouse();
    if (hit != il_index)
        of_mouseover(hit);
    of_selectbutton(std::int32_t(hit));
}

// Takes an item index; a missing or disabled item answers 0, and a veto by selectionchanging
// answers 1 with nothing changed.
std::int16_t u_cst_buttonlistbar::of_selectbutton(std::int32_t al_selected) {
    const std::int16_t at = of_getarrayposition(al_selected);
    if (al_selected < 1 || at == 0)
        return 0;
    if (!ist_buttons[at - 1].ab_enabled)
        return 0;
    if (selectionchanging(il_selected, al_selected) != 1)
        return 1;
    // The owner's handler may have changed the items; the choice must still exist.
    const std::int16_t chosen = of_getarrayposition(al_selected);
    if (chosen == 0)
        return 1;
    const std::int32_t old = il_selected;
    il_selected = chosen;
    // Choosing the item already selected keeps its look but still reports the change, with both
    // indexes equal.
    if (il_selected != old)
        setlook(ist_buttons[il_selected - 1], true, false);
    const bool oldExists = old > 0 && old <= ist_buttons.size();
    if (oldExists && old != il_selected)
        setlook(ist_buttons[old - 1], false, false);
    SetRedraw(true);
    selectionchanged(oldExists ? ist_buttons[old - 1].al_index : 0, ist_buttons[il_selected - 1].al_index);
    return 1;
}

// With no handler set every change is allowed; any answer other than 1 vetoes it.
std::int32_t u_cst_buttonlistbar::selectionchanging(std::int32_t oldindex, std::int32_t newindex) {
    return m_selectionChanging ? m_selectionChanging(oldindex, newindex) : 1;
}

// The signal's arguments are item indexes, 0 as old when nothing was selected before.
void u_cst_buttonlistbar::selectionchanged(std::int32_t oldindex, std::int32_t newindex) {
    emit selectionChanged(oldindex, newindex);
}

// --- scrolling -----------------------------------------------------------------

std::int16_t u_cst_buttonlistbar::of_reorganize(std::int32_t al_y) {
    il_y = al_y;
    uo_scrolldown->setVisible(al_y > unitheight());
    uo_scrollup->setVisible(il_y < home);
    ib_dirty = true;
    SetRedraw(true);
    return 1;
}

std::int16_t u_cst_buttonlistbar::of_scrolldown() {
    startscroll(true);
    return 1;
}

std::int16_t u_cst_buttonlistbar::of_scrollup() {
    startscroll(false);
    return 1;
}

// Scrolls only while the arrow holds its own capture, is shown and there are items; each tick
// steps once and stops the source when the step answers false.
void u_cst_buttonlistbar::startscroll(bool down) {
    u_cst_buttonlistbarscroll* arrow = down ? uo_scrolldown : uo_scrollup;
    if (!arrow->of_ismousecaptured() || arrow->isHidden() || ist_buttons.isEmpty())
        return;
    m_scrollingDown = down;
    m_ticks->start(scrollInterval, [this, down] {
        if (!scrollstep(down))
            m_ticks->stop();
    });
}

// Moves the corners already laid out instead of laying out again, at most four per item.
bool u_cst_buttonlistbar::scrollstep(bool down) {
    u_cst_buttonlistbarscroll* arrow = down ? uo_scrolldown : uo_scrollup;
    // Read afresh on every step: the items may have changed since the last one.
    const qsizetype n = ist_buttons.size();
    // Items cleared, the pointer gone from the arrow or the arrow hidden end the scroll.
    if (n == 0 || !arrow->of_ismousecaptured() || arrow->isHidden())
        return false;
    const std::int32_t step = down ? -il_speed : il_speed;
    for (buttons& item : ist_buttons)
        for (qsizetype k = 0; k < item.ast_point.size() && k < 4; ++k)
            item.ast_point[k].py += step;
    const buttons& first = ist_buttons.first();
    const buttons& last = ist_buttons.last();
    const std::int32_t threshold = down ? 10 : 0;
    // The up arrow stays while the first item's top is above the threshold; scrolling up with the
    // top at -3 and speed 5 gives 2, so the arrow hides and il_y returns home.
    if (!first.ast_point.isEmpty() && first.ast_point[0].py < threshold) {
        uo_scrollup->show();
    } else {
        uo_scrollup->hide();
        il_y = home;
        of_reorganize(il_y);
    }
    // Corner 3 is the bottom-left one, so the down arrow shows while the last item's bottom lies
    // below the bar.
    const bool moreBelow =
        last.ast_point.size() >= 4 && gdi::PixelsToUnitsY(last.ast_point[3].py) > unitheight();
    uo_scrolldown->setVisible(moreBelow);
    // Cleared after of_reorganize may have set it, so this paint draws the shifted corners rather
    // than a fresh layout from il_y.
    ib_dirty = false;
    SetRedraw(true);
    // Scrolling goes on while the arrow of its own direction is still shown.
    return !arrow->isHidden();
}
