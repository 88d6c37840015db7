#include "records/window_support.h"

#include "platform/ui/fonts.h"
#include "platform/ui/units.h"

#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace records {

namespace {
// The frame around a dialog's client area and its title bar, in pixels.
constexpr int kFrame = 4;
constexpr int kTitleBar = 23;
} // namespace

QFont windowFont() {
    return ui::makeFont(QStringLiteral("微软雅黑"), 10);
}

QSize clientSizeForUnits(int widthUnits, int heightUnits) {
    const QSize outer = ui::unitsToPixels(QSize(widthUnits, heightUnits));
    return {outer.width() - 2 * kFrame, outer.height() - 2 * kFrame - kTitleBar};
}

void placeUnits(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ui::unitRect(x, y, width, height));
}

QPushButton* makeButton(QWidget* parent, const QString& caption, int x, int y, int width, int height) {
    auto* button = new QPushButton(caption, parent);
    button->setFont(windowFont());
    button->setAutoDefault(false);
    button->setDefault(false);
    placeUnits(button, x, y, width, height);
    return button;
}

void setBackground(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace records
