/*
 * Checks the shop's lists (stock, profit, sales, purchases and clients) against figures worked out
 * by hand from a small fixture. SetUp connects `sqlca` to a fresh database, registers the list
 * definitions and inserts six dictionary products, two clients, six purchases and six sales, then
 * commits. Each test reads a list with retrieve(), compares its cells with expectFigure() and
 * reads its summary computes with total(). Two tests drive a DataWindow grid and check its
 * captions, row numbers, colours and totals through its Qt model. One test asks the database for
 * the query plan of the stock and profit selects.
 */
#include "main/list_definitions.h"

#include "app/globals.h"
#include "platform/dw/datastore.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/grid_view.h"
#include "tests/support/fresh_database.h"

#include <QTableView>

#include <gtest/gtest.h>

#include <optional>

namespace {

/// Product codes of the fixture. Their IDs are chosen so that text order and
/// number order differ ("12" < "9").
enum Product : std::int64_t {
    // Two purchases, 10 for 50 and 5 for 30, give an average purchase price of 80 / 15. With no
    // sales, its stock is the full 15.
    BoughtOnly = 9,    // two purchases, never sold
    // Bought 20 for 100 (price 5) and sold 3 + 2 = 5 for 24 + 18 = 42. That gives a stock of 15
    // and a profit of 42 − 5 × 5 = 17. Its second sale points at client 99, which has no Client
    // row.
    Sold = 12,         // bought and sold, one sale without a client row
    // Bought 4 for 40 and sold 6 for 90, so its stock is −2. This is the only negative stock, and
    // the colour test expects it in red.
    Oversold = 13,     // sold beyond what was bought
    // A purchase of 0 for 12 makes the average price 12 / 0, which the lists hold as null and show
    // as an empty cell.
    ZeroQuantity = 14, // bought and sold with quantity 0
    // Bought 8 for 0, so its cost and stock amount are 0, and its sale of 2 for 10 is all profit.
    ZeroAmount = 15,   // bought for nothing
    // Has sales but no purchase; neither the stock list nor the profit list has a row for it.
    SoldOnly = 16,     // sold, never bought
};

/// The delivered database with a small shop's records, connected as `sqlca`.
class Lists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.isValid()) << db.error().toStdString();
        ASSERT_EQ(db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
        // Registered before any DataStore names a list in SetDataObject.
        lists::registerListDefinitions();
        const struct {
            std::int64_t id;
            const char* name;
        } products[] = {{BoughtOnly, "只进货"},   {Sold, "正常"},         {Oversold, "超卖"},
                        {ZeroQuantity, "零数量"}, {ZeroAmount, "零金额"}, {SoldOnly, "只卖出"}};
        // Each product's dictionary ID and its DCode are the same number, so the lists' pname
        // holds the code as text, e.g. "12".
        for (const auto& p : products)
            exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (?, 'pname', ?, ?)",
                 {p.id, p.id, QString::fromUtf8(p.name)});
        exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (30, 'username', 1, 'tom')");
        exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (31, 'consignee', 1, '汤姆')");
        // Both clients hold the dictionary IDs 30 and 31 as text, which is why the sales list
        // reads username "30".
        exec("INSERT INTO Client (ID, ClientClass, Username, Consignee, Phone) VALUES (1, '1', '30', '31', "
             "'13800000001')");
        exec("INSERT INTO Client (ID, ClientClass, Username, Consignee, Phone) VALUES (2, '1', '30', '31', "
             "'13800000002')");
        const struct {
            std::int64_t id;
            const char* when;
            std::int64_t product;
            double qty, amount;
        } purchases[] = {
            {1, "2024-03-01 00:00:00", BoughtOnly, 10, 50},  {2, "2024-03-05 00:00:00", BoughtOnly, 5, 30},
            {3, "2024-03-02 00:00:00", Sold, 20, 100},       {4, "2024-03-03 00:00:00", Oversold, 4, 40},
            {5, "2024-03-04 00:00:00", ZeroQuantity, 0, 12}, {6, "2024-03-06 00:00:00", ZeroAmount, 8, 0}};
        // Price is stored as 0 on every row; every expected price comes from Amount divided by Qty
        // instead.
        for (const auto& p : purchases)
            exec(
                "INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, Supplier, PreparedBy) "
                "VALUES (?, ?, ?, ?, 0, ?, '1', '', 'Admin')",
                {p.id, QString::fromLatin1(p.when), p.product, p.qty, p.amount});
        const struct {
            std::int64_t id;
            std::int64_t client;
            const char* paid;
            std::int64_t product;
            double qty, amount;
        } sales[] = {{1, 1, "2024-04-01 10:00:00", Sold, 3, 24},
                     {2, 99, "2024-04-03 10:00:00", Sold, 2, 18},
                     {3, 1, "2024-04-02 10:00:00", Oversold, 6, 90},
                     {4, 2, "2024-04-04 10:00:00", ZeroQuantity, 0, 5},
                     {5, 2, "2024-04-05 10:00:00", ZeroAmount, 2, 10},
                     {6, 1, "2024-04-06 10:00:00", SoldOnly, 3, 30}};
        for (const auto& s : sales)
            exec("INSERT INTO Sale (ID, OrderNo, ClientID, Amount, PayTime, PName, Qty, Price, isPhoneOrder, "
                 "PreparedBy) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '0', 'Admin')",
                 {s.id, QStringLiteral("T%1").arg(s.id), s.client, s.amount, QString::fromLatin1(s.paid),
                  s.product, s.qty});
        // A failed commit stops SetUp, so no test body runs on a half-filled database.
        ASSERT_EQ(sqlca.Commit(), 0) << sqlca.SQLErrText.toStdString();
    }
    void TearDown() override { sqlca.Disconnect(); }

    // An ASSERT here only leaves exec: SetUp records the failure and goes on to the next insert.
    void exec(const char* sql, const SqlParams& params = {}) {
        ASSERT_EQ(sqlca.Execute(QString::fromUtf8(sql), params), 0) << sqlca.SQLErrText.toStdString();
    }

    /// The list read from the database, as the main window reads it.
    std::unique_ptr<dw::DataStore> retrieve(const char* name) {
        auto ds = std::make_unique<dw::DataStore>();
        // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions
        // returning void and this one returns the store.
        EXPECT_EQ(ds->SetDataObject(QString::fromLatin1(name)), 1);
        ds->SetTransObject(sqlca);
        EXPECT_GE(ds->Retrieve(), 0) << ds->errorText().toStdString();
        return ds;
    }

    /// The value of a summary compute of the list's definition, over the rows shown.
    static Value total(dw::DataStore& ds, const char* compute) {
        // Describe yields the compute's expression text and Evaluate runs it at row 1. A summary
        // compute covers every row shown, so row 1 serves.
        return ds.Evaluate(ds.Describe(QStringLiteral("%1.expression").arg(QString::fromLatin1(compute))), 1);
    }

    FreshDatabase db;
};

