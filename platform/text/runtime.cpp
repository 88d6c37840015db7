/*
 * Implements the runtime's text, number and date functions for the rt namespace. Numbers go
 * through Decimal: a double is turned into its shortest round-trip digit text, rounded or cut on
 * those digits, then read back into a double or laid out by a parsed display pattern. Date
 * patterns have their bracketed keywords expanded, are split into parts, and have each short 'm'
 * reclassed as minutes ('n') where the neighbouring fields call for it, before String renders
 * them. The string functions take 1-based positions and clamp counts rather than fail, and only
 * the space character counts as blank.
 */
#include "platform/text/runtime.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace rt {

namespace {

// Only this character is trimmed, so tabs and line breaks around text stay.
constexpr QChar kBlank = u' ';

// Zero or negative counts give 0 and counts past the end give the length, so Left("abc", 5) yields
// "abc" and Left("abc", -1) yields "".
qsizetype clampedCount(const QString& s, long n) {
    if (n <= 0)
        return 0;
    return n >= s.size() ? s.size() : static_cast<qsizetype>(n);
}

// ---- numbers as decimal text -------------------------------------------------------------------

/// A non-negative decimal number as digit text; the sign travels separately.
struct Decimal {
    bool negative = false;
    std::string whole;    // at least one digit
    std::string fraction; // may be empty
};

/// The shortest decimal text that reads back as `v`, so that rounding works on the
/// number the user sees (2.675 stays 2.675 and does not become 2.67499999...).
Decimal toDecimal(double v) {
    Decimal d;
    if (!std::isfinite(v)) {
        d.whole.assign(1, '0');
        return d;
    }
    char buf[400];
    // Fixed format with no precision gives the shortest text that reads back as the same double;
    // 400 bytes hold the longest such text, which has over 300 whole digits for the largest
    // values.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    auto point = text.find('.');
    d.whole = text.substr(0, point);
    if (point != std::string::npos)
        d.fraction = text.substr(point + 1);
    // signbit also marks -0.0 as negative; roundDecimal and plainText drop the sign again when all
    // digits are zero.
    d.negative = std::signbit(v);
    return d;
}

bool isZero(const Decimal& d) {
    return d.whole.find_first_not_of('0') == std::string::npos &&
           d.fraction.find_first_not_of('0') == std::string::npos;
}

/// Cuts `d` to `places` decimals (negative places round to tens, hundreds, ...),
/// rounding half away from zero unless `truncate`. The result has exactly
/// max(places, 0) fraction digits.
Decimal roundDecimal(const Decimal& d, int places, bool truncate = false) {
    // Trace for 2.675 to 2 places: digits "2675", point 1, keep 3, kept "267", the next digit '5'
    // rounds up to "268", giving whole "2" and fraction "68". For 1234.5 to -2 places: keep 2,
    // kept "12", next digit '3', whole "1200".
    std::string digits = d.whole + d.fraction;
    const long point = static_cast<long>(d.whole.size());
    const long keep = point + places; // number of leading digits that stay
    std::string kept;
    bool up = false;
    // When keep is 0 the next digit still decides, so 56 to -2 places starts from an empty kept,
    // becomes "0", rounds up to "1" and ends as 100. When keep is negative the result is 0.
    if (keep >= 0) {
        if (keep >= static_cast<long>(digits.size())) {
            // More places than the text has: zeros are appended, so the fraction always has
            // exactly `places` digits.
            kept = digits + std::string(keep - digits.size(), '0');
        } else {
            kept = digits.substr(0, keep);
            up = !truncate && digits[keep] >= '5';
        }
    }
    if (kept.empty())
        kept.assign(1, '0');
    if (up) {
        long i = static_cast<long>(kept.size()) - 1;
        // Carry through nines: "999" becomes "000", then a leading '1' gives "1000".
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i];
    }
    Decimal r;
    r.negative = d.negative;
    if (places > 0) {
        if (static_cast<long>(kept.size()) <= places)
            kept.insert(0, places + 1 - kept.size(), '0');
        r.whole = kept.substr(0, kept.size() - places);
        r.fraction = kept.substr(kept.size() - places);
    } else {
        r.whole = kept + std::string(-places, '0');
    }
    // to_chars writes "0" as the whole part of values below 1, so kept can start with zeros that
    // are stripped here.
    auto firstNonZero = r.whole.find_first_not_of('0');
    r.whole = firstNonZero == std::string::npos ? "0" : r.whole.substr(firstNonZero);
    // A value that rounds to zero loses its sign, so -0.004 to 2 places is 0 rather than -0.
    if (isZero(r))
        r.negative = false;
    return r;
}

