// Evaluation of the expression language's nodes: operators, comparisons and
// the built-in functions.

#include "platform/dw/expression_nodes.h"
#include "platform/os/clock.h"

#include "platform/text/runtime.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <optional>

namespace dw::expr {

// Applies `apply` to the argument's value `times` times and stops as soon as the value turns null,
// so null never reaches `apply`. For `- - 5`, times is 2: 5 becomes -5, then 5.
Value Unary::eval(const ExpressionContext& c, long row) const {
    Value v = arg->eval(c, row);
    for (int i = 0; i < times && !v.isNull(); ++i)
        v = apply(v);
    return v;
}

// A null value has the truth Null. Any other value is True or False by `truthy`.
Truth truthOf(const Value& v) {
    if (v.isNull())
        return Truth::Null;
    return truthy(v) ? Truth::True : Truth::False;
}

// The way back from a truth to a value: Null becomes a null Value rather than false, so
// three-valued results keep their null when an expression is evaluated for its value.
Value valueOf(Truth t) {
    return t == Truth::Null ? Value() : boolValue(t == Truth::True);
}

// `not` works on the argument's truth, not its value, so a null stays null. An even count of
// `not`s leaves the truth as it is (`not not x` gives x's truth), and an odd count swaps True and
// False. Unary minus goes through `eval`.
Truth Unary::truth(const ExpressionContext& c, long row) const {
    if (!isNot)
        return truthOf(eval(c, row));
    const Truth t = arg->truth(c, row);
    if (t == Truth::Null || times % 2 == 0)
        return t;
    return t == Truth::True ? Truth::False : Truth::True;
}

// A Long is negated as the integer subtraction 0 - x, so it stays a Long. Any other value is
// negated as whatever `toReal` gives for it.
Value Unary::apply(const Value& v) const {
    if (isNot)
        return boolValue(!truthy(v));
    if (v.type() == Value::Type::Long)
        return subtract(0, v.toLong());
    return Value(-v.toReal());
}

// `x` is a three-way comparison result: negative, zero or positive. The default branch serves Ge.
// For example, Le with x = 0 gives True and Lt with x = 0 gives False.
Truth comparisonTruth(Op op, int x) {
    bool b = false;
    switch (op) {
    case Op::Eq:
        b = x == 0;
        break;
    case Op::Ne:
        b = x != 0;
        break;
    case Op::Lt:
        b = x < 0;
        break;
    case Op::Gt:
        b = x > 0;
        break;
    case Op::Le:
        b = x <= 0;
        break;
    default:
        b = x >= 0;
    }
    return b ? Truth::True : Truth::False;
}

Value comparisonResult(Op op, int x) {
    return valueOf(comparisonTruth(op, x));
}

namespace {

// `a op b` for the arithmetic operators (+ also joins text).
Value arithmetic(Op op, const Value& a, const Value& b) {
    // Null in either operand makes every arithmetic operator null, concatenation included.
    if (a.isNull() || b.isNull())
        return {};
    // `+` with any non-number operand joins the two texts, so 'a' + 1 joins the text 'a' with the
    // text of 1. The joined result passes through `limited`.
    if (op == Op::Add && (!a.isNumber() || !b.isNumber()))
        return Value(limited(a.toText() + b.toText()));
    // The integer path is taken only when both operands are Long; every other mix is computed as
    // reals and passed through `finite`.
    const bool ints = a.type() == Value::Type::Long && b.type() == Value::Type::Long;
    switch (op) {
    case Op::Add:
        return ints ? add(a.toLong(), b.toLong()) : finite(Value(a.toReal() + b.toReal()));
    case Op::Sub:
        return ints ? subtract(a.toLong(), b.toLong()) : finite(Value(a.toReal() - b.toReal()));
    case Op::Mul:
        return ints ? multiply(a.toLong(), b.toLong()) : finite(Value(a.toReal() * b.toReal()));
    case Op::Div:
        // Division is always real, so 7 / 2 gives 3.5 rather than 3. A zero divisor gives null
        // instead of an infinity.
        if (b.toReal() == 0.0)
            return {};
        return finite(Value(a.toReal() / b.toReal()));
    // Powers are always real. A NaN result, such as (-8) raised to 0.5, becomes null.
    case Op::Pow: {
        const double p = std::pow(a.toReal(), b.toReal());
        return std::isnan(p) ? Value() : finite(Value(p));
    }
    // Comparison operators never reach this function through `Chain` or `Binary::eval`, and any
    // operator that does falls back to null.
    default:
        return {};
    }
}

} // namespace

// A chain counts as logical only when every operator between its operands is `and` or `or`.
// `ops[i]` joins `operands[i]` and `operands[i+1]`.
bool Chain::logical() const {
    return std::all_of(ops.begin(), ops.end(), [](Op op) { return op == Op::And || op == Op::Or; });
}

// The three-valued `and`/`or` of the operands' truths, from the left; the
// first answer that no further step can change ends the chain.
Truth Chain::truth(const ExpressionContext& c, long row) const {
    // An arithmetic chain takes its truth from its value.
    if (!logical())
        return truthOf(eval(c, row));
    Truth acc = operands[0]->truth(c, row);
    for (std::size_t i = 1; i < operands.size(); ++i) {
        if (ops[i - 1] == Op::And) {
            // Once the result is False, `and` cannot change it, and the remaining operands are not
            // evaluated.
            if (acc == Truth::False)
                return acc;
            // A False operand wins; otherwise any Null makes Null. So Null and False gives False,
            // while Null and True gives Null.
            const Truth b = operands[i]->truth(c, row);
            acc =
                b == Truth::False ? b : (acc == Truth::Null || b == Truth::Null ? Truth::Null : Truth::True);
        } else {
            // True ends an `or` chain early. Null or True gives True, while Null or False gives
            // Null.
            if (acc == Truth::True)
                return acc;
            const Truth b = operands[i]->truth(c, row);
            acc =
                b == Truth::True ? b : (acc == Truth::Null || b == Truth::Null ? Truth::Null : Truth::False);
        }
    }
    return acc;
}

Value Chain::eval(const ExpressionContext& c, long row) const {
    // A logical chain returns its three-valued truth as a boolean or null value.
    if (logical())
        return valueOf(truth(c, row));
    Value acc = operands[0]->eval(c, row);
    // Folds left through `arithmetic`. So `1 + 2 + 'x'` first adds 1 and 2 as integers, then joins
    // the result with 'x' as text, whereas `'x' + 1 + 2` joins all three as text.
    for (std::size_t i = 1; i < operands.size(); ++i)
        acc = arithmetic(ops[i - 1], acc, operands[i]->eval(c, row));
    return acc;
}

Value Binary::eval(const ExpressionContext& c, long row) const {
    switch (op) {
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
    case Op::Like:
        // Comparisons and `like` return their truth as a value, so a comparison with null yields
        // null.
        return valueOf(truth(c, row));
    default:
        return arithmetic(op, l->eval(c, row), r->eval(c, row));
    }
}

Truth Binary::truth(const ExpressionContext& c, long row) const {
    switch (op) {
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
        Value slotA, slotB;
        // `compareValues` gives no result for operands it cannot compare, null ones among them,
        // and the comparison is then Null. `lNumber` and `rNumber` are the numbers of text
        // literals, recorded by `bindLiterals`.
        const auto k = compareValues(l->get(c, row, slotA), r->get(c, row, slotB), lNumber, rNumber);
        return k ? comparisonTruth(op, *k) : Truth::Null;
    }
    case Op::Like: {
        Value slotA, slotB;
        const Value& a = l->get(c, row, slotA);
        const Value& b = r->get(c, row, slotB);
        // A null on either side of `like` makes the match Null rather than False.
        if (a.isNull() || b.isNull())
            return Truth::Null;
        QString textA, textB;
        return likeMatch(textOf(a, textA), textOf(b, textB)) ? Truth::True : Truth::False;
    }
    default:
        return truthOf(eval(c, row));
    }
}

