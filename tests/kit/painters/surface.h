#pragma once

#include "platform/gdi/gdi.h"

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

} // namespace painters::test
