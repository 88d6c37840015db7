/*
 * Builds and queries region objects kept in the shared handle table. Each Create function turns
 * its shape into a QRegion of whole pixels and stores it through addRegion; CombineRgn,
 * PtInRegion, GetRgnBox and regionOf read those QRegions back by handle. Rounded rectangles and
 * polygons are scanned row by row at pixel centres, so a pixel belongs to the region when its
 * centre lies inside the shape. FillRgn paints a region through a context's clip, and
 * SelectClipRgn copies a region into a context as its clip.
 */
#include "platform/gdi/gdi.h"

#include "platform/gdi/internal.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace gdi {

using namespace detail;

namespace {

// Wraps the region in a new object of kind OBJ_REGION and answers its handle.
Handle addRegion(QRegion region) {
    Object o;
    o.kind = OBJ_REGION;
    o.region = std::move(region);
    return addObject(std::move(o));
}

// NULLREGION when there are no pixels, SIMPLEREGION when the region is one rectangle,
// COMPLEXREGION otherwise.
int kindOf(const QRegion& r) {
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

/// First pixel whose centre lies at or right of x.
int firstPixelFrom(double x) {
    // Pixel i has its centre at i + 0.5, so the first pixel whose centre is at or right of x is
    // ceil(x - 0.5). For x = 2.5 this gives 2, and for x = 2.6 it gives 3.
    return int(std::ceil(x - 0.5));
}

} // namespace

Handle CreateRectRgn(int left, int top, int right, int bottom) {
    // Corners given in the wrong order are swapped, so the result is the same either way; right
    // and bottom are exclusive, so (0,0,10,5) covers 10 by 5 pixels.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return addRegion(QRegion(QRect(left, top, right - left, bottom - top)));
}

QRegion detail::roundRectRegion(int left, int top, int right, int bottom, int width, int height) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // The region covers [left, right - 1) x [top, bottom - 1).
    const double l = left;
    // r and b, one less than the arguments, are the shape's edges as coordinates, which leaves out
    // the right column and the bottom row.
    const double r = right - 1;
    const double t = top;
    const double b = bottom - 1;
    // Each radius is half the ellipse size, capped at half the side so the corners cannot overlap.
    // For (0,0,11,11) with width 20, r - l is 10, so rx is 5.
    const double rx = std::min(std::abs(width) / 2.0, (r - l) / 2.0);
    const double ry = std::min(std::abs(height) / 2.0, (b - t) / 2.0);
    // Radii under one pixel, or a shape with no inside, give a plain rectangle one column and one
    // row smaller than the arguments, with its size never below zero.
    if (rx < 1.0 || ry < 1.0 || r <= l || b <= t)
        return QRegion(QRect(left, top, std::max(0, right - 1 - left), std::max(0, bottom - 1 - top)));
    QList<QRect> rows;
    for (int y = top; y < bottom - 1; ++y) {
        // Each row is sampled at its pixel centre. ey is how far that centre lies into a corner
        // band; rows between the top and bottom bands keep ey at 0 and span the full width.
        const double cy = y + 0.5;
        double ey = 0;
        if (cy < t + ry)
            ey = t + ry - cy;
        else if (cy > b - ry)
            ey = cy - (b - ry);
        // dx is how far the ellipse pulls the row in from each side: the whole rx at the band's
        // outer edge (ey = ry), and 0 at its inner edge. The max keeps the sqrt argument from
        // going negative through rounding.
        const double dx = ey > 0 ? rx - rx * std::sqrt(std::max(0.0, 1.0 - (ey / ry) * (ey / ry))) : 0.0;
        const int x0 = firstPixelFrom(l + dx);
        // Both ends use the same centre rule, so x1 is the first pixel outside the row and the
        // span is [x0, x1).
        const int x1 = firstPixelFrom(r - dx); // exclusive
        if (x1 > x0)
            rows.append(QRect(x0, y, x1 - x0, 1));
    }
    QRegion region;
    // Each row is one rectangle, appended top to bottom, which is the sorted, non-overlapping
    // order setRects expects.
    region.setRects(rows.constData(), int(rows.size()));
    return region;
}

Handle CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    return addRegion(roundRectRegion(left, top, right, bottom, width, height));
}

