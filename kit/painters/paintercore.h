#pragma once

#include "kit/base/point.h"
#include "platform/gdi/gdi.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

// Records of the painters' drawing calls, shaped like the Windows records.

/// One gradient vertex; colour intensities hold the colour byte in their high
/// byte, stored as the 16-bit pattern (0xFF00 for 255).
struct trivertex {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int16_t red = 0;
    std::int16_t green = 0;
    std::int16_t blue = 0;
    std::int16_t alpha = 0;
};

struct gradient_rect {
    std::uint32_t upperleft = 0;
    std::uint32_t lowerright = 0;
};

struct rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const rect&, const rect&) = default;
};

struct logfont {
    std::int32_t lfheight = 0;
    std::int32_t lfwidth = 0;
    std::int32_t lfescapement = 0;
    std::int32_t lforientation = 0;
    std::int32_t lfweight = 0;
    std::uint8_t lfitalic = 0;
    std::uint8_t lfunderline = 0;
    std::uint8_t lfstrikeout = 0;
    std::uint8_t lfcharset = 0;
    std::uint8_t lfoutprecision = 0;
    std::uint8_t lfclipprecision = 0;
    std::uint8_t lfquality = 0;
    std::uint8_t lfpitchandfamily = 0;
    /// At most 31 characters, as the 32-character field with its terminating zero.
    QString lffacename;
};

/// The drawing core shared by every painter of the control kit: the device
/// context handed over by the caller, the binding to a control and its vertex
/// tables, two-colour gradients, fonts, text drawn and measured on one path,
/// lines and the colour and bit helpers.
///
/// The painters differ only in how their horizontal text routine reads and
/// reports its rectangle; a painter states that once as its TextRules. Every
/// routine creates the pens, brushes, fonts and regions it needs, puts back the
/// objects it displaced and deletes its own before it returns, so no GDI object
/// outlives a call. The device context belongs to the caller; a routine given a
/// control that no longer exists (a null pointer) draws nothing.
class PainterCore {
public:
    /// How the 15-argument of_drawtext treats its rectangle.
    struct TextRules {
        enum class Right {
            XPlusWidth,  ///< right edge = al_x + al_width, pixels
            Edge,        ///< right edge = al_width, pixels
            EdgeInUnits, ///< all four edges are layout units, converted to pixels
        };
        enum class PutBack {
            WhenRightAligned, ///< the measured right edge is undone only for plain right alignment
            Always,           ///< the right edge always goes back to the caller's
        };
        Right right;
        PutBack putBack;
        bool reportInUnits; ///< il_newwidth / il_newheight in layout units instead of pixels
    };
    static constexpr TextRules toolbarStripText{TextRules::Right::XPlusWidth,
                                                TextRules::PutBack::WhenRightAligned, true};
    static constexpr TextRules buttonListBarText{TextRules::Right::Edge, TextRules::PutBack::Always, false};
    static constexpr TextRules xpListBarText{TextRules::Right::EdgeInUnits,
                                             TextRules::PutBack::WhenRightAligned, true};

    static constexpr std::uint32_t gradient_fill_rect_h = 0;
    static constexpr std::uint32_t gradient_fill_rect_v = 1;
    static constexpr std::uint32_t gradient_fill_triangle = 2;
    static constexpr std::uint32_t gradient_fill_op_flag = 0xFF;
    static constexpr std::int32_t ild_transparent = 1;
    static constexpr std::int32_t lvm_getimagelist = 0x1002;
    static constexpr std::int32_t lvsil_normal = 0;
    static constexpr std::int32_t ild_blend50 = 4;
    static constexpr std::int32_t ild_blend25 = 2;
    static constexpr std::int32_t align_left = 0;
    static constexpr std::int32_t align_center = 1;
    static constexpr std::int32_t align_right = 2;
    static constexpr std::int32_t dt_noclip = 0x100;
    static constexpr std::int32_t dt_vtop = 0;
    static constexpr std::int32_t dt_vbottom = 8;
    static constexpr std::int32_t dt_vcenter = 4;
    static constexpr std::int32_t dt_hcenter = 1;
    static constexpr std::int32_t dt_hright = 2;
    static constexpr std::int32_t dt_word_ellipsis = 0x40000;
    static constexpr std::int32_t dt_calcrect = 0x400;
    static constexpr std::int32_t dt_wordbreak = 0x10;
    static constexpr std::int32_t gm_advanced = 2;

    explicit PainterCore(TextRules rules);
    virtual ~PainterCore() = default;
    PainterCore(const PainterCore&) = default;
    PainterCore& operator=(const PainterCore&) = default;

