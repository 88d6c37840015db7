/*
 * Drives the order import window through its own buttons against the database that RecordsFixture
 * sets up. The tests check both the grid that opening files fills and the Sale, Client, DictDetail
 * and Purchase rows that the import button writes. ImportWindowTest opens a new window for each
 * test, and tests may replace it. open() queues a file name in FileDialogScript before clicking
 * the open button, and order files come from order_file. The helpers sale, buyer, code and counts
 * read results back through the fixture's scalar and count, and messages collects the message
 * boxes shown. A successful import hides the window, so tests open a new one before each further
 * import.
 */
#include "exchange/w_import_taobao.h"

#include "records/w_sale.h"

#include "platform/dw/views/datawindow.h"
#include "platform/ui/fonts.h"
#include "tests/exchange/order_file.h"
#include "tests/records/records_fixture.h"
#include "tests/support/file_dialog_script.h"
#include "tests/support/pipe_watchdog.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <sqlite3.h>

#include <sys/stat.h>

using exchange::w_import_taobao;
using order_file::Encoding;
using order_file::Order;

namespace {

/// The import window opened on the delivered database (today 2024-05-06,
/// operator Admin), with file dialogs and message boxes scripted.
class ImportWindowTest : public RecordsFixture {
protected:
    // Every test starts with the window shown and active, so it can click at once.
    void SetUp() override {
        RecordsFixture::SetUp();
        openWindow();
    }

