#include "tests/platform/dw/dw_fixture.h"

#include "platform/os/clock.h"

#include <algorithm>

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

TEST_F(ExpressionTest, TodayAndNowReadTheProgramsClock) {
    // A fixed clock fixes what lists and the status strip show as today.
    const os::ClockOverride clock(QDateTime(QDate(2024, 7, 10), QTime(10, 20, 30)));
    DataStore ds(saleList());
    EXPECT_EQ(ds.Evaluate(QStringLiteral("string(today(), 'yyyy-mm-dd hh:mm:ss')"), 0).toText(),
              QStringLiteral("2024-07-10 00:00:00"));
    EXPECT_EQ(ds.Evaluate(QStringLiteral("string(now(), 'yyyy-mm-dd hh:mm:ss')"), 0).toText(),
              QStringLiteral("2024-07-10 10:20:30"));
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

TEST_F(ExpressionTest, NumbersBeyondTheirRangeBecomeDecimalsOrNoValue) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    const QString digits400(400, u'9');
    struct Case {
        QString expression;
        const char* answer; // text of the value; "<null>" for null
    };
    const Case cases[] = {
        // Whole numbers that leave 64 bits go on as decimals.
        {"9223372036854775807 + 1", "9223372036854775808"},
        {"-9223372036854775807 - 5000 < -9223372036854775807", "1"},
        {"3037000500 * 3037000500 > 9223372036854775807", "1"},
        {"-(-9223372036854775807 - 1)", "9223372036854775808"},
        {"abs(-9223372036854775807 - 1)", "9223372036854775808"},
        {"mod(-9223372036854775807 - 1, -1)", "0"},
        {"sum(9223372036854775807) > 4 * 9223372036854775807.0", "1"},
        {"int(1e300) = 1e300", "1"},
        {"ceiling(-1e300) = -1e300", "1"},
        {"int(-9.5) + int(9223372036854775807)", "9223372036854775797"},
        // A whole number literal above 2^63 - 1 is a decimal, not 0.
        {"99999999999999999999", "100000000000000000000"},
        {"99999999999999999999 > 9223372036854775807", "1"},
        // Results beyond a double's range are no value, never infinity or 0.
        {"1e300 * 1e10", "<null>"},
        {"1e308 + 1e308", "<null>"},
        {"-1e308 - 1e308", "<null>"},
        {"1e300 / 1e-300", "<null>"},
        {"2 ^ 5000", "<null>"},
        {"(-8) ^ 0.5", "<null>"},
        {"dec('" + digits400 + "')", "<null>"},
        {"real('-" + digits400 + "') * 0", "<null>"},
        {"round(1e308 * 1.7, -308)", "<null>"},
        {"sum(1e308) ", "<null>"},
        {"avg(1e308 * 1.5)", "<null>"},
        // Counts of places and characters are clamped.
        {"round(1.5, -2147483648)", "0"},
        {"round(1.5, 2000000000)", "1.5"},
        {"truncate(2.75, 9223372036854775807)", "2.75"},
        {"truncate(2.75, -9223372036854775807 - 1)", "0"},
        {"round(1.25, 4294967297)", "1.25"},
        {"len(space(2000000000))", "65536"},
        {"len(space(9223372036854775807))", "65536"},
        {"len(fill('ab', 9223372036854775807))", "65536"},
        {"len(space(1000000) + space(1000000))", "65536"},
        // Dates at the ends of a date-time's range, and beyond it (no date-time).
        {"year(date(292000000, 1, 1))", "292000000"},
        {"date(292000000, 1, 1) > date(2024, 1, 1)", "1"},
        {"date(-292000000, 1, 1) < date(2024, 1, 1)", "1"},
        {"year(date(2000000000, 1, 1))", "<null>"},
    };
    for (const Case& c : cases) {
        const Value v = ds.Evaluate(c.expression, 1);
        const QString text = v.isNull() ? QStringLiteral("<null>") : v.toText();
        EXPECT_EQ(text, QString::fromUtf8(c.answer))
            << c.expression.left(80).toStdString() << " / " << ds.errorText().toStdString();
    }
    // A literal beyond a double's range is no number: the expression is refused.
    QString error;
    EXPECT_EQ(ds.compile(QStringLiteral("qty < 1e999"), &error), nullptr);
    EXPECT_EQ(ds.compile(QStringLiteral("qty < ") + digits400 + QStringLiteral(".5"), &error), nullptr);
    EXPECT_TRUE(error.contains("out of range")) << error.toStdString();
    EXPECT_NE(ds.compile(QStringLiteral("qty < 1e-999"), &error), nullptr) << error.toStdString();
}