/// The double nearest to `d`; infinite when its whole part is beyond a double's
/// range, 0 when it is too small to tell from 0.
double fromDecimal(const Decimal& d) {
    std::string text = d.whole;
    if (!d.fraction.empty())
        text += "." + d.fraction;
    double v = 0;
    // from_chars leaves v untouched on a range error, so the fallback below decides: an all-zero
    // whole part means the value underflowed (0), anything else overflowed (HUGE_VAL).
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        v = d.whole.find_first_not_of('0') == std::string::npos ? 0.0 : HUGE_VAL;
    return d.negative ? -v : v;
}

QString plainText(const Decimal& d) {
    std::string fraction = d.fraction;
    // Trailing fraction zeros go, so 1.50 gives "1.5" and 3.0 gives "3".
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string text = d.whole;
    if (!fraction.empty())
        text += "." + fraction;
    if (d.negative && !isZero(d))
        text.insert(0, 1, '-');
    return QString::fromStdString(text);
}

/// The number text without blanks around it, when it is a number by the runtime's
/// rules: optional sign, digits, at most one decimal point, at least one digit.
bool numberShape(const QString& s, QString* cleaned) {
    // Trim removes only spaces, so " -12.5 " passes while "1e5", "." and "\t1" fail; "+.5" and
    // "5." pass because they have a digit and at most one point.
    const QString t = Trim(s);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    if (digit && cleaned)
        *cleaned = t;
    return digit;
}

// ---- display patterns --------------------------------------------------------------------------

struct NumberPattern {
    QString prefix;
    QString suffix;
    bool grouping = false;
    // minWhole counts the '0' places before the point; maxFraction counts both '0' and '#' places
    // after it, and minFraction only the '0' ones.
    int minWhole = 0;
    int minFraction = 0;
    int maxFraction = 0;
    bool percent = false;
};

// Trace for "$#,##0.00": first 1, last 8, prefix "$", suffix "", whole "#,##0", fraction "00";
// grouping on, minWhole 1, minFraction and maxFraction 2. A section with no '#' or '0' returns
// false and the caller falls back.
bool parseNumberPattern(const QString& section, NumberPattern* p) {
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (section[i] == u'#' || section[i] == u'0') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return false;
    // A decimal point right before the first digit place belongs to the number (".00").
    if (first > 0 && section[first - 1] == u'.')
        --first;
    p->prefix = section.left(first);
    p->suffix = section.mid(last + 1);
    const QString body = section.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QString whole = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point + 1);
    p->grouping = whole.contains(u',');
    p->minWhole = static_cast<int>(whole.count(u'0'));
    p->minFraction = static_cast<int>(fraction.count(u'0'));
    p->maxFraction = p->minFraction + static_cast<int>(fraction.count(u'#'));
    // A '%' anywhere in the text around the digits makes formatWith scale the value by 100.
    p->percent = p->prefix.contains(u'%') || p->suffix.contains(u'%');
    return true;
}

