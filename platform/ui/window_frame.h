#pragma once

#include <QSize>
#include <Qt>

class QDialog;
class QWidget;

/// The frames of the program's windows. The layout gives every window's size as
/// its outer size in units, frame and title bar included; the window manager
/// draws the frame here, so a window asks for the client area that is left.
namespace ui {

/// The client area of a window with a title bar whose outer size is `widthUnits`
/// by `heightUnits`: the size in pixels less a one-pixel frame on each side and
/// a 23-pixel title bar. The one rule for every window of the program.
QSize windowClientSize(int widthUnits, int heightUnits);

/// The frame of a response window: a title bar with a close box only, no
/// minimise or maximise box.
Qt::WindowFlags responseWindowFlags();

/// Makes `dialog` a response window of the given outer size: modal, framed by
/// responseWindowFlags(), and fixed at windowClientSize().
void setupResponseWindow(QDialog* dialog, int widthUnits, int heightUnits);

/// Fixes `window` at windowClientSize() (for windows that are not response windows).
void setWindowSize(QWidget* window, int widthUnits, int heightUnits);

} // namespace ui
