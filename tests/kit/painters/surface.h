#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/imagelist.h"

#include "tests/platform/gdi/pixels.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace painters::test {

/// A control of the given size (the painter reads its client rectangle) and a
/// white image of the same size that the painter draws into through a context.
class Surface {
public:
    Surface(int w, int h, QColor fill = Qt::white) : m_image(gdi::test::canvas(w, h, fill)) {
        widget.resize(w, h);
        m_dc = std::make_unique<gdi::PaintDC>(&m_image);
    }
    std::int32_t dc() const { return std::int32_t(m_dc->handle()); }
    /// Ends the paint and answers the picture.
    const QImage& picture() {
        m_dc.reset();
        return m_image;
    }

    QWidget widget;

private:
    QImage m_image;
    std::unique_ptr<gdi::PaintDC> m_dc;
};

using gdi::test::inkBox;
using gdi::test::px;

/// An image list of one solid green picture of `size` pixels square.
class Pictures {
public:
    explicit Pictures(int size = 16) : m_list(gdi::ImageList_Create(size, size, gdi::ILC_COLOR32, 0, 1)) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(QColor(0, 255, 0));
        const gdi::Handle bitmap = gdi::CreateBitmapFromImage(image);
        gdi::ImageList_Add(m_list, bitmap, 0);
        gdi::DeleteObject(bitmap);
    }
    ~Pictures() { gdi::ImageList_Destroy(m_list); }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;
    std::int32_t handle() const { return std::int32_t(m_list); }

private:
    gdi::Handle m_list;
};

} // namespace painters::test