TEST_F(ExpressionTest, LikeMatchesPiecesInOrderAndStaysFastOnLongTexts) {
    DataStore ds(saleList());
    struct Case {
        const char* expression;
        const char* answer;
    };
    const Case cases[] = {
        {"'abc' like 'a%c'", "1"},
        {"'abc' like '%B%'", "1"},
        {"'ab' like 'a_b'", "0"},
        {"'a%' like 'a%%'", "1"},
        {"'' like '%'", "1"},
        {"'' like '_'", "0"},
        {"'aXbXc' like '%x%x%'", "1"},
        {"'abcabc' like '%abc'", "1"},
        {"'abab' like 'ab%ab'", "1"},
        {"'aba' like 'ab%ab'", "0"},
        {"'abc' like 'abc%'", "1"},
        {"'abc' like 'abcd%'", "0"},
        {"'xaaab' like 'x%a_b'", "1"},
        // Long texts against long pieces: no backtracking over the text.
        {"fill('a', 60000) like '%' + fill('a', 30000) + 'b'", "0"},
        {"fill('a', 60000) like '%' + fill('a', 30000) + '%'", "1"},
        {"fill('xY', 60000) like '%' + fill('yx', 25000) + '%'", "1"},
        {"fill('xY', 60000) like '%' + fill('yx', 25000) + 'z%'", "0"},
        {"fill('ab', 60000) like '%' + fill('a_', 20000) + '%'", "1"},
        {"fill('ab', 60000) like '%' + fill('a_', 20000) + 'c%'", "0"},
        {"fill('abcdefgh', 60000) like '%' + fill('A_c_E_g_', 8000) + '%'", "1"},
        {"fill('abcdefgh', 60000) like '%' + fill('A_c_E_g_', 8000) + 'x%'", "0"},
        {"fill('abcdefgh', 60000) like '%' + fill('A_c_E_g_', 8000) + 'a_cd%'", "1"},
        {"fill('ab', 60000) like '%' + fill('_', 3000) + 'B' + fill('_', 3000) + '%' + fill('A', 2) + '%'",
         "0"},
        {"fill('ab', 60000) + 'aa' like '%' + fill('_', 3000) + 'B' + fill('_', 3000) + '%' + fill('A', 2) + "
         "'%'",
         "1"},
    };
    for (const Case& c : cases) {
        const Value v = ds.Evaluate(QString::fromUtf8(c.expression), 0);
        EXPECT_EQ(v.isNull() ? QStringLiteral("<null>") : v.toText(), QString::fromUtf8(c.answer))
            << c.expression << " / " << ds.errorText().toStdString();
    }
}

// A filter keeps a row only when its expression is true; null (unknown) does
// not pass, and `not` of null stays null. Every pairing of true, false and null
// for `a = 1` and `b = 1`, one row each:
//   id  1 2 3 4 5 6 7 8 9
//   a   T T T F F F N N N
//   b   T F N T F N T F N
// A wrong `or` that answers false for null or false keeps the same rows as the
// right one; only under `not` does it let rows 6 and 8 through.
TEST_F(ExpressionTest, FiltersKeepOnlyRowsWhereThreeValuedLogicIsTrue) {
    exec("CREATE TABLE Truths (ID INTEGER PRIMARY KEY, A INTEGER, B INTEGER)");
    exec("INSERT INTO Truths (ID, A, B) VALUES (1, 1, 1), (2, 1, 0), (3, 1, NULL), (4, 0, 1), (5, 0, 0), "
         "(6, 0, NULL), (7, NULL, 1), (8, NULL, 0), (9, NULL, NULL)");
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_test_truths");
    d.select = QStringLiteral("SELECT ID, A, B FROM Truths ORDER BY ID");
    d.columns = {dwtest::column("id", dw::ColumnType::Long, 0, "Truths.ID"),
                 dwtest::column("a", dw::ColumnType::Long, 0, "Truths.A"),
                 dwtest::column("b", dw::ColumnType::Long, 0, "Truths.B")};
    DataStore ds(d);
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 9);

    struct Case {
        const char* filter;
        QList<int> ids; // the rows where the filter is true
    };
    const Case cases[] = {
        {"a = 1 or b = 1", {1, 2, 3, 4, 7}},
        {"not (a = 1 or b = 1)", {5}},
        {"not (a = 1 or b = 1 or 1 = 0)", {5}},
        {"not a = 1 and not b = 1", {5}},
        {"1=1 and not (a = 1 or b = 1)", {5}},
        {"a = 1 and b = 1", {1}},
        {"not (a = 1 and b = 1)", {2, 4, 5, 6, 8}},
        {"not (a = 1 and b = 1 and 1 = 1)", {2, 4, 5, 6, 8}},
        {"not a = 1 or not b = 1", {2, 4, 5, 6, 8}},
        {"not (not (a = 1 or b = 1))", {1, 2, 3, 4, 7}},
        {"a or b", {1, 2, 3, 4, 7}},
        {"not (a or b)", {5}},
        {"not (a and b)", {2, 4, 5, 6, 8}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ds.SetFilter(QString::fromUtf8(c.filter)), 1)
            << c.filter << " / " << ds.errorText().toStdString();
        ASSERT_EQ(ds.Filter(), 1);
        QList<int> ids;
        for (long r = 1; r <= ds.RowCount(); ++r)
            ids << int(ds.GetItemNumber(r, "id"));
        // Rows a filter gives back join the end, so the order follows the cases before.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.filter;
        EXPECT_EQ(ds.RowCount() + ds.FilteredCount(), 9) << c.filter;
    }
}

