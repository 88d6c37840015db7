#include "platform/text/value.h"

#include "platform/text/runtime.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

/// A real number assigned to a whole number rounds half away from zero and
/// saturates at the ends of the range.
std::int64_t roundToLong(double v) {
    if (std::isnan(v))
        return 0;
    const double r = std::round(v);
    if (r >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

constexpr std::int64_t kDayMSecs = 86400000;

/// Milliseconds since the start of Julian day 0; nothing for a date so far off
/// (hundreds of millions of years) that they do not fit 64 bits.
std::optional<std::int64_t> wallClockOf(const QDate& date, const QTime& time) {
    std::int64_t msecs = 0;
    if (__builtin_mul_overflow(date.toJulianDay(), kDayMSecs, &msecs) ||
        __builtin_add_overflow(msecs, time.msecsSinceStartOfDay(), &msecs))
        return std::nullopt;
    return msecs;
}

/// Date-times are built in UTC: a wall-clock reading stays the same reading
/// whatever the machine's time zone, even at an hour that the local clock
/// skips when summer time starts.
QDateTime dateTimeOfParts(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

QDateTime dateTimeOfWallClock(std::int64_t msecs) {
    // Floor division: days before Julian day 0 still get a time of day >= 0.
    std::int64_t day = msecs / kDayMSecs;
    std::int64_t rest = msecs % kDayMSecs;
    if (rest < 0) {
        --day;
        rest += kDayMSecs;
    }
    return dateTimeOfParts(QDate::fromJulianDay(day),
                           QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest)));
}

} // namespace

Value::Value(const QDate& date, const QTime& time) {
    const std::optional<std::int64_t> wall =
        date.isValid() && time.isValid() ? wallClockOf(date, time) : std::nullopt;
    if (wall)
        m_v = WallClock{*wall};
    else
        m_v = dateTimeOfParts(date, time);
}

// A QDateTime in local time keeps its calendar parts even when the local clock
// skips that hour (it is then invalid): the value is what the parts say.
Value::Value(const QDateTime& v) : Value(v.date(), v.time()) {}

std::optional<std::int64_t> Value::wallClock() const {
    if (const auto* w = std::get_if<WallClock>(&m_v))
        return w->msecs;
    if (const auto* dt = std::get_if<QDateTime>(&m_v)) {
        if (dt->isValid())
            return wallClockOf(dt->date(), dt->time());
    }
    return std::nullopt;
}

bool operator==(const Value& a, const Value& b) {
    if (a.m_v.index() == b.m_v.index())
        return a.m_v == b.m_v;
    // The same date-time may be kept as a QDateTime on one side and as its
    // wall-clock reading on the other.
    if (a.type() == Value::Type::DateTime && b.type() == Value::Type::DateTime)
        return a.toDateTime() == b.toDateTime();
    return false;
}

std::int64_t Value::toLong() const {
    switch (type()) {
    case Type::Long:
        return std::get<std::int64_t>(m_v);
    case Type::Real:
        return roundToLong(std::get<double>(m_v));
    case Type::Text:
        return rt::Long(std::get<QString>(m_v));
    default:
        return 0;
    }
}

double Value::toReal() const {
    switch (type()) {
    case Type::Long:
        return static_cast<double>(std::get<std::int64_t>(m_v));
    case Type::Real:
        return std::get<double>(m_v);
    case Type::Text:
        return rt::Dec(std::get<QString>(m_v));
    default:
        return 0;
    }
}

QString Value::toText() const {
    switch (type()) {
    case Type::Long:
        return rt::String(std::get<std::int64_t>(m_v));
    case Type::Real:
        return rt::String(std::get<double>(m_v));
    case Type::Text:
        return std::get<QString>(m_v);
    case Type::DateTime:
        return rt::canonicalDateTime(toDateTime());
    case Type::Blob:
        return QString::fromUtf8(std::get<QByteArray>(m_v));
    default:
        return {};
    }
}

QDateTime Value::toDateTime() const {
    switch (type()) {
    case Type::DateTime:
        if (const auto* w = std::get_if<WallClock>(&m_v))
            return dateTimeOfWallClock(w->msecs);
        return std::get<QDateTime>(m_v);
    case Type::Text: {
        const QDateTime parsed = rt::parseDateTime(std::get<QString>(m_v));
        return parsed.date().isValid() && parsed.time().isValid()
                   ? dateTimeOfParts(parsed.date(), parsed.time())
                   : QDateTime();
    }
    default:
        return {};
    }
}

QByteArray Value::toBlob() const {
    switch (type()) {
    case Type::Blob:
        return std::get<QByteArray>(m_v);
    case Type::Null:
        return {};
    default:
        return toText().toUtf8();
    }
}
