/*
 * Tests the rt runtime helpers: text functions that count characters and clamp positions that are
 * out of range, parsing and formatting numbers with decimal rounding, and date-time patterns,
 * canonical forms and parsing. Most string tests pass pairs of result and expected text to
 * expectAll. Positions are 1-based, and arguments out of range give empty text or 0 instead of an
 * error.
 */
#include "platform/text/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// got is the computed text and want the text it must equal.
struct StringCase {
    QString got;
    QString want;
};

// The index is printed because the cases carry no label of their own.
void expectAll(const std::vector<StringCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i << ": want " << cases[i].want.toStdString();
}

// Only the plain space is trimmed: tabs and U+3000 stay.
TEST(RuntimeText, TrimStripsOnlyBlanks) {
    expectAll({
        {rt::Trim("  ab c  "), "ab c"},
        {rt::Trim("\tab\t"), "\tab\t"},
        {rt::Trim(QString::fromUtf8("\u3000ab\u3000")), QString::fromUtf8("\u3000ab\u3000")},
        {rt::Trim("   "), ""},
        {rt::LeftTrim("  a  "), "a  "},
        {rt::RightTrim("  a  "), "  a"},
    });
}

// s has five characters, two CJK and then "abc", so lengths count characters. Zero or negative
// lengths give empty text, and lengths past the end stop at the end. Start 0 acts like 1, and a
// start past the end gives empty text.
TEST(RuntimeText, LeftRightMidClampAndCountCharacters) {
    const QString s = QString::fromUtf8("禾曜abc");
    expectAll({
        {rt::Left(s, 2), QString::fromUtf8("禾曜")},
        {rt::Left(s, 99), s},
        {rt::Left(s, 0), ""},
        {rt::Left(s, -3), ""},
        {rt::Right(s, 3), "abc"},
        {rt::Right(s, 99), s},
        {rt::Right(s, -1), ""},
        {rt::Mid(s, 2), QString::fromUtf8("曜abc")},
        {rt::Mid(s, 2, 2), QString::fromUtf8("曜a")},
        {rt::Mid(s, 4, 99), "bc"},
        {rt::Mid(s, 6), ""},
        {rt::Mid(s, 99, 2), ""},
        {rt::Mid(s, 0, 2), QString::fromUtf8("禾曜")},
        {rt::Mid(s, 2, 0), ""},
        {rt::Mid(s, 2, -1), ""},
    });
    EXPECT_EQ(rt::Len(s), 5);
    EXPECT_EQ(rt::Len(""), 0);
}

