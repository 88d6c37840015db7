#include "platform/ui/window_frame.h"

#include "platform/ui/units.h"

#include <QDialog>

namespace ui {

namespace {
// What the frame takes from a window's outer size, in pixels.
constexpr int kFrame = 1;
constexpr int kTitleBar = 23;
} // namespace

QSize windowClientSize(int widthUnits, int heightUnits) {
    const QSize outer = unitsToPixels(QSize(widthUnits, heightUnits));
    return {outer.width() - 2 * kFrame, outer.height() - 2 * kFrame - kTitleBar};
}

Qt::WindowFlags responseWindowFlags() {
    // CustomizeWindowHint turns the window manager's default buttons off, so
    // that only the hints named here are asked for.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void setupResponseWindow(QDialog* dialog, int widthUnits, int heightUnits) {
    dialog->setWindowFlags(responseWindowFlags());
    dialog->setModal(true);
    setWindowSize(dialog, widthUnits, heightUnits);
}

void setWindowSize(QWidget* window, int widthUnits, int heightUnits) {
    window->setFixedSize(windowClientSize(widthUnits, heightUnits));
}

} // namespace ui
