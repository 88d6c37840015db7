/*
 * Drives the sale entry window through its fixture: each test opens it with a parameter, types or
 * picks into fields of its data window, saves or closes, and then checks the Sale, Client,
 * DictDetail and RecentItem rows, the messages shown and the main window's after-add count. SetUp
 * seeds two products, one member name and two clients that both bear that name, so a test can tell
 * which client a save resolves. Rows a test inserts are committed before the window opens. Tests
 * that inject a failure check that the whole save is taken back while the form keeps what was
 * entered.
 */
#include "records/w_sale.h"

#include "platform/dw/views/datawindow.h"
#include "tests/records/records_fixture.h"

#include <QPushButton>
#include <sqlite3.h>

using records::w_sale;

namespace {

// Seeded state shared by every test: apple and banana are product codes, and buyer is the
// member-name code that clients 5 and 9 both store as their Username.
class SaleWindow : public EntryWindowFixture<w_sale> {
protected:
    void SetUp() override {
        EntryWindowFixture::SetUp();
        apple = addDict("pname", 1, "apple");
        banana = addDict("pname", 2, "香蕉");
        buyer = addDict("username", 1, "买家甲");
        // Client.Username holds the member-name code as text, not the name itself; two clients
        // with the same name let tests check which one a save chooses.
        exec("INSERT INTO Client (ID, Username) VALUES (5, ?)", {QString::number(buyer)});
        exec("INSERT INTO Client (ID, Username) VALUES (9, ?)", {QString::number(buyer)});
        commit();
    }
    Value saleValue(const char* column, std::int64_t id) { return recordValue("Sale", column, id); }

    std::int64_t apple = 0, banana = 0, buyer = 0;
};

// A new record is an insert with one row of defaults, and the cursor starts in the product column.
TEST_F(SaleWindow, NewSaleStartsWithItsDefaults) {
    open("new");
    EXPECT_EQ(window->windowTitle(), "卖出记录");
    EXPECT_EQ(window->isupdate, "insert");
    EXPECT_EQ(window->cb_save->text(), "新增(&A)");
    ASSERT_EQ(window->dw_1->RowCount(), 1);
    EXPECT_EQ(window->dw_1->GetItemString(1, "orderno"), "手工录入");
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "qty"), 1);
    EXPECT_EQ(shown("price"), "0.00");
    EXPECT_EQ(shown("amount"), "0.00");
    EXPECT_EQ(window->dw_1->GetItemDateTime(1, "paytime"), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(shown("status"), "交易成功");
    EXPECT_EQ(shown("preparedby"), "Admin");
    EXPECT_EQ(window->dw_1->GetColumnName(), "pname");
}

TEST_F(SaleWindow, FirstKeystrokeLandsInTheProductField) {
    expectFirstKeystrokeIn("pname");
}

// The buyer (choosing only) and the product (typing allowed) picked from their
// open lists, with the mouse and with the keys, are shown, kept when the field
// is left, and saved as their codes.
TEST_F(SaleWindow, BuyerAndProductPickedFromTheirListsAreSaved) {
    // Run once with mouse picks and once with key picks; before + 1 is the new ID because IDs
    // follow the largest, so the first pass writes ID 1 and the second ID 2.
    for (const bool mouse : {true, false}) {
        const auto pick = mouse ? pickWithMouse : pickWithKeys;
        const long before = count("Sale");
        open("new");
        // Streaming the flag tags a failure with its mode: 1 for the mouse, 0 for the keys.
        ASSERT_TRUE(pick(field("pname"), "香蕉")) << mouse;
        ASSERT_TRUE(pick(field("username"), "买家甲")) << mouse;
        // Moving to another field checks that the picks survive leaving their fields.
        focus(field("orderno"));
        EXPECT_EQ(shown("pname"), "香蕉") << mouse;
        EXPECT_EQ(shown("username"), "买家甲") << mouse;
        save();
        EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
        ASSERT_EQ(count("Sale"), before + 1) << mouse;
        EXPECT_EQ(saleValue("PName", before + 1).toLong(), banana) << mouse;
        // Client 5, not 9: the smaller of the two clients that share the buyer's name.
        EXPECT_EQ(saleValue("ClientID", before + 1).toLong(), 5) << mouse;
    }
}

