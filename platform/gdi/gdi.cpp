/*
 * Keeps pens, brushes, fonts, bitmaps and device contexts in two process-wide tables keyed by
 * numbers from one shared counter, so a number names an object or a context but not both. A
 * context wraps a QPainter whose state is saved at creation and restored at release. It holds pen,
 * brush and font handles, and each object's selectedCount tracks how many contexts hold it, which
 * DeleteObject checks before freeing. Stock objects are built on first request and never freed.
 * Drawing code calls prepare before painting so the painter gets the context's clip combined with
 * any clip it already had.
 */
#include "platform/gdi/gdi.h"

#include "platform/gdi/internal.h"

#include <QColor>
#include <QFontInfo>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace gdi {
namespace detail {

namespace {

// Numbering starts at 0x100 and only counts up, so a deleted handle is not handed out again and
// new handles stay clear of 0, which every call treats as bad.
Handle g_next = 0x100;
// A function-local static is built on first use, so stock objects created from any static
// initialiser still find the table.
std::unordered_map<Handle, Object>& objects() {
    static std::unordered_map<Handle, Object> table;
    return table;
}
std::unordered_map<Handle, std::unique_ptr<DC>>& contexts() {
    static std::unordered_map<Handle, std::unique_ptr<DC>> table;
    return table;
}

} // namespace

Handle newHandle() {
    return g_next++;
}

// A kind of 0 matches any object; otherwise a handle of another kind gives null, e.g. object(font,
// OBJ_BITMAP). The pointer stays valid across later inserts, since unordered_map does not move its
// elements.
Object* object(Handle h, int kind) {
    auto it = objects().find(h);
    if (it == objects().end() || (kind != 0 && it->second.kind != kind))
        return nullptr;
    return &it->second;
}

DC* dc(Handle h) {
    auto it = contexts().find(h);
    return it == contexts().end() ? nullptr : it->second.get();
}

// owned is null when the caller keeps the painter; scratch, when present, is the image the painter
// draws on and marks the context as one DeleteDC may free. baseClip keeps the painter's own clip
// so prepare can intersect with it.
Handle createDC(QPainter* painter, std::unique_ptr<QPainter> owned, std::unique_ptr<QImage> scratch) {
    auto d = std::make_unique<DC>();
    d->painter = painter;
    d->ownedPainter = std::move(owned);
    d->scratch = std::move(scratch);
    if (painter->hasClipping())
        d->baseClip = painter->clipRegion();
    // Paired with restore in releaseDC, so settings that prepare changes do not stay on a painter
    // the caller owns.
    painter->save();
    d->pen = GetStockObject(BLACK_PEN);
    d->brush = GetStockObject(WHITE_BRUSH);
    d->font = GetStockObject(DEFAULT_GUI_FONT);
    // All three stock ids are handled by stockObject, so object(h) is not null here.
    for (Handle h : {d->pen, d->brush, d->font})
        ++object(h)->selectedCount;
    const Handle h = newHandle();
    contexts().emplace(h, std::move(d));
    return h;
}

// An unknown handle is ignored, so releasing twice does nothing the second time.
void releaseDC(Handle h) {
    auto it = contexts().find(h);
    if (it == contexts().end())
        return;
    DC& d = *it->second;
    // Counts drop before the context goes, so these objects can then be deleted.
    for (Handle o : {d.pen, d.brush, d.font})
        if (Object* obj = object(o))
            --obj->selectedCount;
    // restore runs before end because it needs the painter still active.
    d.painter->restore();
    if (d.ownedPainter)
        d.ownedPainter->end();
    contexts().erase(it);
}

// Runs before each drawing call because the painter may be shared with code that changes these
// settings. Both clips intersect: a clip of (0,0,100,100) inside a base clip of (50,50,200,200)
// leaves the 50x50 square at (50,50).
void prepare(DC& d) {
    QPainter& p = *d.painter;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (d.clip && d.baseClip)
        p.setClipRegion(*d.clip & *d.baseClip);
    else if (d.clip)
        p.setClipRegion(*d.clip);
    else if (d.baseClip)
        p.setClipRegion(*d.baseClip);
    else
        p.setClipRegion(QRegion(), Qt::NoClip);
}

void fillPixels(DC& d, const QRect& r, COLORREF color) {
    if (r.isEmpty())
        return;
    d.painter->fillRect(r, toQColor(color));
}

} // namespace detail

using namespace detail;

// Alpha is always opaque; e.g. 0x0000FF gives pure red.
QColor toQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF fromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

// --- device contexts -------------------------------------------------------

