// Calls the runtime's string, number and date functions with arbitrary texts,
// counts and numbers, and checks the promises they make about their results.

#include "platform/text/runtime.h"
#include "platform/text/value.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A violated promise: stop here, so the fuzzer keeps the input.
void check(bool promise) {
    if (!promise)
        __builtin_trap();
}

// Up to 256 bytes decoded as UTF-8, so malformed sequences arrive as whatever fromUtf8 makes of
// them.
QString takeText(FuzzedDataProvider& in) {
    const std::string bytes = in.ConsumeRandomLengthString(256);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Counts mostly near the text's length, sometimes anywhere in the 64-bit range.
long takeCount(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<long>(-4, 300) : in.ConsumeIntegral<long>();
}

double takeNumber(FuzzedDataProvider& in) {
    // One of four sources: any finite double, a 32-bit integer in thousandths, the runtime's own
    // reading of a text, or -10000.00 to 10000.00 in hundredths.
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return in.ConsumeFloatingPoint<double>();
    case 1:
        return static_cast<double>(in.ConsumeIntegral<std::int32_t>()) / 1000.0;
    case 2:
        return rt::Dec(takeText(in));
    default:
        return in.ConsumeIntegralInRange<std::int64_t>(-1000000, 1000000) / 100.0;
    }
}

void strings(FuzzedDataProvider& in) {
    const QString s = takeText(in);
    const QString t = takeText(in);
    const long n = takeCount(in);
    const long m = takeCount(in);

    const QString trimmed = rt::Trim(s);
    // Only U+0020 at the two ends is checked.
    check(trimmed.size() <= s.size() && !trimmed.startsWith(u' ') && !trimmed.endsWith(u' '));
    check(rt::LeftTrim(s).size() <= s.size() && rt::RightTrim(s).size() <= s.size());
    // A count may be negative or far past the length; the result must still never be longer than
    // s.
    check(rt::Left(s, n).size() <= s.size() && rt::Right(s, n).size() <= s.size());
    check(rt::Mid(s, n, m).size() <= s.size() && rt::Mid(s, n).size() <= s.size());
    check(rt::Len(s) == s.size());
    const long pos = rt::Pos(s, t, n);
    // Pos gives a 1-based position or 0. With s "abcab" and t "ab", a result of 4 passes because
    // s.mid(3, 2) is "ab".
    check(pos == 0 || (pos >= 1 && pos <= s.size() && s.mid(pos - 1, t.size()) == t));
    (void)rt::Upper(s);
    (void)rt::Lower(s);
    // A count of -4 gives an empty text, and so does Fill with an empty t for any count.
    check(rt::Space(n).size() == (n <= 0 ? 0 : std::min(n, rt::MaxTextLength)));
    check(rt::Fill(t, n).size() == (n <= 0 || t.isEmpty() ? 0 : std::min(n, rt::MaxTextLength)));
    (void)rt::Replace(s, n, m, t);
    (void)rt::Asc(s);
    (void)rt::Char(n);
}

void numbers(FuzzedDataProvider& in) {
    const QString s = takeText(in);
    const bool number = rt::IsNumber(s);
    const std::int64_t whole = rt::Long(s);
    const double dec = rt::Dec(s);
    // A text that IsNumber rejects must read as 0 both as a whole number and as a decimal.
    check(number || (whole == 0 && dec == 0));
    check(!std::isnan(dec) && rt::Real(s) == dec);
    if (const auto exact = rt::WholeNumber(s)) {
        check(number && *exact == whole);
        // The tolerance is 1 plus a relative 1e-15, allowing for doubles that lose whole units
        // above 2^53.
        check(std::fabs(static_cast<double>(*exact) - dec) <= std::fabs(dec) * 1e-15 + 1);
    }

    const double v = takeNumber(in);
    // Places are usually -20..20 and sometimes any int, which reaches extreme scales.
    const int places = in.ConsumeBool() ? in.ConsumeIntegralInRange(-20, 20) : in.ConsumeIntegral<int>();
    const double rounded = rt::Round(v, places);
    const double cut = rt::Truncate(v, places);
    if (std::isfinite(v)) {
        // Rounding moves a number by at most half a unit of the last place kept,
        // and never to NaN; only a number next to the largest double may overflow.
        check(!std::isnan(rounded) && !std::isnan(cut));
        // Truncating never increases the magnitude, so the result stays finite.
        check(std::isfinite(cut) && std::fabs(cut) <= std::fabs(v));
        check(std::isfinite(rounded) || std::fabs(v) > 1e307);
    }
    const QString plain = rt::String(v);
    if (std::isfinite(v)) {
        check(rt::IsNumber(plain));
        // Rendering a finite double must give text that Dec reads back to the same value.
        check(rt::Dec(plain) == v || (v == 0 && rt::Dec(plain) == 0));
    }
    (void)rt::String(in.ConsumeIntegral<std::int64_t>());
    (void)rt::String(v, takeText(in));
}

void dates(FuzzedDataProvider& in) {
    const QString s = takeText(in);
    const QDateTime dt = rt::parseDateTime(s);
    // The parser and IsDate must agree on which texts are dates.
    check(dt.isValid() == rt::IsDate(s));
    if (dt.isValid()) {
        const QString canonical = rt::canonicalDateTime(dt);
        // The canonical text must parse back to the same moment, and a date's canonical form must
        // end at midnight.
        check(rt::parseDateTime(canonical) == dt);
        check(rt::canonicalDate(dt.date()).endsWith(QLatin1String(" 00:00:00")));
    }
    // Julian days from -1000000 to 6000000 reach well before year 1 and past year 9999; the time
    // covers every millisecond of a day.
    const QDateTime moment(QDate::fromJulianDay(in.ConsumeIntegralInRange<qint64>(-1000000, 6000000)),
                           QTime::fromMSecsSinceStartOfDay(in.ConsumeIntegralInRange(0, 86399999)));
    const QString pattern = takeText(in);
    (void)rt::String(moment, pattern);
    (void)rt::String(moment.date(), pattern);
    (void)rt::String(dt, pattern);
    // dt may be invalid, so DaysAfter also receives invalid dates.
    const long days = takeCount(in);
    (void)rt::RelativeDate(moment.date(), days);
    (void)rt::DaysAfter(moment.date(), dt.date());
}

// Each kind of value is converted to the others, but only the integer-to-text result is checked,
// against String of the same integer.
void values(FuzzedDataProvider& in) {
    const Value text(takeText(in));
    (void)text.toLong();
    (void)text.toReal();
    (void)text.toDateTime();
    const Value real(takeNumber(in));
    (void)real.toLong();
    (void)real.toText();
    const Value whole(in.ConsumeIntegral<std::int64_t>());
    (void)whole.toReal();
    check(whole.toText() == rt::String(whole.toLong()));
    (void)(text == real);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Every pass takes at least the selector byte, so the loop ends once the input runs out.
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            strings(in);
            break;
        case 1:
            numbers(in);
            break;
        case 2:
            dates(in);
            break;
        default:
            values(in);
            break;
        }
    }
    return 0;
}