using Figure = std::optional<double>; // nullopt: the list holds null (an empty cell)

// For a null expectation, both the stored item and its shown text must be empty. The number
// streamed after the check only shows what the cell held when it fails.
void expectFigure(dw::DataStore& ds, long row, const char* column, Figure expected) {
    SCOPED_TRACE(column);
    if (!expected) {
        EXPECT_TRUE(ds.IsItemNull(row, column)) << ds.GetItemNumber(row, column);
        EXPECT_EQ(ds.displayText(row, column), QString());
        return;
    }
    // Stops the helper here, so a null cell is never read as a number.
    ASSERT_FALSE(ds.IsItemNull(row, column));
    EXPECT_NEAR(ds.GetItemNumber(row, column), *expected, 1e-9);
}

TEST_F(Lists, StockFiguresPerProductMatchTheHandComputedTable) {
    // Each row: pqty, sqty, stock, amount (average purchase price times stock).
    const struct {
        const char* pname;
        Figure pqty, sqty, stock, amount;
    } expected[] = {
        // Sorted by the code as text: "12" < "13" < "14" < "15" < "9".
        {"12", 20, 5, 15, 100.0 / 20 * 15},
        {"13", 4, 6, -2, 40.0 / 4 * -2},
        {"14", 0, 0, 0, std::nullopt}, // 12 / 0 purchased: no average price
        {"15", 8, 2, 6, 0},
        {"9", 15, 0, 15, 80.0 / 15 * 15},
    };
    auto ds = retrieve("d_stock");
    // Product 16 was never bought, so 5 of the 6 products appear.
    ASSERT_EQ(ds->RowCount(), long(std::size(expected))) << "sold-only products are not listed";
    for (long row = 1; row <= ds->RowCount(); ++row) {
        const auto& e = expected[row - 1];
        SCOPED_TRACE(e.pname);
        EXPECT_EQ(ds->GetItemString(row, "pname"), QString::fromLatin1(e.pname));
        expectFigure(*ds, row, "pqty", e.pqty);
        expectFigure(*ds, row, "sqty", e.sqty);
        expectFigure(*ds, row, "stock", e.stock);
        expectFigure(*ds, row, "amount", e.amount);
        EXPECT_EQ(ds->GetItemNumber(row, "alarmqty"), 0);
    }
    // The three sums are pqty 20 + 4 + 0 + 8 + 15 = 47, sqty 5 + 6 + 0 + 2 + 0 = 13 and stock 15 −
    // 2 + 0 + 6 + 15 = 34.
    EXPECT_NEAR(total(*ds, "compute_1").toReal(), 47, 1e-9);
    EXPECT_NEAR(total(*ds, "compute_2").toReal(), 13, 1e-9);
    EXPECT_NEAR(total(*ds, "compute_3").toReal(), 34, 1e-9);
    // Product 14's null amount is left out of the sum instead of making it null: 75 − 20 + 0 + 80
    // = 135.
    EXPECT_NEAR(total(*ds, "amount_sum").toReal(), 75 - 20 + 0 + 80, 1e-9);
}

