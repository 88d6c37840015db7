/*
 * Checks that query answers, applied as list filters, keep exactly the expected rows. SetUp stores
 * purchases, sales and clients whose times, quantities and names sit on the boundaries the answers
 * test. check retrieves one list once, then for each case takes a real window's answer, applies it
 * with applyQueryAnswer and compares the key values of the rows left. The last test shows what a
 * refused filter, an empty answer and cancel do to a list.
 */
#include "main/list_definitions.h"
#include "queries/apply_answer.h"
#include "queries/w_query_analyse.h"
#include "queries/w_query_client.h"
#include "queries/w_query_purchase.h"
#include "queries/w_query_stock.h"

#include "tests/queries/queries_fixture.h"

#include <set>

namespace {

// A form state and the set of key values the filtered list must hold.
struct ApplyCase {
    const char* name;
    std::initializer_list<FormValue> form;
    std::set<std::int64_t> kept; ///< the rows' `key` values that stay in the list
};

/// A shop's records, a list read from them, and the answers of a real query
/// window applied to it as the main window applies them.
template <class Window> class Applied : public QueryFixture<Window> {
protected:
    // Registers the list definitions the grids name, then inserts the shop's rows and commits
    // them.
    void SetUp() override {
        QueryFixture<Window>::SetUp();
        lists::registerListDefinitions();
        // Rows 1 and 2 straddle the first midnight of March, row 4 is its last second, row 5 is
        // the first of April, and row 6 has no time at all.
        const struct {
            std::int64_t id;
            const char* when; // nullptr: no time
            std::int64_t product;
            double qty;
            const char* supplier;
            const char* preparedby;
        } purchases[] = {{1, "2024-02-29 23:59:59", 12, 1, "", "Admin"},
                         {2, "2024-03-01 00:00:00", 12, 5, "", "Admin"},
                         {3, "2024-03-15 12:00:00", 13, 10, "4", "Admin"},
                         {4, "2024-03-31 23:59:59", 13, 2.5, "4", "O'Brien"},
                         {5, "2024-04-01 00:00:00", 13, 3, "", "Admin"},
                         {6, nullptr, 13, 4, "", "Admin"}};
        for (const auto& p : purchases)
            this->exec(QStringLiteral("INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, "
                                      "Supplier, PreparedBy) VALUES (?, ?, ?, ?, 2, ?, '1', ?, ?)"),
                       {p.id, p.when ? Value(p.when) : Value(), p.product, p.qty, p.qty * 2, p.supplier,
                        QString::fromUtf8(p.preparedby)});
        const struct {
            std::int64_t id;
            const char* paid;
            std::int64_t product;
            double qty;
            const char* status;
            std::int64_t client;
            double price; // the amount stays three a piece, whatever the price
        } sales[] = {{1, "2024-02-29 23:59:59", 12, 1, "3", 1, 3},
                     {2, "2024-03-01 00:00:00", 12, 2, "3", 2, 2.5},
                     {3, "2024-03-31 23:59:59", 13, 3, "5", 1, 3},
                     {4, "2024-04-01 00:00:00", 13, 1, "3", 1, 4}};
        for (const auto& s : sales)
            this->exec(
                QStringLiteral("INSERT INTO Sale (ID, OrderNo, ClientID, Amount, Status, PayTime, PName, "
                               "Qty, Price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {s.id, QStringLiteral("T%1").arg(s.id), s.client, s.qty * 3, s.status, s.paid, s.product,
                 s.qty, s.price});
        // The doubled quote stores the address as O'Neil Road 5, which the case searching for a
        // quote must find.
        this->exec(QStringLiteral("INSERT INTO Client (ID, ClientClass, Username, Consignee, Address, Phone, "
                                  "Email) VALUES (1, '1', '30', '7', 'O''Neil Road 5', '13800001111', "
                                  "'Tom@Example.com')"));
        this->exec(QStringLiteral("INSERT INTO Client (ID, ClientClass, Username, Consignee, Address, Phone, "
                                  "Email) VALUES (2, '1', '31', '8', 'Main Road 5', '13900002222', "
                                  "'amy_1@example.com')"));
        this->commit();
    }

    /// Reads the list, then for each case opens the window, sets the form, clicks
    /// OK and applies the answer; the rows kept are those whose `key` is listed.
    void check(const char* list, const char* key, const QString& parameter,
               std::initializer_list<ApplyCase> cases) {
        dw::DataWindow grid;
        // The grid is filled once per test, and each case's filter replaces the one before on
        // these same rows, as the wider results of later cases show.
        ASSERT_EQ(grid.SetDataObject(QString::fromLatin1(list)), 1);
        grid.SetTransObject(sqlca);
        ASSERT_GT(grid.Retrieve(), 0) << grid.errorText().toStdString();
        for (const ApplyCase& c : cases) {
            SCOPED_TRACE(c.name);
            this->open(parameter);
            const QString answer = this->answerFor(c.form);
            // No case here is refused, so every answer is a filter beginning 1=1.
            ASSERT_TRUE(answer.startsWith(QStringLiteral("1=1")));
            EXPECT_EQ(queries::applyQueryAnswer(grid, answer), 1) << answer.toStdString();
            std::set<std::int64_t> kept;
            // Rows count from 1, and each kept row's key is read as a number.
            for (long row = 1; row <= grid.RowCount(); ++row)
                kept.insert(static_cast<std::int64_t>(grid.GetItemNumber(row, key)));
            EXPECT_EQ(kept, c.kept) << answer.toStdString();
            EXPECT_EQ(this->messages.count(), 0);
        }
    }
};

using PurchasesApplied = Applied<queries::w_query_purchase>;
using StockApplied = Applied<queries::w_query_stock>;
using ClientsApplied = Applied<queries::w_query_client>;

TEST_F(PurchasesApplied, PurchaseAnswersKeepExactlyTheirRows) {
    // March keeps the rows at its first midnight and last second but not 23:59:59 on 29 February.
    // With no end date, April's row joins, while row 6, which has no time, matches no period. A
    // quantity range from 2.5 to 5 keeps the rows on both bounds.
    check("d_purchase", "id", QStringLiteral("a"),
          {
              {"everything", {}, {1, 2, 3, 4, 5, 6}},
              {"March, from its first midnight to its last second",
               {{"f_checkdate", "1"}, {"f_date1", day(2024, 3, 1)}, {"f_date2", day(2024, 3, 31)}},
               {2, 3, 4}},
              {"from March on",
               {{"f_checkdate", "1"}, {"f_date1", day(2024, 3, 1)}, {"f_date2", Value()}},
               {2, 3, 4, 5}},
              {"March and a product",
               {{"f_checkdate", "1"},
                {"f_date1", day(2024, 3, 1)},
                {"f_date2", day(2024, 3, 31)},
                {"f_pname", "12"}},
               {2}},
              {"quantity from 2.5 to 5", {{"f_qty1", 2.5}, {"f_qty2", 5.0}}, {2, 4, 5, 6}},
              {"supplier", {{"f_supplier", "4"}}, {3, 4}},
              {"an operator with a quote", {{"f_preparedby", "O'Brien"}}, {4}},
              {"an inverted period matches nothing",
               {{"f_checkdate", "1"}, {"f_date1", day(2024, 3, 31)}, {"f_date2", day(2024, 3, 1)}},
               {}},
          });
}

TEST_F(PurchasesApplied, SalesAnswersKeepExactlyTheirRows) {
    // Sale amounts are 3, 6, 9 and 3, so 4 to 9 keeps sales 2 and 3. A unit price of exactly 3
    // keeps sales 1 and 3, the two priced 3.
    check("d_sale", "id", QStringLiteral("b"),
          {
              {"March",
               {{"f_checkdate", "1"}, {"f_date1", day(2024, 3, 1)}, {"f_date2", day(2024, 3, 31)}},
               {2, 3}},
              {"status", {{"f_status", "3"}}, {1, 2, 4}},
              {"buyer", {{"f_username", "31"}}, {2}},
              {"unit price 3 exactly", {{"f_price1", 3.0}, {"f_price2", 3.0}}, {1, 3}},
              {"unit price from 2.6 to 4", {{"f_price1", 2.6}, {"f_price2", 4.0}}, {1, 3, 4}},
              {"amount", {{"f_amount1", 4.0}, {"f_amount2", 9.0}}, {2, 3}},
          });
}

TEST_F(StockApplied, StockAnswersKeepExactlyTheirProducts) {
    // Product 12: bought 6, sold 3, stock 3. Product 13: bought 19.5, sold 4, stock 15.5.
    check("d_stock", "pname", {},
          {
              {"everything", {}, {12, 13}},
              {"product", {{"f_pname", "13"}}, {13}},
              {"stock from 0 to 5", {{"stock2", 5.0}}, {12}},
              {"bought 6 exactly", {{"pqty1", 6.0}, {"pqty2", 6.0}}, {12}},
              {"sold from 3.5", {{"sqty1", 3.5}, {"sqty2", 100.0}}, {13}},
          });
}

TEST_F(ClientsApplied, ClientAnswersKeepExactlyTheirClients) {
    // Clauses join with AND, so consignee 8 with member 30 keeps nothing. The e-mail match ignores
    // case, and a typed % spans from Road to 5 in both addresses.
    check("d_client", "id", {},
          {
              {"everything", {}, {1, 2}},
              {"member name", {{"f_username", "30"}}, {1}},
              {"consignee and member name", {{"f_consignee", "8"}, {"f_username", "30"}}, {}},
              {"an address with a quote", {{"f_address", "O'Neil"}}, {1}},
              {"part of a phone number", {{"f_phone", "1111"}}, {1}},
              {"an e-mail without regard to case", {{"f_email", "tom@"}}, {1}},
              {"an underscore in the text", {{"f_email", "amy_1"}}, {2}},
              {"a wildcard typed in", {{"f_address", "Road%5"}}, {1, 2}},
          });
}

TEST_F(PurchasesApplied, ARefusedFilterIsReportedAndTheListKeepsItsRows) {
    dw::DataWindow grid;
    ASSERT_EQ(grid.SetDataObject(QStringLiteral("d_purchase")), 1);
    grid.SetTransObject(sqlca);
    ASSERT_EQ(grid.Retrieve(), 6);
    // A first filter narrows the six rows to product 12's two, so the test can see that a refusal
    // keeps them.
    ASSERT_EQ(queries::applyQueryAnswer(grid, QStringLiteral("1=1 and pname = 12 ")), 1);
    ASSERT_EQ(grid.RowCount(), 2);

    // A column the list lacks makes the filter fail: the call answers -1 and shows one notice, and
    // the earlier filter and rows stay.
    EXPECT_EQ(queries::applyQueryAnswer(grid, QStringLiteral("1=1 and nosuchcolumn = 1")), -1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("查询条件无法使用，列表保持原样。\n")));
    EXPECT_EQ(grid.GetFilter(), QStringLiteral("1=1 and pname = 12 "));
    EXPECT_EQ(grid.RowCount(), 2);

    // Both cancel and an empty answer leave the list alone and show nothing, answering 0.
    for (const char* nothing : {"cancel", ""}) {
        EXPECT_EQ(queries::applyQueryAnswer(grid, QString::fromLatin1(nothing)), 0);
        EXPECT_EQ(grid.RowCount(), 2);
    }
    EXPECT_EQ(messages.count(), 1);
}

} // namespace
