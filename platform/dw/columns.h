// The result columns of DataWindow definitions written in code, made in one way.
#pragma once

#include "platform/dw/definition.h"

#include <QRect>

namespace dw {

/// A result column: its name (lower case), declared type, size (char(n): n,
/// otherwise 0) and the database column its SELECT reads, in the general
/// display format, placed at `place` in the detail band (runtime units).
/// Labels, edit styles and the rest are the caller's.
inline Column column(const char* name, ColumnType type, int size, const char* dbName, QRect place = {}) {
    Column c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    c.dbName = QString::fromLatin1(dbName);
    c.x = place.x();
    c.y = place.y();
    c.width = place.width();
    c.height = place.height();
    c.format = QStringLiteral("[general]");
    return c;
}

} // namespace dw