TEST_F(Lists, ProfitFiguresPerProductMatchTheHandComputedTable) {
    const struct {
        const char* pname;
        Figure sqty, pprice, pamount, sprice, samount, sprofit;
    } expected[] = {
        {"9", 0, 80.0 / 15, 0, 0, 0, 0},
        {"12", 5, 5, 25, 42.0 / 5, 42, 17},
        {"13", 6, 10, 60, 15, 90, 30},
        // Nothing purchased: no average purchase price, so no cost and no profit;
        // nothing sold either, so the average selling price is 0.
        {"14", 0, std::nullopt, std::nullopt, 0, 5, std::nullopt},
        {"15", 2, 0, 0, 5, 10, 10},
    };
    auto ds = retrieve("d_analyse");
    // Products 9, 12, 13, 14 and 15, as in the stock list.
    ASSERT_EQ(ds->RowCount(), long(std::size(expected)));
    // The list has no sort of its own: find each product's row.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.pname);
        // Searches rows 1 to 99, more than the list holds; a result not above 0 means no row
        // matched.
        const long row = ds->Find(QStringLiteral("pname = '%1'").arg(QString::fromLatin1(e.pname)), 1, 99);
        ASSERT_GT(row, 0);
        expectFigure(*ds, row, "sqty", e.sqty);
        expectFigure(*ds, row, "pprice", e.pprice);
        expectFigure(*ds, row, "pamount", e.pamount);
        expectFigure(*ds, row, "sprice", e.sprice);
        expectFigure(*ds, row, "samount", e.samount);
        expectFigure(*ds, row, "sprofit", e.sprofit);
    }
    // The sums are sqty 13, pamount 25 + 60 = 85 and samount 42 + 90 + 5 + 10 = 147. Profit is 17
    // + 30 + 10 = 57, with product 14's null profit left out.
    EXPECT_NEAR(total(*ds, "compute_1").toReal(), 13, 1e-9);
    EXPECT_NEAR(total(*ds, "compute_2").toReal(), 85, 1e-9);
    EXPECT_NEAR(total(*ds, "compute_3").toReal(), 147, 1e-9);
    EXPECT_NEAR(total(*ds, "sprofit_sum").toReal(), 57, 1e-9);
}

