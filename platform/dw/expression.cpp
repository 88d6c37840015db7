/*
 * Parses DataWindow expression text into a tree of nodes and evaluates it for one row of an
 * ExpressionContext at a time. Parser reads tokens on demand and descends by precedence: or, and,
 * not, comparison, + -, * / ^, unary signs, primary. A run of operators of one level becomes a
 * single Chain node, and a computed field's text is parsed inline into the same tree. Null passes
 * through most operators, `and`/`or` follow three-valued logic, whole numbers stay 64-bit until a
 * result leaves that range, and a non-finite result becomes null. Expression::parse hands out an
 * immutable shared Expression and records whether it reads anything besides the rows' items.
 */
#include "platform/dw/expression.h"

#include "platform/text/runtime.h"

#include <QDate>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace dw {

// ---------------------------------------------------------------------------
// Values and their comparison
// ---------------------------------------------------------------------------

namespace {

// Truth is the whole number 1 or 0, so comparisons, isnull and the like yield a Long.
Value boolValue(bool b) {
    return Value(static_cast<std::int64_t>(b ? 1 : 0));
}

// Only a non-zero number or the text "true" in any letter case is true. The text "1", null and any
// date-time are false.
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
    // `wall` is milliseconds counted from the start of Julian day 0.
    std::int64_t day = wall / 86400000;
    std::int64_t rest = wall % 86400000;
    // C++ division truncates toward zero, so a negative reading is stepped back one day. For
    // example, -1 gives day 0 and rest -1, which becomes day -1 with rest 86399999.
    if (rest < 0) {
        --day;
        rest += 86400000;
    }
    const QDate d = QDate::fromJulianDay(day);
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest));
    // Nineteen characters are written; the four year digits are correct only for years 0 to 9999,
    // and the Value overload passes only 1000 to 9999.
    char buf[20];
    const int y = d.year();
    const int parts[] = {d.month(), d.day(), t.hour(), t.minute(), t.second()};
    buf[0] = char('0' + (y / 1000) % 10);
    buf[1] = char('0' + (y / 100) % 10);
    buf[2] = char('0' + (y / 10) % 10);
    buf[3] = char('0' + y % 10);
    const char seps[] = {'-', '-', ' ', ':', ':'};
    // Field i sits at 5 + 3i: month at 5-6, day 8-9, hour 11-12, minute 14-15, second 17-18, with
    // separators at 4, 7, 10, 13 and 16.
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
    // Julian day times 86400000 plus milliseconds into the day, with no time-zone work.
    // CanonicalCompare compares this against Value::wallClock readings, so both must be on this
    // scale.
    return static_cast<std::int64_t>(dt.date().toJulianDay()) * 86400000 + dt.time().msecsSinceStartOfDay();
}

// A result too large for a double is no value: it never becomes infinity, nor 0.
Value finite(Value v) {
    // Only a Real can be non-finite; every other value passes unchanged.
    if (v.type() == Value::Type::Real && !std::isfinite(v.toReal()))
        return {};
    return v;
}

