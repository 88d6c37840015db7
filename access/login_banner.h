#pragma once

#include "platform/dw/views/picture_banner.h"

namespace accessctl {

/// The login window's banner control: shows the external object `d_login`,
/// the banner picture across the whole control and the object's detail texts
/// over it.
class LoginBanner : public dw::PictureBanner {
    Q_OBJECT
public:
    explicit LoginBanner(QWidget* parent = nullptr);

protected:
    void drawTexts(QPainter& painter, const QFont& font) override;
};

} // namespace accessctl
