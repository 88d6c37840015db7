#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

/// The string, number and date functions of the runtime, with its rules:
/// positions count characters from 1 and arguments are clamped rather than
/// refused; Trim strips only U+0020; numbers are read in the C locale.
namespace rt {

QString Trim(const QString& s);
QString LeftTrim(const QString& s);
QString RightTrim(const QString& s);
QString Left(const QString& s, long n);
QString Right(const QString& s, long n);
/// Marks "to the end of the text" for Mid's length; any other n <= 0 gives "".
inline constexpr long MidToEnd = std::numeric_limits<long>::min();
/// Mid(s, start) is the rest from `start`; Mid(s, start, n <= 0) is "".
QString Mid(const QString& s, long start, long n = MidToEnd);
long Len(const QString& s);
/// 1-based position of `what` in `s` from `start`, 0 when absent.
long Pos(const QString& s, const QString& what, long start = 1);
QString Upper(const QString& s);
QString Lower(const QString& s);
/// The longest text that Space, Fill and the expression language build; larger
/// counts are clamped to it.
inline constexpr long MaxTextLength = 1L << 16;
/// The farthest a number is rounded or cut: a double's plain digits end well
/// within this many places on either side of the point.
inline constexpr int MaxRoundPlaces = 400;

QString Space(long n);
QString Fill(const QString& chars, long n);
QString Replace(const QString& s, long start, long n, const QString& with);
long Asc(const QString& s);
QString Char(long code);

/// Optional sign, digits and at most one decimal point (blanks around allowed).
bool IsNumber(const QString& s);
bool IsDate(const QString& s);
/// The value of a number text; 0 when it is no number. Long saturates; Dec is
/// infinite for a number too large for a double (test with std::isfinite).
std::int64_t Long(const QString& s);
double Dec(const QString& s);
double Real(const QString& s);
/// The whole number a number text stands for ("12", "-7", "12.00"), when it has
/// no fraction and fits 64 bits; nothing otherwise.
std::optional<std::int64_t> WholeNumber(const QString& s);

/// Plain digits: no grouping, no trailing zeros, no exponent ("12", "12.5", "-0.25").
QString String(double v);
QString String(std::int64_t v);
/// Number with a runtime display pattern ("0.00", "#,##0.00", "0"); rounds half
/// away from zero on the decimal value.
QString String(double v, const QString& pattern);
/// Date-time with a runtime pattern: yyyy, yy, mm (month, or minutes after hh /
/// before ss), m, dd, d, hh, h, ss, "年" etc. are copied as they stand.
QString String(const QDateTime& v, const QString& pattern);

/// One part of a date-time pattern as String() reads it: literal text (kind
/// null), or a field repeated `count` times: 'y' year, 'm' month, 'n' minute
/// (an m after hours or before seconds), 'd' day, 'h' hour, 's' second, 'a' an
/// am/pm marker (its text in `literal`).
struct DatePatternPart {
    QChar kind;
    int count = 0;
    QString literal;
};
/// The parts of a pattern, its named formats ("[date]", "[time]", …) expanded.
std::vector<DatePatternPart> datePatternParts(const QString& pattern);
QString String(const QDate& v, const QString& pattern);

/// Rounds half away from zero to n decimals, on the decimal value of `v`; n is
/// clamped to ±MaxRoundPlaces. A result beyond a double's range is infinite, and
/// infinity and NaN come back as they are.
double Round(double v, int n);
double Truncate(double v, int n);

/// "yyyy-mm-dd hh:mm:ss", the one form in which date-times reach the database.
QString canonicalDateTime(const QDateTime& v);
/// "yyyy-mm-dd 00:00:00".
QString canonicalDate(const QDate& v);
/// Reads "yyyy-mm-dd[ hh:mm[:ss]]" (also "yyyy/m/d" and a 'T' separator);
/// an invalid QDateTime when the text is no date.
QDateTime parseDateTime(const QString& s);

QDate RelativeDate(const QDate& d, long days);
long DaysAfter(const QDate& a, const QDate& b);

} // namespace rt