    // Replacing the unique_ptr destroys any earlier window, so each call starts with an empty grid
    // and both options ticked. The assertion fails the test if the window never becomes active.
    void openWindow() {
        window = std::make_unique<w_import_taobao>(&mainWindow);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Order files are placed in the fixture database's directory.
    QString path(const QString& name) const { return db.dir() + u'/' + name; }

    /// Chooses `file` in the open dialog, as the user does after clicking "打开".
    void open(const QString& file) {
        // The answer is queued before the click so that the dialog the click asks for can take it.
        // The cancelled-file case passes a null name here.
        dialogs.answer(file);
        QTest::mouseClick(window->cb_open, Qt::LeftButton);
    }
    /// Writes `orders` to a file and opens it.
    void openOrders(const QList<Order>& orders, Encoding encoding = Encoding::Gbk,
                    const QString& name = QStringLiteral("orders.csv")) {
        // A failed ASSERT only returns from this helper; the calling test carries on, marked
        // failed.
        ASSERT_TRUE(order_file::write(path(name), orders, encoding));
        open(path(name));
    }
    void clickImport() { QTest::mouseClick(window->cb_import, Qt::LeftButton); }
    static void untick(QCheckBox* box) {
        // Clicks 8 pixels in from the left edge, halfway down, then checks that the click really
        // cleared the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        ASSERT_FALSE(box->isChecked());
    }

    // Grid rows are numbered from 1, and item() and the tests use that numbering.
    long rows() const { return window->dw_1->RowCount(); }
    QString item(long row, const char* column) const {
        return window->dw_1->GetItemString(row, QString::fromLatin1(column));
    }
    // Looks up the ID of a name in one DictDetail class, such as pname, status or username. The
    // import stores these IDs in place of the names.
    std::int64_t code(const char* cls, const QString& name) {
        return scalar("SELECT ID FROM DictDetail WHERE Class = ? AND DName = ?",
                      {QString::fromLatin1(cls), name})
            .toLong();
    }
    /// A column of the sale with this order number.
    Value sale(const QString& orderNo, const char* column) {
        // The column name is pasted into the SQL, so only fixed column names go here; the order
        // number is bound. The lookup uses the plain number, 1001 for an order written as ="1001",
        // so the import must store orders without the wrapping.
        return scalar(QStringLiteral("SELECT %1 FROM Sale WHERE OrderNo = ?").arg(QLatin1String(column)),
                      {orderNo});
    }
    /// A column of the client that a sale points to.
    Value buyer(const QString& orderNo, const char* column) {
        return scalar(
            QStringLiteral("SELECT c.%1 FROM Sale s JOIN Client c ON c.ID = s.ClientID WHERE s.OrderNo = ?")
                .arg(QLatin1String(column)),
            {orderNo});
    }
    // Row counts of the four tables an import may touch. They are compared whole to show that a
    // refused or skipped import changed nothing.
    struct Counts {
        std::int64_t sales, clients, codes, purchases;
        bool operator==(const Counts&) const = default;
    };
    Counts counts() { return {count("Sale"), count("Client"), count("DictDetail"), count("Purchase")}; }

    FileDialogScript dialogs;
    std::unique_ptr<w_import_taobao> window;
};

// Builds a default order whose number is written as ="number", the form the export uses. Tests
// that need the plain form set orderNo afterwards.
Order order(const QString& number, const QString& member = QStringLiteral("买家甲")) {
    Order o;
    o.orderNo = QStringLiteral("=\"%1\"").arg(number);
    o.member = member;
    return o;
}

// ---- the window and the open-file command -------------------------------------------------------

TEST_F(ImportWindowTest, OpensWithEmptyReadOnlyGridAndBothOptionsTicked) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("导入淘宝记录"));
    EXPECT_EQ(window->cbx_1->text(), QStringLiteral("存在相同记录时覆盖"));
    EXPECT_EQ(window->cbx_2->text(), QStringLiteral("无进货记录时，自动生成单价为 0 的进货记录"));
    EXPECT_TRUE(window->cbx_1->isChecked());
    EXPECT_TRUE(window->cbx_2->isChecked());
    // Only the Tab bit is checked: the option must not be reached with Tab.
    EXPECT_EQ(window->cbx_1->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_EQ(window->cb_open->text(), QStringLiteral("打开(&O)"));
    EXPECT_EQ(window->cb_import->text(), QStringLiteral("导入(&I)"));
    ASSERT_FALSE(window->p_1->pixmap().isNull());
    EXPECT_EQ(window->p_1->pixmap().size(), QSize(140, 35));
    EXPECT_EQ(window->dw_1->DataObject(), QStringLiteral("d_sale_import"));
    // The grid has one column for each of the export's 32 fields.
    EXPECT_EQ(window->dw_1->Describe(QStringLiteral("datawindow.column.count")), QStringLiteral("32"));
    EXPECT_EQ(window->dw_1->Describe(QStringLiteral("datawindow.readonly")), QStringLiteral("yes"));
    EXPECT_EQ(window->dw_1->Describe(QStringLiteral("f_sfsjdd_t.text")), QStringLiteral("是否手机订单"));
    EXPECT_EQ(window->dw_1->Describe(QStringLiteral("f_fksj.format")), QStringLiteral("[shortdate] [time]"));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(window->cbx_2->focusPolicy() & Qt::TabFocus, 0);
}

// Each open appends to the grid: the UTF-8 file's order lands after the two GBK rows.
TEST_F(ImportWindowTest, FilesInEitherEncodingAddTheirOrdersAfterTheRowsShown) {
    openOrders({order("1001"), order("1002", QStringLiteral("买家乙"))}, Encoding::Gbk,
               QStringLiteral("gbk.csv"));
    openOrders({order("2001", QStringLiteral("买家丙"))}, Encoding::Utf8Bom, QStringLiteral("utf8.csv"));
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(item(1, "f_hym"), QStringLiteral("买家甲"));
    EXPECT_EQ(item(2, "f_hym"), QStringLiteral("买家乙"));
    EXPECT_EQ(item(3, "f_hym"), QStringLiteral("买家丙"));
    EXPECT_EQ(item(3, "f_ddzt"), QStringLiteral("交易成功"));
    EXPECT_EQ(item(1, "f_ddbh"), QStringLiteral("=\"1001\""));
    // getrow() evaluated at row 3 gives 3, so rows keep file order and are counted from 1.
    EXPECT_EQ(window->dw_1->Describe(QStringLiteral("evaluate('getrow()', 3)")), QStringLiteral("3"));

    // The same file again: its orders once more, after the others.
    open(path(QStringLiteral("gbk.csv")));
    // Reading the same file again adds its two orders once more; opening a file drops no
    // duplicates.
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(item(4, "f_hym"), QStringLiteral("买家甲"));
    // Three opens make three dialog requests; the first is titled 选择文件 and offers a *.csv filter.
    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(dialogs.requests().front().title, QStringLiteral("选择文件"));
    EXPECT_TRUE(dialogs.requests().front().filter.contains(QStringLiteral("*.csv")));
    EXPECT_EQ(messages.count(), 0);
}

// Reading stops at 999 orders. With 1199 in the file the message names the total, the 999 read and
// the 200 left out (1199 − 999 = 200); with exactly 999 nothing is said.
TEST_F(ImportWindowTest, AFileOfMoreThan999OrdersReads999AndSaysHowMany) {
    struct Case {
        int orders;
        long rows;
        bool told;
    };
    for (const Case c : {Case{999, 999, false}, Case{1199, 999, true}}) {
        // A new window for each case, so each starts from an empty grid.
        openWindow();
        messages.clear();
        QList<Order> orders;
        for (int i = 1; i <= c.orders; ++i)
            orders << order(QString::number(100000 + i));
        openOrders(orders);
        EXPECT_EQ(rows(), c.rows) << c.orders;
        // The last row is the c.rows-th order of the file, 100999 for row 999, so the orders kept
        // are the first ones.
        EXPECT_EQ(item(c.rows, "f_ddbh"), QStringLiteral("=\"%1\"").arg(100000 + c.rows));
        ASSERT_EQ(messages.count(), c.told ? 1 : 0) << c.orders;
        if (c.told) {
            EXPECT_TRUE(messages.last().text.contains(QStringLiteral("1199")))
                << messages.last().text.toStdString();
            EXPECT_TRUE(messages.last().text.contains(QStringLiteral("999")));
            EXPECT_TRUE(messages.last().text.contains(QStringLiteral("200")));
        }
    }
}

TEST_F(ImportWindowTest, ExtraFieldsAreLeftOutAndMissingFieldsStayEmpty) {
    Order longLine = order("3001");
    longLine.extraFields = 8;
    Order shortLine = order("3002");
    shortLine.keepFields = 25; // ends with the quantity
    openOrders({longLine, shortLine});
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(item(1, "f_sfsjdd"), QStringLiteral("手机订单"));
    // A line that stops early leaves the missing columns null, not empty text.
    EXPECT_TRUE(item(2, "f_sfsjdd").isNull());
    // f_zsl holds the 25th field, the quantity, which is the last field the short line has.
    EXPECT_EQ(window->dw_1->GetItemDecimal(2, QStringLiteral("f_zsl")), 1.0);

    clickImport();
    EXPECT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 2 条，更新 0 条!"));
    // The long line's 32nd field still reads 手机订单, so the extras were dropped without shifting any
    // column. The short line has no 32nd field and stores 0.
    EXPECT_EQ(sale("3001", "isPhoneOrder").toText(), QStringLiteral("1"));
    EXPECT_EQ(sale("3002", "isPhoneOrder").toText(), QStringLiteral("0"));
}

TEST_F(ImportWindowTest, CancelledUnreadableAndUndecodableFilesAddNoRows) {
    // One good row goes in first; every bad open below must leave exactly that one row.
    openOrders({order("1001")});
    ASSERT_EQ(rows(), 1);
    ASSERT_TRUE(
        order_file::write(path(QStringLiteral("bad.csv")), QByteArray("\xFF,\x81\x20\r\n\x81\xFF,1\r\n")));
    struct Case {
        QString file;
        QString told; // empty: no message
    };
    // A pipe is refused, never waited on.
    const QString pipe = path(QStringLiteral("pipe.csv"));
    // mkfifo makes a named pipe, and opening a pipe for reading blocks until a writer comes. A
    // true result from the watchdog's stop() means the import waited on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A null name is the cancelled dialog, which must add nothing and say nothing. Each other case
    // expects exactly one 提示信息 message holding its text.
    const Case cases[] = {
        {QString(), QString()},
        {path(QStringLiteral("missing.csv")), QStringLiteral("无法读取文件 missing.csv：文件不存在（")},
        {db.dir(), QStringLiteral("无法读取文件 %1：不是普通文件").arg(QFileInfo(db.dir()).fileName())},
        {pipe, QStringLiteral("无法读取文件 pipe.csv：不是普通文件")},
        {path(QStringLiteral("bad.csv")), QStringLiteral("编码无法识别")},
    };
    for (const Case& c : cases) {
        messages.clear();
        PipeWatchdog watchdog({pipe});
        open(c.file);
        EXPECT_FALSE(watchdog.stop()) << "the import waited on the pipe";
        EXPECT_EQ(rows(), 1) << c.file.toStdString();
        if (c.told.isEmpty()) {
            EXPECT_EQ(messages.count(), 0);
        } else {
            ASSERT_EQ(messages.count(), 1) << c.file.toStdString();
            EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
            EXPECT_TRUE(messages.last().text.contains(c.told)) << messages.last().text.toStdString();
        }
    }
}

// A file whose header line does not name the order file's columns where the
// import reads them is refused before a row is loaded, naming what is missing.
TEST_F(ImportWindowTest, AFileWithoutTheOrderColumnsIsRefusedBeforeLoading) {
    openOrders({order("1001")});
    ASSERT_EQ(rows(), 1);
    // Indexes 23 and 24 count from 0, so the swap moves the remark caption to column 25 and the
    // quantity caption to column 24. Swapping the data line the same way keeps each value under
    // its caption, so only positions are wrong. The message must name columns 24 and 25 and none
    // of the captions still in place.
    QStringList moved = order_file::captions();
    moved.swapItemsAt(23, 24); // 订单备注 and 宝贝总数量 change places
    QStringList line = order_file::fieldsOf(order("1002"));
    line.swapItemsAt(23, 24);
    struct Case {
        const char* file;
        QString text;
        QStringList named;
        QStringList notNamed;
    };
    // goods.csv has none of the expected captions. empty.csv has no header at all and is still
    // refused with column 1 named.
    const Case cases[] = {
        {"goods.csv",
         QStringLiteral("商品,数量,金额\r\n手工皂,2,20.00\r\n"),
         {"订单编号（第 1 列）", "买家会员名（第 2 列）", "订单状态（第 11 列）", "总数量（第 25 列）",
          "是否手机订单（第 32 列）"},
         {}},
        {"moved.csv",
         moved.join(u',') + QStringLiteral("\r\n") + line.join(u',') + QStringLiteral("\r\n"),
         {"订单备注（第 24 列）", "总数量（第 25 列）"},
         {"订单编号", "买家会员名", "宝贝标题"}},
        {"empty.csv", QString(), {"订单编号（第 1 列）"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.clear();
        const QString file = path(QString::fromLatin1(c.file));
        // Each case's text is written as it stands, without text(), so the header is the case's
        // own.
        ASSERT_TRUE(order_file::write(file, order_file::encode(c.text, Encoding::Gbk)));
        open(file);
        EXPECT_EQ(rows(), 1);
        ASSERT_EQ(messages.count(), 1);
        const QString text = messages.last().text;
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.file))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("没有读入任何记录"))) << text.toStdString();
        for (const QString& n : c.named)
            EXPECT_TRUE(text.contains(n)) << n.toStdString() << " in " << text.toStdString();
        for (const QString& n : c.notNamed)
            EXPECT_FALSE(text.contains(n)) << n.toStdString() << " in " << text.toStdString();
    }
    // The captions of the grid's own header are taken as well.
    messages.clear();
    // Builds a header from the grid's own captions: Describe("#i.name") gives the name of column
    // i, and Describe of that name plus "_t.text" gives its header text.
    QStringList own;
    for (int i = 1; i <= 32; ++i)
        own << window->dw_1->Describe(window->dw_1->Describe(QStringLiteral("#%1.name").arg(i)) +
                                      QStringLiteral("_t.text"));
    const QString file = path(QStringLiteral("own.csv"));
    ASSERT_TRUE(order_file::write(
        file, order_file::encode(own.join(u',') + QStringLiteral("\r\n") +
                                     order_file::fieldsOf(order("1003")).join(u',') + QStringLiteral("\r\n"),
                                 Encoding::Utf8Bom)));
    // A file headed with the grid's captions passes the check as well as one headed with the
    // export's captions, and its order is added.
    open(file);
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    EXPECT_EQ(rows(), 2);
}