// For each side that is a text literal, records the number its text reads as (std::nullopt when
// the side is no text literal), so that reading is done once and not on every row.
void Binary::bindLiterals() {
    auto number = [](const NodePtr& n) -> std::optional<double> {
        const auto* lit = dynamic_cast<const Literal*>(n.get());
        if (!lit || !lit->value.textData())
            return std::nullopt;
        return numberInText(*lit->value.textData());
    };
    lNumber = number(l);
    rNumber = number(r);
}

Truth InList::truth(const ExpressionContext& c, long row) const {
    Value slot;
    const Value& v = arg->get(c, row, slot);
    // A null tested value makes both `in` and `not in` Null.
    if (v.isNull())
        return Truth::Null;
    for (const NodePtr& n : items) {
        Value itemSlot;
        // The first equal item decides the answer. An item that `compareValues` cannot compare
        // with the value counts as no match rather than making the result Null.
        const auto k = compareValues(v, n->get(c, row, itemSlot));
        if (k && *k == 0)
            return negate ? Truth::False : Truth::True;
    }
    return negate ? Truth::True : Truth::False;
}

Value InList::eval(const ExpressionContext& c, long row) const {
    return valueOf(truth(c, row));
}

Truth CanonicalCompare::truth(const ExpressionContext& c, long row) const {
    Value slot;
    const Value& v = arg->get(c, row, slot);
    // Direct comparison with the precomputed `key` only for a DateTime whose wall-clock count lies
    // from year 1000 up to, but not including, year 10000. Other values, or a DateTime outside
    // that range, go to the `general` comparison.
    if (v.type() != Value::Type::DateTime)
        return general->truth(c, row);
    const std::optional<std::int64_t> wall = v.wallClock();
    if (!wall || *wall < kYear1000 || *wall >= kYear10000)
        return general->truth(c, row);
    const std::int64_t k = *wall;
    return comparisonTruth(op, k < key ? -1 : (k > key ? 1 : 0));
}

