#pragma once

#include "platform/gdi/gdi.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <span>

namespace kit::test {

/// One colour of a theme as its users see it: the key and its red, green and
/// blue, written out in a test rather than read from the control.
struct Rgb {
    const char* key;
    int r, g, b;
};

/// The colour of `key` in a written-out theme; a key the table lacks fails the test.
inline gdi::COLORREF colourOf(std::span<const Rgb> theme, const char* key) {
    for (const Rgb& c : theme)
        if (qstrcmp(c.key, key) == 0)
            return gdi::RGB(c.r, c.g, c.b);
    ADD_FAILURE() << "no colour " << key;
    return 0;
}

} // namespace kit::test