// Pos returns the 1-based position of the first match at or after start, or 0. It matches case,
// gives 0 for an empty search text, and treats start 0 like 1.
TEST(RuntimeText, PosFindsFromStart) {
    struct Case {
        QString s, what;
        long start, want;
    } cases[] = {
        {"a,b,c", ",", 1, 2}, {"a,b,c", ",", 3, 4}, {"a,b,c", ",", 5, 0}, {"a,b,c", ";", 1, 0},
        {"a,b,c", "", 1, 0},  {"abc", "C", 1, 0},   {"abc", "a", 0, 1},   {"abc", "a", 9, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::Pos(c.s, c.what, c.start), c.want)
            << c.s.toStdString() << " / " << c.what.toStdString();
}

// Replace drops count characters from the 1-based start and inserts the new text, so ("abcdef", 2,
// 3) drops "bcd". A count past the end stops there, and a start past the end appends. Fill repeats
// its text and cuts it at the length. Asc gives the code of the first character, or 0 for empty
// text.
TEST(RuntimeText, SmallStringHelpers) {
    expectAll({
        {rt::Space(3), "   "},
        {rt::Space(-1), ""},
        {rt::Fill("ab", 5), "ababa"},
        {rt::Fill("", 5), ""},
        {rt::Replace("abcdef", 2, 3, "X"), "aXef"},
        {rt::Replace("abc", 3, 9, "XY"), "abXY"},
        {rt::Replace("abc", 9, 1, "Z"), "abcZ"},
        {rt::Upper("aBc"), "ABC"},
        {rt::Lower("AbC"), "abc"},
        {rt::Char(65), "A"},
        {rt::Char(0), ""},
    });
    EXPECT_EQ(rt::Asc("A"), 65);
    EXPECT_EQ(rt::Asc(QString::fromUtf8("禾")), 0x79BE);
    EXPECT_EQ(rt::Asc(""), 0);
}

// A number may have one sign, digits with at most one point and at least one digit, and
// surrounding spaces. Tabs, exponents, grouping commas, hex prefixes and a space after the sign
// are refused.
TEST(RuntimeNumber, IsNumberAcceptsSignDigitsAndOnePoint) {
    struct Case {
        const char* text;
        bool want;
    } cases[] = {
        {"12", true},   {"-12", true},  {"+1.5", true},  {" 3 ", true},    {".5", true},   {"5.", true},
        {"", false},    {"-", false},   {".", false},    {"1.2.3", false}, {"1e3", false}, {"1,000", false},
        {"12a", false}, {"- 1", false}, {"0x10", false}, {"\t1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::IsNumber(c.text), c.want) << c.text;
}

// Long cuts "12.9" toward zero to 12, gives 0 for non-numbers, and stops at the largest int64 on
// overflow. Dec refuses "1e3" with 0, like IsNumber, and Real of text gives 0.
TEST(RuntimeNumber, LongAndDecOfNonNumbersAreZero) {
    EXPECT_EQ(rt::Long("42"), 42);
    EXPECT_EQ(rt::Long(" -7 "), -7);
    EXPECT_EQ(rt::Long("12.9"), 12);
    EXPECT_EQ(rt::Long("abc"), 0);
    EXPECT_EQ(rt::Long(""), 0);
    EXPECT_EQ(rt::Long("99999999999999999999"), std::numeric_limits<std::int64_t>::max());
    EXPECT_DOUBLE_EQ(rt::Dec("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(rt::Dec("+0.25"), 0.25);
    EXPECT_DOUBLE_EQ(rt::Dec("-3"), -3);
    EXPECT_DOUBLE_EQ(rt::Dec("1e3"), 0);
    EXPECT_DOUBLE_EQ(rt::Real("x"), 0);
}

TEST(RuntimeNumber, StringWritesPlainDigits) {
    expectAll({
        {rt::String(12.0), "12"},
        {rt::String(12.5), "12.5"},
        {rt::String(-0.25), "-0.25"},
        {rt::String(0.1 + 0.2), "0.30000000000000004"},
        {rt::String(1e20), "100000000000000000000"},
        {rt::String(1e-7), "0.0000001"},
        {rt::String(-0.0), "0"},
        {rt::String(1234567.0), "1234567"},
        {rt::String(std::int64_t{-9001}), "-9001"},
    });
}

// Rounding works on the decimal value, so 2.675, held in binary just below it, still gives 2.68.
// Halves go away from zero, so -2.5 gives -3, and a result that rounds to zero drops its sign.
// 999.995 carries into a new group, 1,000.00. '%' multiplies by 100, ';' starts the section for
// negatives, and an empty pattern writes plain digits.
TEST(RuntimeNumber, PatternsRoundHalfAwayFromZeroOnTheDecimalValue) {
    expectAll({
        {rt::String(2.675, "0.00"), "2.68"},
        {rt::String(1.005, "0.00"), "1.01"},
        {rt::String(-2.675, "0.00"), "-2.68"},
        {rt::String(0.125, "0.00"), "0.13"},
        {rt::String(-0.001, "0.00"), "0.00"},
        {rt::String(3.0, "0.00"), "3.00"},
        {rt::String(1234567.891, "#,##0.00"), "1,234,567.89"},
        {rt::String(-1234.5, "#,##0.00"), "-1,234.50"},
        {rt::String(999.995, "#,##0.00"), "1,000.00"},
        {rt::String(0.4, "#,##0"), "0"},
        {rt::String(1234.5, "#,##0"), "1,235"},
        {rt::String(-2.5, "0"), "-3"},
        {rt::String(2.5, "0"), "3"},
        {rt::String(123.0, "0"), "123"},
        {rt::String(0.256, "0.00%"), "25.60%"},
        {rt::String(-5.0, "#,##0.00;(#,##0.00)"), "(5.00)"},
        {rt::String(12.5, ""), "12.5"},
    });
}

// n counts decimal places, and a negative n works on tens and hundreds: 1250 at -2 rounds to 1300
// and truncates to 1200.
TEST(RuntimeNumber, RoundAndTruncate) {
    struct Case {
        double v;
        int n;
        double round, truncate;
    } cases[] = {
        {2.675, 2, 2.68, 2.67}, {1.005, 2, 1.01, 1.0},          {-1.005, 2, -1.01, -1.0}, {2.5, 0, 3, 2},
        {-2.5, 0, -3, -2},      {1234.5, -2, 1200, 1200},       {1250, -2, 1300, 1200},   {0.0, 2, 0, 0},
        {9.999, 2, 10, 9.99},   {123.456, 5, 123.456, 123.456},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(rt::Round(c.v, c.n), c.round) << c.v << " " << c.n;
        EXPECT_DOUBLE_EQ(rt::Truncate(c.v, c.n), c.truncate) << c.v << " " << c.n;
    }
}

// Exact EXPECT_EQ here. Very negative place counts give 0, and very large ones leave the value as
// it is, down to 5e-324.
TEST(RuntimeNumber, RoundAndTruncateClampTheirPlaces) {
    struct Case {
        double v;
        int n;
        double round, truncate;
    } cases[] = {
        {1.5, std::numeric_limits<int>::min(), 0, 0},
        {1.5, std::numeric_limits<int>::max(), 1.5, 1.5},
        {1.5, 2000000000, 1.5, 1.5},
        {-2.25, -2000000000, 0, 0},
        {5e-324, 2000000000, 5e-324, 5e-324},
        {1e308, -300, 1e308, 1e308},
        {1e308, 400, 1e308, 1e308},
        {std::numeric_limits<double>::max(), std::numeric_limits<int>::max(),
         std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::Round(c.v, c.n), c.round) << c.v << " " << c.n;
        EXPECT_EQ(rt::Truncate(c.v, c.n), c.truncate) << c.v << " " << c.n;
    }
    // Rounding past the largest double gives infinity rather than 0.
    EXPECT_EQ(rt::Round(std::numeric_limits<double>::max(), -308), HUGE_VAL);
    EXPECT_EQ(rt::Round(-std::numeric_limits<double>::max(), -308), -HUGE_VAL);
    EXPECT_TRUE(std::isnan(rt::Round(std::nan(""), 2)));
}

// Text beyond the double range gives plus or minus HUGE_VAL, and a value too small to hold gives
// 0. Leading and trailing zeros do not change the result.
TEST(RuntimeNumber, DecOfANumberBeyondADoubleIsInfiniteNotZero) {
    const QString digits400 = QString(400, u'9');
    EXPECT_EQ(rt::Dec(digits400), HUGE_VAL);
    EXPECT_EQ(rt::Dec(u'-' + digits400 + QStringLiteral(".5")), -HUGE_VAL);
    EXPECT_EQ(rt::Dec(QStringLiteral("0.") + QString(400, u'0') + u'1'), 0.0);
    EXPECT_EQ(rt::Dec(QStringLiteral("-.5")), -0.5);
    EXPECT_EQ(rt::Dec(QStringLiteral("5.")), 5.0);
    EXPECT_EQ(rt::Dec(QStringLiteral("000123.2500")), 123.25);
    EXPECT_EQ(rt::Long(digits400), std::numeric_limits<std::int64_t>::max());
}

// Space and Fill give at most rt::MaxTextLength characters, and counts just below the limit stay
// exact.
TEST(RuntimeText, SpaceAndFillClampHugeCounts) {
    EXPECT_EQ(rt::Space(std::numeric_limits<long>::max()).size(), rt::MaxTextLength);
    EXPECT_EQ(rt::Fill("ab", std::numeric_limits<long>::max()).size(), rt::MaxTextLength);
    EXPECT_EQ(rt::Fill("ab", rt::MaxTextLength + 1).size(), rt::MaxTextLength);
    EXPECT_EQ(rt::Space(rt::MaxTextLength - 1).size(), rt::MaxTextLength - 1);
}

// mm means minutes after h or before s, and month otherwise. m and d are not padded, mmm is the
// month abbreviation, and names in brackets choose whole formats. am/pm and a/p switch to a
// 12-hour clock and keep the marker's case, so 00:30 shows as 12. An invalid date-time gives empty
// text.
TEST(RuntimeDate, PatternsFollowTheRuntime) {
    const QDateTime t(QDate(2009, 3, 7), QTime(8, 5, 9));
    expectAll({
        {rt::String(t, "yyyy-mm-dd hh:mm:ss"), "2009-03-07 08:05:09"},
        {rt::String(t, "yyyy-mm-dd"), "2009-03-07"},
        {rt::String(t, "yy/m/d"), "09/3/7"},
        {rt::String(t, "h:mm"), "8:05"},
        {rt::String(t, "mm:ss"), "05:09"},
        {rt::String(t, "hh mm"), "08 05"},
        {rt::String(t, "mm/dd hh"), "03/07 08"},
        {rt::String(t, QString::fromUtf8("yyyy年mm月")), QString::fromUtf8("2009年03月")},
        {rt::String(t, QString::fromUtf8("yyyy年m月d日")), QString::fromUtf8("2009年3月7日")},
        {rt::String(t, "yyyymm"), "200903"},
        {rt::String(t, "dd mmm yyyy"), "07 Mar 2009"},
        {rt::String(QDate(2024, 12, 31), "yyyy-mm-dd hh:mm:ss"), "2024-12-31 00:00:00"},
        {rt::String(QDateTime(), "yyyy"), ""},
        {rt::String(t, "[shortdate] [time]"), "2009-03-07 08:05:09"},
        {rt::String(t, "[LongDate]"), QString::fromUtf8("2009年3月7日")},
        {rt::String(t, "h:mm am/pm"), "8:05 am"},
        {rt::String(QDateTime(QDate(2009, 3, 7), QTime(20, 5)), "hh:mm AM/PM"), "08:05 PM"},
        {rt::String(QDateTime(QDate(2009, 3, 7), QTime(0, 30)), "h:mm a/p"), "12:30 a"},
    });
}

TEST(RuntimeDate, CanonicalForms) {
    EXPECT_EQ(rt::canonicalDateTime(QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5))), "2024-01-02 13:04:05");
    // canonicalDate appends midnight, and an invalid date gives empty text.
    EXPECT_EQ(rt::canonicalDate(QDate(2024, 1, 2)), "2024-01-02 00:00:00");
    EXPECT_EQ(rt::canonicalDate(QDate()), "");
}

// The cases include year 987, padded to four digits, a five-digit year, a UTC time and an invalid
// value. Each must match rt::String with the general pattern.
TEST(RuntimeDate, CanonicalDateTimeIsTheGeneralPattern) {
    const QDateTime cases[] = {
        QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)),    QDateTime(QDate(2024, 1, 2), QTime(0, 0)),
        QDateTime(QDate(987, 6, 5), QTime(4, 3, 2)),          QDateTime(QDate(12345, 1, 1), QTime(1, 2, 3)),
        QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC), QDateTime(),
    };
    for (const QDateTime& t : cases)
        EXPECT_EQ(rt::canonicalDateTime(t), rt::String(t, "yyyy-mm-dd hh:mm:ss"))
            << t.toString().toStdString();
    EXPECT_EQ(rt::canonicalDateTime(QDateTime(QDate(987, 6, 5), QTime(4, 3, 2))), "0987-06-05 04:03:02");
    EXPECT_EQ(rt::canonicalDateTime(QDateTime()), "");
}