// Only the exact parameter "new" starts an insert; a trailing blank, another letter case, text, an
// empty string or an unknown ID all open an update with no row, and "12" loads the seeded sale.
TEST_F(SaleWindow, ParameterChoosesTheRecordOrNone) {
    exec("INSERT INTO Sale (ID, PName, OrderNo, ClientID) VALUES (12, ?, 'N12', 5)", {apple});
    commit();
    struct Case {
        const char* parameter;
        long rows;
    };
    for (const Case& c :
         {Case{"12", 1}, Case{"new ", 0}, Case{"New", 0}, Case{"abc", 0}, Case{"", 0}, Case{"99", 0}}) {
        open(QString::fromLatin1(c.parameter));
        EXPECT_EQ(window->isupdate, "update") << c.parameter;
        EXPECT_EQ(window->cb_save->text(), "保存(&S)") << c.parameter;
        EXPECT_EQ(window->dw_1->RowCount(), c.rows) << c.parameter;
    }
    open("12");
    EXPECT_EQ(shown("pname"), "apple");
    EXPECT_EQ(shown("username"), "买家甲");
    // A save with no record writes nothing.
    open("99");
    save();
    // The count is still 1, the row inserted at the start of this test.
    EXPECT_EQ(count("Sale"), 1);
    EXPECT_EQ(mainWindow.afterAdds, 0);
}

// Neither Return in a field nor Return on the quit button saves or closes; only Escape closes, and
// it gives no answer.
TEST_F(SaleWindow, EnterSavesNothingAndEscapeClosesWithoutAnswer) {
    open("new");
    type(field("pname"), "荔枝");
    QTest::keyClick(lineOf(field("pname")), Qt::Key_Return);
    QTest::keyClick(window->cb_quit, Qt::Key_Return);
    EXPECT_EQ(count("Sale"), 0);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(lineOf(field("qty")), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->answer(), QString());
    EXPECT_EQ(count("Sale"), 0);
    EXPECT_EQ(mainWindow.afterAdds, 0);
}

// A click on the save button and every close take the text being typed first;
// an entry that is refused then does not hold the window open.
TEST_F(SaleWindow, SaveAndCloseTakeTheTextBeingTyped) {
    open("new");
    ASSERT_TRUE(pickWithMouse(field("pname"), "apple"));
    type(field("comments"), "送到门口");
    QTest::mouseClick(window->cb_save, Qt::LeftButton);
    ASSERT_EQ(count("Sale"), 1);
    EXPECT_EQ(saleValue("Comments", 1).toText(), "送到门口");

    // The earlier save left a fresh form, so 3 is typed into a new row that is never saved.
    type(field("qty"), "3");
    QTest::mouseClick(window->cb_quit, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Closing accepted the typed 3 into the row even though nothing was saved.
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "qty"), 3);
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "amount"), 0); // the form's rule ran: 3 × 0

    // A refused -2 on the close box neither shows a message nor keeps the window open, and
    // after-adds stays at 1 from the one save.
    open("new");
    type(field("qty"), "-2");
    window->close(); // the close box
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(count("Sale"), 1);
    EXPECT_EQ(mainWindow.afterAdds, 1);
}

TEST_F(SaleWindow, PickedProductPresetsItsLastSalePrice) {
    // Only col4 matters here: picking apple presets the price from it.
    exec("INSERT INTO RecentItem (pID, col1, col2, col3, col4) VALUES (?, '7', '3', '5', '12.5')", {apple});
    commit();
    open("new");
    type(field("qty"), "3");
    // Tab accepts the 3 before the product is picked.
    tab(field("qty"));
    ASSERT_TRUE(pickWithMouse(field("pname"), "apple"));
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "price"), 12.5);
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "amount"), 12.5);
    // The pick resets the quantity to 1, so the amount is 1 × 12.5.
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "qty"), 1);
    // A typed product, even one made of the digits of that ID, presets nothing.
    window->dw_1->SetItem(1, "price", 2.0);
    type(field("pname"), QString::number(apple));
    tab(field("pname"));
    // The price keeps the 2.0 set by hand, so a typed product never counts as the picked ID.
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "price"), 2.0);
}

