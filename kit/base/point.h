#pragma once

#include <cstdint>

/// One corner of a polygon of the owner-drawn controls, in pixels; laid out like
/// the drawing layer's POINT so an array of it serves as a polygon.
struct point {
    std::int32_t px = 0;
    std::int32_t py = 0;
};
