#pragma once

#include <QString>

#include <cstdint>

class QColor;
class QFont;
class QImage;
class QPaintDevice;
class QPainter;
class QRegion;

/// The drawing layer: Windows GDI semantics on top of QPainter.
///
/// Device contexts, pens, brushes, fonts, regions and bitmaps are numbered
/// handles. Handle 0, a deleted object and a released device context make every
/// call a harmless no-op that answers 0 / false, as GDI does with a bad handle.
/// All drawing keeps Windows' pixel rules (outlines inside the box, right and
/// bottom edges exclusive, line end points left out, exact gradient rows) and is
/// never antialiased. Everything runs on the user-interface thread.
namespace gdi {

using Handle = std::uint32_t;
using COLORREF = std::uint32_t;

/// Colours are 0x00BBGGRR, red in the low byte.
constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) {
    return int(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return int((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return int((c >> 16) & 0xFF);
}
/// The one conversion between the two colour layouts; the high byte is ignored.
QColor toQColor(COLORREF c);
COLORREF fromQColor(const QColor& c);

constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct SIZE {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

/// One vertex of a gradient; intensities are 16-bit, the colour byte in the high byte.
struct TRIVERTEX {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t Red = 0;
    std::uint16_t Green = 0;
    std::uint16_t Blue = 0;
    std::uint16_t Alpha = 0;
};

struct GRADIENT_RECT {
    std::uint32_t UpperLeft = 0;
    std::uint32_t LowerRight = 0;
};

/// The font record. lfHeight < 0 is the character height in pixels, > 0 the cell
/// height; lfEscapement is in tenths of a degree counter-clockwise.
struct LOGFONT {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    QString lfFaceName;
};

// Pen styles, brush kinds, background modes.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int DEFAULT_GUI_FONT = 17;

// Object kinds (GetObjectType).
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_DC = 3;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;

// Region kinds and combine modes, polygon fill modes.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// GradientFill modes.
constexpr std::uint32_t GRADIENT_FILL_RECT_H = 0;
constexpr std::uint32_t GRADIENT_FILL_RECT_V = 1;
constexpr std::uint32_t GRADIENT_FILL_TRIANGLE = 2;

// DrawText formats.
constexpr std::uint32_t DT_LEFT = 0x0;
constexpr std::uint32_t DT_CENTER = 0x1;
constexpr std::uint32_t DT_RIGHT = 0x2;
constexpr std::uint32_t DT_VCENTER = 0x4;
constexpr std::uint32_t DT_BOTTOM = 0x8;
constexpr std::uint32_t DT_WORDBREAK = 0x10;
constexpr std::uint32_t DT_SINGLELINE = 0x20;
constexpr std::uint32_t DT_NOCLIP = 0x100;
constexpr std::uint32_t DT_CALCRECT = 0x400;
constexpr std::uint32_t DT_NOPREFIX = 0x800;
constexpr std::uint32_t DT_END_ELLIPSIS = 0x8000;
constexpr std::uint32_t DT_WORD_ELLIPSIS = 0x40000;

// --- device contexts -------------------------------------------------------

/// A device context on a paint device (a widget during its paint event, or an
/// image) or on a painter that is already active. The handle is valid exactly as
/// long as this object: afterwards every call on it does nothing. A fresh context
/// holds the stock white brush, the black one-pixel pen, the default font, black
/// text on an opaque white background and no clip region.
class PaintDC {
public:
    explicit PaintDC(QPaintDevice* device);
    explicit PaintDC(QPainter& painter);
    ~PaintDC();
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    Handle handle() const { return m_handle; }
    operator Handle() const { return m_handle; }

private:
    Handle m_handle = 0;
};

/// A measuring context, as on a hidden control: text can be measured and drawn,
/// and nothing reaches the screen. Release with DeleteDC.
Handle CreateCompatibleDC(Handle hdc);
bool DeleteDC(Handle hdc);
bool IsDC(Handle hdc);

/// Previously selected object of the same kind; 0 for a bad handle. Selecting a
/// region sets the clip region (a copy) and answers the region kind.
Handle SelectObject(Handle hdc, Handle object);
/// Frees a pen, brush, font, region or bitmap. Stock objects answer true and stay;
/// an object still selected into a device context is refused (false).
bool DeleteObject(Handle object);
Handle GetStockObject(int which);
Handle GetCurrentObject(Handle hdc, int kind);
int GetObjectType(Handle object);
/// Objects created and not yet deleted (stock objects excluded); for leak checks.
int liveObjectCount();

Handle CreatePen(int style, int width, COLORREF color);
Handle CreateSolidBrush(COLORREF color);
Handle CreateFontIndirect(const LOGFONT& lf);
bool GetLogFont(Handle font, LOGFONT& out);
/// The Qt font that a font handle stands for (pixel size from lfHeight).
QFont fontOf(Handle font);

int SetBkMode(Handle hdc, int mode);
int GetBkMode(Handle hdc);
COLORREF SetBkColor(Handle hdc, COLORREF color);
COLORREF GetBkColor(Handle hdc);
COLORREF SetTextColor(Handle hdc, COLORREF color);
COLORREF GetTextColor(Handle hdc);

// --- drawing ---------------------------------------------------------------

/// Outline in the pen inside the box, right and bottom exclusive; the inside in
/// the brush.
bool Rectangle(Handle hdc, int left, int top, int right, int bottom);
bool RoundRect(Handle hdc, int left, int top, int right, int bottom, int width, int height);
bool Ellipse(Handle hdc, int left, int top, int right, int bottom);
/// The part of the ellipse cut off by the chord from the first radial point to
/// the second, counter-clockwise.
bool Chord(Handle hdc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
/// Connected segments; the last point is not drawn.
bool Polyline(Handle hdc, const POINT* points, int count);
bool MoveToEx(Handle hdc, int x, int y, POINT* previous);
bool LineTo(Handle hdc, int x, int y);
COLORREF SetPixel(Handle hdc, int x, int y, COLORREF color);
COLORREF GetPixel(Handle hdc, int x, int y);
bool FillRect(Handle hdc, const RECT& rect, Handle brush);
/// Rectangle modes fill from the upper-left vertex up to (not including) the
/// lower-right one; row (or column) i of n has intensity c1 + (c2 - c1) * i / n,
/// so the first row is exactly the first colour. Triangle meshes are refused.
bool GradientFill(Handle hdc, const TRIVERTEX* vertices, std::uint32_t vertexCount, const GRADIENT_RECT* mesh,
                  std::uint32_t meshCount, std::uint32_t mode);

// --- regions ---------------------------------------------------------------

Handle CreateRectRgn(int left, int top, int right, int bottom);
/// Rounded rectangle region; like Windows it leaves out the last column and row.
Handle CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
/// A pixel belongs to the region when its centre lies inside the polygon, so the
/// left and top edges are kept and the right and bottom edges dropped.
Handle CreatePolygonRgn(const POINT* points, int count, int fillMode);
int CombineRgn(Handle dest, Handle src1, Handle src2, int mode);
bool PtInRegion(Handle region, int x, int y);
int GetRgnBox(Handle region, RECT& box);
bool FillRgn(Handle hdc, Handle region, Handle brush);
/// Copies the region as the clip region; 0 removes the clip.
int SelectClipRgn(Handle hdc, Handle region);
/// The pixels of a region handle (empty for a bad handle).
QRegion regionOf(Handle region);

// --- text ------------------------------------------------------------------

/// Windows DrawText on one code path for measuring and drawing: left, centre and
/// right alignment, vertical alignment with DT_SINGLELINE, word break, DT_CALCRECT
/// (sets right and bottom, draws nothing), end and word ellipsis, clipping to the
/// rectangle unless DT_NOCLIP, and the '&' prefix ("&&" is '&', "&x" underlines x)
/// unless DT_NOPREFIX. A font with escapement draws each line turned about its
/// start point. Answers the height of the text.
int DrawText(Handle hdc, const QString& text, int count, RECT& rect, std::uint32_t format);
bool GetTextExtentPoint32(Handle hdc, const QString& text, int count, SIZE& size);
bool TextOut(Handle hdc, int x, int y, const QString& text, int count);

// --- arithmetic ------------------------------------------------------------

/// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when c is
/// 0 or the result does not fit 32 bits.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

/// The bitmap of an image (a copy); used by image loading.
Handle CreateBitmapFromImage(const QImage& image);
QImage imageOf(Handle bitmap);

} // namespace gdi
