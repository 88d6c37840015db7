/*
 * Renders each of the five main lists over a seeded shop database to PNG files under the build
 * tree and checks their layout. SetUp installs font substitutions, registers the list definitions
 * and commits dictionary names, 12 clients, 30 purchases and 40 sales. grab reads a list as the
 * main window does, optionally sets stock alarms and a filter, and shows it at a fixed size. It
 * then saves a picture and compares the font width of each caption and total with its column. Any
 * message box raised along the way fails the test.
 */
#include "main/list_definitions.h"
#include "main/main_views.h"

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/grid_view.h"
#include "platform/ui/fonts.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

/// Grabs the five lists, read from a shop's few dozen records, into PNGs under
/// the build tree for a look, and checks that captions and totals fit.
class ListScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.isValid());
        ASSERT_EQ(db.connect(sqlca), 0);
        ui::installFontSubstitutions();
        lists::registerListDefinitions();
        // Products are dictionary codes 1 to 8 under IDs 100 to 107. Purchases store 100 + i % 8,
        // and sales store 100 + i % 9.
        const char* products[] = {"苹果", "香蕉", "梨", "葡萄", "西瓜", "橙子", "芒果", "草莓"};
        for (int i = 0; i < 8; ++i)
            exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (?, 'pname', ?, ?)",
                 {100 + i, i + 1, QString::fromUtf8(products[i])});
        // Each other class gets one name. Clients, purchases and sales store these IDs as text, so
        // their pick-lists show the names.
        const char* others[][3] = {{"200", "status", "交易成功"},  {"201", "shippingmethod", "快递"},
                                   {"202", "deliverycmp", "顺丰"}, {"203", "remark", "加急"},
                                   {"204", "supplier", "果园"},    {"205", "username", "tom_2024"},
                                   {"206", "consignee", "汤姆"}};
        for (const auto& o : others)
            exec(
                "INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (?, ?, 1, ?)",
                {QString::fromLatin1(o[0]).toLongLong(), QString::fromLatin1(o[1]), QString::fromUtf8(o[2])});
        // Phones are 138 followed by the client number padded to eight digits, so client 12 gets
        // 13800000012.
        for (int i = 1; i <= 12; ++i)
            exec("INSERT INTO Client (ID, ClientClass, Username, Alipay, Consignee, Address, Tel, Phone, QQ, "
                 "Email, "
                 "ClientRemark) VALUES (?, '1', '205', ?, '206', ?, '0571-8888888', ?, '12345678', ?, "
                 "'老客户')",
                 {i, QStringLiteral("buyer%1@alipay.com").arg(i),
                  QStringLiteral("浙江省杭州市西湖区文三路 %1 号").arg(i),
                  QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                  QStringLiteral("buyer%1@qq.com").arg(i)});
        // Quantities cycle from 10 to 50 and prices from 2.5 to 4.5, and the amount is their
        // product: purchase 1 is 20 at 3.5, worth 70, on 1 March.
        for (int i = 1; i <= 30; ++i)
            exec("INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, Supplier, "
                 "PreparedBy, Remark) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, '204', 'Admin', '203')",
                 {i, QStringLiteral("2024-03-%1 09:30:00").arg(i, 2, 10, QLatin1Char('0')), 100 + i % 8,
                  10.0 * (i % 5 + 1), 2.5 + i % 3, 10.0 * (i % 5 + 1) * (2.5 + i % 3),
                  QString::number(i % 2)});
        // Sale i goes to client 1 + i % 12 and is paid on April (i % 28 + 1) at 20:15, with
        // quantity i % 4 + 1 at 6.8. Sale 1, for example, goes to client 2 on 2 April, for
        // quantity 2 and 13.60.
        for (int i = 1; i <= 40; ++i)
            exec("INSERT INTO Sale (ID, OrderNo, ClientID, Amount, Status, Comments, ShippingMethod, "
                 "PayTime, PName, Qty, "
                 "Price, DeliveryNo, DeliveryCmp, isPhoneOrder, PreparedBy, Remark) VALUES (?, ?, ?, ?, "
                 "'200', "
                 "'请尽快发货', '201', ?, ?, ?, 6.8, ?, '202', ?, 'Admin', '203')",
                 {i, QStringLiteral("T2024%1").arg(i, 6, 10, QLatin1Char('0')), 1 + i % 12, 6.8 * (i % 4 + 1),
                  QStringLiteral("2024-04-%1 20:15:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), 100 + i % 9,
                  double(i % 4 + 1), QStringLiteral("SF%1").arg(1000000 + i), QString::number(i % 2)});
        ASSERT_EQ(sqlca.Commit(), 0);
    }
    void TearDown() override { sqlca.Disconnect(); }
    void exec(const char* sql, const SqlParams& params) {
        ASSERT_EQ(sqlca.Execute(QString::fromUtf8(sql), params), 0) << sqlca.SQLErrText.toStdString();
    }

    // The grid is shown at 1100 × 520 so the header sizes are those of a laid-out view.
    // processEvents lets it lay out and paint before the grab.
    void grab(const char* list, const QString& filter = {}, long alarm = 0) {
        dw::DataWindow grid;
        ASSERT_EQ(grid.SetDataObject(QString::fromLatin1(list)), 1);
        grid.setReadOnly(true);
        grid.SetTransObject(sqlca);
        mainwin::wf_retrieve_dddw(&grid, sqlca);
        ASSERT_GT(grid.Retrieve(), 0);
        // With alarm 0 the loop condition fails at once, and each row keeps the alarmqty it was
        // read with.
        for (long row = 1; alarm > 0 && row <= grid.RowCount(); ++row)
            grid.SetItem(row, "alarmqty", static_cast<std::int64_t>(alarm));
        if (!filter.isEmpty()) {
            ASSERT_EQ(grid.SetFilter(filter), 1);
            grid.Filter();
        }
        grid.resize(1100, 520);
        grid.show();
        QApplication::processEvents();
        const QString dir = QStringLiteral(KORVANE_BINARY_DIR) + QStringLiteral("/screens");
        QDir().mkpath(dir);
        // Filtered grabs get their own file name, so SalesFiltered does not overwrite the Sales
        // picture.
        const QString name =
            QString::fromLatin1(list) + (filter.isEmpty() ? QString() : QStringLiteral("_filtered"));
        EXPECT_TRUE(grid.grab().save(dir + u'/' + name + QStringLiteral(".png")));
        // Each caption fits its column.
        QTableView* table = grid.gridTable();
        // Captions are measured in the header's own font after trimming, so padding spaces do not
        // count against the fit.
        const QFontMetrics fm(table->horizontalHeader()->font());
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            const QString caption = table->model()->headerData(c, Qt::Horizontal).toString().trimmed();
            EXPECT_LE(fm.horizontalAdvance(caption), table->horizontalHeader()->sectionSize(c))
                << list << " " << caption.toStdString();
        }
        // Each total fits under its column.
        const QStringList totals = grid.gridView()->totals()->texts();
        for (int c = 0; c < totals.size(); ++c)
            EXPECT_LE(fm.horizontalAdvance(totals[c]), table->horizontalHeader()->sectionSize(c) - 6)
                << list << " " << totals[c].toStdString();
        EXPECT_EQ(boxes.count(), 0);
    }

    FreshDatabase db;
    MessageRecorder boxes;
};

TEST_F(ListScreens, Sales) {
    grab("d_sale");
}
TEST_F(ListScreens, SalesFiltered) {
    // Keeps product 101 with a quantity of 2 or 3, which leaves sales 1, 10 and 37, with
    // quantities 2, 3 and 2.
    grab("d_sale", QStringLiteral("1=1 and pname = 101  and qty >= 2 and qty <= 3"));
}
TEST_F(ListScreens, Purchases) {
    grab("d_purchase");
}
TEST_F(ListScreens, Stock) {
    // Stock below 100 shows in red.
    grab("d_stock", {}, 100);
}
TEST_F(ListScreens, Profit) {
    grab("d_analyse");
}
TEST_F(ListScreens, Clients) {
    grab("d_client");
}

} // namespace
