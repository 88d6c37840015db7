#pragma once

#include "platform/text/value.h"

#include <QString>

namespace dw {

/// A value written with a DataWindow display format: "[general]" (or none) gives
/// the plain text, number patterns ("#,##0.00", "0") go through rt::String, and
/// date patterns ("[shortdate] [time]", "yyyy-mm-dd") write the date in the
/// program's one form "yyyy-mm-dd hh:mm:ss" or the pattern. Null is "".
QString formatValue(const Value& value, const QString& format);

} // namespace dw
