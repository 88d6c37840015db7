/*
 * Keeps image lists in a table of their own, keyed by handles from the shared counter, each with a
 * fixed cell size and a list of ARGB32 images. Bitmaps enter through imageOf, are scaled to the
 * cell size and copied in; drawing optionally crops, blends toward a colour and fills a background
 * before painting on a device context. LoadImage turns picture files into bitmap objects, which
 * DestroyIcon and DestroyCursor free through DeleteObject. List handles are absent from the object
 * table, so GetObjectType answers 0 for them.
 */
#include "platform/gdi/imagelist.h"

#include "platform/gdi/internal.h"

#include <QImageReader>

#include <unordered_map>

namespace gdi {

using namespace detail;

namespace {

// Every image is stored at size, since ImageList_Add scales anything else to it.
struct ImageList {
    QSize size;
    QList<QImage> images;
};

std::unordered_map<Handle, ImageList>& lists() {
    static std::unordered_map<Handle, ImageList> table;
    return table;
}

ImageList* list(Handle h) {
    auto it = lists().find(h);
    return it == lists().end() ? nullptr : &it->second;
}

// Weighted average in 256ths, rounded; e.g. c=201, f=0, weight 128 gives (25728 + 128) / 256 =
// 101.
int mix(int c, int f, int weight256) {
    return (c * (256 - weight256) + f * weight256 + 128) / 256;
}

} // namespace

// Flags and the two counts are not used; a size of 0 or less is refused with 0.
Handle ImageList_Create(int cx, int cy, std::uint32_t, int, int) {
    if (cx <= 0 || cy <= 0)
        return 0;
    const Handle h = newHandle();
    lists().emplace(h, ImageList{QSize(cx, cy), {}});
    return h;
}

// True only for an existing list; its images go with it.
bool ImageList_Destroy(Handle himl) {
    return lists().erase(himl) > 0;
}

// The mask is not used. The image is scaled ignoring aspect ratio, e.g. 32x32 into a 16x16 cell,
// and stored as its own copy, so the bitmap can be deleted afterwards. Answers the new index, or
// -1 for a bad list or bitmap.
int ImageList_Add(Handle himl, Handle bitmap, Handle) {
    ImageList* l = list(himl);
    const QImage image = imageOf(bitmap);
    if (!l || image.isNull())
        return -1;
    QImage copy = image.size() == l->size
                      ? image
                      : image.scaled(l->size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    l->images.append(copy.convertToFormat(QImage::Format_ARGB32));
    return int(l->images.size()) - 1;
}

// -1 clears the list; removing one image shifts every later index down by one.
bool ImageList_Remove(Handle himl, int index) {
    ImageList* l = list(himl);
    if (!l || index < -1 || index >= l->images.size())
        return false;
    if (index == -1)
        l->images.clear();
    else
        l->images.removeAt(index);
    return true;
}

int ImageList_GetImageCount(Handle himl) {
    const ImageList* l = list(himl);
    return l ? int(l->images.size()) : 0;
}

bool ImageList_GetIconSize(Handle himl, int& cx, int& cy) {
    const ImageList* l = list(himl);
    if (!l)
        return false;
    cx = l->size.width();
    cy = l->size.height();
    return true;
}

QImage ImageList_GetImage(Handle himl, int index) {
    const ImageList* l = list(himl);
    if (!l || index < 0 || index >= l->images.size())
        return QImage();
    return l->images[index];
}

// dx and dy of 0 draw the whole image; CLR_DEFAULT means no background fill.
bool ImageList_Draw(Handle himl, int index, Handle hdc, int x, int y, std::uint32_t style) {
    return ImageList_DrawEx(himl, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

bool ImageList_DrawEx(Handle himl, int index, Handle hdc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF foreground, std::uint32_t style) {
    DC* d = dc(hdc);
    QImage image = ImageList_GetImage(himl, index);
    if (!d || image.isNull())
        return false;
    // Crops from the top-left corner; a side of 0 or less keeps that side's full length.
    if (dx > 0 || dy > 0)
        image = image.copy(0, 0, dx > 0 ? dx : image.width(), dy > 0 ? dy : image.height());
    // ILD_BLEND50 wins when both blend flags are set.
    const int weight = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
    if (weight > 0) {
        // The highlight colour stands in for CLR_DEFAULT, as in the common controls.
        const COLORREF f = foreground == CLR_DEFAULT ? RGB(0, 120, 215) : foreground;
        for (int row = 0; row < image.height(); ++row) {
            // scanLine on a non-const image detaches it, so the copy in the list is not changed.
            auto* px = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int col = 0; col < image.width(); ++col)
                px[col] = qRgba(mix(qRed(px[col]), GetRValue(f), weight),
                                mix(qGreen(px[col]), GetGValue(f), weight),
                                mix(qBlue(px[col]), GetBValue(f), weight), qAlpha(px[col]));
        }
    }
    prepare(*d);
    // CLR_NONE, CLR_DEFAULT and ILD_TRANSPARENT all skip the fill.
    if (background != CLR_NONE && background != CLR_DEFAULT && !(style & ILD_TRANSPARENT))
        fillPixels(*d, QRect(QPoint(x, y), image.size()), background);
    d->painter->drawImage(QPoint(x, y), image);
    return true;
}

int liveImageListCount() {
    return int(lists().size());
}

// Only loading from a file is handled; anything else answers 0. Every type, icons and cursors
// included, ends up as an OBJ_BITMAP object. The image is scaled only when both cx and cy are
// positive and differ from its size.
Handle LoadImage(const QString& path, int type, int cx, int cy, std::uint32_t flags) {
    if (!(flags & LR_LOADFROMFILE) || path.isEmpty())
        return 0;
    QImageReader reader(path);
    // Icons and cursors must be what they claim; a bitmap is any picture file.
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        const QByteArray format = reader.format().toLower();
        if (format != "ico" && format != "cur")
            return 0;
    }
    QImage image = reader.read();
    if (image.isNull())
        return 0;
    if (cx > 0 && cy > 0 && image.size() != QSize(cx, cy))
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return CreateBitmapFromImage(image);
}

// Other kinds are refused, so a pen handle passed here is not deleted. Bitmaps cannot be selected
// into a context, so DeleteObject does not refuse them as selected.
bool DestroyIcon(Handle icon) {
    return object(icon, OBJ_BITMAP) && DeleteObject(icon);
}
bool DestroyCursor(Handle cursor) {
    return DestroyIcon(cursor);
}

} // namespace gdi
