/*
 * Checks the main window's display-range filter and its stock alarm. The fixture commits Sale and
 * Purchase rows with the same IDs and times around a leap day and registers two list definitions
 * over them. Each range test points a DataWindow at one definition and calls
 * mainwin::applyDisplayRange or displayRangeSelect with a fixed today, then compares the rows read
 * or the statement built. The stock-alarm tests need no database: they build a definition in
 * memory, insert rows, call mainwin::applyStockAlarm and read the colour expression back for each
 * row.
 */
#include "main/display_range.h"

#include "platform/dw/definition.h"
#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "tests/support/fresh_database.h"

#include <QSet>

#include <gtest/gtest.h>

using dw::ColumnType;

namespace {

// Builds a list column from a name, a type and the qualified database column it is read from.
// Every other field keeps its default.
dw::Column column(const char* name, ColumnType type, const char* dbName) {
    dw::Column c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.dbName = QString::fromLatin1(dbName);
    return c;
}

/// Sales and purchases around a leap day that ends its month: today is
/// 2024-02-29.
class DisplayRange : public ::testing::Test {
protected:
    // Commits 34 rows into both tables: the eight chosen moments as IDs 1 to 8, January 2023 rows
    // as IDs 9 to 33, and ID 34 at noon today. Committing first lets the DataWindows' retrieves
    // see them.
    void SetUp() override {
        ASSERT_TRUE(db.isValid());
        ASSERT_EQ(db.connect(trans), 0);
        // Each moment sits on, or one second beside, a boundary of the day or month ranges, so an
        // off-by-one second in either direction changes the expected rows.
        const char* times[] = {
            "2024-02-29 00:00:00", // 1 today, from its first second
            "2024-02-29 23:59:59", // 2 today, its last second
            "2024-03-01 00:00:00", // 3 tomorrow
            "2024-02-01 00:00:00", // 4 the month's first second
            "2024-01-31 23:59:59", // 5 the month before
            "2023-02-15 12:00:00", // 6 the same month a year before
            "2024-03-15 08:00:00", // 7 next month
            "2024-02-29 12:00:00", // 8 today, noon
        };
        long id = 0;
        for (const char* t : times)
            add(++id, QString::fromLatin1(t));
        // Older rows, and two of them at the same moment as row 8.
        for (int i = 0; i < 25; ++i)
            add(++id, QStringLiteral("2023-01-%1 10:00:00").arg(i + 1, 2, 10, QLatin1Char('0')));
        // ID 34 ties ID 8 on time, so only the ID decides their order in the latest-20 test, which
        // expects 34 before 8.
        add(++id, QStringLiteral("2024-02-29 12:00:00"));
        ASSERT_EQ(trans.Commit(), 0);

        dw::DataWindowDefinition sales;
        sales.name = QStringLiteral("d_range_sale");
        // The sales statement has no WHERE clause, while the purchases one already ends in WHERE
        // 1=1, so the range condition is exercised on both forms of statement.
        sales.select =
            QStringLiteral("SELECT sale.PayTime, sale.ID FROM sale LEFT JOIN Client ON sale.ClientID = "
                           "Client.ID");
        sales.columns << column("paytime", ColumnType::DateTime, "sale.PayTime")
                      << column("id", ColumnType::Long, "sale.ID");
        dw::DataWindowDefinition purchases;
        purchases.name = QStringLiteral("d_range_purchase");
        purchases.select = QStringLiteral("SELECT Purchase.DealTime, Purchase.ID FROM Purchase WHERE 1=1");
        purchases.columns << column("dealtime", ColumnType::DateTime, "Purchase.DealTime")
                          << column("id", ColumnType::Long, "Purchase.ID");
        dw::DefinitionRegistry::instance().add(sales);
        dw::DefinitionRegistry::instance().add(purchases);
    }
    // Writes the same ID and time into both tables, so both lists expect identical IDs for each
    // range. A failed ASSERT here returns only from this helper.
    void add(long id, const QString& time) {
        ASSERT_EQ(trans.Execute(QStringLiteral("INSERT INTO Sale (ID, PayTime) VALUES (?, ?)"),
                                {Value(id), Value(time)}),
                  0);
        ASSERT_EQ(trans.Execute(QStringLiteral("INSERT INTO Purchase (ID, DealTime) VALUES (?, ?)"),
                                {Value(id), Value(time)}),
                  0);
    }
    // Reads the id column of rows 1 to RowCount, in the order the DataWindow holds them.
    static std::vector<long> ids(dw::DataWindow& list) {
        std::vector<long> out;
        for (long r = 1; r <= list.RowCount(); ++r)
            out.push_back(long(list.GetItemNumber(r, "id")));
        return out;
    }
    // Range results are compared without regard to order, because only the latest-20 entry defines
    // an order.
    static std::vector<long> sorted(std::vector<long> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    FreshDatabase db;
    Transaction trans;
    // Passed to every range call in place of the clock, so the expected rows stay fixed. 29
    // February 2024 is both a leap day and the last day of its month.
    const QDate today{2024, 2, 29};
};

// Expected rows traced from the seeded times. The day entry keeps 1, 2, 8 and 34, from 00:00:00 to
// 23:59:59 today, and drops 3 at midnight tomorrow. The month entry adds 4 at 1 February's first
// second, and drops 5 one second earlier, 6 a year back and 7 in March. Both 全部 and 不是范围, which is
// no range, return all 34.
TEST_F(DisplayRange, EachRangeReadsItsRowsOfTheListsTimeColumn) {
    std::vector<long> everything;
    for (long i = 1; i <= 34; ++i)
        everything.push_back(i);
    const struct {
        const char* entry;
        std::vector<long> rows;
    } cases[] = {
        {"全部", everything},
        {"当天收据", {1, 2, 8, 34}},
        {"当月收据", {1, 2, 4, 8, 34}},
        {"不是范围", everything},
    };
    for (const char* list : {"d_range_sale", "d_range_purchase"}) {
        dw::DataWindow view;
        view.SetDataObject(QString::fromLatin1(list));
        view.SetTransObject(trans);
        // The time column is passed without its table prefix, unlike the definitions' dbName.
        const QString time = QString::fromLatin1(list) == "d_range_sale" ? "PayTime" : "DealTime";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(list) + " " + c.entry);
            EXPECT_EQ(mainwin::applyDisplayRange(view, time, QString::fromUtf8(c.entry), today),
                      long(c.rows.size()));
            EXPECT_EQ(sorted(ids(view)), c.rows);
        }
    }
}