QString formatWith(const NumberPattern& p, double v, bool withSign) {
    // Rounds to the most fraction digits, then trims trailing zeros only down to minFraction, so
    // "0.0#" shows 1.5 as "1.50" and 1.257 as "1.26".
    Decimal d = roundDecimal(toDecimal(p.percent ? v * 100 : v), p.maxFraction);
    std::string fraction = d.fraction;
    while (static_cast<int>(fraction.size()) > p.minFraction && fraction.back() == '0')
        fraction.pop_back();
    // A bare "0" whole part is dropped, so "#.##" shows 0.5 as ".5"; minWhole zeros are then
    // padded back in.
    std::string whole = d.whole == "0" ? std::string() : d.whole;
    if (static_cast<int>(whole.size()) < p.minWhole)
        whole.insert(0, p.minWhole - whole.size(), '0');
    // Nothing left (pattern "#" with value 0) still prints one digit.
    if (whole.empty() && fraction.empty())
        whole.assign(1, '0');
    if (p.grouping && whole.size() > 3) {
        // In one pass: a pattern may ask for a great many whole digits.
        std::string grouped;
        grouped.reserve(whole.size() + whole.size() / 3);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // A comma goes before each digit that has a multiple of three digits from it to the
            // end: "1234567" becomes "1,234,567".
            if (i > 0 && (whole.size() - i) % 3 == 0)
                grouped += ',';
            grouped += whole[i];
        }
        whole = std::move(grouped);
    }
    QString text = QString::fromStdString(whole);
    if (!fraction.empty())
        text += u'.' + QString::fromStdString(fraction);
    text = p.prefix + text + p.suffix;
    // The minus goes before the prefix, so "$0.00" shows -5 as "-$5.00".
    if (withSign && d.negative)
        text.prepend(u'-');
    return text;
}

// ---- date patterns -----------------------------------------------------------------------------

using DateToken = DatePatternPart;

/// The runtime's named display formats, in the forms this program shows.
QString expandDateKeywords(QString pattern) {
    static const struct {
        const char* keyword;
        const char* pattern;
    } keywords[] = {
        {"[shortdate]", "yyyy-mm-dd"},        {"[date]", "yyyy-mm-dd"},
        {"[longdate]", "yyyy年m月d日"},       {"[time]", "hh:mm:ss"},
        {"[general]", "yyyy-mm-dd hh:mm:ss"},
    };
    // Keywords are replaced case-insensitively, and the text they expand to is then tokenized like
    // any other pattern.
    for (const auto& k : keywords)
        pattern.replace(QString::fromUtf8(k.keyword), QString::fromUtf8(k.pattern), Qt::CaseInsensitive);
    return pattern;
}

/// The length of an "am/pm" or "a/p" marker at `i`, 0 when there is none.
qsizetype markerLength(const QString& pattern, qsizetype i) {
    // Checked before the letter runs so the 'm' and 'p' inside a marker are not taken for month or
    // other fields.
    for (const QLatin1StringView marker : {QLatin1StringView("am/pm"), QLatin1StringView("a/p")}) {
        if (pattern.mid(i, marker.size()).compare(marker, Qt::CaseInsensitive) == 0)
            return marker.size();
    }
    return 0;
}

std::vector<DateToken> tokenizeDatePattern(const QString& pattern) {
    std::vector<DateToken> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        if (const qsizetype marker = markerLength(pattern, i)) {
            // "am/pm" and "a/p" switch the hours to 12; their first letter's case is the output's case.
            tokens.push_back({u'a', static_cast<int>(marker), pattern.mid(i, 1)});
            i += marker;
        } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') {
            // A run of one letter in any case is one field: "yyyy" gives {'y', 4} and "MMM" gives
            // {'m', 3}.
            qsizetype j = i;
            while (j < pattern.size() && pattern[j].toLower() == c)
                ++j;
            tokens.push_back({c, static_cast<int>(j - i), {}});
            i = j;
        } else {
            // Any other character joins the preceding literal part, so "-/ " runs collect into one
            // part whose kind is null.
            if (tokens.empty() || !tokens.back().kind.isNull())
                tokens.push_back({QChar(), 0, {}});
            tokens.back().literal += pattern[i];
            ++i;
        }
    }
    return tokens;
}

/// `m` means minutes right after an hour or right before seconds, else the month.
bool isMinute(const std::vector<DateToken>& tokens, size_t at) {
    // Only the nearest non-literal part on each side counts: "hh:mm" gives minutes from the hour
    // before, "mm:ss" from the seconds after, and "yyyy-mm-dd" a month because the year before
    // stops the backward look and the day after is no second.
    for (size_t i = at; i-- > 0;) {
        if (!tokens[i].kind.isNull()) {
            if (tokens[i].kind == u'h')
                return true;
            break;
        }
    }
    for (size_t i = at + 1; i < tokens.size(); ++i) {
        if (!tokens[i].kind.isNull())
            return tokens[i].kind == u's';
    }
    return false;
}