// Ignores the calling row and evaluates the first argument over every row from 1 to `rowCount`.
// Null results are skipped and not counted.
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
            const auto k = compareValues(v, best);
            // The first non-null value becomes `best`. A later value replaces it only when
            // `compareValues` gives a result in the wanted direction.
            if (best.isNull() || (k && ((fn == Fn::Max && *k > 0) || (fn == Fn::Min && *k < 0))))
                best = v;
            continue;
        }
        // The sum stays integral while every value is a Long and the running sum does not
        // overflow. Long values 2 and 3 give the Long 5, but 2 and 0.5 give the real 2.5. Once
        // `allLong` is false it stays false.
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
        // The average is always real: the values 1 and 2 give 1.5. With no non-null values it is
        // null.
        return count == 0 ? Value() : finite(Value(total / count));
    default:
        // A sum over no non-null values is the real 0, whereas `max` and `min` give null and
        // `count` gives 0.
        if (count == 0)
            return Value(0.0);
        return allLong ? Value(longTotal) : finite(Value(total));
    }
}

Value Call::call(const ExpressionContext& c, long row) const {
    // Reads argument `i` as text for the text functions: a DateTime in its canonical form, any
    // other value by `toText`. Whether the argument was null is reported through `isNull`.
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
        if (args.size() > 1) {
            // A format known at parse time is taken from `stringFormat`; otherwise it is evaluated
            // for each row, and a null format makes the result null.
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
            // With no format, or the canonical pattern, a date-time gives its canonical text
            // directly. A Long with a format is formatted as a real.
            if (fmt.isEmpty() || fmt == QLatin1String("yyyy-mm-dd hh:mm:ss"))
                return Value(canonical(v));
            return Value(rt::String(v.toDateTime(), fmt));
        case Value::Type::Long:
            return Value(fmt.isEmpty() ? rt::String(v.toLong()) : rt::String(v.toReal(), fmt));
        case Value::Type::Real:
            return Value(fmt.isEmpty() ? rt::String(v.toReal()) : rt::String(v.toReal(), fmt));
        default:
            return Value(v.toText());
        }
    }
    case Fn::If: {
        // Only the chosen branch is evaluated.
        return truthy(arg(0, c, row)) ? arg(1, c, row) : arg(2, c, row);
    }
    case Fn::Mod: {
        const Value a = arg(0, c, row), b = arg(1, c, row);
        if (a.isNull() || b.isNull())
            return {};
        // Integer `mod` uses C++ `%`, so mod(-7, 3) is -1. A zero divisor gives null. The divisor
        // -1 gives 0 directly.
        if (a.type() == Value::Type::Long && b.type() == Value::Type::Long) {
            if (b.toLong() == 0)
                return {};
            if (b.toLong() == -1)
                return Value(std::int64_t(0)); // the one quotient beyond the range
            return Value(a.toLong() % b.toLong());
        }
        if (b.toReal() == 0.0)
            return {};
        // Real `mod` uses `std::fmod`, whose result takes the dividend's sign.
        return Value(std::fmod(a.toReal(), b.toReal()));
    }
    case Fn::Rgb: {
        const Value r = arg(0, c, row), g = arg(1, c, row), b = arg(2, c, row);
        if (r.isNull() || g.isNull() || b.isNull())
            return {};
        // Keeps the low 8 bits of each channel, red lowest. rgb(255, 0, 0) is 255, rgb(0, 0, 255)
        // is 16711680, and a channel of 256 counts as 0.
        return Value((r.toLong() & 0xFF) | ((g.toLong() & 0xFF) << 8) | ((b.toLong() & 0xFF) << 16));
    }
    case Fn::GetRow:
        // Returns the row being evaluated, which is 0 when the expression runs without a row.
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
        // Outside rows 1 to `rowCount` the result is null. `lookupColumn` is the column index
        // fixed at parse time.
        if (row < 1 || row > c.rowCount())
            return {};
        return Value(c.lookupDisplay(row, lookupColumn));
    // The program's clock, so that a fixed clock fixes what expressions show too.
    case Fn::Today:
        // Today's date at midnight.
        return Value(os::today(), QTime(0, 0));
    case Fn::Now:
        return Value(os::now());
    case Fn::Date: {
        if (args.size() == 3) {
            const Value y = arg(0, c, row), m = arg(1, c, row), d = arg(2, c, row);
            const QDate date(int(y.toLong()), int(m.toLong()), int(d.toLong()));
            // An impossible date, such as date(2023, 2, 30), gives null rather than an error.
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
            // A second argument that yields no valid date-time leaves the time at midnight.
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
        // With no length argument, -1 only stands in for the null check, and the two-argument
        // `rt::Mid` is called.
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
        // The search starts at position 1 when no start is given.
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
        // `int` floors rather than truncates: int(-2.5) is -3. `dec` and `real` both yield the
        // real `d`.
        if (fn == Fn::Int)
            return wholeValue(std::floor(d));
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
        // The place count is clamped to ±`rt::MaxRoundPlaces` before narrowing to int, so a huge
        // count cannot overflow the cast.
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
        // Indexes the parts by the function's offset from `Fn::Year`, which needs Year, Month,
        // Day, Hour, Minute and Second to be consecutive in that order. month() reads index 1.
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
        // A null argument gives null rather than false. Text counts as a number when
        // `rt::IsNumber` accepts it.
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
    // A function that no case above returns for yields null.
    return {};
}

} // namespace dw::expr