TEST_F(Lists, SalesListKeepsSalesWithoutAClientAndSortsByPaymentTime) {
    auto ds = retrieve("d_sale");
    ASSERT_EQ(ds->RowCount(), 6);
    // The newest PayTime comes first, so sale 2 lies ahead of sale 3 although its ID is lower.
    const long expectedIds[] = {6, 5, 4, 2, 3, 1};
    for (long row = 1; row <= 6; ++row)
        EXPECT_EQ(ds->GetItemNumber(row, "id"), expectedIds[row - 1]) << row;
    // Sale 2 refers to client 99, which has no Client row; the sale stays listed with its buyer
    // columns null.
    const long clientless = ds->Find(QStringLiteral("id = 2"), 1, 6);
    ASSERT_GT(clientless, 0);
    EXPECT_EQ(ds->GetItemNumber(clientless, "clientid"), 99);
    for (const char* column : {"username", "consignee", "client_phone"})
        EXPECT_TRUE(ds->IsItemNull(clientless, column)) << column;
    const long withClient = ds->Find(QStringLiteral("id = 1"), 1, 6);
    // username holds the dictionary ID 30 as Client stores it, not the name.
    EXPECT_EQ(ds->GetItemString(withClient, "username"), QStringLiteral("30"));
    EXPECT_EQ(ds->GetItemString(withClient, "client_phone"), QStringLiteral("13800000001"));
    EXPECT_EQ(ds->displayText(withClient, "paytime"), QStringLiteral("2024-04-01 10:00:00"));
    // isphoneorder is stored as '0' and is shown as empty text.
    EXPECT_EQ(ds->displayText(withClient, "isphoneorder"), QString());
    // The quantities give 3 + 2 + 6 + 0 + 2 + 3 = 16 and the amounts 24 + 18 + 90 + 5 + 10 + 30 =
    // 177.
    EXPECT_NEAR(total(*ds, "compute_1").toReal(), 16, 1e-9);
    EXPECT_NEAR(total(*ds, "amount_sum").toReal(), 177, 1e-9);
}

TEST_F(Lists, PurchaseAndClientListsReadEveryRowInTheirOrder) {
    auto purchases = retrieve("d_purchase");
    ASSERT_EQ(purchases->RowCount(), 6);
    // The newest DealTime comes first.
    const long byDealTime[] = {6, 2, 5, 4, 3, 1};
    for (long row = 1; row <= 6; ++row)
        EXPECT_EQ(purchases->GetItemNumber(row, "id"), byDealTime[row - 1]) << row;
    EXPECT_EQ(purchases->displayText(1, "ispay"), QStringLiteral("是"));
    // The quantities give 10 + 5 + 20 + 4 + 0 + 8 = 47 and the amounts 50 + 30 + 100 + 40 + 12 + 0
    // = 232.
    EXPECT_NEAR(total(*purchases, "compute_1").toReal(), 47, 1e-9);
    EXPECT_NEAR(total(*purchases, "amount_sum").toReal(), 232, 1e-9);

    auto clients = retrieve("d_client");
    ASSERT_EQ(clients->RowCount(), 2);
    EXPECT_EQ(clients->GetItemNumber(1, "id"), 1);
    EXPECT_EQ(clients->GetItemString(2, "phone"), QStringLiteral("13800000002"));
    EXPECT_EQ(clients->Describe(QStringLiteral("datawindow.column.count")), QStringLiteral("11"));
}