QString padded(int v, int width) {
    // The width is a minimum only; a five-digit year with width 4 keeps all its digits.
    return QString::number(v).rightJustified(width, u'0');
}

} // namespace

// ---- strings -----------------------------------------------------------------------------------

QString LeftTrim(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == kBlank)
        ++i;
    return s.mid(i);
}

QString RightTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == kBlank)
        --n;
    return s.left(n);
}

QString Trim(const QString& s) {
    return LeftTrim(RightTrim(s));
}

QString Left(const QString& s, long n) {
    return s.left(clampedCount(s, n));
}

QString Right(const QString& s, long n) {
    return s.right(clampedCount(s, n));
}

// Mid("abcdef", 3, 2) gives "cd". A start below 1 counts as 1, a count past the end gives the
// rest, MidToEnd asks for the rest, and any other count of 0 or less gives "".
QString Mid(const QString& s, long start, long n) {
    if (start < 1)
        start = 1;
    if (start > s.size())
        return {};
    if (n == MidToEnd)
        return s.mid(start - 1);
    if (n <= 0)
        return {};
    const qsizetype rest = s.size() - (start - 1);
    return s.mid(start - 1, n >= rest ? rest : static_cast<qsizetype>(n));
}

long Len(const QString& s) {
    return static_cast<long>(s.size());
}

long Pos(const QString& s, const QString& what, long start) {
    if (what.isEmpty() || start > s.size())
        return 0;
    if (start < 1)
        start = 1;
    // indexOf answers -1 for no match, so adding 1 yields the 1-based position or 0. Pos("abcabc",
    // "c", 4) searches from index 3 and gives 6.
    return static_cast<long>(s.indexOf(what, start - 1, Qt::CaseSensitive) + 1);
}

QString Upper(const QString& s) {
    return s.toUpper();
}

QString Lower(const QString& s) {
    return s.toLower();
}

QString Space(long n) {
    // Lengths beyond MaxTextLength are cut to it.
    return n <= 0 ? QString() : QString(static_cast<qsizetype>(std::min(n, MaxTextLength)), kBlank);
}

QString Fill(const QString& chars, long n) {
    if (n <= 0 || chars.isEmpty())
        return {};
    n = std::min(n, MaxTextLength);
    QString out;
    out.reserve(n);
    // chars repeat until the length is reached and the surplus is cut: Fill("ab", 5) gives
    // "ababa".
    while (out.size() < n)
        out += chars;
    return out.left(n);
}

// Replace("abcdef", 2, 3, "X") gives "aXef". A start past the end appends `with`; a count past the
// end replaces up to the end.
QString Replace(const QString& s, long start, long n, const QString& with) {
    if (start < 1)
        start = 1;
    if (start > s.size())
        return s + with;
    if (n < 0)
        n = 0;
    const qsizetype from = start - 1;
    const qsizetype count = qMin<qsizetype>(n, s.size() - from);
    return s.left(from) + with + s.mid(from + count);
}

long Asc(const QString& s) {
    // The first UTF-16 code unit, so a character outside the basic plane gives its high surrogate.
    return s.isEmpty() ? 0 : static_cast<long>(s[0].unicode());
}

QString Char(long code) {
    // Only single UTF-16 units from 1 to 0xFFFF give a character; any other code gives "".
    if (code <= 0 || code > 0xFFFF)
        return {};
    return QString(QChar(static_cast<char16_t>(code)));
}

// ---- numbers -----------------------------------------------------------------------------------

bool IsNumber(const QString& s) {
    return numberShape(s, nullptr);
}

