#pragma once

// The evaluation nodes of the expression language: the tree the parser builds
// and Expression evaluates. Shared by the nodes' code and the parser only.

#include "platform/dw/expression.h"
#include "platform/dw/expression_values.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dw {

namespace expr {

/// The truth of a value as a filter reads it: null, or false/true as truthy() says.
enum class Truth : signed char { Null = -1, False = 0, True = 1 };

Truth truthOf(const Value& v);
Value valueOf(Truth t);

} // namespace expr

// Every node computes its value (eval). Comparisons and the logical operators
// read their operands through get(), which hands back a stored item or a
// literal where it lies instead of a copy, and filters ask for truth(), which
// a comparison answers without building a value: a filter runs the tree once
// per row, and copies and conversions per row were most of its cost.
struct ExpressionNode {
    virtual ~ExpressionNode() = default;
    virtual Value eval(const ExpressionContext& c, long row) const = 0;
    /// The value, by reference when it is stored (an item, a literal), else
    /// computed into `slot`.
    virtual const Value& get(const ExpressionContext& c, long row, Value& slot) const {
        slot = eval(c, row);
        return slot;
    }
    virtual expr::Truth truth(const ExpressionContext& c, long row) const {
        return expr::truthOf(eval(c, row));
    }
};

namespace expr {

using NodePtr = std::unique_ptr<ExpressionNode>;

struct Literal final : ExpressionNode {
    explicit Literal(Value v) : value(std::move(v)), truthValue(truthOf(value)) {}
    Value eval(const ExpressionContext&, long) const override { return value; }
    const Value& get(const ExpressionContext&, long, Value&) const override { return value; }
    Truth truth(const ExpressionContext&, long) const override { return truthValue; }
    Value value;
    Truth truthValue;
};

struct ColumnNode final : ExpressionNode {
    explicit ColumnNode(int i) : index(i) {}
    Value eval(const ExpressionContext& c, long row) const override { return c.item(row, index); }
    const Value& get(const ExpressionContext& c, long row, Value& slot) const override {
        slot = c.item(row, index);
        return slot;
    }
    Truth truth(const ExpressionContext& c, long row) const override { return truthOf(c.item(row, index)); }
    int index;
};

enum class Op { Add, Sub, Mul, Div, Pow, Eq, Ne, Lt, Gt, Le, Ge, Like, And, Or };

// `not` or unary minus, applied once or twice: a longer run of either is read
// as the one or two it amounts to, so that it costs no depth.
struct Unary final : ExpressionNode {
    Unary(bool n, NodePtr a, int t = 1) : isNot(n), times(t), arg(std::move(a)) {}
    Value eval(const ExpressionContext& c, long row) const override;
    Truth truth(const ExpressionContext& c, long row) const override;
    Value apply(const Value& v) const;
    bool isNot;
    int times;
    NodePtr arg;
};

/// The truth of the comparison `op` (Eq … Ge) given the order `x` of its sides:
/// below, at or above 0.
Value comparisonResult(Op op, int x);
Truth comparisonTruth(Op op, int x);

// Operands joined by operators of one level (`or`, `and`, + -, * / ^), grouped
// from the left and evaluated in a loop: a filter of thousands of terms is a
// wide node, not a deep one.
struct Chain final : ExpressionNode {
    Value eval(const ExpressionContext& c, long row) const override;
    Truth truth(const ExpressionContext& c, long row) const override;
    /// True when every operator is `and` or `or`.
    bool logical() const;
    std::vector<NodePtr> operands;
    std::vector<Op> ops; // ops[i] joins operands[i] and operands[i + 1]
};

/// A comparison or `like` of two sides (`and` and `or` are Chains).
struct Binary final : ExpressionNode {
    Binary(Op o, NodePtr a, NodePtr b) : op(o), l(std::move(a)), r(std::move(b)) {}
    Value eval(const ExpressionContext& c, long row) const override;
    Truth truth(const ExpressionContext& c, long row) const override;
    /// Parse time: a side that is a literal text reading as a number keeps that
    /// number, so that comparing it with numbers converts it once, not per row.
    void bindLiterals();
    Op op;
    NodePtr l, r;
    std::optional<double> lNumber, rNumber;
};

struct InList final : ExpressionNode {
    Value eval(const ExpressionContext& c, long row) const override;
    Truth truth(const ExpressionContext& c, long row) const override;
    NodePtr arg;
    std::vector<NodePtr> items;
    bool negate = false;
};

// string(datetime, 'yyyy-mm-dd hh:mm:ss') compared with a literal in the same
// form, the period clause of every query answer. The canonical text orders like
// the time it writes, so the comparison is made on the time itself instead of
// writing the text for every row; anything else takes the general path.
struct CanonicalCompare final : ExpressionNode {
    Value eval(const ExpressionContext& c, long row) const override { return valueOf(truth(c, row)); }
    Truth truth(const ExpressionContext& c, long row) const override;
    // Wall-clock readings of the first instants of years 1000 and 10000: the
    // canonical text has four year digits only in between.
    static inline const std::int64_t kYear1000 = QDate(1000, 1, 1).toJulianDay() * 86400000;
    static inline const std::int64_t kYear10000 = QDate(10000, 1, 1).toJulianDay() * 86400000;
    Op op;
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

struct Call final : ExpressionNode {
    Value eval(const ExpressionContext& c, long row) const override { return finite(call(c, row)); }
    Value call(const ExpressionContext& c, long row) const;
    Value aggregate(const ExpressionContext& c) const;
    Value arg(int i, const ExpressionContext& c, long row) const { return args[i]->eval(c, row); }
    Fn fn;
    std::vector<NodePtr> args;
    int lookupColumn = -1; // lookupdisplay(col): the column, resolved at parse time
    QString stringFormat;  // string(x, 'literal'): the pattern, known at parse time
    bool constantFormat = false;
};

} // namespace expr
} // namespace dw