TEST_F(DisplayRange, TheLatest20AreTheNewestByTimeThenId) {
    dw::DataWindow view;
    view.SetDataObject(QStringLiteral("d_range_sale"));
    view.SetTransObject(trans);
    // Twenty of the 34 rows are kept, so the 14 oldest January rows, IDs 9 to 22, are left out.
    ASSERT_EQ(mainwin::applyDisplayRange(view, "PayTime", QStringLiteral("最近20条"), today), 20);
    // Newest first: next month, tomorrow, today's last second, the two rows at
    // noon (higher ID first), today's first second, the month's first second,
    // the month before, a year before, then the newest of the January rows.
    const std::vector<long> expected = {7,  3,  2,  34, 8,  1,  4,  5,  6,  33,
                                        32, 31, 30, 29, 28, 27, 26, 25, 24, 23};
    EXPECT_EQ(ids(view), expected);
    // Choosing "全部" again reads every row with the list's own statement.
    EXPECT_EQ(mainwin::applyDisplayRange(view, "PayTime", QStringLiteral("全部"), today), 34);
    EXPECT_EQ(view.Describe("datawindow.table.select"),
              dw::DefinitionRegistry::instance().find("d_range_sale")->select);
}

// Each case checks the month entry's bounds, from the first second of the month to 23:59:59 on its
// last day. That day is 29 February in 2024 and 28 February in 2023, and December and January both
// end on the 31st across the turn of the year.
TEST_F(DisplayRange, MonthRangesEndWithTheirMonth) {
    const struct {
        QDate today;
        const char* from;
        const char* to;
    } cases[] = {{{2024, 2, 10}, "'2024-02-01 00:00:00'", "'2024-02-29 23:59:59'"},
                 {{2023, 2, 10}, "'2023-02-01 00:00:00'", "'2023-02-28 23:59:59'"},
                 {{2024, 12, 31}, "'2024-12-01 00:00:00'", "'2024-12-31 23:59:59'"},
                 {{2025, 1, 1}, "'2025-01-01 00:00:00'", "'2025-01-31 23:59:59'"}};
    for (const auto& c : cases) {
        const QString select =
            mainwin::displayRangeSelect("SELECT 1", "PayTime", QStringLiteral("当月收据"), c.today);
        EXPECT_TRUE(select.contains(QStringLiteral("PayTime >= %1 AND PayTime <= %2").arg(c.from, c.to)))
            << select.toStdString();
    }
}

