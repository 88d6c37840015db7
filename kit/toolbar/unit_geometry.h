#pragma once

#include <QRect>

class QWidget;

/// A control's position and size in layout units, as its owner set them. Reading
/// them back gives exactly the values set (not their round trip through whole
/// pixels); once the widget is moved or sized in pixels from elsewhere, the units
/// follow the pixels again.
class UnitGeometry {
public:
    explicit UnitGeometry(QWidget& widget) : m_widget(widget) {}

    int x() const { return units().x(); }
    int y() const { return units().y(); }
    int width() const { return units().width(); }
    int height() const { return units().height(); }
    void setX(int x);
    void setY(int y);
    void setWidth(int width);
    void setHeight(int height);
    void move(int x, int y);
    void resize(int width, int height);

private:
    QRect units() const;
    void apply(const QRect& units);

    QWidget& m_widget;
    QRect m_units;
    QRect m_pixels; // what m_units stood for when they were set
};