TEST_F(SaleWindow, QuantityAndPriceKeepTheAmount) {
    open("new");
    struct Step {
        const char* column;
        const char* typed;
        double qty, price, amount;
        bool refused;
    };
    // Each step gives the column, the typed text, then qty, price and amount after AcceptText, and
    // whether it is refused; for example qty 3 with price 12.5 gives 37.5, and a refused qty of -1
    // leaves the amount at 30.
    const Step steps[] = {{"qty", "3", 3, 0, 0, false},       {"price", "12.5", 3, 12.5, 37.5, false},
                          {"price", "10", 3, 10, 30, false},  {"qty", "-1", 0, 10, 30, true},
                          {"qty", "0", 0, 10, 0, false},      {"qty", "3", 3, 10, 30, false},
                          {"price", "-0.01", 3, 0, 30, true}, {"price", "0.1", 3, 0.1, 0.3, false}};
    for (const Step& s : steps) {
        type(field(s.column), QString::fromLatin1(s.typed));
        EXPECT_EQ(window->dw_1->AcceptText(), s.refused ? -1 : 1) << s.column << s.typed;
        EXPECT_EQ(window->dw_1->GetItemNumber(1, "qty"), s.qty) << s.column << s.typed;
        EXPECT_EQ(window->dw_1->GetItemNumber(1, "price"), s.price) << s.column << s.typed;
        EXPECT_EQ(window->dw_1->GetItemNumber(1, "amount"), s.amount) << s.column << s.typed;
        // A refused value is replaced by 0 so the next step starts from a valid row; after price
        // -0.01 this makes the amount 3 × 0, and the next step's 0.1 gives 0.3.
        if (s.refused)
            type(field(s.column), "0");
        window->dw_1->AcceptText();
    }
}

// An emptied quantity or unit price becomes 0 and is refused like a negative
// one: no message, the cursor stays, the amount keeps its value.
TEST_F(SaleWindow, EmptiedQuantityOrPriceBecomesZeroWithoutAMessage) {
    expectEmptiedQuantityOrPriceBecomesZero();
}

TEST_F(SaleWindow, NewSalesLandWithConsecutiveIdsAndResolvedCodes) {
    open("new");
    ASSERT_TRUE(pickWithMouse(field("pname"), "apple"));
    ASSERT_TRUE(pickWithMouse(field("username"), "买家甲"));
    type(field("price"), "12.5");
    type(field("shippingmethod"), "EMS");
    type(field("comments"), "it's fine");
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    ASSERT_EQ(count("Sale"), 1);
    EXPECT_EQ(mainWindow.afterAdds, 1);
    EXPECT_EQ(saleValue("PName", 1).toLong(), apple);
    // SetUp inserted client 5 before client 9, both bearing the buyer's code.
    EXPECT_EQ(saleValue("ClientID", 1).toLong(), 5); // the smallest of two clients with that name
    EXPECT_EQ(saleValue("Qty", 1).toReal(), 1);
    EXPECT_EQ(saleValue("Amount", 1).toReal(), 12.5);
    EXPECT_EQ(saleValue("Comments", 1).toText(), "it's fine");
    EXPECT_EQ(saleValue("OrderNo", 1).toText(), "手工录入");
    // The pay time is stored as text in the form yyyy-MM-dd hh:mm:ss.
    EXPECT_EQ(saleValue("PayTime", 1).toText(), "2024-05-06 00:00:00");
    EXPECT_EQ(saleValue("PreparedBy", 1).toText(), "Admin");
    // Status and shipping method are stored as DictDetail IDs; the typed "EMS" became a new code
    // row.
    const Value status = saleValue("Status", 1);
    EXPECT_EQ(
        scalar("SELECT DName FROM DictDetail WHERE Class = 'status' AND ID = ?", {status.toLong()}).toText(),
        "交易成功");
    EXPECT_EQ(scalar("SELECT DName FROM DictDetail WHERE ID = ?", {saleValue("ShippingMethod", 1).toLong()})
                  .toText(),
              "EMS");
    // After the sale, col3 holds its client ID and col4 its price.
    EXPECT_EQ(scalar("SELECT col3 || '/' || col4 FROM RecentItem WHERE pID = ?", {apple}).toText(), "5/12.5");

    // The form is ready for the next sale, whose codes reuse the rows just added
    // (letter case aside) and whose product price comes from the first sale.
    EXPECT_EQ(window->dw_1->RowCount(), 1);
    EXPECT_EQ(window->dw_1->GetItemString(1, "orderno"), "手工录入");
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "pname"));
    EXPECT_EQ(window->dw_1->GetColumnName(), "pname");
    // The price 12.5 now comes from the RecentItem row written by the first sale.
    ASSERT_TRUE(pickWithKeys(field("pname"), "apple"));
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "price"), 12.5);
    // Lowercase "ems" must reuse the "EMS" row, which the dictCount checks below confirm.
    type(field("shippingmethod"), "ems");
    save();
    ASSERT_EQ(count("Sale"), 2);
    EXPECT_EQ(mainWindow.afterAdds, 2);
    EXPECT_EQ(saleValue("Status", 2), status);
    EXPECT_EQ(saleValue("ShippingMethod", 2), saleValue("ShippingMethod", 1));
    // No buyer was picked for this sale, so its ClientID is 0, and col3 below follows with "0".
    EXPECT_EQ(saleValue("ClientID", 2).toLong(), 0);
    EXPECT_EQ(dictCount("status"), 1);
    EXPECT_EQ(dictCount("shippingmethod"), 1);
    EXPECT_EQ(scalar("SELECT col3 FROM RecentItem WHERE pID = ?", {apple}).toText(), "0");
}