    // --- bindings of the drawing layer (virtual so that a test can log the calls) ---
    virtual std::uint32_t setbkmode(std::uint32_t hdc, std::uint32_t mode);
    virtual std::int32_t getclientrect(std::int32_t hwnd, rect& r);
    virtual bool gradientrectangle(std::int32_t hdc, const trivertex* vertices, std::uint32_t count,
                                   const gradient_rect* mesh, std::uint32_t meshCount, std::uint32_t mode);
    virtual std::uint32_t rectangle(std::uint32_t hdc, std::int32_t left, std::int32_t top,
                                    std::int32_t right, std::int32_t bottom);
    virtual std::uint32_t createpen(std::uint32_t style, std::uint32_t width, std::uint32_t color);
    virtual std::uint32_t createsolidbrush(std::int32_t color);
    virtual std::uint32_t selectobject(std::uint32_t hdc, std::uint32_t object);
    virtual bool deleteobject(std::uint32_t object);
    virtual std::uint32_t drawtext(std::uint32_t hdc, const QString& text, std::uint32_t count, rect& r,
                                   std::uint32_t format);
    virtual std::uint32_t settextcolor(std::uint32_t hdc, std::uint32_t color);
    virtual std::uint32_t createfontindirect(const logfont& lf);
    virtual std::uint32_t roundrect(std::uint32_t hdc, std::int32_t left, std::int32_t top,
                                    std::int32_t right, std::int32_t bottom, std::int32_t width,
                                    std::int32_t height);
    virtual std::uint32_t fillrgn(std::int32_t hdc, std::int32_t region, std::int32_t brush);
    virtual std::uint32_t createrectrgn(std::int32_t left, std::int32_t top, std::int32_t right,
                                        std::int32_t bottom);
    virtual std::uint32_t createroundrectrgn(std::int32_t left, std::int32_t top, std::int32_t right,
                                             std::int32_t bottom, std::int32_t width, std::int32_t height);
    /// Points given as gradient_rect records: upperleft is x, lowerright is y.
    virtual std::uint32_t polyline(std::int32_t hdc, const gradient_rect* points, std::int16_t count);
    virtual bool ellipse(std::uint32_t hdc, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom);
    virtual std::int32_t selectcliprgn(std::uint32_t hdc, std::uint32_t region);
    virtual std::int32_t ptinregion(std::uint32_t region, std::int16_t x, std::int16_t y);
    virtual bool imagelist_draw(std::int32_t imagelist, std::int32_t index, std::int32_t hdc, std::int32_t x,
                                std::int32_t y, std::uint32_t style);
    virtual bool imagelist_drawex(std::int32_t imagelist, std::int32_t index, std::int32_t hdc,
                                  std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                  std::int32_t background, std::int32_t foreground, std::uint32_t style);
    virtual std::uint32_t textout(std::uint32_t hdc, std::uint32_t x, std::uint32_t y, const QString& text,
                                  std::uint32_t count);
    virtual std::uint32_t createpolygonrgn(const point* points, std::int16_t count, std::int16_t fillmode);
    virtual std::uint32_t chord(std::int32_t hdc, std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                std::int32_t y2);

    // --- the core routines ---
    /// Stores the device context every routine draws into until the next call. Answers 1.
    std::int16_t of_sethdc(std::int32_t al_hdc);
    /// A 0x00BBGGRR colour as gradient intensities (colour byte times 256).
    static void of_splitrgb(std::int32_t al_color, std::int32_t& red, std::int32_t& green,
                            std::int32_t& blue);
    /// Bit `ai_bit` (1 = least significant) of a value; null in, null out; false for a bit below 1.
    static std::optional<bool> of_getbit(std::optional<std::int32_t> al_decimal,
                                         std::optional<std::int16_t> ai_bit);
    /// The AND of the bits of_getbit finds: plain AND for non-negative values,
    /// 0 when either is negative (the lowest long with itself is itself); null in, null out.
    static std::optional<std::int32_t> of_bitwiseand(std::optional<std::int32_t> al_value1,
                                                     std::optional<std::int32_t> al_value2);
    /// A null argument contributes no bits.
    static std::int32_t of_bitwiseor(std::optional<std::int32_t> aul_arg1,
                                     std::optional<std::int32_t> aul_arg2);