// ---- the import --------------------------------------------------------------------------------

TEST_F(ImportWindowTest, EmptyGridHasNothingToImport) {
    // With no rows the import only tells so: the window stays open and mainWindow.afterAdds is not
    // raised.
    clickImport();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
    EXPECT_EQ(messages.last().text, QStringLiteral("没有可导入的数据!"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(mainWindow.afterAdds, 0);
}

TEST_F(ImportWindowTest, AcceptedOrdersBecomeSalesBuyersAndCodes) {
    Order a = order("1001");
    a.amount = QStringLiteral("10.00");
    a.quantity = QStringLiteral("3");
    a.remark = QStringLiteral("加急");
    Order b = order("ignored", QStringLiteral("12345"));
    b.orderNo = QStringLiteral("1002"); // the plain form
    b.alipay = QStringLiteral("yi@example.com");
    b.status = QStringLiteral("卖家已发货，等待买家确认");
    b.amount = QStringLiteral("7.5");
    b.quantity = QStringLiteral("2");
    b.tel = QStringLiteral("057188886666");
    b.mobile = QString();
    b.payTime = QString();
    b.phoneOrder = QStringLiteral("电脑订单");
    b.title = QStringLiteral("香薰蜡烛");
    Order c = order("1003");
    // A negative amount is stored as 0, and its price becomes 0 as well.
    c.amount = QStringLiteral("-4");
    c.shipping = QString();
    Order closed = order("1004");
    closed.status = QStringLiteral("交易关闭");
    Order spaced = order("1005");
    spaced.status = QStringLiteral(" 交易成功");
    Order waiting = order("1006");
    waiting.status = QStringLiteral("等待买家付款");
    // Six orders, three accepted. 交易关闭, 等待买家付款 and a status with a leading space are skipped, so
    // 交易成功 must match exactly.
    openOrders({a, b, closed, c, spaced, waiting});
    ASSERT_EQ(rows(), 6);
    const Counts before = counts();

    clickImport();

    ASSERT_EQ(messages.count(), 1) << messages.last().text.toStdString();
    EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
    EXPECT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 3 条，更新 0 条!"));
    // A successful import raises afterAdds once and hides the window.
    EXPECT_EQ(mainWindow.afterAdds, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(count("Sale"), before.sales + 3);
    EXPECT_EQ(count("Client"), before.clients + 2); // a and c share their buyer
    EXPECT_EQ(sale("1004", "ID").isNull(), true);
    EXPECT_EQ(sale("1005", "ID").isNull(), true);

    // Amounts, prices and quantities.
    EXPECT_EQ(sale("1001", "Amount").toReal(), 10.0);
    EXPECT_EQ(sale("1001", "Qty").toReal(), 3.0);
    // 10.00 / 3 = 3.333…, stored as 3.33. For order 1002, 7.5 / 2 = 3.75 exactly.
    EXPECT_EQ(sale("1001", "Price").toReal(), 3.33);
    EXPECT_EQ(sale("1002", "Price").toReal(), 3.75);
    EXPECT_EQ(sale("1003", "Amount").toReal(), 0.0);
    EXPECT_EQ(sale("1003", "Price").toReal(), 0.0);
    // Order number, times, flags and the operator.
    EXPECT_EQ(sale("1001", "PayTime").toText(), QStringLiteral("2024-05-01 10:20:30"));
    // An empty pay time takes today at midnight, 2024-05-06 on the fixture's date.
    EXPECT_EQ(sale("1002", "PayTime").toText(), QStringLiteral("2024-05-06 00:00:00"));
    EXPECT_EQ(sale("1001", "isPhoneOrder").toText(), QStringLiteral("1"));
    EXPECT_EQ(sale("1002", "isPhoneOrder").toText(), QStringLiteral("0"));
    EXPECT_EQ(sale("1001", "PreparedBy").toText(), QStringLiteral("Admin"));
    EXPECT_EQ(sale("1001", "DeliveryNo").toText(), QStringLiteral("YT1234567890"));
    // OrderTime stays null although the file's 18th field holds a creation time.
    EXPECT_TRUE(sale("1001", "OrderTime").isNull());
    // Codes, by name only: a member name of digits is a name.
    EXPECT_EQ(sale("1001", "PName").toLong(), code("pname", QStringLiteral("手工皂")));
    EXPECT_EQ(sale("1002", "PName").toLong(), code("pname", QStringLiteral("香薰蜡烛")));
    EXPECT_EQ(sale("1001", "Status").toText(), QString::number(code("status", QStringLiteral("交易成功"))));
    EXPECT_EQ(sale("1002", "Status").toText(),
              QString::number(code("status", QStringLiteral("卖家已发货，等待买家确认"))));
    EXPECT_EQ(sale("1001", "ShippingMethod").toText(),
              QString::number(code("shippingmethod", QStringLiteral("快递"))));
    // An empty shipping method is stored as empty text rather than a code.
    EXPECT_EQ(sale("1003", "ShippingMethod").toText(), QString());
    EXPECT_EQ(sale("1001", "DeliveryCmp").toText(),
              QString::number(code("deliverycmp", QStringLiteral("圆通速递"))));
    EXPECT_EQ(sale("1001", "Remark").toText(), QString::number(code("remark", QStringLiteral("加急"))));
    EXPECT_EQ(sale("1002", "Remark").toText(), QString());
    EXPECT_GT(code("username", QStringLiteral("12345")), 0);
    EXPECT_EQ(buyer("1002", "Username").toText(), QString::number(code("username", QStringLiteral("12345"))));
    EXPECT_EQ(buyer("1001", "Consignee").toText(),
              QString::number(code("consignee", QStringLiteral("张三"))));
    // The status class ends with two entries, one for each status of the accepted orders; the
    // skipped orders' statuses are not among them.
    EXPECT_EQ(dictCount("status"), 2);
    // Buyers and their phones.
    EXPECT_EQ(buyer("1001", "ClientClass").toText(), QStringLiteral("1"));
    EXPECT_EQ(buyer("1001", "Alipay").toText(), QStringLiteral("jia@example.com"));
    // The apostrophe the export puts before phone numbers is dropped.
    EXPECT_EQ(buyer("1001", "Tel").toText(), QStringLiteral("057188886666"));
    EXPECT_EQ(buyer("1001", "Phone").toText(), QStringLiteral("13800138000"));
    EXPECT_EQ(buyer("1002", "Tel").toText(), QStringLiteral("057188886666"));
    EXPECT_EQ(buyer("1002", "Phone").toText(), QString());
    // a and c share a member name and an account, so c reuses a's client.
    EXPECT_EQ(sale("1003", "ClientID").toLong(), sale("1001", "ClientID").toLong());
    // One placeholder purchase per product, dated 1 January.
    EXPECT_EQ(count("Purchase"), before.purchases + 2);
    SqlResult purchases;
    ASSERT_EQ(sqlca.Select("SELECT PName, DealTime, Qty, Price, Amount, IsPay, Supplier, PreparedBy, Remark "
                           "FROM Purchase WHERE PName = ?",
                           {code("pname", QStringLiteral("手工皂"))}, purchases),
              0);
    ASSERT_EQ(purchases.rows.size(), 1u);
    const std::vector<Value>& p = purchases.rows.front();
    // The placeholder has quantity 100, price and amount 0, is marked paid, has no supplier and
    // carries Admin as its preparer.
    EXPECT_EQ(p[1].toText(), QStringLiteral("2024-01-01 00:00:00"));
    EXPECT_EQ(p[2].toReal(), 100.0);
    EXPECT_EQ(p[3].toReal(), 0.0);
    EXPECT_EQ(p[4].toReal(), 0.0);
    EXPECT_EQ(p[5].toText(), QStringLiteral("1"));
    EXPECT_EQ(p[6].toText(), QString());
    EXPECT_EQ(p[7].toText(), QStringLiteral("Admin"));
    EXPECT_EQ(p[8].toText(), QStringLiteral("自动生成"));
}

// The unit price is the amount divided by the quantity as decimals, rounded
// half away from zero to cents: no binary remainder pulls a half cent down.
TEST_F(ImportWindowTest, UnitPriceIsTheDecimalQuotientRoundedHalfAwayFromZero) {
    const struct {
        const char* amount;
        const char* quantity;
        double price;
    } cases[] = {
        {"4566.15", "10", 456.62}, {"1.45", "2", 0.73},  {"0.15", "2", 0.08},       {"2.50", "4", 0.63},
        {"10.00", "3", 3.33},      {"20.00", "3", 6.67}, {"100.01", "0.5", 200.02}, {"7.5", "2", 3.75},
    };
    QList<Order> orders;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Order numbers 8001 to 8008, one per case, in case order.
        Order o = order(QString::number(8001 + i));
        o.amount = QString::fromLatin1(cases[i].amount);
        o.quantity = QString::fromLatin1(cases[i].quantity);
        orders << o;
    }
    openOrders(orders);
    clickImport();
    EXPECT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 8 条，更新 0 条!"));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sale(QString::number(8001 + i), "Price").toReal(), cases[i].price)
            << cases[i].amount << " / " << cases[i].quantity;
}

TEST_F(ImportWindowTest, QuotedFieldsAreStoredAsWritten) {
    Order o = order("4001");
    // The message holds quotes, a comma and a CR LF, so quoted() wraps it. The file is written as
    // UTF-8 with a byte order mark.
    o.message = QStringLiteral("请用\"顺丰\"，谢谢, it's urgent\r\n第二行");
    o.address = QStringLiteral("北京市, 海淀区 \"中关村\" 1 号");
    openOrders({o}, Encoding::Utf8Bom);
    ASSERT_EQ(rows(), 1);
    clickImport();
    EXPECT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 1 条，更新 0 条!"));
    // The line break inside the quotes is kept as the file wrote it (CR LF).
    EXPECT_EQ(sale("4001", "Comments").toText(), o.message);
    EXPECT_EQ(buyer("4001", "Address").toText(), o.address);
}

TEST_F(ImportWindowTest, PlaceholderPurchasesOnlyWhenTickedAndForProductsWithoutPurchases) {
    // 香薰蜡烛 is given a stored purchase here. Of the three orders, two sell 手工皂, yet it gets only
    // one placeholder: placeholders are made per product, not per order.
    exec("INSERT INTO DictDetail (Class, DCode, DName) VALUES ('pname', 1, '香薰蜡烛')");
    exec(
        "INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, Supplier, PreparedBy, Remark) "
        "VALUES (1, '2024-03-01 00:00:00', ?, 5.0, 2.0, 10.0, '1', '', 'Admin', '')",
        {code("pname", QStringLiteral("香薰蜡烛"))});
    commit();
    Order bought = order("5001");
    bought.title = QStringLiteral("香薰蜡烛");
    openOrders({bought, order("5002"), order("5003")});
    clickImport();
    EXPECT_EQ(count("Purchase"), 2); // the earlier one and one for 手工皂

    openWindow();
    // With the second option cleared, the new product 竹篮 gets no purchase.
    untick(window->cbx_2);
    Order other = order("5004");
    other.title = QStringLiteral("竹篮");
    openOrders({other});
    clickImport();
    EXPECT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 1 条，更新 0 条!"));
    EXPECT_EQ(count("Purchase"), 2);
}

TEST_F(ImportWindowTest, ReimportWithOverwriteWritesOrdersAndBuyersAgainInPlace) {
    openOrders({order("1001"), order("1002")});
    clickImport();
    const Counts first = counts();
    const std::int64_t saleId = sale("1001", "ID").toLong();
    const std::int64_t clientId = sale("1001", "ClientID").toLong();
    // Both orders carry the default buyer and share one client.
    ASSERT_EQ(sale("1002", "ClientID").toLong(), clientId);

    // The same orders again, changed by the marketplace since.
    Order changed = order("1001");
    changed.amount = QStringLiteral("12.50");
    changed.address = QStringLiteral("上海市 黄浦区 南京路 2 号");
    Order second = order("1002");
    second.address = changed.address;
    Order third = order("1003"); // a new order of the same buyer
    third.address = changed.address;
    openWindow();
    // Overwrite is ticked on the new window: 1001 and 1002 are updated in place and 1003 is added.
    openOrders({changed, second, third});
    clickImport();
    EXPECT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 1 条，更新 2 条!"));
    const Counts afterUpdate = counts();
    EXPECT_EQ(afterUpdate.sales, first.sales + 1); // only the new order adds a row
    EXPECT_EQ(afterUpdate.clients, first.clients);
    EXPECT_EQ(sale("1001", "ID").toLong(), saleId);
    EXPECT_EQ(sale("1001", "Amount").toReal(), 12.5);
    // The price is worked out again from the new amount: 12.50 / 1 = 12.5.
    EXPECT_EQ(sale("1001", "Price").toReal(), 12.5);
    EXPECT_EQ(sale("1001", "ClientID").toLong(), clientId);
    EXPECT_EQ(buyer("1001", "Address").toText(), changed.address);

    // Cleared: stored orders and buyers are left as they are.
    Order again = order("1001");
    again.amount = QStringLiteral("99");
    again.address = QStringLiteral("别处");
    openWindow();
    // With overwrite cleared the stored order counts as neither added nor updated.
    untick(window->cbx_1);
    openOrders({again});
    clickImport();
    EXPECT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 0 条，更新 0 条!"));
    EXPECT_EQ(counts(), afterUpdate);
    EXPECT_EQ(sale("1001", "Amount").toReal(), 12.5);
    EXPECT_EQ(buyer("1001", "Address").toText(), changed.address);
}

// A buyer first served at the counter and then met in an order file is one
// client: the order takes the client that the counter sale made, which has no
// payment account yet, and fills in what it knows of the buyer. A buyer of the
// same member name with another payment account stays a client of its own.
TEST_F(ImportWindowTest, ACounterSaleThenAnImportOfTheSameBuyerLeaveOneClient) {
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "keep");
        messages.clear();
        // Each pass starts from no sales and no clients, and the dictionary holds only the product
        // and the member name that the counter sale picks.
        exec("DELETE FROM Sale");
        exec("DELETE FROM Client");
        exec("DELETE FROM DictDetail WHERE Class IN ('pname', 'username', 'consignee')");
        addDict(QStringLiteral("pname"), 1, QStringLiteral("手工皂"));
        // A member name added in the dictionary, with no client yet.
        const std::int64_t member = addDict(QStringLiteral("username"), 1, QStringLiteral("买家甲"));
        commit();

        // The counter sale, through the sale window, picks the buyer from its list.
        window.reset();
        {
            records::w_sale counter(QStringLiteral("new"), &mainWindow);
            counter.show();
            QApplication::setActiveWindow(&counter);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&counter));
            ASSERT_TRUE(pickWithMouse(counter.dw_1->editorWidget(QStringLiteral("pname")), "手工皂"));
            ASSERT_TRUE(pickWithMouse(counter.dw_1->editorWidget(QStringLiteral("username")), "买家甲"));
            QTest::mouseClick(counter.cb_save, Qt::LeftButton);
            ASSERT_EQ(messages.count(), 0) << messages.last().text.toStdString();
        }
        ASSERT_EQ(count("Client"), 1);
        const std::int64_t counterClient = scalar("SELECT ID FROM Client").toLong();
        // The counter sale made one client with an empty payment account, and the import then
        // matches that client by member name.
        ASSERT_EQ(recordValue("Client", "Alipay", counterClient).toText(), QString());
        const std::int64_t counterSale = scalar("SELECT ID FROM Sale").toLong();
        // What the shop already knows of the buyer is written over only when
        // stored buyers are written again.
        const QString counterAddress = QStringLiteral("柜台登记的地址");
        exec("UPDATE Client SET Address = ?", {counterAddress});
        commit();

        // Then the buyer's orders come from the marketplace, with one of another
        // buyer who bears the same member name.
        Order other = order("1002");
        other.alipay = QStringLiteral("yi@example.com");
        other.consignee = QStringLiteral("李四");
        openWindow();
        if (!overwrite)
            untick(window->cbx_1);
        // 1001 and 1003 belong to the counter buyer. 1002 has the same member name but another
        // account and consignee, so it gets a client of its own.
        openOrders({order("1001"), other, order("1003")});
        clickImport();
        ASSERT_EQ(sale("1003", "ID").isNull(), false) << messages.last().text.toStdString();

        EXPECT_EQ(count("Client"), 2);
        EXPECT_EQ(sale("1001", "ClientID").toLong(), counterClient);
        EXPECT_EQ(sale("1003", "ClientID").toLong(), counterClient);
        EXPECT_EQ(recordValue("Sale", "ClientID", counterSale).toLong(), counterClient);
        EXPECT_EQ(buyer("1001", "Username").toText(), QString::number(member));
        EXPECT_EQ(buyer("1001", "Alipay").toText(), QStringLiteral("jia@example.com"));
        EXPECT_EQ(buyer("1001", "Consignee").toText(),
                  QString::number(code("consignee", QStringLiteral("张三"))));
        // The address is replaced only when overwrite is on; the account, consignee and phone are
        // filled in on both passes.
        EXPECT_EQ(buyer("1001", "Address").toText(), overwrite ? Order().address : counterAddress);
        EXPECT_EQ(buyer("1001", "Phone").toText(), QStringLiteral("13800138000"));
        EXPECT_NE(sale("1002", "ClientID").toLong(), counterClient);
        EXPECT_EQ(buyer("1002", "Alipay").toText(), QStringLiteral("yi@example.com"));
        EXPECT_EQ(buyer("1002", "Username").toText(), QString::number(member));
    }
}

