#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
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
    Value(const QDateTime& v) : m_v(v) {}
    Value(const QByteArray& v) : m_v(v) {}

    Type type() const { return static_cast<Type>(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Long || type() == Type::Real; }

    /// Conversions as the runtime makes them. Text that is no number gives 0;
    /// null gives 0, the empty text or an invalid date-time.
    std::int64_t toLong() const;
    double toReal() const;
    QString toText() const;
    QDateTime toDateTime() const;
    QByteArray toBlob() const;

    friend bool operator==(const Value& a, const Value& b) { return a.m_v == b.m_v; }

private:
    std::variant<std::monostate, std::int64_t, double, QString, QDateTime, QByteArray> m_v;
};
