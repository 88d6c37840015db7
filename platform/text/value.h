#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

/// One value of the runtime: null, a whole number, a floating-point number, text,
/// a date-time or a byte buffer. Database parameters and results, DataWindow items
/// and expression results all travel as Value. Null is a real state: it is not 0
/// and not the empty text.
class Value {
public:
    enum class Type { Null, Long, Real, Text, DateTime, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : m_v(static_cast<std::int64_t>(v)) {}
    Value(std::int64_t v) : m_v(v) {}
    Value(long long v) : m_v(static_cast<std::int64_t>(v)) {}
    Value(double v) : m_v(v) {}
    Value(const QString& v) : m_v(v) {}
    Value(const char* v) : m_v(QString::fromUtf8(v)) {}
    /// A date-time is its calendar date and time of day, whatever the time
    /// zone of `v`; toDateTime() answers it in UTC.
    Value(const QDateTime& v);
    Value(const QByteArray& v) : m_v(v) {}
    /// The date-time of a calendar date and a time of day, kept as those parts:
    /// the QDateTime is only built when toDateTime() asks for it, since bulk
    /// readers such as a retrieve make one per item and most are never looked
    /// at as a QDateTime.
    Value(const QDate& date, const QTime& time);

    // Copies take the plain kinds (numbers, date-time parts) without going
    // through std::variant's visitor: filters copy an item per row and test.
    Value(const Value& o) : m_v(std::monostate{}) { copyFrom(o); }
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& o) {
        if (this != &o) {
            m_v = std::monostate{};
            copyFrom(o);
        }
        return *this;
    }
    Value& operator=(Value&&) noexcept = default;

    Type type() const {
        const std::size_t i = m_v.index();
        return i == kWallClock ? Type::DateTime : static_cast<Type>(i);
    }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Long || type() == Type::Real; }

    /// Conversions as the runtime makes them. Text that is no number gives 0;
    /// null gives 0, the empty text or an invalid date-time. A date-time comes
    /// back in UTC with the stored date and time of day, so no time zone of the
    /// machine shifts or invalidates it.
    std::int64_t toLong() const;
    double toReal() const;
    QString toText() const;
    QDateTime toDateTime() const;
    QByteArray toBlob() const;
    /// The text itself, without a copy; nullptr unless the value is text.
    const QString* textData() const { return std::get_if<QString>(&m_v); }

    /// A date-time's wall-clock reading: milliseconds since the start of Julian day 0
    /// in calendar terms. It orders like the time and needs no time-zone work;
    /// nothing for other types and for an invalid date-time.
    std::optional<std::int64_t> wallClock() const;
    /// The date-time whose wall-clock reading is `msecs`: wallClock() answers it.
    static Value ofWallClock(std::int64_t msecs) {
        Value v;
        v.m_v.emplace<kWallClock>(WallClock{msecs});
        return v;
    }

    friend bool operator==(const Value& a, const Value& b);

private:
    /// A date-time kept as its wall-clock reading (see wallClock()).
    struct WallClock {
        std::int64_t msecs;
        bool operator==(const WallClock&) const = default;
    };
    static constexpr std::size_t kWallClock = 6;
    void copyFrom(const Value& o) {
        switch (o.m_v.index()) {
        case 0:
            break;
        case 1:
            m_v.emplace<1>(*std::get_if<1>(&o.m_v));
            break;
        case 2:
            m_v.emplace<2>(*std::get_if<2>(&o.m_v));
            break;
        case kWallClock:
            m_v.emplace<kWallClock>(*std::get_if<kWallClock>(&o.m_v));
            break;
        default:
            m_v = o.m_v;
        }
    }
    std::variant<std::monostate, std::int64_t, double, QString, QDateTime, QByteArray, WallClock> m_v;
};
