#pragma once

#include "platform/dw/definition.h"

#include <QString>

/// Builders for the small DataWindow definitions the row-store and view tests
/// declare.
namespace dwtest {

/// A column named `name` of `type`, `size` characters wide (0 for numbers and
/// times), read from `dbName` ("Table.Column").
inline dw::Column column(const char* name, dw::ColumnType type, int size, const char* dbName) {
    dw::Column c;
    c.name = QString::fromUtf8(name);
    c.type = type;
    c.size = size;
    c.dbName = QString::fromUtf8(dbName);
    return c;
}

} // namespace dwtest