// A member name picked from the list that no client bears yet: the save makes
// the client in the same transaction and the sale points at it, in both modes.
TEST_F(SaleWindow, ABuyerWithoutAClientGetsOne) {
    // Sale 3 points at client 9, which is already the largest client ID, so the new client should
    // be 10.
    const std::int64_t newcomer = addDict("username", 2, "买家乙");
    exec("INSERT INTO Sale (ID, PName, ClientID) VALUES (3, ?, 9)", {apple});
    commit();
    const std::int64_t clientsBefore = count("Client");

    open("new");
    ASSERT_TRUE(pickWithMouse(field("pname"), "apple"));
    ASSERT_TRUE(pickWithMouse(field("username"), "买家乙"));
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    ASSERT_EQ(count("Client"), clientsBefore + 1);
    const std::int64_t client = saleValue("ClientID", 4).toLong();
    EXPECT_EQ(client, 10); // the clients' largest ID plus one
    EXPECT_EQ(recordValue("Client", "Username", client).toText(), QString::number(newcomer));
    EXPECT_EQ(recordValue("Client", "Alipay", client).toText(), "");
    // RecentItem's col3 records the newly made client.
    EXPECT_EQ(scalar("SELECT col3 FROM RecentItem WHERE pID = ?", {apple}).toText(), "10");
    // The next sale to that buyer finds the client just made.
    ASSERT_TRUE(pickWithMouse(field("pname"), "香蕉"));
    ASSERT_TRUE(pickWithKeys(field("username"), "买家乙"));
    save();
    EXPECT_EQ(saleValue("ClientID", 5).toLong(), 10);
    EXPECT_EQ(count("Client"), clientsBefore + 1);

    // An edited sale whose buyer changes to a member name without a client.
    const std::int64_t third = addDict("username", 3, "买家丙");
    commit();
    open("3");
    ASSERT_TRUE(pickWithKeys(field("username"), "买家丙"));
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    // 11 is the largest client ID, 10, plus one.
    EXPECT_EQ(saleValue("ClientID", 3).toLong(), 11);
    EXPECT_EQ(recordValue("Client", "Username", 11).toText(), QString::number(third));
}

TEST_F(SaleWindow, AClientThatCannotBeMadeTakesBackTheWholeSave) {
    addDict("username", 2, "买家乙");
    commit();
    // The Client insert fails with the text "refused by test", after the shipping-method code row
    // has been added in the same transaction.
    failOn("Client");
    open("new");
    ASSERT_TRUE(pickWithMouse(field("pname"), "apple"));
    ASSERT_TRUE(pickWithMouse(field("username"), "买家乙"));
    type(field("shippingmethod"), "顺丰快递");
    save();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith("保存数据失败 !")) << messages.last().text.toStdString();
    EXPECT_TRUE(messages.last().text.contains("refused by test"));
    EXPECT_EQ(count("Sale"), 0);
    // The rollback also removed the shipping-method row added before the failing insert.
    EXPECT_EQ(dictCount("shippingmethod"), 0);
    EXPECT_EQ(mainWindow.afterAdds, 0);
    // The form still shows the buyer that was picked.
    EXPECT_EQ(shown("username"), "买家乙");
}

