#pragma once

#include "platform/dw/definition.h"

#include <cstdint>

namespace dw {

// Objects that the grid lists built in code share.

/// A header caption, centred over the column it names.
inline Text headerCaption(const QString& name, const QString& caption, int x, int y, int width, int height) {
    Text t;
    t.name = name;
    t.band = Band::Header;
    t.text = caption;
    t.x = x;
    t.y = y;
    t.width = width;
    t.height = height;
    t.alignment = 2;
    return t;
}

/// The current-row highlight `r_1`: a rectangle from the row's left edge that
/// lies behind the cells and shows only on the current row.
inline Rect currentRowHighlight(int width, int height, std::uint32_t color) {
    Rect r;
    r.name = QStringLiteral("r_1");
    r.band = Band::Detail;
    r.x = 0;
    r.y = 0;
    r.width = width;
    r.height = height;
    r.color = color;
    r.visibleExpr = QStringLiteral("if(currentrow() = getrow(),1,0)");
    return r;
}

} // namespace dw