// A client without a payment account holds the empty text there, or NULL when
// another program wrote it; an order finds it by member name either way, with
// a payment account or without, and never a client of another member name,
// however early that one stands.
TEST_F(ImportWindowTest, ClientsWithoutAnAccountAreFoundOnlyByTheirOwnMemberName) {
    const std::int64_t jia = addDict(QStringLiteral("username"), 1, QStringLiteral("买家甲"));
    const std::int64_t yi = addDict(QStringLiteral("username"), 2, QStringLiteral("买家乙"));
    // IDs 1 and 2 are fixed, so the new buyer's client is expected at ID 3.
    exec("INSERT INTO Client (ID, Username, Alipay, Address) VALUES (1, ?, NULL, '甲的地址'), "
         "(2, ?, '', '乙的地址')",
         {QString::number(jia), QString::number(yi)});
    commit();
    Order newBuyer = order("2001", QStringLiteral("买家丙"));
    newBuyer.alipay = QStringLiteral("bing@example.com");
    Order yiOrder = order("2002", QStringLiteral("买家乙"));
    yiOrder.alipay = QStringLiteral("yi@example.com");
    Order jiaOrder = order("2003");
    // An order with no account still finds client 1 by member name.
    jiaOrder.alipay = QString();
    untick(window->cbx_1); // stored buyers keep what they hold
    openOrders({newBuyer, yiOrder, jiaOrder});
    clickImport();
    ASSERT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 3 条，更新 0 条!"));

    EXPECT_EQ(count("Client"), 3);
    EXPECT_EQ(sale("2001", "ClientID").toLong(), 3);
    EXPECT_EQ(buyer("2001", "Alipay").toText(), QStringLiteral("bing@example.com"));
    EXPECT_EQ(sale("2002", "ClientID").toLong(), 2);
    // Client 2 takes the order's account although overwrite is off, and its address is kept.
    EXPECT_EQ(recordValue("Client", "Alipay", 2).toText(), QStringLiteral("yi@example.com"));
    EXPECT_EQ(recordValue("Client", "Address", 2).toText(), QStringLiteral("乙的地址"));
    EXPECT_EQ(sale("2003", "ClientID").toLong(), 1);
    EXPECT_TRUE(recordValue("Client", "Alipay", 1).isNull());
    EXPECT_EQ(recordValue("Client", "Address", 1).toText(), QStringLiteral("甲的地址"));

    // The buyer's first order that carries an account finds the same client,
    // which then takes the account.
    openWindow();
    untick(window->cbx_1);
    openOrders({order("2004")});
    clickImport();
    ASSERT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 1 条，更新 0 条!"));
    EXPECT_EQ(count("Client"), 3);
    EXPECT_EQ(sale("2004", "ClientID").toLong(), 1);
    EXPECT_EQ(recordValue("Client", "Alipay", 1).toText(), QStringLiteral("jia@example.com"));
    EXPECT_EQ(recordValue("Client", "Address", 1).toText(), QStringLiteral("甲的地址"));
}

