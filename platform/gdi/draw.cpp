#include "platform/gdi/gdi.h"

#include "platform/gdi/internal.h"

#include <QPainterPath>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace gdi {

using namespace detail;

namespace {

struct Tools {
    bool pen = false;
    COLORREF penColor = 0;
    int penWidth = 1;
    bool brush = false;
    COLORREF brushColor = 0;
};

Tools toolsOf(const DC& d) {
    Tools t;
    if (const Object* p = object(d.pen, OBJ_PEN); p && p->style != PS_NULL) {
        t.pen = true;
        t.penColor = p->color;
        t.penWidth = p->width;
    }
    if (const Object* b = object(d.brush, OBJ_BRUSH); b && b->style == 0) {
        t.brush = true;
        t.brushColor = b->color;
    }
    return t;
}

void normalize(int& a, int& b) {
    if (a > b)
        std::swap(a, b);
}

/// The context of `hdc` prepared for drawing a box shape, with the box's
/// corners put in order; null for an unknown handle.
DC* boxContext(Handle hdc, int& left, int& top, int& right, int& bottom) {
    DC* d = dc(hdc);
    if (!d)
        return nullptr;
    normalize(left, right);
    normalize(top, bottom);
    prepare(*d);
    return d;
}

/// The rectangle Qt's shape drawing takes for a box: right and bottom edges
/// excluded, as Windows does.
QRect shapeBox(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left - 1, bottom - top - 1);
}

/// Sets the painter's pen and brush from the context for Qt's shape drawing.
/// Shapes drawn on a rectangle (x, y, w - 1, h - 1) cover the pixels of the box
/// with the right and bottom edges excluded, as Windows does.
void applyShapeTools(DC& d, const Tools& t) {
    QPainter& p = *d.painter;
    if (t.pen) {
        QPen pen(toQColor(t.penColor));
        pen.setWidth(t.penWidth > 1 ? t.penWidth : 0);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(t.brush ? QBrush(toQColor(t.brushColor)) : QBrush(Qt::NoBrush));
}

/// Bresenham from a to b, leaving out b.
void plotLine(DC& d, QPoint a, QPoint b, COLORREF color) {
    int x = a.x();
    int y = a.y();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    const QColor c = toQColor(color);
    while (x != b.x() || y != b.y()) {
        d.painter->fillRect(QRect(x, y, 1, 1), c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

int channel(std::uint16_t c1, std::uint16_t c2, std::int64_t i, std::int64_t n) {
    const std::int64_t v = std::int64_t(c1) + (std::int64_t(c2) - std::int64_t(c1)) * i / n;
    return int(v >> 8);
}

} // namespace

bool Rectangle(Handle hdc, int left, int top, int right, int bottom) {
    DC* d = boxContext(hdc, left, top, right, bottom);
    if (!d)
        return false;
    const Tools t = toolsOf(*d);
    if (!t.pen) {
        // Without a pen the box is one pixel smaller on the right and at the bottom.
        if (t.brush)
            fillPixels(*d, QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)), t.brushColor);
        return true;
    }
    const int w = t.penWidth;
    if (t.brush)
        fillPixels(*d, QRect(QPoint(left + w, top + w), QPoint(right - w - 1, bottom - w - 1)), t.brushColor);
    if (right - left <= 0 || bottom - top <= 0)
        return true;
    fillPixels(*d, QRect(left, top, right - left, std::min(w, bottom - top)), t.penColor);
    fillPixels(*d, QRect(left, std::max(top, bottom - w), right - left, std::min(w, bottom - top)),
               t.penColor);
    fillPixels(*d, QRect(left, top, std::min(w, right - left), bottom - top), t.penColor);
    fillPixels(*d, QRect(std::max(left, right - w), top, std::min(w, right - left), bottom - top),
               t.penColor);
    return true;
}

bool RoundRect(Handle hdc, int left, int top, int right, int bottom, int width, int height) {
    DC* d = boxContext(hdc, left, top, right, bottom);
    if (!d)
        return false;
    const Tools t = toolsOf(*d);
    // The shape covers the box without its right column and bottom row (one
    // more of each without a pen); the outline is its rim, as wide as the pen,
    // and the brush fills what lies inside the rim.
    const int grow = t.pen ? 1 : 0;
    const QRegion shape = roundRectRegion(left, top, right + grow, bottom + grow, width, height);
    QRegion inner = shape;
    if (t.pen)
        for (int i = 0; i < t.penWidth; ++i)
            inner = inner & inner.translated(1, 0) & inner.translated(-1, 0) & inner.translated(0, 1) &
                    inner.translated(0, -1);
    if (t.brush)
        for (const QRect& r : inner)
            fillPixels(*d, r, t.brushColor);
    if (t.pen)
        for (const QRect& r : shape - inner)
            fillPixels(*d, r, t.penColor);
    return true;
}

bool Ellipse(Handle hdc, int left, int top, int right, int bottom) {
    DC* d = boxContext(hdc, left, top, right, bottom);
    if (!d)
        return false;
    applyShapeTools(*d, toolsOf(*d));
    d->painter->drawEllipse(shapeBox(left, top, right, bottom));
    return true;
}

bool Chord(Handle hdc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    DC* d = boxContext(hdc, left, top, right, bottom);
    if (!d)
        return false;
    applyShapeTools(*d, toolsOf(*d));
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    // Angles counter-clockwise on the screen, where y grows downwards.
    const double a1 = std::atan2(cy - y1, x1 - cx) * 180.0 / std::numbers::pi;
    const double a2 = std::atan2(cy - y2, x2 - cx) * 180.0 / std::numbers::pi;
    double span = a2 - a1;
    while (span <= 0)
        span += 360.0;
    if (span >= 360.0) {
        // Both radial points on one ray: the chord is the whole ellipse, drawn as one.
        d->painter->drawEllipse(shapeBox(left, top, right, bottom));
        return true;
    }
    d->painter->drawChord(shapeBox(left, top, right, bottom), int(std::lround(a1 * 16)),
                          int(std::lround(span * 16)));
    return true;
}

bool Polyline(Handle hdc, const POINT* points, int count) {
    DC* d = dc(hdc);
    if (!d || !points || count < 2)
        return false;
    prepare(*d);
    const Tools t = toolsOf(*d);
    if (!t.pen)
        return true;
    for (int i = 0; i + 1 < count; ++i)
        plotLine(*d, QPoint(points[i].x, points[i].y), QPoint(points[i + 1].x, points[i + 1].y), t.penColor);
    return true;
}

bool MoveToEx(Handle hdc, int x, int y, POINT* previous) {
    DC* d = dc(hdc);
    if (!d)
        return false;
    if (previous)
        *previous = {d->current.x(), d->current.y()};
    d->current = QPoint(x, y);
    return true;
}

bool LineTo(Handle hdc, int x, int y) {
    DC* d = dc(hdc);
    if (!d)
        return false;
    const POINT pts[2] = {{d->current.x(), d->current.y()}, {x, y}};
    Polyline(hdc, pts, 2);
    d->current = QPoint(x, y);
    return true;
}

COLORREF SetPixel(Handle hdc, int x, int y, COLORREF color) {
    DC* d = dc(hdc);
    if (!d)
        return CLR_NONE;
    prepare(*d);
    fillPixels(*d, QRect(x, y, 1, 1), color);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(Handle hdc, int x, int y) {
    DC* d = dc(hdc);
    if (!d)
        return CLR_NONE;
    const auto* image = dynamic_cast<const QImage*>(d->painter->device());
    const QPoint p = d->painter->transform().map(QPoint(x, y));
    if (!image || !image->rect().contains(p))
        return CLR_NONE;
    return fromQColor(image->pixelColor(p));
}

bool FillRect(Handle hdc, const RECT& rect, Handle brush) {
    DC* d = dc(hdc);
    const Object* b = object(brush, OBJ_BRUSH);
    if (!d || !b)
        return false;
    prepare(*d);
    if (b->style == 0)
        fillPixels(*d, QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)), b->color);
    return true;
}

