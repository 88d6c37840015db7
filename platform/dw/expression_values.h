#pragma once

// Values of the expression language as its nodes compute with them: truth,
// the canonical date-time text, arithmetic that stays in range, three-way
// comparison and `like`. Shared by the evaluation nodes and the parser only.

#include "platform/text/value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace dw::expr {

Value boolValue(bool b);
/// True for a non-zero number and for the text "true" (letter case ignored).
bool truthy(const Value& v);

/// The canonical "yyyy-mm-dd hh:mm:ss" of a wall-clock reading in milliseconds.
QString canonical(std::int64_t wall);
/// The canonical text of a date-time value.
QString canonical(const Value& v);
/// The wall-clock reading of a date-time in milliseconds, time zone ignored.
std::int64_t wallClock(const QDateTime& dt);

/// A result too large for a double is no value: it never becomes infinity, nor 0.
Value finite(Value v);
/// Whole-number arithmetic that leaves the 64-bit range is computed as a decimal.
Value add(std::int64_t a, std::int64_t b);
Value subtract(std::int64_t a, std::int64_t b);
Value multiply(std::int64_t a, std::int64_t b);
/// A whole double as a whole number when it fits 64 bits, else as a decimal.
Value wholeValue(double d);
/// Text that the language builds is cut at the runtime's longest text.
QString limited(QString s);

/// Three-way comparison; nullopt when either side is null. `aNumber` and
/// `bNumber`, when given, are the numbers a text side reads as, found before.
std::optional<int> compareValues(const Value& a, const Value& b, const std::optional<double>& aNumber = {},
                                 const std::optional<double>& bNumber = {});
/// The text of a value without a copy when it is text; else its text in `slot`.
const QString& textOf(const Value& v, QString& slot);
/// The number a text reads as, when it reads as one.
std::optional<double> numberInText(const QString& s);
/// `s like p`: % any run, _ one character, letter case ignored.
bool likeMatch(const QString& s, const QString& p);
/// A date-time value, or the date-time a text names; invalid otherwise.
QDateTime dateTimeOf(const Value& v);

} // namespace dw::expr