// Sale 7 is the largest ID, so the new sale is 8; a null pay time is saved as the same value a new
// form starts with.
TEST_F(SaleWindow, NewIdFollowsTheLargestAndABlankTimeIsToday) {
    exec("INSERT INTO Sale (ID, PName) VALUES (7, ?)", {apple});
    commit();
    open("new");
    ASSERT_TRUE(pickWithMouse(field("pname"), "香蕉"));
    window->dw_1->SetItem(1, "paytime", Value());
    save();
    EXPECT_EQ(saleValue("PName", 8).toLong(), banana);
    EXPECT_EQ(saleValue("PayTime", 8).toText(), "2024-05-06 00:00:00");
}

// Digits that equal banana's ID still make a new product code row whose DName and Referred are
// both those digits.
TEST_F(SaleWindow, TypedDigitsNameANewProduct) {
    open("new");
    const QString digits = QString::number(banana);
    type(field("pname"), digits);
    save();
    ASSERT_EQ(count("Sale"), 1);
    const std::int64_t product = saleValue("PName", 1).toLong();
    EXPECT_NE(product, banana);
    EXPECT_EQ(scalar("SELECT DName || '|' || Referred FROM DictDetail WHERE ID = ?", {product}).toText(),
              digits + u'|' + digits);
}

TEST_F(SaleWindow, ProductIsRequired) {
    open("new");
    // A product of blanks only counts as empty, and the check runs before any lookup, as the
    // status count of 0 shows.
    type(field("pname"), "   ");
    save();
    EXPECT_EQ(messages.texts(), QStringList({"商品名称不能为空 !"}));
    EXPECT_EQ(count("Sale"), 0);
    EXPECT_EQ(dictCount("status"), 0); // no lookup ran
    EXPECT_EQ(mainWindow.afterAdds, 0);
}

// A refused quantity stops the save with no message and leaves the cursor and focus in that field.
TEST_F(SaleWindow, RefusedEntryEndsTheSaveInItsField) {
    open("new");
    ASSERT_TRUE(pickWithKeys(field("pname"), "apple"));
    type(field("qty"), "-2");
    save();
    EXPECT_EQ(count("Sale"), 0);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(window->dw_1->GetColumnName(), "qty");
    EXPECT_TRUE(lineOf(field("qty"))->hasFocus());
}

TEST_F(SaleWindow, FailedStatementTakesBackTheWholeSave) {
    // The insert into RecentItem fails, after the new product and shipping-method rows were added
    // in the same transaction.
    failOn("RecentItem");
    open("new");
    type(field("pname"), "荔枝");
    type(field("shippingmethod"), "顺丰快递");
    type(field("comments"), "留言");
    save();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith("保存数据失败 !"));
    EXPECT_TRUE(messages.last().text.contains("refused by test"));
    EXPECT_EQ(count("Sale"), 0);
    // Two rows are the seeded products; the new one for the typed product was rolled back.
    EXPECT_EQ(dictCount("pname"), 2);
    EXPECT_EQ(dictCount("shippingmethod"), 0);
    EXPECT_EQ(mainWindow.afterAdds, 0);
    // The form keeps what the operator entered, and no pick-list offers a
    // code row that the rollback removed.
    EXPECT_EQ(shown("pname"), "荔枝");
    EXPECT_EQ(window->dw_1->GetItemString(1, "comments"), "留言");
    dw::DataStore* child = nullptr;
    ASSERT_EQ(window->dw_1->GetChild("pname", child), 1);
    // The product list still holds only the two seeded rows.
    EXPECT_EQ(child->RowCount(), 2);
    // Saving again once the fault is gone adds the rows anew.
    exec("DROP TRIGGER fail_RecentItem_INSERT");
    commit();
    save();
    EXPECT_EQ(count("Sale"), 1);
    EXPECT_EQ(dictCount("pname"), 3);
    EXPECT_EQ(mainWindow.afterAdds, 1);
}