bool GradientFill(Handle hdc, const TRIVERTEX* vertices, std::uint32_t vertexCount, const GRADIENT_RECT* mesh,
                  std::uint32_t meshCount, std::uint32_t mode) {
    DC* d = dc(hdc);
    if (!d || !vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return false;
    prepare(*d);
    for (std::uint32_t m = 0; m < meshCount; ++m) {
        if (mesh[m].UpperLeft >= vertexCount || mesh[m].LowerRight >= vertexCount)
            return false;
        TRIVERTEX a = vertices[mesh[m].UpperLeft];
        TRIVERTEX b = vertices[mesh[m].LowerRight];
        // The colour belongs to its vertex: a reversed rectangle shades the other way.
        const bool vertical = mode == GRADIENT_FILL_RECT_V;
        if ((vertical && a.y > b.y) || (!vertical && a.x > b.x))
            std::swap(a, b);
        const int left = std::min(a.x, b.x);
        const int right = std::max(a.x, b.x);
        const int top = std::min(a.y, b.y);
        const int bottom = std::max(a.y, b.y);
        const std::int64_t n = vertical ? bottom - top : right - left;
        for (std::int64_t i = 0; i < n; ++i) {
            const COLORREF c = RGB(channel(a.Red, b.Red, i, n), channel(a.Green, b.Green, i, n),
                                   channel(a.Blue, b.Blue, i, n));
            const QRect line = vertical ? QRect(left, top + int(i), right - left, 1)
                                        : QRect(left + int(i), top, 1, bottom - top);
            fillPixels(*d, line, c);
        }
    }
    return true;
}

} // namespace gdi