TEST_F(ExpressionTest, AFilterWithAWholeNumberBeyond64BitsComparesItAsADecimal) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    ASSERT_EQ(ds.SetFilter(QStringLiteral("qty < 99999999999999999999")), 1) << ds.errorText().toStdString();
    ASSERT_EQ(ds.Filter(), 1);
    EXPECT_EQ(ds.RowCount(), 5);
    ASSERT_EQ(ds.SetFilter(QStringLiteral("qty > -99999999999999999999 and qty > 18446744073709551616")), 1);
    ASSERT_EQ(ds.Filter(), 1);
    EXPECT_EQ(ds.RowCount(), 0);
}

TEST_F(ExpressionTest, LongFiltersRunAndDeepNestingIsRefused) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    auto repeat = [](const QString& first, const QString& each, int n, const QString& last = {}) {
        QString s = first;
        for (int i = 0; i < n; ++i)
            s += each;
        return s + last;
    };

    // 30,000 terms in one filter: qty = 1000 or … or qty = 10.
    const QString wide = repeat(QStringLiteral("qty = 1000"), QStringLiteral(" or qty = 1000"), 30000,
                                QStringLiteral(" or qty = 10"));
    ASSERT_EQ(ds.SetFilter(wide), 1) << ds.errorText().toStdString();
    ASSERT_EQ(ds.Filter(), 1);
    EXPECT_EQ(ds.RowCount(), 1);
    EXPECT_EQ(ds.GetItemString(1, "orderno"), "A'04");

    struct Case {
        QString expression;
        const char* answer;
    };
    const Case long_[] = {
        {repeat("1", " and 1", 30000), "1"},
        {repeat("0", " + 1", 50000), "50000"},
        {repeat("1", " * 1", 50000) + " - 2", "-1"},
        {repeat("", "not ", 100001, "1 = 1"), "0"},
        {repeat("", "- ", 100000, "3"), "3"},
        {repeat("", "- ", 100001, "3"), "-3"},
        {repeat("", "(", 90, "7") + repeat("", ")", 90), "7"},
        {repeat("", "abs(", 90, "-7") + repeat("", ")", 90), "7"},
    };
    for (const Case& c : long_) {
        const Value v = ds.Evaluate(c.expression, 1);
        EXPECT_EQ(v.isNull() ? QStringLiteral("<null>") : v.toText(), QString::fromUtf8(c.answer))
            << c.expression.left(40).toStdString() << " / " << ds.errorText().toStdString();
    }

    // Nesting thousands deep is refused like any bad filter, and the old filter stays.
    const QString deep[] = {
        repeat("", "(", 10000, "qty = 5") + repeat("", ")", 10000),
        repeat("", "abs(", 10000, "qty") + repeat("", ")", 10000) + " = 5",
        repeat("", "if(qty = 5, ", 10000, "1") + repeat("", ", 0)", 10000),
        repeat("", "(", 10000),
    };
    for (const QString& filter : deep)
        EXPECT_EQ(ds.SetFilter(filter), -1) << filter.left(40).toStdString();
    EXPECT_EQ(ds.GetFilter(), wide);
    ASSERT_EQ(ds.Filter(), 1);
    EXPECT_EQ(ds.RowCount(), 1);
}
