/*
 * Checks what the export command writes for each of the five main lists. The fixture commits a
 * client, one purchase, two sales and their dictionary names. It also swaps the workbook opener
 * for one that records each path instead of opening it. Each test reads a list as the main window
 * does, calls exchange::gf_pb2excel, and reads the recorded workbook back to check the title,
 * totals, captions, values, cell types and number formats. TearDown puts the previous opener back,
 * and the message recorder shows whether any box was raised.
 */
#include "app/globals.h"
#include "exchange/gf_pb2excel.h"
#include "main/list_definitions.h"
#include "main/main_views.h"
#include "platform/dw/views/datawindow.h"
#include "tests/support/export_home.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"
#include "tests/support/xlsx_reader.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// The five lists, each read as the main window reads its views (pick-lists
/// first), exported as its "导出" command does and read back from the workbook.
class ListExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.isValid()) << db.error().toStdString();
        ASSERT_EQ(db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
        home = std::make_unique<ExportHome>(db.dir());
        // The opener records the path and reports success, so a test can count how many workbooks
        // one export opened and read each one back from disk.
        previousOpener = exchange::setWorkbookOpener([this](const QString& path) {
            opened << path;
            return true;
        });
        // Dictionary IDs 12, 30 and 31 name the product, the member name and the consignee. The
        // purchase and sales store product 12, and the client stores 30 and 31, which the
        // pick-lists show as 手工皂, tom and 汤姆.
        exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (12, 'pname', 1, '手工皂')");
        exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (30, 'username', 1, 'tom')");
        exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (31, 'consignee', 1, '汤姆')");
        exec("INSERT INTO Client (ID, ClientClass, Username, Consignee, Phone) VALUES (1, '1', '30', '31', "
             "'05718888')");
        exec("INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, Supplier, PreparedBy) "
             "VALUES (1, '2024-03-01 00:00:00', 12, 10.0, 5.0, 50.0, '1', '', 'Admin')");
        // Two sales of product 12 to client 1, paying 5.00 and 7.50 for quantities 2 and 1. Their
        // order numbers are digit strings, one with a leading zero.
        exec("INSERT INTO Sale (ID, OrderNo, ClientID, Amount, PayTime, PName, Qty, Price, isPhoneOrder, "
             "PreparedBy) "
             "VALUES (1, '0012', 1, 5.0, '2024-04-01 10:00:00', 12, 2.0, 2.5, '1', 'Admin')");
        exec("INSERT INTO Sale (ID, OrderNo, ClientID, Amount, PayTime, PName, Qty, Price, isPhoneOrder, "
             "PreparedBy) "
             "VALUES (2, '1002', 1, 7.5, '2024-04-02 10:00:00', 12, 1.0, 7.5, '0', 'Admin')");
        ASSERT_EQ(sqlca.Commit(), 0) << sqlca.SQLErrText.toStdString();
    }
    void TearDown() override {
        exchange::setWorkbookOpener(std::move(previousOpener));
        home.reset();
        sqlca.Disconnect();
    }
    void exec(const char* sql) {
        ASSERT_EQ(sqlca.Execute(QString::fromUtf8(sql)), 0) << sqlca.SQLErrText.toStdString();
    }

    /// The sheet column (from 1) captioned `caption`, 0 when none is.
    static int columnCaptioned(const xlsx_reader::Worksheet& w, const QString& caption) {
        // Looks only at row 3, the caption row under the title and totals, and only at the first
        // 60 columns.
        for (int c = 1; c <= 60; ++c) {
            if (w.text(cell(c, 3)) == caption)
                return c;
        }
        return 0;
    }
    // Turns a column number counted from 1 into letters, base 26 with no zero digit. For 27, the
    // first pass prepends A and sets n to 1, and the second prepends another A, giving AA.
    static QString cell(int column, int row) {
        QString letters;
        for (int n = column; n > 0; n = (n - 1) / 26)
            letters.prepend(QChar(u'A' + (n - 1) % 26));
        return letters + QString::number(row);
    }

    FreshDatabase db;
    MessageRecorder messages;
    std::unique_ptr<ExportHome> home;
    exchange::WorkbookOpener previousOpener;
    /// The list as the main window shows it: its pick-lists read, then its rows.
    static std::unique_ptr<dw::DataWindow> readList(const char* list) {
        // Registers the definitions on each call, before SetDataObject looks the list up by name.
        lists::registerListDefinitions();
        auto grid = std::make_unique<dw::DataWindow>();
        grid->SetDataObject(QString::fromLatin1(list));
        grid->setReadOnly(true);
        grid->SetTransObject(sqlca);
        // Read before Retrieve, so coded columns show their dictionary names.
        mainwin::wf_retrieve_dddw(grid.get(), sqlca);
        grid->Retrieve();
        return grid;
    }
    QStringList opened;
};

