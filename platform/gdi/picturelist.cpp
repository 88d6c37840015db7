/*
 * Keeps the pictures of a list view in one image list of a fixed size. The constructor creates the
 * image list (32-bit colour, growing by 16) and the destructor destroys it, so the handle lasts as
 * long as the object. AddLargePicture finds and reads the file, turns opaque mask-coloured pixels
 * transparent, scales the image to the list's size and passes it to add. add copies the image into
 * the image list through a temporary bitmap.
 */
#include "platform/gdi/picturelist.h"

#include "platform/gdi/imagelist.h"
#include "platform/gdi/picture.h"

#include <QImage>
#include <QImageReader>

namespace gdi {

PictureList::PictureList(int width, int height, COLORREF mask)
    : m_width(width), m_height(height), m_mask(mask),
      m_list(ImageList_Create(width, height, ILC_COLOR32, 0, 16)) {}

PictureList::~PictureList() {
    ImageList_Destroy(m_list);
}

int PictureList::add(const QImage& image) {
    const Handle bitmap = CreateBitmapFromImage(image);
    const int index = ImageList_Add(m_list, bitmap, 0);
    // The image list keeps its own copy, so the temporary bitmap is deleted at once and no object
    // is left behind.
    DeleteObject(bitmap);
    // Image-list indices count from 0, but picture numbers count from 1: index 0 answers 1, and a
    // failed add (-1) stays -1.
    return index < 0 ? -1 : index + 1;
}

int PictureList::AddLargePicture(const QString& name) {
    const QString path = findPicture(name);
    if (path.isEmpty())
        return -1;
    QImage image = QImageReader(path).read();
    if (image.isNull())
        return -1;
    // The mask goes before the scaling, which would blur the mask colour into its neighbours.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = qRgb(GetRValue(m_mask), GetGValue(m_mask), GetBValue(m_mask));
    // Only fully opaque pixels whose RGB equals the mask become 0, transparent black. With the
    // default mask, RGB(192,192,192) at alpha 255 is cleared, while the same colour at alpha 128
    // stays.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) == 255 && (line[x] & 0xFFFFFF) == (mask & 0xFFFFFF))
                line[x] = 0;
    }
    // Scaling ignores the aspect ratio, so each picture fills exactly width by height.
    if (image.size() != QSize(m_width, m_height))
        image = image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return add(image);
}

int PictureList::AddBlankPicture() {
    QImage blank(m_width, m_height, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return add(blank);
}

int PictureList::DeleteLargePictures() {
    // -1 removes every image but keeps the image list, so the handle from imageList() stays the
    // same.
    ImageList_Remove(m_list, -1);
    return 1;
}

int PictureList::DeleteSmallPictures() {
    return 1;
}

int PictureList::count() const {
    return ImageList_GetImageCount(m_list);
}

} // namespace gdi
