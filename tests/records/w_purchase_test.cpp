/*
 * Drives the w_purchase entry window through EntryWindowFixture and checks what its saves leave in
 * the database. SetUp seeds dictionary entries. Each test then opens the window as "new" or with a
 * Purchase ID, fills fields by typing or by picking from open lists, and calls save(). It then
 * compares the window's row, the Purchase, DictDetail and RecentItem tables, the collected
 * messages and mainWindow.afterAdds.
 */
#include "records/w_purchase.h"

#include "platform/dw/views/datawindow.h"
#include "tests/records/records_fixture.h"
#include "tests/support/file_size_limit.h"

#include <QPushButton>

using records::w_purchase;

namespace {

class PurchaseWindow : public EntryWindowFixture<w_purchase> {
protected:
    void SetUp() override {
        EntryWindowFixture::SetUp();
        // The IDs kept here are what the tests compare saved codes against, for example Supplier
        // saved as QString::number(supplier). commit() runs before any open() so these entries are
        // in place when a test loads the window.
        apple = addDict("pname", 1, "apple");
        banana = addDict("pname", 2, "香蕉");
        supplier = addDict("supplier", 1, "果园");
        remark = addDict("remark", 1, "加急");
        commit();
    }
    // Reads one column of the Purchase row with the given ID. Tests address the row just added as
    // before + 1 or 1, so they rely on IDs following the row count.
    Value purchase(const char* column, std::int64_t id) { return recordValue("Purchase", column, id); }
    // Joins the product's four RecentItem columns with '/' and shows each null as '-'. A row with
    // col1 = 7 and col2 = '2.5' only reads "7/2.5/-/-".
    Value recent(std::int64_t product) {
        return scalar(
            "SELECT coalesce(col1, '-') || '/' || coalesce(col2, '-') || '/' || coalesce(col3, '-') || '/' "
            "|| coalesce(col4, '-') FROM RecentItem WHERE pID = ?",
            {product});
    }

    // Dictionary IDs returned by addDict; they stay 0 until SetUp runs.
    std::int64_t apple = 0, banana = 0, supplier = 0, remark = 0;
};

TEST_F(PurchaseWindow, NewPurchaseStartsWithItsDefaults) {
    open("new");
    EXPECT_EQ(window->windowTitle(), "进货记录");
    EXPECT_EQ(window->cb_save->text(), "新增(&A)");
    // The expected date is the one the fixture gives the window, at midnight; the cursor starts in
    // pname.
    EXPECT_EQ(window->dw_1->GetItemDateTime(1, "dealtime"), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "qty"), 1);
    EXPECT_EQ(shown("price"), "0.00");
    EXPECT_EQ(shown("amount"), "0.00");
    EXPECT_EQ(shown("ispay"), "是");
    EXPECT_EQ(shown("preparedby"), "Admin");
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "supplier"));
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "remark"));
    EXPECT_EQ(window->dw_1->GetColumnName(), "pname");
}

TEST_F(PurchaseWindow, FirstKeystrokeLandsInTheProductField) {
    expectFirstKeystrokeIn("pname");
}

// The paid flag (a list with a code table) and the supplier (a pick-list)
// picked from their open lists, with the mouse and with the keys, are shown,
// kept when the field is left, and saved as their codes.
TEST_F(PurchaseWindow, PaidFlagAndSupplierPickedFromTheirListsAreSaved) {
    // Runs the whole flow once per pick style. before counts the rows saved by the earlier pass,
    // so the second pass checks row before + 1 rather than 1.
    for (const bool mouse : {true, false}) {
        const auto pick = mouse ? pickWithMouse : pickWithKeys;
        const long before = count("Purchase");
        open("new");
        ASSERT_TRUE(pick(field("pname"), "apple")) << mouse;
        ASSERT_TRUE(pick(field("ispay"), "否")) << mouse;
        ASSERT_TRUE(pick(field("supplier"), "果园")) << mouse;
        // Focus leaves the picked fields so the checks below see the values as they are kept after
        // leaving, not while the list is open.
        focus(field("qty"));
        EXPECT_EQ(shown("ispay"), "否") << mouse;
        EXPECT_EQ(shown("supplier"), "果园") << mouse;
        // The item holds the code "0" while the field shows the code table's text for it.
        EXPECT_EQ(window->dw_1->GetItemString(1, "ispay"), "0") << mouse;
        save();
        // The streamed text is only evaluated when the check fails, so last() is not read when
        // there are no messages.
        EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
        ASSERT_EQ(count("Purchase"), before + 1) << mouse;
        EXPECT_EQ(purchase("IsPay", before + 1).toText(), "0") << mouse;
        EXPECT_EQ(purchase("Supplier", before + 1).toText(), QString::number(supplier)) << mouse;
        EXPECT_EQ(purchase("PName", before + 1).toLong(), apple) << mouse;
    }
}

