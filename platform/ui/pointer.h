#pragma once

class QWidget;

/// Where the mouse pointer is, relative to a control's top-left corner, in
/// layout units (x across, y down); negative or beyond the control's size when
/// the pointer is outside it. A missing control answers 0.
namespace ui {

int PointerX(const QWidget* control);
int PointerY(const QWidget* control);

} // namespace ui