    /// Binds to the control and lays out the tables by ib_displayborder; false for no control.
    bool of_setdevicecontext(QWidget* ado_palette);
    /// Binds to the control; style 2 lays out the two-band tables by ab_border.
    bool of_setdevicecontext(QWidget* ado_palette, std::int16_t ai_style, bool ab_border);
    /// Fills the area held in `corner`, top to bottom, framed when ib_displayborder.
    void of_verticalgradient(std::int32_t al_color1, std::int32_t al_color2);
    void of_verticalgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette);
    /// The control's client area in a two-colour gradient, optionally framed.
    void of_xpgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                       bool ab_displayborder, std::int32_t al_bordercolor, bool ab_vertical);

    /// Fills the area held in `corner` left to right: the first colour at the left edge.
    void of_horizontalgradient(std::int32_t al_color1, std::int32_t al_color2);
    /// Takes the area from the control, then records ab_border, which therefore
    /// decides the inset of the next call that takes an area, not of this one.
    void of_horizontalgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                               bool ab_border);

    /// The font record the factories fill (pixel height, weight 400, face cut to 31).
    static logfont of_logfont(const QString& as_name, std::int32_t al_size, bool ab_underline);
    std::uint32_t of_createfont(const QString& as_name, std::int32_t al_size, bool ab_underline);
    std::uint32_t of_createfont(const QString& as_name, std::int32_t al_size, bool ab_underline,
                                std::int32_t al_escapment);
    /// Draws (and so measures) one caption; 1 when drawn, 0 for a blank caption or
    /// no control. il_newwidth / il_newheight get the rectangle's right and bottom.
    std::int16_t of_drawtext(QWidget* ado_palette, const QString& as_text, std::int32_t al_color,
                             const QString& as_font, std::int32_t al_size, bool ab_bold,
                             std::int32_t al_align, std::int32_t al_x, std::int32_t al_y,
                             std::int32_t al_width, std::int32_t al_height, bool ab_displayshadow,
                             bool ab_elipse, bool ab_underline, bool ab_wordwrap);
    std::int16_t of_drawtext(QWidget* ado_palette, const QString& as_text, std::int32_t al_color,
                             const QString& as_font, std::int32_t al_size, bool ab_bold,
                             std::int32_t al_align, std::int32_t al_x, std::int32_t al_y,
                             std::int32_t al_width, std::int32_t al_height, bool ab_displayshadow);
    /// One caption turned to read downwards; extents in pixels.
    std::int16_t of_drawverticaltext(QWidget* ado_palette, const QString& as_text, std::int32_t al_color,
                                     const QString& as_font, std::int32_t al_size, bool ab_bold,
                                     std::int32_t al_align, std::int32_t al_x, std::int32_t al_y,
                                     std::int32_t al_width, std::int32_t al_height, bool ab_displayshadow,
                                     bool ab_elipse, bool ab_underline, bool ab_wordwrap);
    /// One line; coordinates in layout units.
    void of_drawline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                     std::int32_t al_color1);
    /// One line in layout units, and with ab_double a white companion one pixel below.
    void of_drawline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                     std::int32_t al_color1, bool ab_double);
    /// A disc of al_color2 in the box (layout units) with a two-pixel rim of al_color1.
    void of_drawcircle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                       std::int32_t al_color1, std::int32_t al_color2);
    /// Etched line in pixels with a white companion one pixel to the right.
    void of_drawverticalline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                             std::int32_t al_color1);
    /// Etched line in pixels with a white companion one pixel below.
    void of_drawhorizontalline(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                               std::int32_t al_color1);

    // Public state, as the controls read it.
    bool ib_displayborder = false;
    std::int32_t il_hdc = 0;
    std::int32_t il_newheight = 0;
    std::int32_t il_newwidth = 0;

    /// Read-only view of the binding and the vertex tables, for inspection.
    std::int32_t boundwindow() const { return hdc; }
    const rect& boundrect() const { return dc_rect; }
    const std::array<trivertex, 4>& cornertable() const { return corner; }
    const std::array<trivertex, 4>& vistacorner1table() const { return vistacorner1; }
    const std::array<trivertex, 4>& vistacorner3table() const { return vistacorner3; }

protected:
    /// Writes a colour into a vertex (low 16 bits of each intensity).
    static void setcolor(trivertex& v, std::int32_t color);
    /// One pen stroke from (x1, y1) to (x2, y2) in pixels.
    void stroke(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t color);
    /// Rectangle(left, top, right, bottom) outlined in a one-pixel pen of `color`.
    void frame(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
               std::int32_t color);
    void twoColourFill(std::int32_t al_color1, std::int32_t al_color2, bool border, std::int32_t bordercolor,
                       std::uint32_t mode);
    /// Gradient over points 1 and 3 of a table.
    void band(const std::array<trivertex, 4>& table, std::uint32_t mode);
    /// The plate of a button or tool item, whose four corners `p` holds clockwise
    /// from the upper left: `outline` draws its frame with a pen of `bordercolor`
    /// (filling the inside too), then the inside, clipped to the region that
    /// `region` creates, takes a gradient from `color1` at the top to `color2` at
    /// the bottom. The pen and the region are deleted before the call returns.
    void gradientPlate(const QList<point>& p, std::int32_t color1, std::int32_t color2,
                       std::int32_t bordercolor, const std::function<std::uint32_t()>& region,
                       const std::function<void(std::uint32_t dc)>& outline);

    std::int32_t hdc = 0; // window handle of the bound control
    std::int32_t il_shadowbackcolor = 0;
    std::uint32_t iul_font = 0;
    std::uint32_t iul_fontv = 0;
    std::uint32_t iul_fontbold = 0;
    rect dc_rect;
    std::array<trivertex, 4> corner{};
    std::array<trivertex, 2> bordercorner{};
    std::array<trivertex, 4> vistacorner1{};
    std::array<trivertex, 4> vistacorner2{};
    std::array<trivertex, 4> vistacorner3{};

private:
    bool bind(QWidget* ado_palette);

    TextRules m_rules;
};
