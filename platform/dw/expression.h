#pragma once

#include "platform/dw/definition.h"
#include "platform/text/value.h"

#include <QString>

#include <memory>

/// The one expression language of the DataWindow layer: filters, Find, computed
/// fields, colour and visibility expressions and Evaluate all go through it.
///
/// Grammar (keywords and names ignore case): `or` < `and` < `not` < comparison
/// (= <> != < > <= >= like) < + - < * / < unary minus < primary. Primaries are
/// numbers, strings in '…' or "…" with ~ escapes (~' ~" ~~ ~t ~n ~r), names of
/// columns and computed fields, and function calls. Names are resolved once, when
/// the text is parsed; evaluation never re-reads the text.
///
/// Null follows the runtime: arithmetic and concatenation with null give null,
/// a comparison with null is null, `and`/`or` are three-valued, and a row passes
/// a filter only when the expression is true. Text comparison (= < >) is exact,
/// letter case included; `like` ignores case (% any run, _ one character).
namespace dw {

/// What an expression reads of the rows it runs over. The DataStore implements it.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;

    /// Parse time: the 0-based index of a column, or -1.
    virtual int columnIndex(const QString& name) const = 0;
    /// Parse time: the expression text of a computed field, or a null QString.
    virtual QString computedExpression(const QString& name) const = 0;
    virtual ColumnType columnType(int index) const = 0;

    /// Evaluation time, rows of the primary buffer counted from 1: the item's
    /// value, or null outside the rows and columns. A store keeps its items
    /// compactly (a text as its bytes), so the value is made for each read.
    virtual Value item(long row, int index) const = 0;
    virtual long rowCount() const = 0;
    virtual long currentRow() const = 0;
    /// The text a column shows at a row (code table or drop-down display value).
    virtual QString lookupDisplay(long row, int index) const = 0;
    /// `describe('…')` inside an expression.
    virtual QString describe(const QString& what) const = 0;
};

struct ExpressionNode;

class Expression {
public:
    /// Parses `text` against `context`'s names. Returns nullptr and sets `error`
    /// when the text is no valid expression or names something unknown.
    static std::shared_ptr<const Expression> parse(const QString& text, const ExpressionContext& context,
                                                   QString* error = nullptr);

    /// The value at row `row` (1-based; 0 for expressions that read no row item).
    Value evaluate(const ExpressionContext& context, long row) const;
    /// True only when the value is a true boolean/non-zero number: null is not true.
    bool isTrue(const ExpressionContext& context, long row) const;

    QString text() const { return m_text; }
    /// True when the value follows from the rows' items alone: no current row,
    /// clock, drop-down lookup or describe() enters it, so a value computed once
    /// holds until the rows change.
    bool readsOnlyItems() const { return m_readsOnlyItems; }
    ~Expression();

private:
    Expression() = default;
    QString m_text;
    std::unique_ptr<ExpressionNode> m_root;
    bool m_readsOnlyItems = true;
};

} // namespace dw