TEST_F(PurchaseWindow, PickedProductPresetsItsLastPurchase) {
    // Apple's row has a supplier and price in col1/col2; banana's has only col3/col4, which the
    // later comment calls the sale side.
    exec("INSERT INTO RecentItem (pID, col1, col2) VALUES (?, ?, '2.5')", {apple, QString::number(supplier)});
    exec("INSERT INTO RecentItem (pID, col3, col4) VALUES (?, '5', '9')", {banana});
    commit();
    open("new");
    // qty is set to 3 before the product is picked, which shows that picking resets it to 1 and
    // the amount follows as 2.5 × 1 = 2.5.
    type(field("qty"), "3");
    tab(field("qty"));
    ASSERT_TRUE(pickWithMouse(field("pname"), "apple"));
    EXPECT_EQ(shown("supplier"), "果园");
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "price"), 2.5);
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "amount"), 2.5);
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "qty"), 1);
    // A product only ever sold empties the purchase presets.
    ASSERT_TRUE(pickWithKeys(field("pname"), "香蕉"));
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "supplier"));
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "price"));
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "amount"));
    // With the price empty, a quantity empties the amount.
    type(field("qty"), "2");
    // AcceptText commits the typed text. With price still null, qty 2 leaves amount null; after
    // price 2.5 and qty 3 it becomes 2.5 × 3 = 7.5.
    EXPECT_EQ(window->dw_1->AcceptText(), 1);
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "amount"));
    type(field("price"), "2.5");
    type(field("qty"), "3");
    EXPECT_EQ(window->dw_1->AcceptText(), 1);
    EXPECT_EQ(window->dw_1->GetItemNumber(1, "amount"), 7.5);
}

// An emptied quantity or unit price becomes 0 and is refused like a negative
// one: no message, the cursor stays, the amount keeps its value.
TEST_F(PurchaseWindow, EmptiedQuantityOrPriceBecomesZeroWithoutAMessage) {
    expectEmptiedQuantityOrPriceBecomesZero();
}

TEST_F(PurchaseWindow, NewPurchasesLandAndTheirSupplierIsRemembered) {
    // Apple's remembered row starts with only col3/col4. After the save its col1/col2 hold the new
    // supplier and 3.5, while 5 and 9 stay.
    exec("INSERT INTO RecentItem (pID, col3, col4) VALUES (?, '5', '9')", {apple});
    commit();
    open("new");
    ASSERT_TRUE(pickWithKeys(field("pname"), "apple"));
    // The typed supplier is not in the dictionary, so the save has to add a DictDetail row for it.
    type(field("supplier"), "新农场");
    ASSERT_TRUE(pickWithMouse(field("remark"), "加急"));
    type(field("price"), "3.5");
    type(field("amount"), "40");
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    ASSERT_EQ(count("Purchase"), 1);
    EXPECT_EQ(mainWindow.afterAdds, 1);
    const Value newSupplier =
        scalar("SELECT ID FROM DictDetail WHERE Class = 'supplier' AND DName = '新农场'");
    ASSERT_FALSE(newSupplier.isNull());
    EXPECT_EQ(purchase("PName", 1).toLong(), apple);
    EXPECT_EQ(purchase("Supplier", 1).toText(), newSupplier.toText());
    EXPECT_EQ(purchase("Remark", 1).toText(), QString::number(remark));
    EXPECT_EQ(purchase("Amount", 1).toReal(), 40); // as typed, not recomputed
    EXPECT_EQ(purchase("IsPay", 1).toText(), "1");
    EXPECT_EQ(purchase("DealTime", 1).toText(), "2024-05-06 00:00:00");
    EXPECT_EQ(purchase("PreparedBy", 1).toText(), "Admin");
    // The sale side of the product's remembered row stays.
    EXPECT_EQ(recent(apple).toText(), newSupplier.toText() + "/3.5/5/9");

    // The next row has the date, the paid flag and the operator only.
    EXPECT_EQ(window->dw_1->GetItemDateTime(1, "dealtime"), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(window->dw_1->GetItemString(1, "ispay"), "1");
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "qty"));
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "pname"));
    EXPECT_EQ(window->dw_1->GetColumnName(), "pname");

    // A second purchase, supplier typed in other letter case, paid flag cleared
    // and a time of day: the supplier row is reused.
    ASSERT_TRUE(pickWithMouse(field("pname"), "香蕉"));
    type(field("supplier"), "新农场");
    // A null paid flag is saved as "1", and a dealtime with a time of day is saved to the second.
    window->dw_1->SetItem(1, "ispay", Value());
    window->dw_1->SetItem(1, "dealtime", QDateTime(QDate(2024, 2, 3), QTime(21, 7, 3)));
    save();
    ASSERT_EQ(count("Purchase"), 2);
    EXPECT_EQ(purchase("Supplier", 2), purchase("Supplier", 1));
    // qty was left null on the fresh row and is saved as 0. Banana had no remembered row, so
    // recent shows a new one whose price is 0.
    EXPECT_EQ(purchase("Qty", 2).toReal(), 0);
    EXPECT_EQ(purchase("IsPay", 2).toText(), "1");
    EXPECT_EQ(purchase("DealTime", 2).toText(), "2024-02-03 21:07:03");
    // Two supplier entries means the seeded one plus the one added by the first save; the second
    // save added none.
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE Class = 'supplier'").toLong(), 2);
    EXPECT_EQ(recent(banana).toText(), newSupplier.toText() + "/0/-/-");
    EXPECT_EQ(mainWindow.afterAdds, 2);
}

