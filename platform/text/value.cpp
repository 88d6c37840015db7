#include "platform/text/value.h"

#include "platform/text/runtime.h"

#include <cmath>
#include <limits>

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

} // namespace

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
        return rt::canonicalDateTime(std::get<QDateTime>(m_v));
    case Type::Blob:
        return QString::fromUtf8(std::get<QByteArray>(m_v));
    default:
        return {};
    }
}

QDateTime Value::toDateTime() const {
    switch (type()) {
    case Type::DateTime:
        return std::get<QDateTime>(m_v);
    case Type::Text:
        return rt::parseDateTime(std::get<QString>(m_v));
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