std::int64_t Long(const QString& s) {
    QString t;
    if (!numberShape(s, &t))
        return 0;
    // The whole part only; digits beyond the range saturate instead of wrapping.
    const bool negative = t.startsWith(u'-');
    std::int64_t v = 0;
    for (QChar c : t) {
        if (c == u'.')
            break;
        if (c < u'0' || c > u'9')
            continue;
        const int digit = c.unicode() - u'0';
        // The overflow test comes before the multiply: once v * 10 + digit would pass the int64
        // maximum the result is the maximum or, for a negative text, the minimum.
        if (v > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min()
                            : std::numeric_limits<std::int64_t>::max();
        v = v * 10 + digit;
    }
    return negative ? -v : v;
}

double Dec(const QString& s) {
    QString t;
    if (!numberShape(s, &t))
        return 0;
    // Building a Decimal from the text lets from_chars pick the double nearest the written digits;
    // ".5" gets a "0" whole part first.
    Decimal d;
    d.negative = t.startsWith(u'-');
    if (t.startsWith(u'+') || t.startsWith(u'-'))
        t.remove(0, 1);
    const qsizetype point = t.indexOf(u'.');
    d.whole = t.left(point < 0 ? t.size() : point).toStdString();
    if (d.whole.empty())
        d.whole.assign(1, '0');
    if (point >= 0)
        d.fraction = t.mid(point + 1).toStdString();
    return fromDecimal(d);
}

double Real(const QString& s) {
    return Dec(s);
}

// Accepts a whole value only: "12.000" gives 12 and "12.5" nothing. "5." cuts to "5", and ".0" or
// "-.0" become "0" or "-0" here; toLongLong reports failure when the digits exceed qlonglong,
// which gives nothing too.
std::optional<std::int64_t> WholeNumber(const QString& s) {
    QString t;
    if (!numberShape(s, &t))
        return std::nullopt;
    const qsizetype point = t.indexOf(u'.');
    if (point >= 0) {
        for (qsizetype i = point + 1; i < t.size(); ++i) {
            if (t[i] != u'0')
                return std::nullopt;
        }
        t.truncate(point);
    }
    if (t.isEmpty() || t == QLatin1String("+") || t == QLatin1String("-"))
        t += u'0';
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

QString String(double v) {
    // Shortest round-trip digits with trailing zeros dropped: 0.1 gives "0.1" and 3.0 gives "3";
    // NaN and infinities give "0".
    return plainText(toDecimal(v));
}

QString String(std::int64_t v) {
    return QString::number(v);
}

QString String(double v, const QString& pattern) {
    // Sections split on ';'; a first section with no digit places makes the pattern ignored in
    // favour of plain String(v).
    const QStringList sections = pattern.split(u';');
    NumberPattern positive;
    if (!parseNumberPattern(sections.value(0), &positive))
        return String(v);
    NumberPattern negative;
    // The negative section formats -v without a sign, its own text supplying the marks. With
    // "#,##0.00;(#,##0.00)", -1234.5 gives "(1,234.50)", while -0.001 rounds to zero and goes
    // through the positive section as "0.00".
    if (v < 0 && sections.size() > 1 && parseNumberPattern(sections[1], &negative)) {
        // The negative section carries its own signs ("(#,##0.00)"), unless the value rounds to 0.
        if (isZero(roundDecimal(toDecimal(v), negative.maxFraction)))
            return formatWith(positive, 0.0, false);
        return formatWith(negative, -v, false);
    }
    return formatWith(positive, v, true);
}

double Round(double v, int n) {
    if (!std::isfinite(v))
        return v;
    // Half away from zero on the decimal text: Round(2.675, 2) gives 2.68 and Round(-2.5, 0) gives
    // -3. Places are clamped to ±MaxRoundPlaces; NaN and infinities come back unchanged.
    return fromDecimal(roundDecimal(toDecimal(v), std::clamp(n, -MaxRoundPlaces, MaxRoundPlaces)));
}

double Truncate(double v, int n) {
    if (!std::isfinite(v))
        return v;
    // Cuts toward zero: Truncate(-2.79, 1) gives -2.7.
    return fromDecimal(roundDecimal(toDecimal(v), std::clamp(n, -MaxRoundPlaces, MaxRoundPlaces), true));
}

// ---- dates -------------------------------------------------------------------------------------

QString String(const QDateTime& v, const QString& pattern) {
    if (!v.isValid())
        return {};
    const QDate date = v.date();
    const QTime time = v.time();
    const QLocale c = QLocale::c();
    const auto tokens = datePatternParts(pattern);
    // One marker anywhere in the pattern switches every hour field to 12-hour form.
    const bool twelveHours =
        std::any_of(tokens.begin(), tokens.end(), [](const DateToken& t) { return t.kind == u'a'; });
    QString out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const DateToken& t = tokens[i];
        if (t.kind.isNull()) {
            out += t.literal;
        } else if (t.kind == u'y') {
            // Three or more 'y' give the full year padded to 4, fewer give the last two digits.
            out += t.count >= 3 ? padded(date.year(), 4) : padded(date.year() % 100, 2);
        } else if (t.kind == u'n') {
            out += padded(time.minute(), t.count);
        } else if (t.kind == u'm') {
            if (t.count <= 2)
                out += padded(date.month(), t.count);
            else
                out += c.monthName(date.month(), t.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (t.kind == u'd') {
            if (t.count <= 2)
                out += padded(date.day(), t.count);
            else
                out += c.dayName(date.dayOfWeek(), t.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (t.kind == u'h') {
            // Maps 0 to 12, 13 to 1 and 12 to 12: (0 + 11) % 12 + 1 = 12, (13 + 11) % 12 + 1 = 1.
            const int hour = twelveHours ? (time.hour() + 11) % 12 + 1 : time.hour();
            out += padded(hour, qMin(t.count, 2));
        } else if (t.kind == u'a') {
            const bool pm = time.hour() >= 12;
            QString mark = t.count == 5 ? (pm ? QStringLiteral("pm") : QStringLiteral("am"))
                                        : (pm ? QStringLiteral("p") : QStringLiteral("a"));
            // "AM/PM" prints "PM", "am/pm" prints "pm".
            out += t.literal.front().isUpper() ? mark.toUpper() : mark;
        } else if (t.kind == u's') {
            out += padded(time.second(), qMin(t.count, 2));
        }
    }
    return out;
}

std::vector<DatePatternPart> datePatternParts(const QString& pattern) {
    std::vector<DatePatternPart> parts = tokenizeDatePattern(expandDateKeywords(pattern));
    for (size_t i = 0; i < parts.size(); ++i) {
        // Only one- or two-letter 'm' runs can be minutes; "mmm" and longer always name the month.
        if (parts[i].kind == u'm' && parts[i].count <= 2 && isMinute(parts, i))
            parts[i].kind = u'n';
    }
    return parts;
}

QString String(const QDate& v, const QString& pattern) {
    // A date renders as that day at midnight UTC, so time fields show zeros.
    return v.isValid() ? String(QDateTime(v, QTime(0, 0), Qt::UTC), pattern) : QString();
}

QString canonicalDateTime(const QDateTime& v) {
    // The same text as String(v, "yyyy-mm-dd hh:mm:ss"), built directly: every
    // date-time bound to a statement passes here, and reading the pattern each
    // time would cost far more than the digits.
    if (!v.isValid())
        return {};
    const QDate date = v.date();
    const QTime time = v.time();
    return padded(date.year(), 4) + u'-' + padded(date.month(), 2) + u'-' + padded(date.day(), 2) + u' ' +
           padded(time.hour(), 2) + u':' + padded(time.minute(), 2) + u':' + padded(time.second(), 2);
}

QString canonicalDate(const QDate& v) {
    // Matches canonicalDateTime's form with a zero time of day.
    return v.isValid() ? String(v, QStringLiteral("yyyy-mm-dd")) + " 00:00:00" : QString();
}

QDateTime parseDateTime(const QString& s) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:(?:\s+|T)(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d+)?)?)?\s*$)"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Calendar checks are QDate's and QTime's, so month 13 or hour 25 gives an invalid result, as
    // does any text the pattern rejects.
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return {};
    }
    return QDateTime(date, time, Qt::UTC);
}

bool IsDate(const QString& s) {
    return parseDateTime(s).isValid();
}

QDate RelativeDate(const QDate& d, long days) {
    return d.isValid() ? d.addDays(days) : QDate();
}

long DaysAfter(const QDate& a, const QDate& b) {
    // Positive when b is after a, and 0 when either date is invalid.
    return a.isValid() && b.isValid() ? static_cast<long>(a.daysTo(b)) : 0;
}

} // namespace rt
