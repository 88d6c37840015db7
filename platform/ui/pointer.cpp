/*
 * Reads the global cursor position, maps it into the control's own pixel coordinates and converts
 * each axis to layout units.
 */
#include "platform/ui/pointer.h"

#include "platform/ui/units.h"

#include <QCursor>
#include <QWidget>

namespace ui {

int PointerX(const QWidget* control) {
    return control ? pixelsToUnitsX(control->mapFromGlobal(QCursor::pos()).x()) : 0;
}

int PointerY(const QWidget* control) {
    return control ? pixelsToUnitsY(control->mapFromGlobal(QCursor::pos()).y()) : 0;
}

} // namespace ui