// Parsing accepts dash or slash dates, one-digit parts, a T separator, and fractional seconds,
// which are dropped. Only date and time are compared, never the time zone. Impossible dates or
// hours give an invalid QDateTime.
TEST(RuntimeDate, ParseDateTimeReadsTheUsualForms) {
    struct Case {
        const char* text;
        QDateTime want;
    } cases[] = {
        {"2024-01-02 13:04:05", QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5), Qt::UTC)},
        {"2024-01-02", QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC)},
        {"2024/1/2 3:04", QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC)},
        {"2024-01-02T13:04:05", QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5), Qt::UTC)},
        {"2024-01-02 13:04:05.250", QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5), Qt::UTC)},
        // Hours that summer time skips in New York and Berlin are still times of day.
        {"2024-03-10 02:30:00", QDateTime(QDate(2024, 3, 10), QTime(2, 30), Qt::UTC)},
        {"2024-03-31 02:30:00", QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)},
        {"2024-02-30", QDateTime()},
        {"2024-01-02 25:00", QDateTime()},
        {"abc", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto& c : cases) {
        const QDateTime got = rt::parseDateTime(c.text);
        EXPECT_EQ(got.isValid(), c.want.isValid()) << c.text;
        if (c.want.isValid()) {
            EXPECT_EQ(got.date(), c.want.date()) << c.text;
            EXPECT_EQ(got.time(), c.want.time()) << c.text;
        }
    }
    // IsDate follows the same rules: 2024 is a leap year, 2023 is not.
    EXPECT_TRUE(rt::IsDate("2024-02-29"));
    EXPECT_FALSE(rt::IsDate("2023-02-29"));
    EXPECT_TRUE(rt::IsDate("2024-03-10 02:30:00"));
}

