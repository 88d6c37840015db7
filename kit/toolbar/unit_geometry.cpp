/*
 * Holds a widget's geometry in layout units so reads return what was set rather than a pixel round
 * trip; each setter takes the current units, changes one part and applies the whole rectangle.
 */
#include "kit/toolbar/unit_geometry.h"

#include "platform/ui/units.h"

#include <QWidget>

// Stored units hold only while the widget still has the pixels they were applied as; otherwise
// they follow its current pixels.
QRect UnitGeometry::units() const {
    const QRect now = m_widget.geometry();
    return now == m_pixels ? m_units : ui::pixelsToUnits(now);
}

void UnitGeometry::apply(const QRect& units) {
    m_units = units;
    m_pixels = ui::unitsToPixels(units);
    m_widget.setGeometry(m_pixels);
    // setGeometry may be refused in part (a minimum size); then the pixels rule.
    if (m_widget.geometry() != m_pixels)
        m_pixels = QRect();
}

void UnitGeometry::setX(int x) {
    QRect u = units();
    u.moveLeft(x);
    apply(u);
}

void UnitGeometry::setY(int y) {
    QRect u = units();
    u.moveTop(y);
    apply(u);
}

void UnitGeometry::setWidth(int width) {
    QRect u = units();
    u.setWidth(width);
    apply(u);
}

void UnitGeometry::setHeight(int height) {
    QRect u = units();
    u.setHeight(height);
    apply(u);
}

void UnitGeometry::move(int x, int y) {
    QRect u = units();
    u.moveTo(x, y);
    apply(u);
}

void UnitGeometry::resize(int width, int height) {
    QRect u = units();
    u.setSize(QSize(width, height));
    apply(u);
}