PaintDC::PaintDC(QPaintDevice* device) {
    auto painter = std::make_unique<QPainter>(device);
    QPainter* raw = painter.get();
    m_handle = createDC(raw, std::move(painter), nullptr);
}

PaintDC::PaintDC(QPainter& painter) {
    m_handle = createDC(&painter, nullptr, nullptr);
}

PaintDC::~PaintDC() {
    releaseDC(m_handle);
}

// The argument is not used; drawing lands on a transparent 64x64 scratch image and never reaches a
// screen.
Handle CreateCompatibleDC(Handle) {
    auto image = std::make_unique<QImage>(64, 64, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    auto painter = std::make_unique<QPainter>(image.get());
    QPainter* raw = painter.get();
    return createDC(raw, std::move(painter), std::move(image));
}

// Only contexts with a scratch image are released here; a PaintDC handle answers false and is
// released by its destructor.
bool DeleteDC(Handle hdc) {
    DC* d = dc(hdc);
    if (!d || !d->scratch)
        return false;
    releaseDC(hdc);
    return true;
}

bool IsDC(Handle hdc) {
    return dc(hdc) != nullptr;
}

// --- objects ---------------------------------------------------------------

namespace {

// An empty face name becomes Tahoma. A negative height gives its magnitude in pixels, a positive
// one is used as is and 0 gives 12, so -11 yields 11 px. A weight at or below 0 is Normal; others
// are clamped to 1..1000.
QFont fontFromLogfont(const LOGFONT& lf) {
    QFont f(lf.lfFaceName.isEmpty() ? QStringLiteral("Tahoma") : lf.lfFaceName);
    const int h = lf.lfHeight;
    f.setPixelSize(h < 0 ? -h : (h > 0 ? h : 12));
    f.setWeight(lf.lfWeight <= 0 ? QFont::Normal : QFont::Weight(std::clamp<int>(lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == 3) // NONANTIALIASED_QUALITY
        f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Cached by id, so each id builds one object and later calls answer the same handle; an unknown id
// answers 0 and is not cached. The stock flag makes DeleteObject answer true without erasing.
Handle stockObject(int which) {
    static std::unordered_map<int, Handle> stock;
    auto it = stock.find(which);
    if (it != stock.end())
        return it->second;
    Object o;
    o.stock = true;
    switch (which) {
    case WHITE_BRUSH:
        o.kind = OBJ_BRUSH;
        o.color = 0xFFFFFF;
        break;
    case BLACK_BRUSH:
        o.kind = OBJ_BRUSH;
        o.color = 0;
        break;
    case NULL_BRUSH:
        o.kind = OBJ_BRUSH;
        o.style = 1;
        break;
    case WHITE_PEN:
        o.kind = OBJ_PEN;
        o.color = 0xFFFFFF;
        o.width = 1;
        break;
    case BLACK_PEN:
        o.kind = OBJ_PEN;
        o.color = 0;
        o.width = 1;
        break;
    case NULL_PEN:
        o.kind = OBJ_PEN;
        o.style = PS_NULL;
        break;
    case DEFAULT_GUI_FONT:
        o.kind = OBJ_FONT;
        o.logfont.lfHeight = -11;
        o.logfont.lfWeight = 400;
        o.logfont.lfFaceName = QStringLiteral("Tahoma");
        o.font = fontFromLogfont(o.logfont);
        break;
    default:
        return 0;
    }
    const Handle h = addObject(std::move(o));
    stock.emplace(which, h);
    return h;
}

} // namespace

Handle detail::addObject(Object o) {
    const Handle h = newHandle();
    objects().emplace(h, std::move(o));
    return h;
}

Handle GetStockObject(int which) {
    return stockObject(which);
}

int liveObjectCount() {
    int n = 0;
    for (const auto& [h, o] : objects())
        if (!o.stock)
            ++n;
    return n;
}

// Contexts are looked up first and answer OBJ_DC.
int GetObjectType(Handle h) {
    if (dc(h))
        return OBJ_DC;
    const Object* o = object(h);
    return o ? o->kind : 0;
}

// A region is never stored in a slot: it goes to SelectClipRgn, whose region kind is answered as a
// Handle. Bitmaps fall to the default and answer 0.
Handle SelectObject(Handle hdc, Handle h) {
    DC* d = dc(hdc);
    Object* o = object(h);
    if (!d || !o)
        return 0;
    Handle* slot = nullptr;
    switch (o->kind) {
    case OBJ_PEN:
        slot = &d->pen;
        break;
    case OBJ_BRUSH:
        slot = &d->brush;
        break;
    case OBJ_FONT:
        slot = &d->font;
        break;
    case OBJ_REGION:
        return Handle(SelectClipRgn(hdc, h));
    default:
        return 0;
    }
    // Reselecting the current object drops and then raises its count, leaving it unchanged.
    const Handle previous = *slot;
    if (Object* old = object(previous))
        --old->selectedCount;
    *slot = h;
    ++o->selectedCount;
    return previous;
}

Handle GetCurrentObject(Handle hdc, int kind) {
    const DC* d = dc(hdc);
    if (!d)
        return 0;
    switch (kind) {
    case OBJ_PEN:
        return d->pen;
    case OBJ_BRUSH:
        return d->brush;
    case OBJ_FONT:
        return d->font;
    default:
        return 0;
    }
}

// Checks run in order: unknown answers false, stock answers true and stays, selected anywhere
// answers false.
bool DeleteObject(Handle h) {
    auto it = objects().find(h);
    if (it == objects().end())
        return false;
    if (it->second.stock)
        return true;
    if (it->second.selectedCount > 0)
        return false;
    objects().erase(it);
    return true;
}

// A width below 1 becomes 1, e.g. 0 gives a one-pixel pen; the style is stored unchecked.
Handle CreatePen(int style, int width, COLORREF color) {
    Object o;
    o.kind = OBJ_PEN;
    o.style = style;
    o.width = width < 1 ? 1 : width;
    o.color = color;
    return addObject(std::move(o));
}

Handle CreateSolidBrush(COLORREF color) {
    Object o;
    o.kind = OBJ_BRUSH;
    o.color = color;
    return addObject(std::move(o));
}

// The Qt font is built once here, and fontOf hands out copies of it.
Handle CreateFontIndirect(const LOGFONT& lf) {
    Object o;
    o.kind = OBJ_FONT;
    o.logfont = lf;
    o.font = fontFromLogfont(lf);
    return addObject(std::move(o));
}

bool GetLogFont(Handle font, LOGFONT& out) {
    const Object* o = object(font, OBJ_FONT);
    if (!o)
        return false;
    out = o->logfont;
    return true;
}

QFont fontOf(Handle font) {
    const Object* o = object(font, OBJ_FONT);
    return o ? o->font : QFont();
}

Handle CreateBitmapFromImage(const QImage& image) {
    if (image.isNull())
        return 0;
    Object o;
    o.kind = OBJ_BITMAP;
    // Stored as ARGB32 so the image-list code can read pixels as QRgb.
    o.image = image.convertToFormat(QImage::Format_ARGB32);
    return addObject(std::move(o));
}

QImage imageOf(Handle bitmap) {
    const Object* o = object(bitmap, OBJ_BITMAP);
    return o ? o->image : QImage();
}

// --- context state ---------------------------------------------------------

int SetBkMode(Handle hdc, int mode) {
    DC* d = dc(hdc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(d->bkMode, mode);
}

int GetBkMode(Handle hdc) {
    const DC* d = dc(hdc);
    return d ? d->bkMode : 0;
}

COLORREF SetBkColor(Handle hdc, COLORREF color) {
    DC* d = dc(hdc);
    return d ? std::exchange(d->bkColor, color) : CLR_NONE;
}

COLORREF GetBkColor(Handle hdc) {
    const DC* d = dc(hdc);
    return d ? d->bkColor : CLR_NONE;
}

COLORREF SetTextColor(Handle hdc, COLORREF color) {
    DC* d = dc(hdc);
    return d ? std::exchange(d->textColor, color) : CLR_NONE;
}

COLORREF GetTextColor(Handle hdc) {
    const DC* d = dc(hdc);
    return d ? d->textColor : CLR_NONE;
}

// --- arithmetic ------------------------------------------------------------

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0)
        return -1;
    const std::int64_t p = std::int64_t(a) * std::int64_t(b);
    const bool negative = (p < 0) != (c < 0);
    const std::uint64_t up = p < 0 ? std::uint64_t(-(p + 1)) + 1 : std::uint64_t(p);
    // Widening before negating lets c = INT32_MIN become 2^31 without overflow.
    const std::uint64_t uc = c < 0 ? std::uint64_t(-(std::int64_t(c))) : std::uint64_t(c);
    // Rounds the magnitude half up, which is half away from zero on the signed value.
    const std::uint64_t rounded = (up % uc) * 2 >= uc ? up / uc + 1 : up / uc;
    // A negative result may reach 2^31 because INT32_MIN is -2^31; a positive one stops at 2^31 -
    // 1.
    if (rounded > (negative ? std::uint64_t(1) << 31 : (std::uint64_t(1) << 31) - 1))
        return -1;
    return negative ? std::int32_t(-std::int64_t(rounded)) : std::int32_t(rounded);
}

} // namespace gdi
