#include "tests/platform/dw/dw_fixture.h"

using dw::DataStore;

// Expressions evaluated on row 1 of the sales fixture (A001, pname 12, qty 5,
// price 10, amount 50, status "3", Admin, remark "7", 2026-01-01 00:00:00) and
// row 2 (remark null).
class ExpressionTest : public DwFixture {};

TEST_F(ExpressionTest, EvaluatesTheLanguage) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    struct Case {
        const char* expression;
        long row;
        const char* answer; // text of the value; "<null>" for null
    };
    const Case cases[] = {
        {"1 + 2 * 3", 1, "7"},
        {"(1 + 2) * 3", 1, "9"},
        {"7 / 2", 1, "3.5"},
        {"-qty + 1", 1, "-4"},
        {"2 ^ 3", 1, "8"},
        {"'a' + 'b'", 1, "ab"},
        {"'it~'s' + \"~\"q~\"\" + '~~'", 1, "it's\"q\"~"},
        {"len('a~tb')", 1, "3"},
        {"remark + 'x'", 2, "<null>"},
        {"qty + remark", 2, "<null>"},
        {"remark = '7'", 2, "<null>"},
        {"remark = '7' or 1 = 1", 2, "1"},
        {"remark = '7' and 1 = 0", 2, "0"},
        {"remark = '7' and 1 = 1", 2, "<null>"},
        {"not (remark = '7')", 2, "<null>"},
        {"isnull(remark)", 2, "1"},
        {"if(isnull(remark), 'none', remark)", 2, "none"},
        {"if(remark = '7', 'y', 'n')", 2, "n"}, // null is not true
        {"string(paytime, 'yyyy-mm-dd hh:mm:ss')", 1, "2026-01-01 00:00:00"},
        {"string(paytime, 'yyyy-mm-dd')", 1, "2026-01-01"},
        {"string(amount, '#,##0.00')", 3, "99.50"},
        {"string(qty)", 1, "5"},
        {"string(99.5)", 1, "99.5"},
        {"string(1234567.891, '#,##0.00')", 1, "1,234,567.89"},
        {"mod(getrow(), 2)", 3, "1"},
        {"mod(7, 0)", 1, "<null>"},
        {"if(mod(getrow(),2) = 1,rgb(243,244,248),rgb(255,255,255))", 2, "16777215"},
        {"if( qty < 10, RGB(255,0,0), RGB(0,0,0) )", 1, "255"},
        {"currentrow()", 4, "1"},
        {"trim('  a b  ')", 1, "a b"},
        {"upper('abc') + lower('DEF')", 1, "ABCdef"},
        {"left('abcdef', 2) + right('abcdef', 2) + mid('abcdef', 3, 2)", 1, "abefcd"},
        {"mid('abcdef', 3)", 1, "cdef"},
        {"pos('abcabc', 'c', 4)", 1, "6"},
        {"long('12') + dec('0.5')", 1, "12.5"},
        {"long('x')", 1, "0"},
        {"abs(-3)", 1, "3"},
        {"round(2.345, 2)", 1, "2.35"},
        {"round(-2.5, 0)", 1, "-3"},
        {"year(paytime) * 100 + month(paytime)", 1, "202601"},
        {"day(date('2026-03-09'))", 1, "9"},
        {"sum(qty) / count(qty)", 1, "3.6"},
        {"sum(if(pname = 12, amount, 0))", 1, "70"},
        {"lookupdisplay(orderno)", 1, "A001"},
        {"OrderNo LIKE 'a0_1'", 1, "1"},
        {"orderno like 'A%' and not orderno like '%5'", 5, "0"},
        {"orderno not like '%5'", 5, "0"},
        {"'10' > '9'", 1, "0"}, // text compares as text
        {"10 > '9'", 1, "1"},   // a number against number text compares as numbers
        {"'B' = 'b'", 1, "0"},  // equality keeps letter case
        {"paytime < '2026-01-01 00:00:01'", 1, "1"},
        {"#4 * #5", 1, "50"},
        {"amount_sum", 1, "179.5"},
        {"isnull(paytime)", 5, "1"},
        {"TRUE and not false", 1, "1"},
    };
    for (const Case& c : cases) {
        const Value v = ds.Evaluate(QString::fromUtf8(c.expression), c.row);
        const QString text = v.isNull() ? QStringLiteral("<null>") : v.toText();
        EXPECT_EQ(text, QString::fromUtf8(c.answer)) << c.expression << " / " << ds.errorText().toStdString();
    }
}

TEST_F(ExpressionTest, NamesResolveAtParseTime) {
    DataStore ds(saleList());
    QString error;
    EXPECT_EQ(ds.compile(QStringLiteral("nosuch + 1"), &error), nullptr);
    EXPECT_TRUE(error.contains("nosuch"));
    EXPECT_EQ(ds.compile(QStringLiteral("sum(qty"), &error), nullptr);
    EXPECT_EQ(ds.compile(QStringLiteral("mod(1)"), &error), nullptr);
    EXPECT_EQ(ds.compile(QStringLiteral("1 = = 1"), &error), nullptr);
    EXPECT_EQ(ds.compile(QStringLiteral(""), &error), nullptr);
    EXPECT_EQ(ds.compile(QStringLiteral("qty 5"), &error), nullptr);
    // A computed field that refers to itself is refused, not recursed into.
    dw::DataWindowDefinition d = saleList();
    d.computes << dw::Computed{.name = QStringLiteral("loop"), .expression = QStringLiteral("loop + 1")};
    DataStore looped(d);
    EXPECT_EQ(looped.compile(QStringLiteral("loop"), &error), nullptr);
}