Handle CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Null points, or fewer than three, still give a region object, an empty one, rather than an
    // error.
    if (!points || count < 3)
        return addRegion(QRegion());
    int ymin = points[0].y;
    int ymax = points[0].y;
    for (int i = 1; i < count; ++i) {
        ymin = std::min(ymin, points[i].y);
        ymax = std::max(ymax, points[i].y);
    }
    QList<QRect> rows;
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Crossing> xs;
    // Rows run from ymin to ymax - 1, with row y sampled at y + 0.5, so a row is filled only where
    // the polygon covers that row's centre line.
    for (int y = ymin; y < ymax; ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const POINT a = points[i];
            const POINT b = points[(i + 1) % count];
            // A horizontal edge never crosses a sample line, and it would divide by zero below.
            if (a.y == b.y)
                continue;
            const double lo = std::min(a.y, b.y);
            const double hi = std::max(a.y, b.y);
            // Vertices are whole numbers and sy lies halfway between them, so sy never meets a
            // vertex, and each edge that crosses the row is counted exactly once.
            if (sy < lo || sy >= hi)
                continue;
            const double x = a.x + (sy - a.y) * double(b.x - a.x) / double(b.y - a.y);
            // dir is +1 for an edge going down and -1 for one going up; the winding rule sums
            // these from the left.
            xs.push_back({x, b.y > a.y ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += xs[i].dir;
            // WINDING fills a span when the sum of directions to its left is non-zero. Any other
            // mode fills every other span: crossings at 1, 3, 5 and 7 fill [1,3) and [5,7).
            const bool inside = fillMode == WINDING ? winding != 0 : (i % 2 == 0);
            if (!inside)
                continue;
            const int x0 = firstPixelFrom(xs[i].x);
            const int x1 = firstPixelFrom(xs[i + 1].x);
            if (x1 > x0)
                rows.append(QRect(x0, y, x1 - x0, 1));
        }
    }
    QRegion region;
    // Adding each span in turn accepts spans in any order and merges spans that touch, which
    // setRects would not allow.
    for (const QRect& r : rows)
        region += r;
    return addRegion(region);
}

int CombineRgn(Handle dest, Handle src1, Handle src2, int mode) {
    Object* d = object(dest, OBJ_REGION);
    const Object* a = object(src1, OBJ_REGION);
    const Object* b = object(src2, OBJ_REGION);
    // RGN_COPY needs only the first source, so src2 may be 0 for it; every other mode needs all
    // three regions.
    if (!d || !a || (mode != RGN_COPY && !b))
        return RGN_ERROR;
    switch (mode) {
    case RGN_AND:
        d->region = a->region & b->region;
        break;
    case RGN_OR:
        d->region = a->region | b->region;
        break;
    case RGN_XOR:
        d->region = a->region ^ b->region;
        break;
    case RGN_DIFF:
        d->region = a->region - b->region;
        break;
    case RGN_COPY:
        d->region = a->region;
        break;
    default:
        return RGN_ERROR;
    }
    // The answer describes the new destination; an AND of two regions that do not meet, for
    // example, answers NULLREGION.
    return kindOf(d->region);
}

bool PtInRegion(Handle region, int x, int y) {
    const Object* o = object(region, OBJ_REGION);
    return o && o->region.contains(QPoint(x, y));
}

int GetRgnBox(Handle region, RECT& box) {
    const Object* o = object(region, OBJ_REGION);
    if (!o)
        return RGN_ERROR;
    const QRect r = o->region.boundingRect();
    // QRect's right and bottom are inclusive, so one is added to each to get the exclusive RECT
    // edges; an empty region gives a box of zeros.
    box = r.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return kindOf(o->region);
}

bool FillRgn(Handle hdc, Handle region, Handle brush) {
    DC* d = dc(hdc);
    const Object* r = object(region, OBJ_REGION);
    const Object* b = object(brush, OBJ_BRUSH);
    if (!d || !r || !b)
        return false;
    // prepare installs the context's clip first, so each fillPixels call honours it.
    prepare(*d);
    // Only a brush of style 0 paints; a hollow brush (style 1) draws nothing but still answers
    // true.
    if (b->style == 0)
        for (const QRect& rect : r->region)
            fillPixels(*d, rect, b->color);
    return true;
}

int SelectClipRgn(Handle hdc, Handle region) {
    DC* d = dc(hdc);
    if (!d)
        return RGN_ERROR;
    if (region == 0) {
        // Handle 0 removes the clip, and the answer is SIMPLEREGION.
        d->clip.reset();
        return SIMPLEREGION;
    }
    const Object* r = object(region, OBJ_REGION);
    if (!r)
        return RGN_ERROR;
    d->clip = r->region; // a copy: the caller may delete its region at once
    return kindOf(r->region);
}

QRegion regionOf(Handle region) {
    const Object* o = object(region, OBJ_REGION);
    // A handle that names no region gives an empty region.
    return o ? o->region : QRegion();
}

} // namespace gdi