TEST_F(SaleWindow, FailedCommitRollsBackAndKeepsTheForm) {
    open("new");
    type(field("pname"), "荔枝");
    // Another connection reading the file keeps the commit from taking its lock.
    Transaction reader;
    ASSERT_EQ(db.connect(reader), 0);
    ASSERT_EQ(reader.Select("SELECT count(*) FROM Sale", {}, *std::make_unique<SqlResult>()), 0);
    // A zero busy timeout makes the locked commit fail at once instead of waiting on the reader.
    sqlite3_busy_timeout(sqlca.handle(), 0);
    save();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith("保存数据失败 !"));
    // The message carries more than its prefix: the database's own error text.
    EXPECT_GT(messages.last().text.size(), QStringLiteral("保存数据失败 !").size());
    EXPECT_EQ(mainWindow.afterAdds, 0);
    EXPECT_EQ(shown("pname"), "荔枝");
    reader.Rollback();
    reader.Disconnect();
    // The reader must end first, or this count would read through the same lock.
    EXPECT_EQ(count("Sale"), 0);
    EXPECT_EQ(dictCount("pname"), 2);
}

TEST_F(SaleWindow, EditSaveRewritesTheSaleAndCloses) {
    exec("INSERT INTO Sale (ID, PName, OrderNo, ClientID, Qty, Price, Amount, PreparedBy, PayTime) "
         "VALUES (3, ?, 'N3', 9, 2, 5, 10, 'Old', '2024-01-02 03:04:05')",
         {apple});
    commit();
    // An edit save sets PreparedBy to the current operator name.
    gsopname = QStringLiteral("Clerk");
    open("3");
    type(field("qty"), "4");
    window->dw_1->AcceptText();
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "amount"), 20);
    int seenOpen = -1;
    // Records whether the window is still visible when the main window is told of the save; it
    // must be, and it closes afterwards.
    mainWindow.onAfterAdd = [&] { seenOpen = window->isVisible(); };
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    EXPECT_EQ(count("Sale"), 1);
    EXPECT_EQ(saleValue("Qty", 3).toReal(), 4);
    EXPECT_EQ(saleValue("Amount", 3).toReal(), 20);
    EXPECT_EQ(saleValue("PreparedBy", 3).toText(), "Clerk");
    EXPECT_EQ(saleValue("PayTime", 3).toText(), "2024-01-02 03:04:05");
    // The member name is unchanged, so the sale keeps its client, although
    // client 5 shares that name.
    EXPECT_EQ(saleValue("ClientID", 3).toLong(), 9);
    // col3 gets the kept client 9.
    EXPECT_EQ(scalar("SELECT col3 FROM RecentItem WHERE pID = ?", {apple}).toText(), "9");
    EXPECT_EQ(mainWindow.afterAdds, 1);
    EXPECT_EQ(seenOpen, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->answer(), QString());
}

TEST_F(SaleWindow, EditedSaleFindsItsBuyerAgainOnlyWhenTheMemberNameChanges) {
    const std::int64_t other = addDict("username", 2, "买家乙");
    exec("INSERT INTO Client (ID, Username) VALUES (11, ?)", {QString::number(other)});
    exec("INSERT INTO Client (ID, Username) VALUES (12, ?)", {QString::number(other)});
    exec("INSERT INTO Sale (ID, PName, ClientID) VALUES (3, ?, 9)", {apple});
    commit();
    struct Case {
        QStringList picks; // member names picked one after the other
        std::int64_t client;
    } cases[] = {
        {{}, 9},
        {{"买家乙"}, 11},          // a new name: its smallest client
        {{"买家乙", "买家甲"}, 9}, // back to the name the sale had
    };
    for (const Case& c : cases) {
        // Every case restores client 9, since the previous case may have changed it.
        exec("UPDATE Sale SET ClientID = 9 WHERE ID = 3");
        commit();
        open("3");
        for (const QString& name : c.picks)
            ASSERT_TRUE(pickWithKeys(field("username"), name)) << name.toStdString();
        save();
        EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
        EXPECT_EQ(saleValue("ClientID", 3).toLong(), c.client) << c.picks.join(u',').toStdString();
    }
}

TEST_F(SaleWindow, StoredCodeThatIsNoIdIsRefused) {
    // No DictDetail row has ID 999, so resolving the stored status fails.
    exec("INSERT INTO Sale (ID, PName, Status) VALUES (4, ?, '999')", {apple});
    commit();
    open("4");
    ASSERT_EQ(window->dw_1->RowCount(), 1);
    ASSERT_EQ(window->dw_1->GetItemString(1, "status"), "999");
    save();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith("保存数据失败 !"));
    EXPECT_TRUE(messages.last().text.contains("999"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(mainWindow.afterAdds, 0);
    // PreparedBy stays null, so nothing of the edit was written.
    EXPECT_TRUE(saleValue("PreparedBy", 4).isNull());
}

} // namespace