// Only the marketplace's own text marks a phone order, exactly as written.
TEST_F(ImportWindowTest, OnlyTheExactPhoneOrderTextMarksAPhoneOrder) {
    const struct {
        const char* text;
        const char* flag;
    } cases[] = {
        {"手机订单", "1"},   {" 手机订单", "0"}, {"手机订单 ", "0"}, {"手机订单(iPad)", "0"},
        {"非手机订单", "0"}, {"手机", "0"},      {"电脑订单", "0"},  {"", "0"},
    };
    QList<Order> orders;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Order o = order(QString::number(7001 + i));
        o.phoneOrder = QString::fromUtf8(cases[i].text);
        orders << o;
    }
    openOrders(orders);
    clickImport();
    ASSERT_EQ(messages.last().text, QStringLiteral("已导入订单记录：新增 8 条，更新 0 条!"));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sale(QString::number(7001 + i), "isPhoneOrder").toText(),
                  QString::fromLatin1(cases[i].flag))
            << "\"" << cases[i].text << "\"";
}

TEST_F(ImportWindowTest, EarlierDoublesAreResolvedToTheSmallestId) {
    const std::int64_t member = addDict(QStringLiteral("username"), 1, QStringLiteral("买家甲"));
    // The same buyer is stored twice, as clients 7 and 3, and order 1001 twice, as sales 9 and 5,
    // both pointing at client 7.
    for (int id : {7, 3})
        exec("INSERT INTO Client (ID, ClientClass, Username, Alipay) VALUES (?, '1', ?, 'jia@example.com')",
             {id, QString::number(member)});
    for (int id : {9, 5})
        exec("INSERT INTO Sale (ID, OrderNo, ClientID, Amount) VALUES (?, '1001', 7, 1.0)", {id});
    commit();
    // With overwrite off, sale 5 keeps amount 1.0 and client 7. With it on, sale 5 takes amount 20
    // and client 3. Sale 9 is never changed.
    for (bool overwrite : {false, true}) {
        openWindow();
        if (!overwrite)
            untick(window->cbx_1);
        Order o = order("1001");
        o.amount = QStringLiteral("20");
        openOrders({o, order("1009")});
        clickImport();
        EXPECT_EQ(count("Client"), 2);
        EXPECT_EQ(recordValue("Sale", "Amount", 5).toReal(), overwrite ? 20.0 : 1.0);
        EXPECT_EQ(recordValue("Sale", "ClientID", 5).toLong(), overwrite ? 3 : 7);
        EXPECT_EQ(recordValue("Sale", "Amount", 9).toReal(), 1.0);
        // A new order of a stored buyer takes that buyer's ID.
        EXPECT_EQ(sale("1009", "ClientID").toLong(), 3);
    }
    // The two stored sales plus 1009, which is added on the first pass and found again on the
    // second.
    EXPECT_EQ(count("Sale"), 3);
}