// Whole-number arithmetic that leaves the 64-bit range is computed as a decimal.
Value add(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    // For example, INT64_MAX + 1 yields the Real 9223372036854775808.0 instead of wrapping to a
    // negative number.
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
    // The lower bound -2^63 is itself an int64 and is included; 2^63 is not one, so the upper
    // bound is exclusive.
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

bool numericText(const QString& s, double* out) {
    if (!rt::IsNumber(s))
        return false;
    *out = rt::Dec(s);
    return true;
}

// Three-way comparison; nullopt when either side is null.
std::optional<int> compareValues(const Value& a, const Value& b) {
    // Because of this, a comparison with null yields null instead of false.
    if (a.isNull() || b.isNull())
        return std::nullopt;
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Two Longs compare exactly; through doubles, values above 2^53 could compare equal.
    if (a.type() == Value::Type::Long && b.type() == Value::Type::Long)
        return cmp(a.toLong(), b.toLong());
    if (a.isNumber() && b.isNumber())
        return cmp(a.toReal(), b.toReal());
    if (a.isNumber() || b.isNumber()) {
        // A number against text: numeric when the text reads as a number, as the
        // query forms write "Pname = '12'" against numeric and text columns alike.
        const Value& text = a.isNumber() ? b : a;
        double d = 0;
        if (text.type() == Value::Type::Text && numericText(text.toText(), &d))
            return a.isNumber() ? cmp(a.toReal(), d) : cmp(d, b.toReal());
        // Text that is not a number compares as text against the number's text, for example 5
        // against 'abc'.
        return cmp(a.toText(), b.toText());
    }
    if (a.type() == Value::Type::DateTime && b.type() == Value::Type::DateTime) {
        const std::optional<std::int64_t> aw = a.wallClock(), bw = b.wallClock();
        if (aw && bw)
            return cmp(*aw, *bw);
        // Dates too far off for a reading in milliseconds compare by their parts.
        const QDateTime ad = a.toDateTime(), bd = b.toDateTime();
        // Comparing (day, milliseconds) pairs orders them the same way as a reading would.
        return cmp(std::pair(ad.date().toJulianDay(), ad.time().msecsSinceStartOfDay()),
                   std::pair(bd.date().toJulianDay(), bd.time().msecsSinceStartOfDay()));
    }
    // A date-time against text compares by canonical text, case-sensitively. A date at midnight
    // against '2024-01-05' is greater, because the text is a shorter prefix of "2024-01-05
    // 00:00:00".
    const QString sa = a.type() == Value::Type::DateTime ? canonical(a) : a.toText();
    const QString sb = b.type() == Value::Type::DateTime ? canonical(b) : b.toText();
    const int c = sa.compare(sb, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- like: % any run, _ one character, letter case ignored ----

bool sameLetter(QChar patternChar, QChar textChar) {
    // Only the pattern side's `_` is a wildcard; both characters are case-folded before comparing.
    return patternChar == u'_' || patternChar.toCaseFolded() == textChar.toCaseFolded();
}

// Both pointers must have at least `k` characters; callers check the room first.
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
    // A `k` of zero never reaches here, because likeMatch skips empty pieces between adjacent %
    // signs.
    if (to - from < k)
        return -1;
    auto naive = [&] {
        for (qsizetype at = from; at + k <= to; ++at) {
            if (matchesAt(s + at, piece, k))
                return at;
        }
        return qsizetype(-1);
    };
    // When the text length times the piece length is at most 4096, direct comparison is cheaper
    // than building tables.
    if ((to - from) * k <= 4096)
        return naive();
    const bool wildcards = std::find(piece, piece + k, QChar(u'_')) != piece + k;
    if (!wildcards) {
        std::vector<char16_t> folded(static_cast<std::size_t>(k));
        for (qsizetype i = 0; i < k; ++i)
            folded[i] = piece[i].toCaseFolded().unicode();
        // border[i] is the length of the longest proper border of the first i folded characters,
        // with -1 as the sentinel at 0. For "abab" the table is -1, 0, 0, 1, 2.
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
            // This falls back through the borders until the next text character can extend the
            // match, or to -1, which the increment turns into 0.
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
    // Each distinct folded letter other than `_` gets its own row of `words` mask words, numbered
    // in first-seen order.
    QHash<char16_t, std::size_t> letterIndex;
    for (qsizetype i = 0; i < k; ++i) {
        const char16_t letter = piece[i].toCaseFolded().unicode();
        if (piece[i] != u'_' && !letterIndex.contains(letter))
            letterIndex.insert(letter, static_cast<std::size_t>(letterIndex.size()));
    }
    // The mask table is capped at 2^22 words; beyond that the direct search is used.
    if (static_cast<std::size_t>(letterIndex.size() + 1) * words > (std::size_t(1) << 22))
        return naive();
    std::vector<std::uint64_t> masks((static_cast<std::size_t>(letterIndex.size()) + 1) * words, 0);
    // The extra last row marks the `_` positions, which every text character matches.
    std::uint64_t* any = masks.data() + letterIndex.size() * words;
    for (qsizetype i = 0; i < k; ++i) {
        const std::uint64_t bit = std::uint64_t(1) << (i % 64);
        if (piece[i] == u'_') {
            any[i / 64] |= bit;
        } else {
            masks[letterIndex.value(piece[i].toCaseFolded().unicode()) * words + i / 64] |= bit;
        }
    }
    // The bit of the piece's final position within the last word.
    const std::uint64_t last = std::uint64_t(1) << ((k - 1) % 64);
    std::vector<std::uint64_t> state(words, 0);
    for (qsizetype t = from; t < to; ++t) {
        const auto found = letterIndex.constFind(s[t].toCaseFolded().unicode());
        const std::uint64_t* mask = found == letterIndex.cend() ? nullptr : masks.data() + *found * words;
        // A carry of 1 into bit 0 lets a match start at every text position.
        std::uint64_t carry = 1;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t shifted = (state[w] << 1) | carry;
            carry = state[w] >> 63;
            // A text character that is not in the piece keeps only the `_` positions.
            state[w] = shifted & (any[w] | (mask ? mask[w] : 0));
        }
        // Piece "a_c" in text "xabc": after 'a' the state is 1, after 'b' it is 10 in binary,
        // after 'c' it is 100. The last bit is set at t = 3, so the match starts at 1.
        if (state[words - 1] & last)
            return t - k + 1;
    }
    return -1;
}

// The pieces between the % signs are found left to right, each at its first
// place, the first piece at the start and the last at the end: time grows with
// the text, not with the text times the pattern as backtracking would.
bool likeMatch(const QString& s, const QString& p) {
    const QChar* text = s.constData();
    const QChar* pattern = p.constData();
    const qsizetype n = s.size();
    const qsizetype m = p.size();
    const qsizetype firstEnd = p.indexOf(u'%');
    // Without %, lengths must be equal and every position must match, so 'A_C' matches "abc".
    if (firstEnd < 0)
        return n == m && matchesAt(text, pattern, m);
    const qsizetype lastStart = p.lastIndexOf(u'%') + 1;
    // The last piece must end at the text's end, so it starts at lastPlace. Pattern "ab%cd%ef" on
    // ten characters gives lastStart 6 and lastPlace 8.
    const qsizetype lastPlace = n - (m - lastStart);
    // The prefix may not run past lastPlace, so the prefix and suffix never overlap.
    if (firstEnd > lastPlace || !matchesAt(text, pattern, firstEnd))
        return false;
    qsizetype pos = firstEnd;
    // With a single %, lastStart is firstEnd + 1 and this loop does not run.
    for (qsizetype i = firstEnd + 1; i < lastStart;) {
        const qsizetype j = p.indexOf(u'%', i);
        // Adjacent %% leave an empty piece, which is skipped.
        if (j > i) {
            // The leftmost place is enough: it leaves the most room for the pieces after it, so no
            // other placement needs trying.
            const qsizetype at = findPiece(text, pos, lastPlace, pattern + i, j - i);
            if (at < 0)
                return false;
            pos = at + (j - i);
        }
        i = j + 1;
    }
    return matchesAt(text + lastPlace, pattern + lastStart, m - lastStart);
}

// Text goes through rt::parseDateTime; numbers and null give an invalid QDateTime, which callers
// turn into null.
QDateTime dateTimeOf(const Value& v) {
    if (v.type() == Value::Type::DateTime)
        return v.toDateTime();
    if (v.type() == Value::Type::Text)
        return rt::parseDateTime(v.toText());
    return {};
}

} // namespace

// ---------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------

struct ExpressionNode {
    // Each node computes its value for one row of the context. Children are owned through
    // unique_ptr.
    virtual ~ExpressionNode() = default;
    virtual Value eval(const ExpressionContext& c, long row) const = 0;
};

namespace {

using NodePtr = std::unique_ptr<ExpressionNode>;

struct Literal final : ExpressionNode {
    explicit Literal(Value v) : value(std::move(v)) {}
    Value eval(const ExpressionContext&, long) const override { return value; }
    Value value;
};

struct ColumnNode final : ExpressionNode {
    explicit ColumnNode(int i) : index(i) {}
    // `index` is the zero-based column index the context's item accessor takes.
    Value eval(const ExpressionContext& c, long row) const override { return c.item(row, index); }
    int index;
};

enum class Op { Add, Sub, Mul, Div, Pow, Eq, Ne, Lt, Gt, Le, Ge, Like, And, Or };

// `not` or unary minus, applied once or twice: a longer run of either is read
// as the one or two it amounts to, so that it costs no depth.
struct Unary final : ExpressionNode {
    Unary(bool n, NodePtr a, int t = 1) : isNot(n), times(t), arg(std::move(a)) {}
    Value eval(const ExpressionContext& c, long row) const override {
        // Applying stops at null, so `not null` and `-null` are null. With `times` 2, `not not x`
        // gives the truth of x as 1 or 0.
        Value v = arg->eval(c, row);
        for (int i = 0; i < times && !v.isNull(); ++i)
            v = apply(v);
        return v;
    }
    Value apply(const Value& v) const {
        if (isNot)
            return boolValue(!truthy(v));
        if (v.type() == Value::Type::Long)
            return subtract(0, v.toLong());
        // Any other type is negated through toReal, so text gives its numeric reading negated.
        return Value(-v.toReal());
    }
    bool isNot;
    int times;
    NodePtr arg;
};

// The truth of the comparison `op` (Eq … Ge) given the order `x` of its sides:
// below, at or above 0.
Value comparisonResult(Op op, int x) {
    // `default` covers Ge; only the six comparison operators reach here.
    switch (op) {
    case Op::Eq:
        return boolValue(x == 0);
    case Op::Ne:
        return boolValue(x != 0);
    case Op::Lt:
        return boolValue(x < 0);
    case Op::Gt:
        return boolValue(x > 0);
    case Op::Le:
        return boolValue(x <= 0);
    default:
        return boolValue(x >= 0);
    }
}

// `a op b` for the arithmetic operators (+ also joins text).
Value arithmetic(Op op, const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return {};
    // If either side is not a number, + joins both sides' toText, cut at the longest text.
    if (op == Op::Add && (!a.isNumber() || !b.isNumber()))
        return Value(limited(a.toText() + b.toText()));
    const bool ints = a.type() == Value::Type::Long && b.type() == Value::Type::Long;
    switch (op) {
    case Op::Add:
        return ints ? add(a.toLong(), b.toLong()) : finite(Value(a.toReal() + b.toReal()));
    case Op::Sub:
        return ints ? subtract(a.toLong(), b.toLong()) : finite(Value(a.toReal() - b.toReal()));
    case Op::Mul:
        return ints ? multiply(a.toLong(), b.toLong()) : finite(Value(a.toReal() * b.toReal()));
    case Op::Div:
        // Division always goes through doubles, so 7 / 2 is 3.5. A zero divisor gives null.
        if (b.toReal() == 0.0)
            return {};
        return finite(Value(a.toReal() / b.toReal()));
    case Op::Pow: {
        const double p = std::pow(a.toReal(), b.toReal());
        // A NaN result, such as a negative base with a fractional power, becomes null.
        return std::isnan(p) ? Value() : finite(Value(p));
    }
    default:
        return {};
    }
}

// One step of a three-valued `and`/`or` chain: the left side's value is known,
// the right side is evaluated only when it can change the answer.
template <typename Right> Value logicalStep(Op op, const Value& a, Right right) {
    // For example, null and false is false, null and true is null, null or true is true, null or
    // false is null.
    const bool aNull = a.isNull();
    const bool at = !aNull && truthy(a);
    if (op == Op::And && !aNull && !at)
        return boolValue(false);
    if (op == Op::Or && at)
        return boolValue(true);
    const Value b = right();
    const bool bNull = b.isNull();
    const bool bt = !bNull && truthy(b);
    if (op == Op::And) {
        if (!bNull && !bt)
            return boolValue(false);
        return aNull || bNull ? Value() : boolValue(true);
    }
    if (bt)
        return boolValue(true);
    return aNull || bNull ? Value() : boolValue(false);
}

// Operands joined by operators of one level (`or`, `and`, + -, * / ^), grouped
// from the left and evaluated in a loop: a filter of thousands of terms is a
// wide node, not a deep one.
struct Chain final : ExpressionNode {
    Value eval(const ExpressionContext& c, long row) const override {
        Value acc = operands[0]->eval(c, row);
        for (std::size_t i = 1; i < operands.size(); ++i) {
            const Op op = ops[i - 1];
            if (op == Op::And || op == Op::Or) {
                // `decided` can end the loop early because parseOr and parseAnd put only one
                // logical operator into a chain, so a settled false `and` or true `or` cannot
                // change later.
                const bool decided = op == Op::And ? !acc.isNull() && !truthy(acc) : truthy(acc);
                acc = logicalStep(op, acc, [&] { return operands[i]->eval(c, row); });
                if (decided)
                    return acc; // every further step keeps this answer
            } else {
                // Arithmetic runs left to right within a level, so 2 * 3 ^ 2 is (2 * 3) ^ 2 = 36,
                // and 2 ^ 3 ^ 2 is 64.
                acc = arithmetic(op, acc, operands[i]->eval(c, row));
            }
        }
        return acc;
    }
    std::vector<NodePtr> operands;
    // The invariant is ops.size() == operands.size() - 1, with at least two operands.
    std::vector<Op> ops; // ops[i] joins operands[i] and operands[i + 1]
};

struct Binary final : ExpressionNode {
    Binary(Op o, NodePtr a, NodePtr b) : op(o), l(std::move(a)), r(std::move(b)) {}

    Value eval(const ExpressionContext& c, long row) const override {
        if (op == Op::And || op == Op::Or)
            return logical(c, row);
        const Value a = l->eval(c, row);
        const Value b = r->eval(c, row);
        switch (op) {
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge: {
            // A null side makes every comparison null.
            const auto k = compareValues(a, b);
            if (!k)
                return {};
            return comparisonResult(op, *k);
        }
        case Op::Like:
            if (a.isNull() || b.isNull())
                return {};
            // Both sides are matched as text, so a number is matched by its text.
            return boolValue(likeMatch(a.toText(), b.toText()));
        default:
            return arithmetic(op, a, b);
        }
    }

    Value logical(const ExpressionContext& c, long row) const {
        return logicalStep(op, l->eval(c, row), [&] { return r->eval(c, row); });
    }

    Op op;
    NodePtr l, r;
};

struct InList final : ExpressionNode {
    Value eval(const ExpressionContext& c, long row) const override {
        // An item that is null never equals anything, so 3 in (null, 4) is false and 3 not in
        // (null, 4) is true.
        const Value v = arg->eval(c, row);
        if (v.isNull())
            return {};
        for (const NodePtr& n : items) {
            const auto k = compareValues(v, n->eval(c, row));
            if (k && *k == 0)
                return boolValue(!negate);
        }
        return boolValue(negate);
    }
    NodePtr arg;
    std::vector<NodePtr> items;
    bool negate = false;
};

// string(datetime, 'yyyy-mm-dd hh:mm:ss') compared with a literal in the same
// form, the period clause of every query answer. The canonical text orders like
// the time it writes, so the comparison is made on the time itself instead of
// writing the text for every row; anything else takes the general path.
struct CanonicalCompare final : ExpressionNode {
    Value eval(const ExpressionContext& c, long row) const override {
        // `arg` is evaluated here, and again inside `general` whenever this falls back.
        const Value v = arg->eval(c, row);
        if (v.type() != Value::Type::DateTime)
            return general->eval(c, row);
        const std::optional<std::int64_t> wall = v.wallClock();
        // Outside four-digit years the canonical text no longer orders like the time, so the text
        // comparison is used.
        if (!wall || *wall < kYear1000 || *wall >= kYear10000)
            return general->eval(c, row);
        const std::int64_t k = *wall;
        // Comparing milliseconds gives the same order as comparing the two canonical texts.
        return comparisonResult(op, k < key ? -1 : (k > key ? 1 : 0));
    }
    // Wall-clock readings of the first instants of years 1000 and 10000: the
    // canonical text has four year digits only in between.
    static inline const std::int64_t kYear1000 = QDate(1000, 1, 1).toJulianDay() * 86400000;
    static inline const std::int64_t kYear10000 = QDate(10000, 1, 1).toJulianDay() * 86400000;
    Op op;
    // It points into `general`'s tree and lives exactly as long as it.
    const ExpressionNode* arg = nullptr; // the datetime inside string(…), owned by `general`
    std::int64_t key = 0;
    NodePtr general;
};

enum class Fn {
    String,
    If,
    Mod,
    Rgb,
    GetRow,
    CurrentRow,
    Sum,
    Count,
    Avg,
    Max,
    Min,
    LookupDisplay,
    Today,
    Now,
    Date,
    DateTime,
    IsNull,
    Trim,
    LeftTrim,
    RightTrim,
    Len,
    Left,
    Right,
    Mid,
    Pos,
    Upper,
    Lower,
    Long,
    Dec,
    Real,
    Abs,
    Round,
    Truncate,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Describe,
    IsNumber,
    IsDate,
    Fill,
    Space,
    Int,
    Ceiling,
    Sign
};

// minArgs and maxArgs bound the argument count; parseCall checks them after reading the list.
struct FnSpec {
    const char* name;
    Fn fn;
    int minArgs;
    int maxArgs;
};

// Names are matched exactly against the lower-cased token. Several names share one Fn: "integer"
// is Long, and "number" and "double" are Real.
constexpr FnSpec kFunctions[] = {
    {"string", Fn::String, 1, 2},     {"if", Fn::If, 3, 3},
    {"mod", Fn::Mod, 2, 2},           {"rgb", Fn::Rgb, 3, 3},
    {"getrow", Fn::GetRow, 0, 0},     {"currentrow", Fn::CurrentRow, 0, 0},
    {"sum", Fn::Sum, 1, 1},           {"count", Fn::Count, 1, 1},
    {"avg", Fn::Avg, 1, 1},           {"max", Fn::Max, 1, 1},
    {"min", Fn::Min, 1, 1},           {"lookupdisplay", Fn::LookupDisplay, 1, 1},
    {"today", Fn::Today, 0, 0},       {"now", Fn::Now, 0, 0},
    {"date", Fn::Date, 1, 3},         {"datetime", Fn::DateTime, 1, 2},
    {"isnull", Fn::IsNull, 1, 1},     {"trim", Fn::Trim, 1, 1},
    {"lefttrim", Fn::LeftTrim, 1, 1}, {"righttrim", Fn::RightTrim, 1, 1},
    {"len", Fn::Len, 1, 1},           {"left", Fn::Left, 2, 2},
    {"right", Fn::Right, 2, 2},       {"mid", Fn::Mid, 2, 3},
    {"pos", Fn::Pos, 2, 3},           {"upper", Fn::Upper, 1, 1},
    {"lower", Fn::Lower, 1, 1},       {"long", Fn::Long, 1, 1},
    {"integer", Fn::Long, 1, 1},      {"dec", Fn::Dec, 1, 1},
    {"number", Fn::Real, 1, 1},       {"real", Fn::Real, 1, 1},
    {"double", Fn::Real, 1, 1},       {"abs", Fn::Abs, 1, 1},
    {"round", Fn::Round, 2, 2},       {"truncate", Fn::Truncate, 2, 2},
    {"year", Fn::Year, 1, 1},         {"month", Fn::Month, 1, 1},
    {"day", Fn::Day, 1, 1},           {"hour", Fn::Hour, 1, 1},
    {"minute", Fn::Minute, 1, 1},     {"second", Fn::Second, 1, 1},
    {"describe", Fn::Describe, 1, 1}, {"isnumber", Fn::IsNumber, 1, 1},
    {"isdate", Fn::IsDate, 1, 1},     {"fill", Fn::Fill, 2, 2},
    {"space", Fn::Space, 1, 1},       {"int", Fn::Int, 1, 1},
    {"ceiling", Fn::Ceiling, 1, 1},   {"sign", Fn::Sign, 1, 1},
};

struct Call final : ExpressionNode {
    // Every function result passes through `finite`, so no call yields infinity or NaN.
    Value eval(const ExpressionContext& c, long row) const override { return finite(call(c, row)); }
    Value call(const ExpressionContext& c, long row) const;
    Value aggregate(const ExpressionContext& c) const;
    Value arg(int i, const ExpressionContext& c, long row) const { return args[i]->eval(c, row); }
    Fn fn;
    std::vector<NodePtr> args;
    // Set while parsing from the first argument's name token.
    int lookupColumn = -1; // lookupdisplay(col): the column, resolved at parse time
    QString stringFormat;  // string(x, 'literal'): the pattern, known at parse time
    bool constantFormat = false;
};

Value Call::aggregate(const ExpressionContext& c) const {
    const long n = c.rowCount();
    double total = 0;
    long count = 0;
    Value best;
    bool allLong = true;
    std::int64_t longTotal = 0;
    for (long r = 1; r <= n; ++r) {
        const Value v = args[0]->eval(c, r);
        if (v.isNull())
            continue;
        ++count;
        if (fn == Fn::Count)
            continue;
        if (fn == Fn::Max || fn == Fn::Min) {
            // The first non-null value becomes `best`, because comparing with a null `best` gives
            // no order.
            const auto k = compareValues(v, best);
            if (best.isNull() || (k && ((fn == Fn::Max && *k > 0) || (fn == Fn::Min && *k < 0))))
                best = v;
            continue;
        }
        // `||` skips the overflow check for a non-Long value. After `allLong` becomes false the
        // running `longTotal` is no longer used.
        if (v.type() != Value::Type::Long || __builtin_add_overflow(longTotal, v.toLong(), &longTotal))
            allLong = false; // from here on the total is a decimal
        total += v.toReal();
    }
    switch (fn) {
    case Fn::Count:
        return Value(static_cast<std::int64_t>(count));
    case Fn::Max:
    case Fn::Min:
        return best;
    case Fn::Avg:
        return count == 0 ? Value() : finite(Value(total / count));
    default:
        if (count == 0)
            return Value(0.0);
        return allLong ? Value(longTotal) : finite(Value(total));
    }
}

Value Call::call(const ExpressionContext& c, long row) const {
    // A date-time argument becomes its canonical text, so text functions see "yyyy-mm-dd
    // hh:mm:ss".
    auto text = [&](int i, bool* isNull) {
        const Value v = arg(i, c, row);
        *isNull = v.isNull();
        return v.type() == Value::Type::DateTime ? canonical(v) : v.toText();
    };
    bool null = false;
    switch (fn) {
    case Fn::String: {
        const Value v = arg(0, c, row);
        if (v.isNull())
            return {};
        QString fmt;
        // A literal format is taken from the parser, so it is not evaluated for every row.
        if (args.size() > 1) {
            if (constantFormat) {
                fmt = stringFormat;
            } else {
                const Value f = arg(1, c, row);
                if (f.isNull())
                    return {};
                fmt = f.toText();
            }
        }
        switch (v.type()) {
        case Value::Type::DateTime:
            // The canonical pattern takes the hand-written path.
            if (fmt.isEmpty() || fmt == QLatin1String("yyyy-mm-dd hh:mm:ss"))
                return Value(canonical(v));
            return Value(rt::String(v.toDateTime(), fmt));
        case Value::Type::Long:
            // With a format, a Long is formatted through its double value.
            return Value(fmt.isEmpty() ? rt::String(v.toLong()) : rt::String(v.toReal(), fmt));
        case Value::Type::Real:
            return Value(fmt.isEmpty() ? rt::String(v.toReal()) : rt::String(v.toReal(), fmt));
        default:
            return Value(v.toText());
        }
    }
    case Fn::If: {
        // Only the chosen branch is evaluated. A null condition is not truthy and selects the
        // third argument.
        return truthy(arg(0, c, row)) ? arg(1, c, row) : arg(2, c, row);
    }
    case Fn::Mod: {
        const Value a = arg(0, c, row), b = arg(1, c, row);
        if (a.isNull() || b.isNull())
            return {};
        if (a.type() == Value::Type::Long && b.type() == Value::Type::Long) {
            if (b.toLong() == 0)
                return {};
            if (b.toLong() == -1)
                return Value(std::int64_t(0)); // the one quotient beyond the range
            // The sign follows the dividend in C++, so mod(-7, 3) is -1; std::fmod below follows
            // the same rule.
            return Value(a.toLong() % b.toLong());
        }
        if (b.toReal() == 0.0)
            return {};
        return Value(std::fmod(a.toReal(), b.toReal()));
    }
    case Fn::Rgb: {
        const Value r = arg(0, c, row), g = arg(1, c, row), b = arg(2, c, row);
        if (r.isNull() || g.isNull() || b.isNull())
            return {};
        // Red is the low byte and each part is masked to 0-255. rgb(255, 0, 0) is 255 and rgb(0,
        // 0, 255) is 16711680.
        return Value((r.toLong() & 0xFF) | ((g.toLong() & 0xFF) << 8) | ((b.toLong() & 0xFF) << 16));
    }
    case Fn::GetRow:
        return Value(static_cast<std::int64_t>(row));
    case Fn::CurrentRow:
        return Value(static_cast<std::int64_t>(c.currentRow()));
    case Fn::Sum:
    case Fn::Count:
    case Fn::Avg:
    case Fn::Max:
    case Fn::Min:
        return aggregate(c);
    case Fn::LookupDisplay:
        // Rows outside 1 to rowCount give null before the context is asked.
        if (row < 1 || row > c.rowCount())
            return {};
        return Value(c.lookupDisplay(row, lookupColumn));
    case Fn::Today:
        // Today is at midnight; now keeps the clock time.
        return Value(QDate::currentDate(), QTime(0, 0));
    case Fn::Now:
        return Value(QDateTime::currentDateTime());
    case Fn::Date: {
        if (args.size() == 3) {
            const Value y = arg(0, c, row), m = arg(1, c, row), d = arg(2, c, row);
            const QDate date(int(y.toLong()), int(m.toLong()), int(d.toLong()));
            // An impossible date such as month 13 gives null.
            return date.isValid() ? Value(date, QTime(0, 0)) : Value();
        }
        const QDateTime dt = dateTimeOf(arg(0, c, row));
        return dt.isValid() ? Value(dt.date(), QTime(0, 0)) : Value();
    }
    case Fn::DateTime: {
        const QDateTime dt = dateTimeOf(arg(0, c, row));
        if (!dt.isValid())
            return {};
        if (args.size() == 2) {
            const QDateTime t = dateTimeOf(arg(1, c, row));
            // The date comes from the first argument and the time from the second; an invalid
            // second argument gives midnight.
            return Value(dt.date(), t.isValid() ? t.time() : QTime(0, 0));
        }
        return Value(dt);
    }
    case Fn::IsNull:
        return boolValue(arg(0, c, row).isNull());
    case Fn::Trim:
    case Fn::LeftTrim:
    case Fn::RightTrim:
    case Fn::Upper:
    case Fn::Lower:
    case Fn::Len: {
        const QString s = text(0, &null);
        if (null)
            return {};
        switch (fn) {
        case Fn::Trim:
            return Value(rt::Trim(s));
        case Fn::LeftTrim:
            return Value(rt::LeftTrim(s));
        case Fn::RightTrim:
            return Value(rt::RightTrim(s));
        case Fn::Upper:
            return Value(rt::Upper(s));
        case Fn::Lower:
            return Value(rt::Lower(s));
        default:
            return Value(static_cast<std::int64_t>(rt::Len(s)));
        }
    }
    case Fn::Left:
    case Fn::Right: {
        const QString s = text(0, &null);
        const Value n = arg(1, c, row);
        if (null || n.isNull())
            return {};
        return Value(fn == Fn::Left ? rt::Left(s, long(n.toLong())) : rt::Right(s, long(n.toLong())));
    }
    case Fn::Mid: {
        const QString s = text(0, &null);
        const Value start = arg(1, c, row);
        const Value n = args.size() > 2 ? arg(2, c, row) : Value(std::int64_t(-1));
        if (null || start.isNull() || n.isNull())
            return {};
        if (args.size() > 2)
            return Value(rt::Mid(s, long(start.toLong()), long(n.toLong())));
        return Value(rt::Mid(s, long(start.toLong())));
    }
    case Fn::Pos: {
        const QString s = text(0, &null);
        bool null2 = false;
        const QString what = text(1, &null2);
        // Searching starts at position 1 when no start is given.
        const Value start = args.size() > 2 ? arg(2, c, row) : Value(std::int64_t(1));
        if (null || null2 || start.isNull())
            return {};
        return Value(static_cast<std::int64_t>(rt::Pos(s, what, long(start.toLong()))));
    }
    case Fn::Long:
    case Fn::Dec:
    case Fn::Real:
    case Fn::Int: {
        const Value v = arg(0, c, row);
        if (v.isNull())
            return {};
        if (fn == Fn::Long)
            return v.type() == Value::Type::Text ? Value(rt::Long(v.toText())) : Value(v.toLong());
        if (fn == Fn::Int && v.type() == Value::Type::Long)
            return v;
        const double d = v.type() == Value::Type::Text ? rt::Dec(v.toText()) : v.toReal();
        if (fn == Fn::Int)
            return wholeValue(std::floor(d));
        // dec and real both give a Real.
        return Value(d);
    }
    case Fn::Abs:
    case Fn::Ceiling:
    case Fn::Sign: {
        const Value v = arg(0, c, row);
        if (v.isNull())
            return {};
        if (fn == Fn::Ceiling)
            return v.type() == Value::Type::Long ? v : wholeValue(std::ceil(v.toReal()));
        if (fn == Fn::Sign)
            return Value(static_cast<std::int64_t>(v.toReal() > 0 ? 1 : (v.toReal() < 0 ? -1 : 0)));
        if (v.type() == Value::Type::Long)
            return v.toLong() < 0 ? subtract(0, v.toLong()) : v;
        return Value(std::fabs(v.toReal()));
    }
    case Fn::Round:
    case Fn::Truncate: {
        const Value v = arg(0, c, row), n = arg(1, c, row);
        if (v.isNull() || n.isNull())
            return {};
        const int places =
            static_cast<int>(std::clamp<std::int64_t>(n.toLong(), -rt::MaxRoundPlaces, rt::MaxRoundPlaces));
        return Value(fn == Fn::Round ? rt::Round(v.toReal(), places) : rt::Truncate(v.toReal(), places));
    }
    case Fn::Year:
    case Fn::Month:
    case Fn::Day:
    case Fn::Hour:
    case Fn::Minute:
    case Fn::Second: {
        const QDateTime dt = dateTimeOf(arg(0, c, row));
        if (!dt.isValid())
            return {};
        const int parts[] = {dt.date().year(), dt.date().month(),  dt.date().day(),
                             dt.time().hour(), dt.time().minute(), dt.time().second()};
        // This relies on Year through Second being declared consecutively in Fn in this order.
        // Fn::Minute minus Fn::Year is 4, which picks the minute.
        return Value(static_cast<std::int64_t>(parts[int(fn) - int(Fn::Year)]));
    }
    case Fn::Describe: {
        const QString s = text(0, &null);
        return null ? Value() : Value(c.describe(s));
    }
    case Fn::IsNumber: {
        const Value v = arg(0, c, row);
        if (v.isNull())
            return {};
        // Text reads as a number when rt::IsNumber accepts it; a date-time is tested through its
        // toText.
        return boolValue(v.isNumber() || rt::IsNumber(v.toText()));
    }
    case Fn::IsDate: {
        const Value v = arg(0, c, row);
        if (v.isNull())
            return {};
        return boolValue(v.type() == Value::Type::DateTime || rt::IsDate(v.toText()));
    }
    case Fn::Fill: {
        const QString s = text(0, &null);
        const Value n = arg(1, c, row);
        if (null || n.isNull())
            return {};
        return Value(rt::Fill(s, long(n.toLong())));
    }
    case Fn::Space: {
        const Value n = arg(0, c, row);
        return n.isNull() ? Value() : Value(rt::Space(long(n.toLong())));
    }
    }
    // Every Fn value has a case above, so only a value outside the enumeration reaches this.
    return {};
}

// ---------------------------------------------------------------------------
// Lexer and parser
// ---------------------------------------------------------------------------

enum class Tok { End, Number, String, Name, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    // `number` is filled only for Number tokens.
    QString text; // name (lower case), operator, or the string's value
    Value number;
};

// How deeply parentheses, function calls and computed fields may nest. Parsing
// and evaluation recurse once per level, so a bound on it bounds the stack they
// use; no expression a person writes comes near it.
constexpr int kMaxNesting = 100;

class Parser {
public:
    // `depth` counts computed-field levels. `nesting` counts parentheses, calls and computed
    // fields together and is handed to inner parsers, so kMaxNesting bounds the whole chain.
    Parser(const QString& text, const ExpressionContext& ctx, int depth, int nesting = 0)
        : m_s(text), m_ctx(ctx), m_depth(depth), m_nesting(nesting) {}

    // The first token is read here. Anything left after the top-level expression is an error.
    NodePtr parseAll() {
        if (!advance())
            return nullptr;
        NodePtr n = parseOr();
        if (n && m_tok.kind != Tok::End)
            return error(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        return n;
    }
    QString errorText() const { return m_error; }
    /// Whether a call read so far looks beyond the rows' items.
    bool readsBeyondItems() const { return m_beyondItems; }

private:
    // Only the first error is kept. Returning nullptr lets callers write `return error(...)`.
    NodePtr error(const QString& text) {
        if (m_error.isEmpty())
            m_error = text;
        return nullptr;
    }

    // One level deeper for as long as it lives; false when that is too deep.
    class Nested {
    public:
        // The level is counted on construction and given back on destruction, whatever ok()
        // returns.
        explicit Nested(Parser& p) : m_p(p) { ++m_p.m_nesting; }
        ~Nested() { --m_p.m_nesting; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
        bool ok() {
            if (m_p.m_nesting <= kMaxNesting)
                return true;
            m_p.error(QStringLiteral("expression nested too deeply"));
            return false;
        }

    private:
        Parser& m_p;
    };

    bool isKeyword(const char* kw) const {
        return m_tok.kind == Tok::Name && m_tok.text == QLatin1String(kw);
    }

    // Returns false only for a lexical error, after setting m_error. The end of the text gives an
    // End token and true.
    bool advance() {
        const qsizetype n = m_s.size();
        while (m_pos < n && m_s[m_pos].isSpace())
            ++m_pos;
        m_tok = Token{};
        if (m_pos >= n)
            return true;
        const QChar ch = m_s[m_pos];
        // A number may start with a dot, as in ".5".
        if (ch.isDigit() || (ch == u'.' && m_pos + 1 < n && m_s[m_pos + 1].isDigit())) {
            const qsizetype start = m_pos;
            bool dot = false;
            // Only one dot is taken: "1.2.3" reads as 1.2 and then .3, which the parser rejects as
            // unexpected.
            while (m_pos < n && (m_s[m_pos].isDigit() || (m_s[m_pos] == u'.' && !dot))) {
                if (m_s[m_pos] == u'.')
                    dot = true;
                ++m_pos;
            }
            // The exponent is taken only when digits follow, so "2e" is the number 2 followed by
            // the name "e".
            if (m_pos < n && (m_s[m_pos] == u'e' || m_s[m_pos] == u'E')) {
                qsizetype p = m_pos + 1;
                if (p < n && (m_s[p] == u'+' || m_s[p] == u'-'))
                    ++p;
                if (p < n && m_s[p].isDigit()) {
                    // An exponent makes the number a decimal: "1e3" is the Real 1000.
                    dot = true;
                    m_pos = p;
                    while (m_pos < n && m_s[m_pos].isDigit())
                        ++m_pos;
                }
            }
            const QString t = m_s.mid(start, m_pos - start);
            m_tok.kind = Tok::Number;
            m_tok.text = t;
            // A whole number beyond 64 bits is read as a decimal; one beyond a
            // double's range is no number at all.
            bool ok = false;
            // toLongLong fails past 64 bits, so 9223372036854775808 becomes a Real.
            if (!dot)
                m_tok.number = Value(static_cast<std::int64_t>(t.toLongLong(&ok)));
            if (!ok) {
                const double d = t.toDouble(); // infinite when too large, 0 when too small
                if (!std::isfinite(d)) {
                    m_error = QStringLiteral("number out of range: %1").arg(t);
                    return false;
                }
                m_tok.number = Value(d);
            }
            return true;
        }
        if (ch == u'\'' || ch == u'"') {
            const QChar quote = ch;
            ++m_pos;
            QString out;
            while (true) {
                if (m_pos >= n) {
                    m_error = QStringLiteral("unterminated string");
                    return false;
                }
                const QChar c = m_s[m_pos++];
                if (c == quote)
                    break;
                // `~` escapes the next character: ~t, ~n and ~r are control characters, and
                // anything else stands for itself, as in ~' or ~~.
                if (c == u'~' && m_pos < n) {
                    const QChar e = m_s[m_pos++];
                    switch (e.unicode()) {
                    case 't':
                        out += u'\t';
                        break;
                    case 'n':
                        out += u'\n';
                        break;
                    case 'r':
                        out += u'\r';
                        break;
                    default:
                        out += e;
                    }
                    continue;
                }
                out += c;
            }
            m_tok.kind = Tok::String;
            m_tok.text = out;
            return true;
        }
        if (ch.isLetter() || ch == u'_' || ch == u'#' || ch == u'$') {
            const qsizetype start = m_pos;
            while (m_pos < n && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_' || m_s[m_pos] == u'#' ||
                                 m_s[m_pos] == u'$'))
                ++m_pos;
            m_tok.kind = Tok::Name;
            // Names are lower-cased, so keywords, functions and column lookups ignore letter case.
            m_tok.text = m_s.mid(start, m_pos - start).toLower();
            return true;
        }
        ++m_pos;
        switch (ch.unicode()) {
        case '(':
            m_tok.kind = Tok::LParen;
            m_tok.text = QStringLiteral("(");
            return true;
        case ')':
            m_tok.kind = Tok::RParen;
            m_tok.text = QStringLiteral(")");
            return true;
        case ',':
            m_tok.kind = Tok::Comma;
            m_tok.text = QStringLiteral(",");
            return true;
        case '<':
        case '>':
        case '!':
            m_tok.kind = Tok::Op;
            m_tok.text = ch;
            // This forms "<=", ">=", "<>" and "!=". A lone "!" is refused.
            if (m_pos < n && (m_s[m_pos] == u'=' || (ch == u'<' && m_s[m_pos] == u'>')))
                m_tok.text += m_s[m_pos++];
            if (m_tok.text == QLatin1String("!")) {
                m_error = QStringLiteral("unexpected \"!\"");
                return false;
            }
            return true;
        case '=':
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
            m_tok.kind = Tok::Op;
            m_tok.text = ch;
            return true;
        default:
            m_error = QStringLiteral("unexpected \"%1\"").arg(ch);
            return false;
        }
    }

    bool next() {
        if (!advance()) {
            // On failure the token becomes End, so no caller goes on with a stale token.
            m_tok = Token{};
            return false;
        }
        return true;
    }

    NodePtr parseOr() {
        return parseChain(&Parser::parseAnd,
                          [this] { return isKeyword("or") ? std::optional(Op::Or) : std::nullopt; });
    }

    NodePtr parseAnd() {
        return parseChain(&Parser::parseNot,
                          [this] { return isKeyword("and") ? std::optional(Op::And) : std::nullopt; });
    }

    // The operator at the current token, for the operators `ops` lists.
    std::optional<Op> symbol(std::initializer_list<std::pair<char16_t, Op>> ops) const {
        // Only one-character operators match, so "<=" never counts as "<".
        if (m_tok.kind != Tok::Op || m_tok.text.size() != 1)
            return std::nullopt;
        for (const auto& [ch, op] : ops) {
            if (m_tok.text[0] == QChar(ch))
                return op;
        }
        return std::nullopt;
    }

    // Operands joined by the operators that `joiner` recognises, grouped from the
    // left: one Chain node, however many there are.
    template <typename Joiner> NodePtr parseChain(NodePtr (Parser::*operand)(), Joiner joiner) {
        NodePtr first = (this->*operand)();
        if (!first)
            return nullptr;
        std::optional<Op> op = joiner();
        if (!op)
            return first;
        auto chain = std::make_unique<Chain>();
        chain->operands.push_back(std::move(first));
        for (; op; op = joiner()) {
            if (!next())
                return nullptr;
            NodePtr r = (this->*operand)();
            if (!r)
                return nullptr;
            chain->ops.push_back(*op);
            chain->operands.push_back(std::move(r));
        }
        return chain;
    }

    NodePtr parseNot() {
        // `not` binds looser than comparisons, so `not a = b` is not (a = b). An odd count gives
        // one `not` and an even count gives two.
        int nots = 0;
        while (isKeyword("not")) {
            if (!next())
                return nullptr;
            ++nots;
        }
        NodePtr a = parseComparison();
        if (!a || nots == 0)
            return a;
        return std::make_unique<Unary>(true, std::move(a), nots % 2 ? 1 : 2);
    }

    NodePtr parseComparison() {
        NodePtr l = parseAdditive();
        if (!l)
            return nullptr;
        bool negate = false;
        // After an operand, `not` is allowed only in `not like` and `not in`.
        if (isKeyword("not")) {
            negate = true;
            if (!next())
                return nullptr;
            if (!isKeyword("like") && !isKeyword("in"))
                return error(QStringLiteral("\"like\" or \"in\" expected after \"not\""));
        }
        if (isKeyword("in")) {
            if (!next() || m_tok.kind != Tok::LParen)
                return error(QStringLiteral("\"(\" expected after \"in\""));
            auto list = std::make_unique<InList>();
            list->arg = std::move(l);
            list->negate = negate;
            // The items are additive expressions, so a comparison inside the list needs
            // parentheses.
            do {
                if (!next())
                    return nullptr;
                NodePtr item = parseAdditive();
                if (!item)
                    return nullptr;
                list->items.push_back(std::move(item));
            } while (m_tok.kind == Tok::Comma);
            if (m_tok.kind != Tok::RParen)
                return error(QStringLiteral("\")\" expected"));
            if (!next())
                return nullptr;
            return list;
        }
        // Only one comparison is read, so `a < b < c` leaves the second "<" unread and parseAll
        // reports it.
        Op op;
        if (isKeyword("like")) {
            op = Op::Like;
        } else if (m_tok.kind == Tok::Op) {
            const QString& t = m_tok.text;
            if (t == QLatin1String("="))
                op = Op::Eq;
            else if (t == QLatin1String("<>") || t == QLatin1String("!="))
                op = Op::Ne;
            else if (t == QLatin1String("<"))
                op = Op::Lt;
            else if (t == QLatin1String(">"))
                op = Op::Gt;
            else if (t == QLatin1String("<="))
                op = Op::Le;
            else if (t == QLatin1String(">="))
                op = Op::Ge;
            else
                return l;
        } else {
            return l;
        }
        if (!next())
            return nullptr;
        NodePtr r = parseAdditive();
        if (!r)
            return nullptr;
        NodePtr cmp = std::make_unique<Binary>(op, std::move(l), std::move(r));
        // `like` is never rewritten.
        if (op != Op::Like)
            cmp = canonicalComparison(op, std::move(cmp));
        if (negate)
            cmp = std::make_unique<Unary>(true, std::move(cmp));
        return cmp;
    }

    // Rewrites string(x, 'yyyy-mm-dd hh:mm:ss') <op> '<canonical literal>' into a
    // CanonicalCompare; other comparisons stay as they are.
    static NodePtr canonicalComparison(Op op, NodePtr node) {
        // The caller passes only the Binary it has just built, so the static cast matches.
        auto* bin = static_cast<Binary*>(node.get());
        auto* call = dynamic_cast<Call*>(bin->l.get());
        auto* lit = dynamic_cast<Literal*>(bin->r.get());
        if (!call || !lit || call->fn != Fn::String || !call->constantFormat ||
            call->stringFormat != QLatin1String("yyyy-mm-dd hh:mm:ss") ||
            lit->value.type() != Value::Type::Text)
            return node;
        const QString text = lit->value.toText();
        const QDateTime dt = rt::parseDateTime(text);
        // The literal must already be in the canonical text. '2024-1-5' parses, but it keeps the
        // general path.
        if (!dt.isValid() || rt::canonicalDateTime(dt) != text)
            return node;
        auto fast = std::make_unique<CanonicalCompare>();
        fast->op = op;
        // The fast node borrows the datetime argument from the tree that `general` now owns.
        fast->arg = call->args[0].get();
        fast->key = wallClock(dt);
        fast->general = std::move(node);
        return fast;
    }

    NodePtr parseAdditive() {
        return parseChain(&Parser::parseMultiplicative, [this] {
            return symbol({{u'+', Op::Add}, {u'-', Op::Sub}});
        });
    }

    NodePtr parseMultiplicative() {
        return parseChain(&Parser::parseUnary, [this] {
            return symbol({{u'*', Op::Mul}, {u'/', Op::Div}, {u'^', Op::Pow}});
        });
    }

    NodePtr parseUnary() {
        int minus = 0;
        bool signs = false;
        // Signs are counted, so "+-+-x" gives two minus signs and "+x" adds no node.
        for (std::optional<Op> sign; (sign = symbol({{u'+', Op::Add}, {u'-', Op::Sub}}));) {
            if (!next())
                return nullptr;
            signs = true;
            minus += *sign == Op::Sub;
        }
        NodePtr a = parsePrimary();
        if (!a || !signs || minus == 0)
            return a;
        // Signs bind tighter than ^, so -2 ^ 2 is 4.
        return std::make_unique<Unary>(false, std::move(a), minus % 2 ? 1 : 2);
    }

    NodePtr parsePrimary() {
        switch (m_tok.kind) {
        case Tok::Number: {
            Value v = m_tok.number;
            if (!next())
                return nullptr;
            return std::make_unique<Literal>(v);
        }
        case Tok::String: {
            Value v(m_tok.text);
            if (!next())
                return nullptr;
            return std::make_unique<Literal>(v);
        }
        case Tok::LParen: {
            // Parentheses count toward the nesting bound.
            Nested nested(*this);
            if (!nested.ok() || !next())
                return nullptr;
            NodePtr inner = parseOr();
            if (!inner)
                return nullptr;
            if (m_tok.kind != Tok::RParen)
                return error(QStringLiteral("\")\" expected"));
            if (!next())
                return nullptr;
            return inner;
        }
        case Tok::Name:
            return parseName();
        case Tok::End:
            return error(QStringLiteral("unexpected end of expression"));
        default:
            return error(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        }
    }

    NodePtr parseName() {
        const QString name = m_tok.text;
        if (!next())
            return nullptr;
        if (m_tok.kind == Tok::LParen)
            return parseCall(name);
        // These keywords are checked before column names, so a column called "true" or "null"
        // cannot be read by its name.
        if (name == QLatin1String("true") || name == QLatin1String("false"))
            return std::make_unique<Literal>(boolValue(name == QLatin1String("true")));
        if (name == QLatin1String("null"))
            return std::make_unique<Literal>(Value());
        // "#n" is a one-based column position, valid only when the context knows "#n".
        if (name.startsWith(u'#')) {
            bool ok = false;
            const int number = name.mid(1).toInt(&ok);
            if (!ok || number < 1 || m_ctx.columnIndex(QStringLiteral("#%1").arg(number)) < 0)
                return error(QStringLiteral("unknown column \"%1\"").arg(name));
            return std::make_unique<ColumnNode>(number - 1);
        }
        const int index = m_ctx.columnIndex(name);
        if (index >= 0)
            return std::make_unique<ColumnNode>(index);
        // A computed field is parsed inline from its own text by a nested Parser. More than 16
        // levels is reported as referring to itself.
        const QString computed = m_ctx.computedExpression(name);
        if (!computed.isNull()) {
            if (m_depth > 16)
                return error(QStringLiteral("computed field \"%1\" refers to itself").arg(name));
            Nested nested(*this);
            if (!nested.ok())
                return nullptr;
            Parser inner(computed, m_ctx, m_depth + 1, m_nesting);
            NodePtr n = inner.parseAll();
            if (!n)
                return error(inner.errorText());
            // The flag is carried up so the outer Expression sees what inlined fields read.
            m_beyondItems = m_beyondItems || inner.readsBeyondItems();
            return n;
        }
        return error(QStringLiteral("unknown name \"%1\"").arg(name));
    }

    NodePtr parseCall(const QString& name) {
        const FnSpec* entry = nullptr;
        for (const FnSpec& f : kFunctions) {
            if (name == QLatin1String(f.name)) {
                entry = &f;
                break;
            }
        }
        if (!entry)
            return error(QStringLiteral("unknown function \"%1\"").arg(name));
        auto call = std::make_unique<Call>();
        call->fn = entry->fn;
        // These functions read the current row, the clock, lookup text or descriptions, so the
        // expression reads beyond the rows' items.
        switch (call->fn) {
        case Fn::CurrentRow:
        case Fn::Today:
        case Fn::Now:
        case Fn::LookupDisplay:
        case Fn::Describe:
            m_beyondItems = true;
            break;
        default:
            break;
        }
        Nested nested(*this);
        if (!nested.ok() || !next())
            return nullptr;
        if (m_tok.kind != Tok::RParen) {
            while (true) {
                // The first argument must be a column name, resolved now into lookupColumn; it is
                // also parsed below as an ordinary argument.
                if (call->fn == Fn::LookupDisplay && call->args.empty()) {
                    if (m_tok.kind != Tok::Name)
                        return error(QStringLiteral("lookupdisplay needs a column"));
                    call->lookupColumn = m_tok.text.startsWith(u'#') ? m_tok.text.mid(1).toInt() - 1
                                                                     : m_ctx.columnIndex(m_tok.text);
                    if (call->lookupColumn < 0)
                        return error(QStringLiteral("unknown column \"%1\"").arg(m_tok.text));
                }
                NodePtr a = parseOr();
                if (!a)
                    return nullptr;
                // Aggregates accept the runtime's range clause ("for all"); the rows
                // are always the primary buffer's.
                if (isKeyword("for")) {
                    while (m_tok.kind == Tok::Name)
                        if (!next())
                            return nullptr;
                }
                call->args.push_back(std::move(a));
                if (m_tok.kind == Tok::Comma) {
                    if (!next())
                        return nullptr;
                    continue;
                }
                break;
            }
        }
        if (m_tok.kind != Tok::RParen)
            return error(QStringLiteral("\")\" expected in %1()").arg(name));
        const int n = static_cast<int>(call->args.size());
        if (n < entry->minArgs || n > entry->maxArgs)
            return error(QStringLiteral("wrong number of arguments to %1()").arg(name));
        // Only a literal format is stored; an expression format is evaluated for each row.
        if (call->fn == Fn::String && n == 2) {
            if (auto* lit = dynamic_cast<Literal*>(call->args[1].get())) {
                call->constantFormat = true;
                call->stringFormat = lit->value.toText();
            }
        }
        if (!next())
            return nullptr;
        return call;
    }

    QString m_s;
    const ExpressionContext& m_ctx;
    int m_depth;
    int m_nesting;
    bool m_beyondItems = false;
    qsizetype m_pos = 0;
    Token m_tok;
    QString m_error;
};

} // namespace

// ---------------------------------------------------------------------------

Expression::~Expression() = default;

std::shared_ptr<const Expression> Expression::parse(const QString& text, const ExpressionContext& context,
                                                    QString* error) {
    Parser parser(text, context, 0);
    NodePtr root = parser.parseAll();
    if (!root) {
        if (error)
            *error = parser.errorText().isEmpty() ? QStringLiteral("empty expression") : parser.errorText();
        return nullptr;
    }
    std::shared_ptr<Expression> e(new Expression);
    e->m_text = text;
    e->m_root = std::move(root);
    // False when any parsed call, including those in inlined computed fields, reads beyond the
    // rows' items.
    e->m_readsOnlyItems = !parser.readsBeyondItems();
    return e;
}

Value Expression::evaluate(const ExpressionContext& context, long row) const {
    // `row` is passed to every node unchanged; aggregates ignore it and walk all rows.
    return m_root->eval(context, row);
}

bool Expression::isTrue(const ExpressionContext& context, long row) const {
    // A null result counts as false here.
    return truthy(m_root->eval(context, row));
}

} // namespace dw