// The threshold is the leading whole number of the text: 12.7 is cut to 12, a leading space or
// minus sign is accepted, text with no number gives 0, and a number too large is clamped to
// 2147483647.
TEST(StockAlarm, TheThresholdIsTheTextsWholeNumberOrNothing) {
    const struct {
        const char* text;
        long threshold;
    } cases[] = {{"0", 0},     {"", 0},    {"abc", 0}, {"12", 12},
                 {"12.7", 12}, {"-3", -3}, {" 5", 5},  {"99999999999999", 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(mainwin::alarmThreshold(QString::fromLatin1(c.text)), c.threshold) << c.text;
}

// Four rows with stocks -2, 0, 5 and 10 and an alarm quantity of 0. At first only -2 is below 0. A
// threshold of 6 reddens -2, 0 and 5. Text without a number gives 0, which leaves only -2 red
// again.
TEST(StockAlarm, RowsBelowTheThresholdTurnRed) {
    dw::DataWindowDefinition def;
    def.name = QStringLiteral("d_alarm_stock");
    def.columns << column("pname", ColumnType::Long, "") << column("stock", ColumnType::Real, "")
                << column("alarmqty", ColumnType::Long, "");
    def.columns[1].colorExpr = QStringLiteral("if(stock < alarmqty, rgb(255,0,0), rgb(0,0,0))");
    dw::DataWindow stock;
    stock.setDefinition(def);
    const double stocks[] = {-2, 0, 5, 10};
    for (double s : stocks) {
        // InsertRow(0) appends, so row r holds the r-th stock of the array.
        const long row = stock.InsertRow(0);
        stock.SetItem(row, "stock", Value(s));
        stock.SetItem(row, "alarmqty", Value(0L));
    }
    auto red = [&stock] {
        std::vector<long> rows;
        for (long r = 1; r <= stock.RowCount(); ++r) {
            // The colour is found by evaluating the column's colour expression for the row. Red,
            // rgb(255,0,0), evaluates to 255, and black to 0.
            if (stock.Evaluate(stock.Describe("stock.color"), r).toLong() == 255)
                rows.push_back(r);
        }
        return rows;
    };
    EXPECT_EQ(red(), (std::vector<long>{1}));
    mainwin::applyStockAlarm(stock, QStringLiteral("6"));
    EXPECT_EQ(red(), (std::vector<long>{1, 2, 3}));
    mainwin::applyStockAlarm(stock, QStringLiteral("x"));
    EXPECT_EQ(red(), (std::vector<long>{1}));
    EXPECT_EQ(stock.GetItemNumber(4, "alarmqty"), 0);
}

} // namespace
