#pragma once

#include "kit/base/point.h"

#include <QList>
#include <QString>

#include <cstdint>

/// One item of the button list bar. The bar fills it; its painter only reads it.
/// Colours are 0x00BBGGRR, positions pixels of the bar.
struct buttons {
    QString as_text;
    /// Picture number from 1 in the bar's picture lists.
    std::int32_t al_image = 0;
    bool ab_selected = false;
    bool ab_mouseover = false;
    /// Outline once laid out: top-left, top-right, bottom-right, bottom-left.
    QList<point> ast_point;
    std::int32_t al_backcolor1 = 0;
    std::int32_t al_backcolor2 = 0;
    bool ab_enabled = false;
    std::int32_t al_textheight = 0;
    /// The item's number, 1, 2, 3 … in order of adding; also its position.
    std::int32_t al_index = 0;
    bool ab_invalid = false;
};
