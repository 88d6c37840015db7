/*
 * Paints the picture stretched across the control, then the subclass's texts over it in the
 * definition's font. The row store is built from the same definition. Nothing is painted until the
 * store holds a row, so InsertRow repaints at once.
 */
#include "platform/dw/views/picture_banner.h"

#include "platform/ui/fonts.h"

#include <QPainter>

namespace dw {

PictureBanner::PictureBanner(const DataWindowDefinition& definition, const QString& pictureFile,
                             QWidget* parent)
    : QWidget(parent), m_store(definition) {
    m_picture.load(pictureFile);
}

long PictureBanner::InsertRow(long beforeRow) {
    // The repaint follows straight away because paintEvent skips drawing while the store has no
    // row.
    const long row = m_store.InsertRow(beforeRow);
    update();
    return row;
}

void PictureBanner::paintEvent(QPaintEvent*) {
    if (m_store.RowCount() < 1)
        return;
    QPainter painter(this);
    // Smooth scaling is used because the picture is stretched to the control's whole rectangle
    // whatever its aspect ratio.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_picture.isNull())
        painter.drawPixmap(rect(), m_picture);
    const DataWindowDefinition& def = m_store.definition();
    const QFont font = ui::makeFont(def.fontFace, def.fontPoints);
    painter.setFont(font);
    drawTexts(painter, font);
}

} // namespace dw