// The expected totals follow from the seeded rows. Sales pay 5.00 + 7.50 = 12.50, and the one
// purchase is 10 at 5.00 = 50.00. Stock is 10 bought less 3 sold = 7, worth 7 × 5.00 = 35.00, and
// profit matches 12.50 less 3 × 5.00 = -2.50. The client list has no totals.
TEST_F(ListExport, EachListIsExportedWithItsTitleTotalsCaptionsAndValues) {
    struct Case {
        const char* list;
        const char* title;
        const char* totals;
        const char* caption; // a column to look at in the first row
        const char* value;
    };
    const Case cases[] = {
        {"d_sale", "卖出记录", "支付金额合计：12.50", "商品名称", "手工皂"},
        {"d_purchase", "进货记录", "金额合计：50.00", "商品名称", "手工皂"},
        {"d_stock", "库存余量", "库存金额(元)合计：35.00", "库存余量", "7"},
        {"d_analyse", "利润分析", "利润合计：-2.50", "销售数量", "3"},
        {"d_client", "买家客户", "", "手机", "05718888"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        opened.clear();
        const auto grid = readList(c.list);
        exchange::gf_pb2excel(*grid, QString::fromUtf8(c.title));
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(messages.count(), 0);
        const xlsx_reader::Worksheet w = xlsx_reader::read(opened.front());
        ASSERT_TRUE(w.valid);
        // Row 1 holds the title, row 2 the totals and row 3 the captions, with a serial-number
        // column in A, and the data starts in row 4.
        EXPECT_EQ(w.text("A1"), QString::fromUtf8(c.title));
        EXPECT_EQ(w.text("A2"), QString::fromUtf8(c.totals));
        EXPECT_EQ(w.text("A3"), QStringLiteral("序号"));
        EXPECT_EQ(w.text("A4"), QStringLiteral("1"));
        const int column = columnCaptioned(w, QString::fromUtf8(c.caption));
        // The column must be past A, which holds the serial number.
        ASSERT_GT(column, 1);
        EXPECT_EQ(w.text(cell(column, 4)), QString::fromUtf8(c.value));
        EXPECT_FALSE(w.column(column).hidden);
        EXPECT_TRUE(w.merges.front().startsWith(QStringLiteral("A1:")));
    }
}

// Sales are sorted newest payment first, so sale 2 (order 1002, 2 April) is in row 4 and sale 1
// (order 0012) in row 5. 0012 keeps its leading zero as a string cell with format 49, the built-in
// text format of SpreadsheetML.
TEST_F(ListExport, SalesShowMemberAndConsigneeKeepDigitStringsAsTextAndTimesAsDates) {
    const auto grid = readList("d_sale");
    exchange::gf_pb2excel(*grid, QStringLiteral("卖出记录"));
    ASSERT_EQ(opened.size(), 1);
    const xlsx_reader::Worksheet w = xlsx_reader::read(opened.front());
    // Sorted by payment time, latest first.
    const int orderNo = columnCaptioned(w, QStringLiteral("订单编号"));
    ASSERT_GT(orderNo, 0);
    EXPECT_EQ(w.text(cell(orderNo, 4)), QStringLiteral("1002"));
    EXPECT_EQ(w.text(cell(orderNo, 5)), QStringLiteral("0012"));
    EXPECT_EQ(w.types.at(cell(orderNo, 5)), QStringLiteral("s"));
    EXPECT_EQ(w.formats.at(cell(orderNo, 5)).numFmtId, 49);
    const int phone = columnCaptioned(w, QStringLiteral("手机"));
    ASSERT_GT(phone, 0);
    EXPECT_EQ(w.text(cell(phone, 4)), QStringLiteral("05718888"));
    EXPECT_EQ(w.formats.at(cell(phone, 4)).numFmtId, 49);
    // Row 6 lies past the two data rows, so it reads empty.
    EXPECT_EQ(w.text(cell(phone, 6)), QString());
    // The member name and the consignee, whose labels carry the client
    // table's name, are shown with their captions and names.
    struct Shown {
        const char* caption;
        const char* value;
        int width;
    };
    for (const Shown s : {Shown{"买家会员名", "tom", 567}, Shown{"收货人", "汤姆", 393}}) {
        const int column = columnCaptioned(w, QString::fromUtf8(s.caption));
        ASSERT_GT(column, 0) << s.caption;
        EXPECT_FALSE(w.column(column).hidden) << s.caption;
        // The sheet width is expected to be the listed width divided by 35, within 1: 567 gives
        // about 16.2 and 393 about 11.2.
        EXPECT_NEAR(w.column(column).width, s.width / 35.0, 1) << s.caption;
        EXPECT_EQ(w.text(cell(column, 4)), QString::fromUtf8(s.value)) << s.caption;
        EXPECT_EQ(w.text(cell(column, 5)), QString::fromUtf8(s.value)) << s.caption;
    }
    // Only the two totals of the summary band, which have no label, are
    // written without a caption (and hidden).
    QStringList uncaptioned;
    for (int c = 1; c <= 60; ++c) {
        // A caption cell holding "!" marks a column without a label. S and T are columns 19 and
        // 20.
        if (w.text(cell(c, 3)) == u"!")
            uncaptioned << cell(c, 3);
    }
    EXPECT_EQ(uncaptioned, (QStringList{QStringLiteral("S3"), QStringLiteral("T3")}));
    // The payment time is a date that sorts and filters as one.
    const int paid = columnCaptioned(w, QStringLiteral("订单付款时间 "));
    ASSERT_GT(paid, 0);
    EXPECT_EQ(w.types.at(cell(paid, 4)), QStringLiteral("n"));
    // Serial day 45384 is 2024-04-02 in the 1900 date system, and 10 / 24 is its 10:00 time of
    // day. This is sale 2 in row 4.
    EXPECT_NEAR(w.text(cell(paid, 4)).toDouble(), 45384 + 10 / 24.0, 1e-9);
    EXPECT_EQ(w.formats.at(cell(paid, 4)).numFmtCode, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
}

// Numbers keep the list's display format in the workbook, as number formats
// on cells that stay numbers: the profit list's average purchase price of
// 60 / 13 reads 4.62 there as on screen, and sums to the full value.
TEST_F(ListExport, NumbersCarryTheListsDisplayFormat) {
    // A second purchase of 3 worth 10.00 brings product 12 to 13 bought for 60.00. That makes the
    // average price 60 / 13 ≈ 4.615, shown as 4.62, and stock 13 − 3 = 10.
    exec("INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, Supplier, PreparedBy) "
         "VALUES (2, '2024-03-02 00:00:00', 12, 3.0, 3.3333, 10.0, '1', '', 'Admin')");
    struct Case {
        const char* list;
        const char* title;
        const char* caption;
        double value;
        const char* format;
    };
    const Case cases[] = {
        {"d_analyse", "利润分析", "进货均价", 60.0 / 13, "#,##0.00"},
        {"d_analyse", "利润分析", "销售数量", 3, "#,##0.00"},
        {"d_sale", "卖出记录", "数量", 1, "#,##0"},
        {"d_sale", "卖出记录", "支付金额", 7.5, "#,##0.00"},
        {"d_stock", "库存余量", "库存余量", 10, "#,##0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.caption);
        opened.clear();
        const auto grid = readList(c.list);
        exchange::gf_pb2excel(*grid, QString::fromUtf8(c.title));
        ASSERT_EQ(opened.size(), 1);
        const xlsx_reader::Worksheet w = xlsx_reader::read(opened.front());
        ASSERT_TRUE(w.valid);
        const int column = columnCaptioned(w, QString::fromUtf8(c.caption));
        ASSERT_GT(column, 0);
        const QString ref = cell(column, 4);
        // The cell must stay a number holding the unrounded value, and the list's format is
        // carried as the cell's number format code.
        EXPECT_EQ(w.types.at(ref), QStringLiteral("n"));
        EXPECT_NEAR(w.text(ref).toDouble(), c.value, 1e-12);
        EXPECT_EQ(w.formats.at(ref).numFmtCode, QString::fromLatin1(c.format));
    }
}

} // namespace
