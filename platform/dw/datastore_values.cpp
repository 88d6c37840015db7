// Value conversions of the row store: a value in a column's declared type,
// the canonical date-time text read quickly, and the names Update writes.

#include "platform/dw/datastore_internal.h"

#include "platform/text/runtime.h"

#include <cmath>

namespace dw::detail {

namespace {

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The Julian day of a Gregorian date from the year 1 on. Counted from March,
// a year ends with its leap day, and whole 400-year cycles have equal days.
std::int64_t julianDay(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    const int cycle = y / 400;
    const int yearOfCycle = y - cycle * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfCycle = yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfYear;
    return std::int64_t{cycle} * 146097 + dayOfCycle + 1721120; // 1 March of the year 0
}

} // namespace

// "yyyy-mm-dd hh:mm:ss" read without the general parser: retrieve meets it for
// every datetime item, so the date is checked and counted here rather than by
// QDate's calendar. Nothing when the text is not in that form or names no day
// (the year 0 included: the calendar has none). `Ch` is a UTF-16 or a UTF-8
// code unit: the form has ASCII characters only.
template <typename Ch>
std::optional<DateTimeParts> canonicalParts(const Ch* s, qsizetype size, bool dateOnly) {
    if (size != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    int v[6];
    const int pos[6] = {0, 5, 8, 11, 14, 17};
    const int len[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        int x = 0;
        for (int k = 0; k < len[i]; ++k) {
            const Ch c = s[pos[i] + k];
            if (c < '0' || c > '9')
                return std::nullopt;
            x = x * 10 + (c - '0');
        }
        v[i] = x;
    }
    const auto [year, month, day, hour, minute, second] = v;
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > kMonthDays[month - 1] + (month == 2 && isLeapYear(year)) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    const int msecs = dateOnly ? 0 : ((hour * 60 + minute) * 60 + second) * 1000;
    return DateTimeParts{QDate::fromJulianDay(julianDay(year, month, day)),
                         QTime::fromMSecsSinceStartOfDay(msecs)};
}

template std::optional<DateTimeParts> canonicalParts(const char16_t*, qsizetype, bool);
template std::optional<DateTimeParts> canonicalParts(const char*, qsizetype, bool);

namespace {

std::optional<Value> fastCanonical(const QString& s, bool dateOnly) {
    if (const std::optional<DateTimeParts> parts = canonicalParts(s.utf16(), s.size(), dateOnly))
        return Value(parts->date, parts->time);
    return std::nullopt;
}

} // namespace

QString textOf(const Value& v) {
    return v.type() == Value::Type::DateTime ? rt::canonicalDateTime(v.toDateTime()) : v.toText();
}

// Converts a value to a declared column type. `strict` refuses what does not
// convert (SetItem); otherwise such a value becomes null (retrieve, import).
std::optional<Value> toColumnType(const Value& v, const Column& col, bool strict) {
    if (v.isNull())
        return Value();
    switch (col.type) {
    case ColumnType::Char:
        if (v.type() == Value::Type::Text)
            return v;
        return Value(textOf(v));
    case ColumnType::Long: {
        if (v.type() == Value::Type::Long)
            return v;
        // A number beyond the 64-bit range does not fit: it is not cut to the end of the range.
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        if (v.type() == Value::Type::Text && rt::IsNumber(v.toText())) {
            if (const std::optional<std::int64_t> n = rt::WholeNumber(v.toText()))
                return Value(*n);
            const double d = rt::Dec(v.toText()); // a fraction is cut off
            if (d > -kLimit && d < kLimit)
                return Value(rt::Long(v.toText()));
        }
        if (v.type() == Value::Type::Real) {
            const double d = std::round(v.toReal());
            if (d >= -kLimit && d < kLimit)
                return Value(v.toLong());
        }
        break;
    }
    case ColumnType::Number:
    case ColumnType::Decimal:
    case ColumnType::Real: {
        // Infinity (a number text too long for a double) is no number.
        const double d = v.type() == Value::Type::Real || v.type() == Value::Type::Long ? v.toReal()
                         : v.type() == Value::Type::Text && rt::IsNumber(v.toText())    ? rt::Dec(v.toText())
                                                                                        : NAN;
        if (!std::isfinite(d))
            break;
        return v.type() == Value::Type::Real ? v : Value(d);
    }
    case ColumnType::Date:
    case ColumnType::DateTime:
    case ColumnType::Time: {
        if (v.type() == Value::Type::DateTime && col.type != ColumnType::Date && v.wallClock())
            return v;
        QDateTime dt;
        if (v.type() == Value::Type::DateTime)
            dt = v.toDateTime();
        else if (v.type() == Value::Type::Text) {
            if (std::optional<Value> fast = fastCanonical(v.toText(), col.type == ColumnType::Date))
                return fast;
            dt = rt::parseDateTime(v.toText());
        }
        if (dt.isValid()) {
            if (col.type == ColumnType::Date)
                dt.setTime(QTime(0, 0));
            return Value(dt);
        }
        if (v.type() == Value::Type::Text && v.toText().isEmpty())
            return Value();
        break;
    }
    }
    if (strict)
        return std::nullopt;
    return Value();
}

QString valueAsText(const Value& v) {
    if (v.isNull())
        return {};
    return textOf(v);
}

// Column name of "Table.Column" (or the bare name) for the statements Update writes.
QString dbColumn(const Column& c) {
    const QString n = c.dbName.isEmpty() ? c.name : c.dbName;
    const qsizetype dot = n.lastIndexOf(u'.');
    return dot < 0 ? n : n.mid(dot + 1);
}

QString quoteIdent(const QString& s) {
    return u'"' + QString(s).replace(u'"', QLatin1String("\"\"")) + u'"';
}

} // namespace dw::detail