// Each case spoils only the fifth of five orders. The import must undo the first four as well,
// keep the grid and its options, and name the file and the order.
TEST_F(ImportWindowTest, AFailureLeavesNothingBehindAndKeepsTheRows) {
    struct Case {
        const char* what;
        std::function<void(Order&)> spoil;
        QString told;
        bool trigger = false;
    };
    const Case cases[] = {
        {"message too long for Sale.Comments", [](Order& o) { o.message = QString(201, u'字'); },
         QStringLiteral("买家留言不能超过 200 个字符\nCHECK constraint failed")},
        {"product name too long for the code table", [](Order& o) { o.title = QString(51, u'货'); },
         QStringLiteral("宝贝标题不能超过 50 个字符\nCHECK constraint failed")},
        {"remark too long for the code table", [](Order& o) { o.remark = QString(51, u'急'); },
         QStringLiteral("订单备注不能超过 50 个字符\nCHECK constraint failed")},
        {"member name too long for the code table", [](Order& o) { o.member = QString(51, u'买'); },
         QStringLiteral("买家会员名不能超过 50 个字符\nCHECK constraint failed")},
        {"consignee too long for the code table", [](Order& o) { o.consignee = QString(51, u'张'); },
         QStringLiteral("收货人姓名不能超过 50 个字符\nCHECK constraint failed")},
        {"amount that is no number", [](Order& o) { o.amount = QStringLiteral("十元"); },
         QStringLiteral("实际支付金额“十元”不是数字")},
        {"quantity of 0", [](Order& o) { o.quantity = QStringLiteral("0"); }, QStringLiteral("总数量为 0")},
        {"pay time that is no date", [](Order& o) { o.payTime = QStringLiteral("昨天"); },
         QStringLiteral("付款时间“昨天”不是日期时间")},
        {"no product", [](Order& o) { o.title = QString(); }, QStringLiteral("宝贝标题为空")},
        {"placeholder purchase refused", [](Order& o) { o.title = QStringLiteral("新品"); },
         QStringLiteral("refused by test"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A temporary trigger makes the database refuse the placeholder purchase for 新品, so the
        // case covers a refusal raised by the database itself.
        if (c.trigger)
            exec("CREATE TEMP TRIGGER refuse_new BEFORE INSERT ON Purchase WHEN NEW.PName = "
                 "(SELECT ID FROM DictDetail WHERE DName = '新品') BEGIN SELECT RAISE(ABORT, 'refused by "
                 "test'); END");
        commit();
        const Counts before = counts();
        openWindow();
        messages.clear();
        QList<Order> orders;
        for (int i = 1; i <= 5; ++i)
            orders << order(QString::number(6000 + i), QStringLiteral("买家%1").arg(i));
        c.spoil(orders[4]);
        openOrders(orders, Encoding::Gbk, QStringLiteral("fifth.csv"));
        ASSERT_EQ(rows(), 5);

        clickImport();

        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
        const QString text = messages.last().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("保存数据失败 !"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.told)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("文件 fifth.csv 第 5 条订单"))) << text.toStdString();
        EXPECT_EQ(counts(), before);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(rows(), 5);
        EXPECT_TRUE(window->cbx_1->isChecked());
        EXPECT_EQ(mainWindow.afterAdds, 0);
        if (c.trigger)
            exec("DROP TRIGGER refuse_new");
    }
}