// RelativeDate carries across month and year ends. DaysAfter is the second date minus the first,
// so it is negative when the order is reversed.
TEST(RuntimeDate, RelativeDateAndDaysAfter) {
    EXPECT_EQ(rt::RelativeDate(QDate(2024, 2, 28), 2), QDate(2024, 3, 1));
    EXPECT_EQ(rt::RelativeDate(QDate(2024, 1, 1), -1), QDate(2023, 12, 31));
    EXPECT_EQ(rt::DaysAfter(QDate(2024, 1, 1), QDate(2024, 3, 1)), 60);
    EXPECT_EQ(rt::DaysAfter(QDate(2024, 3, 1), QDate(2024, 1, 1)), -60);
}

} // namespace

// WholeNumber gives a value only when the text is exactly a whole int64, though zero fraction
// digits are allowed. A non-zero fraction, a value one past either limit, or a non-number gives
// nullopt instead of stopping at the limit as Long does.
TEST(RuntimeNumber, WholeNumberIsExactWithin64Bits) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> want;
    } cases[] = {
        {"12", 12},
        {" -7 ", -7},
        {"+3.000", 3},
        {"5.", 5},
        {".0", 0},
        {"-.0", 0},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"12.5", std::nullopt},
        {"12.0001", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::WholeNumber(c.text), c.want) << c.text;
}
