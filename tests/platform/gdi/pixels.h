#pragma once

#include "platform/gdi/gdi.h"

#include <QColor>
#include <QImage>

namespace gdi::test {

/// A white canvas to draw into.
inline QImage canvas(int w, int h, QColor fill = Qt::white) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

inline COLORREF px(const QImage& image, int x, int y) {
    return fromQColor(image.pixelColor(x, y));
}

/// Bounding box of the pixels that differ from `background`.
inline QRect inkBox(const QImage& image, COLORREF background = 0xFFFFFF) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (px(image, x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace gdi::test