TEST_F(ImportWindowTest, ARefusedCommitIsAFailureNotASuccess) {
    const Counts before = counts();
    openOrders({order("7001"), order("7002")});
    // The database turns the commit into a rollback.
    sqlite3_commit_hook(
        sqlca.handle(), [](void*) { return 1; }, nullptr);
    clickImport();
    // The hook is removed before the checks so that later commits go through.
    sqlite3_commit_hook(sqlca.handle(), nullptr, nullptr);

    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("保存数据失败 !")))
        << messages.last().text.toStdString();
    EXPECT_FALSE(messages.texts().contains(QStringLiteral("已导入订单记录：新增 2 条，更新 0 条!")));
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(mainWindow.afterAdds, 0);
}

// ---- how the window looks ----------------------------------------------------------------------

/// Grabs the window with a file of 50 orders into a PNG under the build tree,
/// for a look, and checks that the options' and buttons' captions fit.
TEST_F(ImportWindowTest, ScreenWithFiftyOrders) {
    ui::installFontSubstitutions();
    openWindow();
    QList<Order> orders;
    const QStringList products{"手工皂", "香薰蜡烛", "竹编收纳篮", "陶瓷马克杯", "棉麻围裙"};
    const QStringList statuses{"交易成功", "卖家已发货，等待买家确认", "交易关闭"};
    for (int i = 1; i <= 50; ++i) {
        Order o = order(QString::number(202405010000LL + i), QStringLiteral("买家%1").arg(i));
        // Products and statuses cycle with i: the 16 rows where i % 3 is 2 carry 交易关闭.
        o.title = products[i % products.size()];
        o.status = statuses[i % statuses.size()];
        o.quantity = QString::number(1 + i % 3);
        // The amount is 9.9 times the quantity. For i = 1 the quantity is 2 and the amount 19.80.
        o.amount = QString::number(9.9 * (1 + i % 3), 'f', 2);
        // For i = 1 the pay time is 2024-05-02 11:11:00.
        o.payTime = QStringLiteral("2024-05-%1 1%2:%3:00")
                        .arg(1 + i % 28, 2, 10, QChar(u'0'))
                        .arg(i % 10)
                        .arg(10 + i, 2, 10, QChar(u'0'));
        orders << o;
    }
    openOrders(orders);
    ASSERT_EQ(rows(), 50);
    QApplication::processEvents();
    const QString dir = QStringLiteral(KORVANE_BINARY_DIR) + QStringLiteral("/screens");
    QDir().mkpath(dir);
    EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/w_import_taobao.png")));
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // Each button must be at least as wide as its size hint and lie inside the window.
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->objectName().toStdString();
        EXPECT_TRUE(window->rect().contains(b->geometry())) << b->objectName().toStdString();
    }
    EXPECT_TRUE(window->rect().contains(window->dw_1->geometry()));
}

} // namespace
