// Values of the expression language: truth, the canonical date-time text,
// arithmetic that stays in range, three-way comparison and `like`.

#include "platform/dw/expression_values.h"

#include "platform/text/runtime.h"

#include <QDate>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace dw::expr {

Value boolValue(bool b) {
    return Value(static_cast<std::int64_t>(b ? 1 : 0));
}

bool truthy(const Value& v) {
    switch (v.type()) {
    case Value::Type::Long:
        return v.toLong() != 0;
    case Value::Type::Real:
        return v.toReal() != 0.0;
    case Value::Type::Text:
        return v.toText().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

// The canonical "yyyy-mm-dd hh:mm:ss", written by hand from the wall-clock
// reading: filters compare it for every row, and the pattern interpreter (and
// building a QDateTime) is needlessly slow for the one form.
QString canonical(std::int64_t wall) {
    std::int64_t day = wall / 86400000;
    std::int64_t rest = wall % 86400000;
    if (rest < 0) {
        --day;
        rest += 86400000;
    }
    const QDate d = QDate::fromJulianDay(day);
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest));
    char buf[20];
    const int y = d.year();
    const int parts[] = {d.month(), d.day(), t.hour(), t.minute(), t.second()};
    buf[0] = char('0' + (y / 1000) % 10);
    buf[1] = char('0' + (y / 100) % 10);
    buf[2] = char('0' + (y / 10) % 10);
    buf[3] = char('0' + y % 10);
    const char seps[] = {'-', '-', ' ', ':', ':'};
    for (int i = 0; i < 5; ++i) {
        buf[4 + i * 3] = seps[i];
        buf[5 + i * 3] = char('0' + parts[i] / 10);
        buf[6 + i * 3] = char('0' + parts[i] % 10);
    }
    return QString::fromLatin1(buf, 19);
}

// The canonical text of a date-time value; the general writer for years it
// cannot show in four digits and for an invalid date-time.
QString canonical(const Value& v) {
    const std::optional<std::int64_t> wall = v.wallClock();
    if (!wall)
        return rt::canonicalDateTime(v.toDateTime());
    const int year = QDate::fromJulianDay(*wall / 86400000).year();
    if (year < 1000 || year > 9999)
        return rt::canonicalDateTime(v.toDateTime());
    return canonical(*wall);
}

// Date-times compare by their wall-clock reading, as the runtime's do: no time
// zone work per comparison, and values made in different ways agree.
std::int64_t wallClock(const QDateTime& dt) {
    return static_cast<std::int64_t>(dt.date().toJulianDay()) * 86400000 + dt.time().msecsSinceStartOfDay();
}

// A result too large for a double is no value: it never becomes infinity, nor 0.
Value finite(Value v) {
    if (v.type() == Value::Type::Real && !std::isfinite(v.toReal()))
        return {};
    return v;
}

// Whole-number arithmetic that leaves the 64-bit range is computed as a decimal.
Value add(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? Value(double(a) + double(b)) : Value(r);
}
Value subtract(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    return __builtin_sub_overflow(a, b, &r) ? Value(double(a) - double(b)) : Value(r);
}
Value multiply(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? finite(Value(double(a) * double(b))) : Value(r);
}

// A whole double as a whole number when it fits 64 bits, else as a decimal.
Value wholeValue(double d) {
    if (!std::isfinite(d))
        return {};
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return Value(static_cast<std::int64_t>(d));
    return Value(d);
}

// Text that the language builds is cut at the runtime's longest text.
QString limited(QString s) {
    if (s.size() > rt::MaxTextLength)
        s.truncate(rt::MaxTextLength);
    return s;
}

const QString& textOf(const Value& v, QString& slot) {
    if (const QString* text = v.textData())
        return *text;
    slot = v.toText();
    return slot;
}

std::optional<double> numberInText(const QString& s) {
    if (!rt::IsNumber(s))
        return std::nullopt;
    return rt::Dec(s);
}