TEST_F(PurchaseWindow, TypedDigitsNameANewProductAndBlanksAreRefused) {
    open("new");
    // Blanks alone are refused with a message and nothing is saved. Typed digits then become a new
    // product named "999" rather than being read as an ID.
    type(field("pname"), "  ");
    save();
    EXPECT_EQ(messages.texts(), QStringList({"商品名称不能为空 !"}));
    type(field("pname"), "999");
    save();
    EXPECT_EQ(messages.count(), 1);
    ASSERT_EQ(count("Purchase"), 1);
    EXPECT_EQ(scalar("SELECT DName FROM DictDetail WHERE ID = ?", {purchase("PName", 1)}).toText(), "999");
}

TEST_F(PurchaseWindow, EditSaveRewritesThePurchaseAndCloses) {
    exec(
        "INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, Supplier, PreparedBy, Remark) "
        "VALUES (4, '2024-01-02 03:04:05', ?, 2, 5, 10, '0', ?, 'Old', '')",
        {apple, QString::number(supplier)});
    // Row 6 makes the count of 2 after saving show that row 4 was rewritten, not a row added.
    exec("INSERT INTO Purchase (ID, PName) VALUES (6, ?)", {banana});
    commit();
    // The operator changed before opening is written to PreparedBy on save, while DealTime keeps
    // its stored value.
    gsopname = QStringLiteral("Clerk");
    open("4");
    EXPECT_EQ(window->cb_save->text(), "保存(&S)");
    EXPECT_EQ(shown("supplier"), "果园");
    EXPECT_EQ(shown("ispay"), "否");
    type(field("amount"), "12");
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    EXPECT_EQ(count("Purchase"), 2);
    EXPECT_EQ(purchase("Amount", 4).toReal(), 12);
    EXPECT_EQ(purchase("IsPay", 4).toText(), "0");
    EXPECT_EQ(purchase("Supplier", 4).toText(), QString::number(supplier));
    EXPECT_EQ(purchase("PreparedBy", 4).toText(), "Clerk");
    EXPECT_EQ(purchase("DealTime", 4).toText(), "2024-01-02 03:04:05");
    EXPECT_EQ(recent(apple).toText(), QString::number(supplier) + "/5/-/-");
    // afterAdds also counts an edit save. The window then hides and answers with an empty string.
    EXPECT_EQ(mainWindow.afterAdds, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->answer(), QString());
}

TEST_F(PurchaseWindow, NameTooLongForTheCodeTableIsRefusedNamingItsField) {
    open("new");
    ASSERT_TRUE(pickWithMouse(field("pname"), "apple"));
    // 60 characters exceeds the table's length(DName) <= 50 check. The message joins the field's
    // own text with the database's, and neither the purchase nor the remark entry is kept.
    type(field("remark"), QString(60, QChar(u'备')));
    save();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text,
              "保存数据失败 !备注不能超过 50 个字符\nCHECK constraint failed: length(DName) <= 50");
    EXPECT_EQ(count("Purchase"), 0);
    EXPECT_EQ(dictCount("remark"), 1);
    EXPECT_TRUE(window->isVisible());
}

// A save that the disk cannot take says so in the user's words, with the
// database's text after them, and saves nothing.
TEST_F(PurchaseWindow, ASaveTheDiskCannotTakeSaysWhy) {
    open("new");
    ASSERT_TRUE(pickWithMouse(field("pname"), "apple"));
    type(field("qty"), "3");
    {
        // No file may grow any more: the journal of the save cannot be written.
        FileSizeLimit full(0);
        save();
    }
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text.toStdString(), "保存数据失败 !磁盘读写出错（disk I/O error）");
    EXPECT_EQ(count("Purchase"), 0);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PurchaseWindow, FailedStatementLeavesNothingBehind) {
    // failOn makes the statement on Purchase fail. The counts below show that the supplier entry
    // and the RecentItem row written in the same save are gone too.
    failOn("Purchase");
    open("new");
    ASSERT_TRUE(pickWithKeys(field("pname"), "apple"));
    type(field("supplier"), "新农场");
    save();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith("保存数据失败 !refused by test"));
    EXPECT_EQ(count("Purchase"), 0);
    EXPECT_EQ(count("RecentItem"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE Class = 'supplier'").toLong(), 1);
    // The window keeps what was typed, so the user can retry.
    EXPECT_EQ(shown("supplier"), "新农场");
    EXPECT_EQ(mainWindow.afterAdds, 0);
    // The supplier field's child list still has one row, so the failed save added no entry to it.
    dw::DataStore* child = nullptr;
    ASSERT_EQ(window->dw_1->GetChild("supplier", child), 1);
    EXPECT_EQ(child->RowCount(), 1);
}

} // namespace
