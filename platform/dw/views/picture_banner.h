#pragma once

#include "platform/dw/datastore.h"

#include <QPixmap>
#include <QWidget>

class QFont;
class QPainter;

namespace dw {

/// A control showing a display-only DataWindow object that lies over a picture.
/// The DataWindow layer has no picture objects, so the control draws the object
/// itself: the picture across the whole control, then the object's texts as the
/// subclass lays them out, in the object's font. Like the runtime's control, it
/// shows its layout only once the object holds a row. A picture that cannot be
/// loaded leaves the background empty.
class PictureBanner : public QWidget {
public:
    /// Appends (0) or inserts a row; answers its number, or -1.
    long InsertRow(long beforeRow);
    long RowCount() const { return m_store.RowCount(); }
    DataStore& store() { return m_store; }

    /// Whether the picture could be loaded.
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    PictureBanner(const DataWindowDefinition& definition, const QString& pictureFile, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;

    /// Draws the object's texts over the picture; `painter` already holds `font`,
    /// the object's font.
    virtual void drawTexts(QPainter& painter, const QFont& font) = 0;

    DataStore m_store;

private:
    QPixmap m_picture;
};

} // namespace dw