TEST_F(Lists, OversoldStockIsRedAndTheRestBlack) {
    auto ds = retrieve("d_stock");
    // The colour is an expression, read once and evaluated per row. Only product 13, with a stock
    // of −2, gives 255.
    const QString color = ds->Describe(QStringLiteral("stock.color"));
    for (long row = 1; row <= ds->RowCount(); ++row) {
        const bool oversold = ds->GetItemString(row, "pname") == QStringLiteral("13");
        EXPECT_EQ(ds->Evaluate(color, row).toLong(), oversold ? 255 : 0) << row;
    }
    // The row number takes the same colour.
    EXPECT_EQ(ds->Describe(QStringLiteral("getrow.color")), color);
}

TEST_F(Lists, ObjectsNameTheirCaptionsAndTotalsForTheExport) {
    auto sale = retrieve("d_sale");
    // Object names come tab-separated. The buyer captions exist as client_username_t and
    // client_consignee_t, while username_t, consignee_t and the columns id, clientid and ordertime
    // have no object.
    const QStringList objects = sale->Describe(QStringLiteral("datawindow.objects")).split(u'\t');
    for (const char* name : {"getrow_t", "getrow", "client_username_t", "client_consignee_t", "pname_t",
                             "amount_t", "compute_1", "amount_sum"})
        EXPECT_TRUE(objects.contains(QString::fromLatin1(name))) << name;
    for (const char* name : {"username_t", "consignee_t", "id", "clientid", "ordertime"})
        EXPECT_FALSE(objects.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(sale->Describe(QStringLiteral("client_username_t.text")), QStringLiteral("买家会员名"));
    EXPECT_EQ(sale->Describe(QStringLiteral("amount_sum.band")), QStringLiteral("summary"));
    EXPECT_EQ(sale->Describe(QStringLiteral("getrow_t.text")), QStringLiteral("序号"));

    auto analyse = retrieve("d_analyse");
    EXPECT_EQ(analyse->Describe(QStringLiteral("sprofit_t.text")), QStringLiteral("利润"));
    EXPECT_EQ(analyse->Describe(QStringLiteral("sprofit_sum.expression")), QStringLiteral("sum( sprofit )"));
    auto client = retrieve("d_client");
    // The client list has no summary totals, so no object name contains _sum.
    EXPECT_FALSE(client->Describe(QStringLiteral("datawindow.objects")).contains(QStringLiteral("_sum")));
}

/// The grid as the main window shows it: captions, row numbers, row colours,
/// the current-row highlight and the totals line over the rows that pass the
/// filter.
TEST_F(Lists, GridNumbersColoursAndTotalsFollowTheFilter) {
    dw::DataWindow grid;
    ASSERT_EQ(grid.SetDataObject(QStringLiteral("d_stock")), 1);
    grid.SetTransObject(sqlca);
    dw::DataStore* products = nullptr;
    // The pname column's child store is retrieved with the dictionary class "pname", which lets
    // the grid show names such as 正常 for code 12.
    ASSERT_EQ(grid.GetChild(QStringLiteral("pname"), products), 1);
    products->SetTransObject(sqlca);
    products->Retrieve(QStringLiteral("pname"));
    // Gives 5 rows: every product but 16.
    ASSERT_EQ(grid.Retrieve(), 5);
    grid.resize(900, 400);
    grid.show();

    QAbstractItemModel* model = grid.gridTable()->model();
    auto header = [&](int section) { return model->headerData(section, Qt::Horizontal).toString(); };
    EXPECT_EQ(header(0), QStringLiteral("序号"));
    EXPECT_EQ(header(1), QStringLiteral("商品名称"));
    EXPECT_EQ(header(5), QStringLiteral("库存金额(元)"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("正常"));
    // Model row 2 is product 14 and column 5 is its amount, the null from 12 / 0.
    EXPECT_EQ(model->index(2, 5).data().toString(), QString()) << "12 / 0 shows an empty cell";
    // The totals line leaves the number column empty and labels the name column. It formats each
    // sum with two decimals, e.g. 75 − 20 + 0 + 80 = 135.
    EXPECT_EQ(grid.gridView()->totals()->texts(),
              (QStringList{QString(), QStringLiteral("合计"), QStringLiteral("47.00"),
                           QStringLiteral("13.00"), QStringLiteral("34.00"), QStringLiteral("135.00")}));

    // Keeps products 12 (stock 15), 15 (6) and 9 (15); product 13 at −2 and product 14 at 0 drop
    // out.
    ASSERT_EQ(grid.SetFilter(QStringLiteral("1=1 AND Stock >= 1 AND Stock <= 20")), 1);
    ASSERT_EQ(grid.Filter(), 1);
    ASSERT_EQ(grid.RowCount(), 3);
    // The totals cover only the three rows left: 20 + 8 + 15 = 43, 5 + 2 + 0 = 7, 15 + 6 + 15 = 36
    // and 75 + 0 + 80 = 155.
    EXPECT_EQ(grid.gridView()->totals()->texts(),
              (QStringList{QString(), QStringLiteral("合计"), QStringLiteral("43.00"), QStringLiteral("7.00"),
                           QStringLiteral("36.00"), QStringLiteral("155.00")}));
    const QColor odd(243, 244, 248), white(255, 255, 255), highlight(205, 206, 209);
    // Row numbers restart at 1 after the filter. The current row (model index 0) takes the
    // highlight, other even indexes take the odd-row shade, and odd indexes are white.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model->index(row, 0).data().toString(), QString::number(row + 1));
        const QColor expected = row == 0 ? highlight : row % 2 == 0 ? odd : white;
        EXPECT_EQ(model->index(row, 2).data(Qt::BackgroundRole).value<QColor>(), expected) << row;
    }
    // SetRow counts from 1, so row 3 is model index 2. The highlight moves there and index 0 falls
    // back to its shade.
    ASSERT_EQ(grid.SetRow(3), 1);
    EXPECT_EQ(model->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), odd);
    EXPECT_EQ(model->index(2, 2).data(Qt::BackgroundRole).value<QColor>(), highlight);
}