// Three-way comparison; nullopt when either side is null.
std::optional<int> compareValues(const Value& a, const Value& b, const std::optional<double>& aNumber,
                                 const std::optional<double>& bNumber) {
    if (a.isNull() || b.isNull())
        return std::nullopt;
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (a.type() == Value::Type::Long && b.type() == Value::Type::Long)
        return cmp(a.toLong(), b.toLong());
    if (a.isNumber() && b.isNumber())
        return cmp(a.toReal(), b.toReal());
    QString slotA, slotB;
    if (a.isNumber() || b.isNumber()) {
        // A number against text: numeric when the text reads as a number, as the
        // query forms write "Pname = '12'" against numeric and text columns alike.
        const bool textOnRight = a.isNumber();
        const Value& text = textOnRight ? b : a;
        if (const QString* t = text.textData()) {
            const std::optional<double>& known = textOnRight ? bNumber : aNumber;
            const std::optional<double> d = known ? known : numberInText(*t);
            if (d)
                return textOnRight ? cmp(a.toReal(), *d) : cmp(*d, b.toReal());
        }
        return cmp(textOf(a, slotA), textOf(b, slotB));
    }
    if (a.type() == Value::Type::DateTime && b.type() == Value::Type::DateTime) {
        const std::optional<std::int64_t> aw = a.wallClock(), bw = b.wallClock();
        if (aw && bw)
            return cmp(*aw, *bw);
        // Dates too far off for a reading in milliseconds compare by their parts.
        const QDateTime ad = a.toDateTime(), bd = b.toDateTime();
        return cmp(std::pair(ad.date().toJulianDay(), ad.time().msecsSinceStartOfDay()),
                   std::pair(bd.date().toJulianDay(), bd.time().msecsSinceStartOfDay()));
    }
    const QString& sa = a.type() == Value::Type::DateTime ? (slotA = canonical(a)) : textOf(a, slotA);
    const QString& sb = b.type() == Value::Type::DateTime ? (slotB = canonical(b)) : textOf(b, slotB);
    const int c = sa.compare(sb, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

// ---- like: % any run, _ one character, letter case ignored ----

bool sameLetter(QChar patternChar, QChar textChar) {
    return patternChar == u'_' || patternChar.toCaseFolded() == textChar.toCaseFolded();
}

bool matchesAt(const QChar* text, const QChar* piece, qsizetype k) {
    for (qsizetype i = 0; i < k; ++i) {
        if (!sameLetter(piece[i], text[i]))
            return false;
    }
    return true;
}

// First place in [from, to - k] where `piece` (no %) matches, or -1. Short
// searches compare in place; long ones take time in proportion to the text:
// Knuth-Morris-Pratt for a piece without _, and the shift-and automaton of the
// piece (a bit per position) for one with _.
qsizetype findPiece(const QChar* s, qsizetype from, qsizetype to, const QChar* piece, qsizetype k) {
    if (to - from < k)
        return -1;
    auto naive = [&] {
        for (qsizetype at = from; at + k <= to; ++at) {
            if (matchesAt(s + at, piece, k))
                return at;
        }
        return qsizetype(-1);
    };
    if ((to - from) * k <= 4096)
        return naive();
    const bool wildcards = std::find(piece, piece + k, QChar(u'_')) != piece + k;
    if (!wildcards) {
        std::vector<char16_t> folded(static_cast<std::size_t>(k));
        for (qsizetype i = 0; i < k; ++i)
            folded[i] = piece[i].toCaseFolded().unicode();
        std::vector<qsizetype> border(static_cast<std::size_t>(k) + 1, 0);
        border[0] = -1;
        for (qsizetype i = 1, b = -1; i <= k; ++i) {
            while (b >= 0 && folded[b] != folded[i - 1])
                b = border[b];
            border[i] = ++b;
        }
        qsizetype matched = 0;
        for (qsizetype t = from; t < to; ++t) {
            const char16_t c = s[t].toCaseFolded().unicode();
            while (matched >= 0 && (matched == k || folded[matched] != c))
                matched = border[matched];
            if (++matched == k)
                return t - k + 1;
        }
        return -1;
    }
    // Bit i of the state: the last i + 1 text characters match the piece's first
    // i + 1. One mask per distinct letter of the piece; a piece of thousands of
    // different letters, which only a machine writes, is searched in place.
    const auto words = static_cast<std::size_t>((k + 63) / 64);
    QHash<char16_t, std::size_t> letterIndex;
    for (qsizetype i = 0; i < k; ++i) {
        const char16_t letter = piece[i].toCaseFolded().unicode();
        if (piece[i] != u'_' && !letterIndex.contains(letter))
            letterIndex.insert(letter, static_cast<std::size_t>(letterIndex.size()));
    }
    if (static_cast<std::size_t>(letterIndex.size() + 1) * words > (std::size_t(1) << 22))
        return naive();
    std::vector<std::uint64_t> masks((static_cast<std::size_t>(letterIndex.size()) + 1) * words, 0);
    std::uint64_t* any = masks.data() + letterIndex.size() * words;
    for (qsizetype i = 0; i < k; ++i) {
        const std::uint64_t bit = std::uint64_t(1) << (i % 64);
        if (piece[i] == u'_') {
            any[i / 64] |= bit;
        } else {
            masks[letterIndex.value(piece[i].toCaseFolded().unicode()) * words + i / 64] |= bit;
        }
    }
    const std::uint64_t last = std::uint64_t(1) << ((k - 1) % 64);
    std::vector<std::uint64_t> state(words, 0);
    for (qsizetype t = from; t < to; ++t) {
        const auto found = letterIndex.constFind(s[t].toCaseFolded().unicode());
        const std::uint64_t* mask = found == letterIndex.cend() ? nullptr : masks.data() + *found * words;
        std::uint64_t carry = 1;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t shifted = (state[w] << 1) | carry;
            carry = state[w] >> 63;
            state[w] = shifted & (any[w] | (mask ? mask[w] : 0));
        }
        if (state[words - 1] & last)
            return t - k + 1;
    }
    return -1;
}

} // namespace

// The pieces between the % signs are found left to right, each at its first
// place, the first piece at the start and the last at the end: time grows with
// the text, not with the text times the pattern as backtracking would.
bool likeMatch(const QString& s, const QString& p) {
    const QChar* text = s.constData();
    const QChar* pattern = p.constData();
    const qsizetype n = s.size();
    const qsizetype m = p.size();
    const qsizetype firstEnd = p.indexOf(u'%');
    if (firstEnd < 0)
        return n == m && matchesAt(text, pattern, m);
    const qsizetype lastStart = p.lastIndexOf(u'%') + 1;
    const qsizetype lastPlace = n - (m - lastStart);
    if (firstEnd > lastPlace || !matchesAt(text, pattern, firstEnd))
        return false;
    qsizetype pos = firstEnd;
    for (qsizetype i = firstEnd + 1; i < lastStart;) {
        const qsizetype j = p.indexOf(u'%', i);
        if (j > i) {
            const qsizetype at = findPiece(text, pos, lastPlace, pattern + i, j - i);
            if (at < 0)
                return false;
            pos = at + (j - i);
        }
        i = j + 1;
    }
    return matchesAt(text + lastPlace, pattern + lastStart, m - lastStart);
}

QDateTime dateTimeOf(const Value& v) {
    if (v.type() == Value::Type::DateTime)
        return v.toDateTime();
    if (v.type() == Value::Type::Text)
        return rt::parseDateTime(v.toText());
    return {};
}

} // namespace dw::expr
