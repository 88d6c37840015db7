/*
 * Table-driven tests for three helpers. get_token cuts a leading token off a string and leaves the
 * rest in place; f_columname turns a 1-based column number into spreadsheet letters;
 * gf_getmonthlastday gives the last day of a date's month. Each table pairs inputs with the
 * expected result, and optional inputs check what a null argument yields.
 */
#include "app/helpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One get_token case. Text and separator may each be null; rest is what the text must hold after
// the call, and it is never null, even when the text started null.
struct TokenCase {
    std::optional<QString> text;
    std::optional<QString> separator;
    std::optional<QString> token;
    QString rest;
};

TEST(GetToken, CutsTheTextBeforeTheFirstSeparator) {
    const TokenCase cases[] = {
        {u"a,b,c"_qs, u","_qs, u"a"_qs, u"b,c"_qs},
        {u",b"_qs, u","_qs, u""_qs, u"b"_qs},
        {u"a,"_qs, u","_qs, u"a"_qs, u""_qs},
        {u""_qs, u","_qs, u""_qs, u""_qs},
        {u"abc"_qs, u","_qs, u"abc"_qs, u""_qs},
        {u"aXYbXYc"_qs, u"XY"_qs, u"a"_qs, u"bXYc"_qs},
        {u"aXb"_qs, u"x"_qs, u"aXb"_qs, u""_qs}, // letter case counts
        {u"a\tb"_qs, u"\t"_qs, u"a"_qs, u"b"_qs},
        {std::nullopt, u","_qs, std::nullopt, u""_qs},
        {u"a,b"_qs, std::nullopt, u"a,b"_qs, u""_qs},
        {u"a,b"_qs, u""_qs, u"a,b"_qs, u""_qs}, // an empty separator never matches
    };
    // The text is copied so that get_token can shrink the copy in place while the case itself
    // stays intact for the failure message.
    for (const TokenCase& c : cases) {
        std::optional<QString> text = c.text;
        EXPECT_EQ(get_token(text, c.separator), c.token) << c.text.value_or(u"<null>"_qs).toStdString();
        // A null text must come back as an empty string rather than staying null, as the nullopt
        // case with rest "" requires.
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.rest);
    }
}

TEST(GetToken, WalksAListToItsEnd) {
    QString list = u"one,two,three"_qs;
    QStringList items;
    // Each call removes one token and its separator. The last token has no separator after it, so
    // it is taken whole and the list becomes empty, which ends the loop after "three".
    while (!list.isEmpty())
        items << get_token(list, u","_qs);
    EXPECT_EQ(items, (QStringList{u"one"_qs, u"two"_qs, u"three"_qs}));
}

TEST(ColumnName, NumbersToSpreadsheetLetters) {
    const std::pair<std::optional<int>, std::optional<QString>> cases[] = {
        {1, u"A"_qs},      {26, u"Z"_qs},      {27, u"AA"_qs},      {52, u"AZ"_qs},
        {53, u"BA"_qs},    {78, u"BZ"_qs},     {79, u"CA"_qs},      {702, u"ZZ"_qs},
        {0, std::nullopt}, {-5, std::nullopt}, {703, std::nullopt}, {std::nullopt, std::nullopt},
    };
    // The cases trace 1 to A, 26 to Z, 27 to AA and 702 to ZZ. Zero, negatives, 703 and above, and
    // null all give null.
    for (const auto& [number, letters] : cases)
        EXPECT_EQ(f_columname(number), letters) << number.value_or(-999);
}

TEST(MonthLastDay, LastDayOfTheDatesMonth) {
    const std::pair<QDate, QDate> cases[] = {
        {{2023, 1, 15}, {2023, 1, 31}},  {{2023, 2, 10}, {2023, 2, 28}}, {{2024, 2, 1}, {2024, 2, 29}},
        {{1900, 2, 3}, {1900, 2, 28}},   {{2000, 2, 3}, {2000, 2, 29}},  {{2023, 4, 1}, {2023, 4, 30}},
        {{2023, 12, 5}, {2023, 12, 31}}, {{2023, 6, 30}, {2023, 6, 30}},
    };
    // The cases cover 28-, 29-, 30- and 31-day months, a date already on the last day, and the
    // century rule: 1900 is not a leap year and 2000 is.
    for (const auto& [date, last] : cases)
        EXPECT_EQ(gf_getmonthlastday(date), std::optional<QDate>(last)) << date.toString().toStdString();
    EXPECT_EQ(gf_getmonthlastday(std::nullopt), std::nullopt);
}

} // namespace
