#pragma once

#include "platform/dw/datastore.h"

#include <QPixmap>
#include <QWidget>

namespace accessctl {

/// The login window's banner control: shows the external object `d_login`. The
/// DataWindow layer has no picture objects, so this control draws the object's
/// layout itself: the banner picture across the whole control and the object's
/// detail texts over it. Like the runtime's control, it shows its layout only
/// once the object holds a row.
class LoginBanner : public QWidget {
    Q_OBJECT
public:
    explicit LoginBanner(QWidget* parent = nullptr);

    /// Appends (0) or inserts a row; answers its number, or -1.
    long InsertRow(long beforeRow);
    long RowCount() const { return m_store.RowCount(); }
    dw::DataStore& store() { return m_store; }

    /// Whether the banner picture could be loaded.
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    dw::DataStore m_store;
    QPixmap m_picture;
};

} // namespace accessctl