TEST_F(Lists, SalesGridCaptionsTheBuyerColumnsFromTheirNamedLabels) {
    dw::DataWindow grid;
    ASSERT_EQ(grid.SetDataObject(QStringLiteral("d_sale")), 1);
    // The captions come from the definition alone, read before any Retrieve or SetTransObject.
    QAbstractItemModel* model = grid.gridTable()->model();
    QStringList captions;
    for (int i = 0; i < model->columnCount(); ++i)
        captions << model->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"序号", "订单编号", "商品名称", "买家会员名", "数量", "单价", "支付金额",
                                     "订单状态", "买家留言", "运送方式", "收货人", "手机", "订单付款时间 ",
                                     "物流单号", "物流公司", "是否手机订单", "制单人", "订单备注"}));
}

TEST_F(Lists, StockAndProfitReadSalesAndPurchasesThroughTheirProductIndexes) {
    // Both selects must reach sale and purchase rows through the covering product indexes instead
    // of reading whole tables.
    for (const dw::DataWindowDefinition* list : {&lists::d_stock(), &lists::d_analyse()}) {
        SCOPED_TRACE(list->name.toStdString());
        SqlResult plan;
        ASSERT_EQ(sqlca.Select(QStringLiteral("EXPLAIN QUERY PLAN ") + list->select, {}, plan), 0)
            << sqlca.SQLErrText.toStdString();
        QStringList steps;
        // The text of each plan step is read from the last column of its row.
        for (const auto& row : plan.rows)
            steps << row.back().toText();
        const QString text = steps.join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("SCAN S USING COVERING INDEX SaleProduct")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("SCAN P USING COVERING INDEX PurchaseProduct")))
            << text.toStdString();
    }
}

} // namespace
