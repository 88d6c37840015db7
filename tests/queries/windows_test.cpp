/*
 * Drives the four query windows through the fixture as a user would: opening them with a
 * parameter, typing, tabbing, clicking OK or leaving, and reading the condition text each window
 * answers with. The tests check the defaults, the protect and colour state of the dates, and how a
 * non-numeric bound becomes zero. They also check the rows each pick-list reads at open, and how
 * the client window turns a typed name into a condition.
 */
#include "queries/w_query_analyse.h"
#include "queries/w_query_client.h"
#include "queries/w_query_purchase.h"
#include "queries/w_query_stock.h"

#include "tests/queries/queries_fixture.h"

#include "platform/dw/views/freeform_view.h"

#include <QCheckBox>

namespace {

using PurchaseWindow = QueryFixture<queries::w_query_purchase>;
using StockWindow = QueryFixture<queries::w_query_stock>;
using AnalyseWindow = QueryFixture<queries::w_query_analyse>;
using ClientWindow = QueryFixture<queries::w_query_client>;

// The text a field shows: the current text of a drop-down or the text of a line edit, and an empty
// string for any other widget, such as a check box.
QString shownText(QWidget* w) {
    if (auto* box = qobject_cast<QComboBox*>(w))
        return box->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    return {};
}

TEST_F(PurchaseWindow, OpensWithTheFormAndDefaultsOfItsParameter) {
    // "a" and "b" choose the purchase and sale forms; "A" and an empty parameter both get the
    // purchase form, but with an empty supplier field where "a" shows 全部.
    const struct {
        const char* parameter;
        const char* title;
        const char* form;
        const char* supplier; ///< nullptr: the form has no supplier field
    } cases[] = {{"a", "进货查询", "d_purchase_q", "全部"},
                 {"b", "卖出查询", "d_sale_q", nullptr},
                 {"A", "进货查询", "d_purchase_q", ""},
                 {"", "进货查询", "d_purchase_q", ""}};
    // Each pass reopens the window; open replaces the window the fixture held, destroying the
    // previous one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        open(QString::fromLatin1(c.parameter));
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window->dw_1->DataObject(), QString::fromLatin1(c.form));
        // Both dates derive from the fixture's fixed today, 2024-05-06: the first of its month and
        // the day itself.
        EXPECT_EQ(shownText(field("f_date1")), QStringLiteral("2024-05-01"));
        EXPECT_EQ(shownText(field("f_date2")), QStringLiteral("2024-05-06"));
        EXPECT_EQ(shownText(field("f_pname")), QStringLiteral("全部"));
        EXPECT_EQ(shownText(field("f_preparedby")), QStringLiteral("全部"));
        EXPECT_EQ(shownText(field("f_qty2")), QStringLiteral("0"));
        EXPECT_FALSE(qobject_cast<QCheckBox*>(field("f_checkdate"))->isChecked());
        // The purchase form has supplier and paid fields and no status; the sale form, whose
        // supplier entry is null, has status and user fields instead.
        if (c.supplier) {
            EXPECT_EQ(shownText(field("f_supplier")), QString::fromUtf8(c.supplier));
            EXPECT_EQ(shownText(field("f_ispay")), QString());
            EXPECT_EQ(field("f_status"), nullptr);
        } else {
            EXPECT_EQ(shownText(field("f_status")), QStringLiteral("全部"));
            EXPECT_EQ(shownText(field("f_username")), QStringLiteral("全部"));
            EXPECT_EQ(field("f_supplier"), nullptr);
            EXPECT_EQ(field("f_ispay"), nullptr);
        }
        // The buttons come first in the tab order: OK holds the focus.
        EXPECT_TRUE(window->cb_ok->hasFocus());
    }
}

TEST_F(PurchaseWindow, EveryWayOutButOkAnswersCancel) {
    open(QStringLiteral("a"));
    // Esc on the window closes it and answers cancel.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->answer(), QStringLiteral("cancel"));

    open(QStringLiteral("a"));
    window->close(); // the close box
    EXPECT_EQ(window->answer(), QStringLiteral("cancel"));

    open(QStringLiteral("b"));
    QTest::mouseClick(window->cb_quit, Qt::LeftButton);
    EXPECT_EQ(window->answer(), QStringLiteral("cancel"));

    open(QStringLiteral("b"));
    // Return on the focused widget, which is OK right after opening, closes the window with the
    // bare condition, since no default restricts anything.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->answer(), QStringLiteral("1=1"));
}

TEST_F(PurchaseWindow, ThePeriodSwitchFreesAndLocksBothDates) {
    open(QStringLiteral("b"));
    auto* box = qobject_cast<QCheckBox*>(field("f_checkdate"));
    ASSERT_NE(box, nullptr);
    auto state = [&] {
        return window->dw_1->Describe(
            QStringLiteral("f_date1.protect f_date1.background.color f_date2.protect "
                           "f_date2.background.color"));
    };
    // The values as Describe returns them, one per line in the order asked; the locked pair is
    // compared here and the unlocked pair after the click.
    EXPECT_EQ(state(), QStringLiteral("1\n67108864\n1\n67108864"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    // Checking the switch stores "1" in its column.
    EXPECT_EQ(window->dw_1->GetItemString(1, "f_checkdate"), QStringLiteral("1"));
    EXPECT_EQ(state(), QStringLiteral("0\n16777215\n0\n16777215"));
    EXPECT_FALSE(lineOf(field("f_date1"))->isReadOnly());

    // Eight digits, year then month then day, taken on Tab: 20240301 becomes 2024-03-01.
    type(field("f_date1"), QStringLiteral("20240301"));
    tab(field("f_date1"));
    EXPECT_EQ(window->dw_1->GetItemDateTime(1, "f_date1").date(), QDate(2024, 3, 1));

    // An impossible date is dropped without a message.
    type(field("f_date1"), QStringLiteral("20241340"));
    tab(field("f_date1"));
    EXPECT_EQ(window->dw_1->GetItemDateTime(1, "f_date1").date(), QDate(2024, 3, 1));

    // Locking again keeps the date typed while the fields were free.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_EQ(state(), QStringLiteral("1\n67108864\n1\n67108864"));
    EXPECT_TRUE(lineOf(field("f_date1"))->isReadOnly());
    EXPECT_EQ(window->dw_1->GetItemDateTime(1, "f_date1").date(), QDate(2024, 3, 1));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(PurchaseWindow, ABoundThatIsNoNumberBecomesZeroWithoutAMessage) {
    open(QStringLiteral("a"));
    // Letters, an empty entry and blanks each turn the bound back from the 7 set before to 0,
    // shown as "0" in the line.
    for (const char* entry : {"abc", "", "   "}) {
        SCOPED_TRACE(entry);
        window->dw_1->SetItem(1, "f_qty2", 7.0);
        type(field("f_qty2"), QString::fromLatin1(entry));
        tab(field("f_qty2"));
        EXPECT_EQ(window->dw_1->GetItemDecimal(1, "f_qty2"), 0);
        EXPECT_EQ(lineOf(field("f_qty2"))->text(), QStringLiteral("0"));
        EXPECT_EQ(messages.count(), 0);
    }
    // With 12.5 taken, the answer bounds qty from the lower bound's 0 up to 12.5.
    type(field("f_qty2"), QStringLiteral("12.5"));
    tab(field("f_qty2"));
    EXPECT_EQ(window->dw_1->GetItemDecimal(1, "f_qty2"), 12.5);
    QTest::mouseClick(window->cb_ok, Qt::LeftButton);
    EXPECT_EQ(window->answer(), QStringLiteral("1=1 and qty >= 0 and qty <= 12.5"));
}

// OK and every close take the bound being typed first.
TEST_F(PurchaseWindow, OkAndCloseTakeTheBoundBeingTyped) {
    open(QStringLiteral("a"));
    // Typed but not tabbed out: the click on OK still takes 12.5 into the answer.
    type(field("f_qty2"), QStringLiteral("12.5"));
    QTest::mouseClick(window->cb_ok, Qt::LeftButton);
    EXPECT_EQ(window->answer(), QStringLiteral("1=1 and qty >= 0 and qty <= 12.5"));

    // A bound the form refuses becomes 0, and OK answers with it.
    open(QStringLiteral("a"));
    window->dw_1->SetItem(1, "f_qty2", 7.0);
    type(field("f_qty2"), QStringLiteral("abc"));
    // "abc" becomes 0, and with the upper bound at 0 no qty range is added, so the answer is only
    // "1=1".
    QTest::mouseClick(window->cb_ok, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->answer(), QStringLiteral("1=1"));
    EXPECT_EQ(messages.count(), 0);

    open(QStringLiteral("a"));
    type(field("f_qty2"), QStringLiteral("8"));
    // Esc in the line still commits the typed 8 to the form before the window answers cancel.
    QTest::keyClick(lineOf(field("f_qty2")), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->answer(), QStringLiteral("cancel"));
    EXPECT_EQ(window->dw_1->GetItemDecimal(1, "f_qty2"), 8);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(PurchaseWindow, ThePickListsHoldTheirClassAndTheAllRows) {
    // A remark class and an extra row of class "All" coded 5, added to the fixture's codes.
    addDict("remark", 1, "加急");
    addDict("All", 5, "其他");
    commit();
    open(QStringLiteral("b"));
    // Each code-table list is read while the window opens, before any field is used.
    for (const auto& [column, rows] : {std::pair{"f_pname", 4}, std::pair{"f_status", 3},
                                       std::pair{"f_username", 3}, std::pair{"f_remark", 3}}) {
        dw::DataStore* child = nullptr;
        ASSERT_EQ(window->dw_1->GetChild(QString::fromLatin1(column), child), 1);
        EXPECT_EQ(child->RowCount(), rows) << column;
    }
    // Rows go by code: 全部 (1), then 苹果 (2) and 香蕉 (3), then 其他 (5).
    EXPECT_EQ(listed(field("f_pname")), (QStringList{"全部", "苹果", "香蕉", "其他"}));
    EXPECT_EQ(listed(field("f_status")), (QStringList{"全部", "已付款", "其他"}));
    EXPECT_EQ(listed(field("f_username")), (QStringList{"全部", "tom", "其他"}));
    EXPECT_EQ(listed(field("f_remark")), (QStringList{"全部", "加急", "其他"}));
    // The operator list has no 全部 row; the delivered database holds the single operator Admin.
    EXPECT_EQ(listed(field("f_preparedby")), (QStringList{"Admin"}));
    // Read once: a list opened again shows what it read, without reading anew.
    addDict("username", 2, "jerry");
    commit();
    EXPECT_EQ(listed(field("f_username")), (QStringList{"全部", "tom", "其他"}));
    EXPECT_EQ(messages.count(), 0);

    // Picking "苹果" from the list stores its ID; "全部" the all-ID.
    ASSERT_TRUE(choose(field("f_pname"), QStringLiteral("苹果")));
    ASSERT_TRUE(choose(field("f_status"), QStringLiteral("全部")));
    EXPECT_EQ(window->dw_1->GetItemString(1, "f_status"), QStringLiteral("1"));
    QTest::mouseClick(window->cb_ok, Qt::LeftButton);
    EXPECT_EQ(window->answer(), QStringLiteral("1=1 and pname = 12 "));
}

TEST_F(PurchaseWindow, TheOperatorFieldKeepsAWholeLongName) {
    const QString name = QStringLiteral("操作员").repeated(16); // 48 characters
    exec(QStringLiteral("INSERT INTO Operators (OpName, AutoLogin, Flag) VALUES (?, 0, '1')"), {name});
    commit();
    open(QStringLiteral("a"));
    // The whole 48-character name is chosen, stored, and reaches the answer quoted and
    // unshortened.
    ASSERT_TRUE(choose(field("f_preparedby"), name));
    EXPECT_EQ(window->dw_1->GetItemString(1, "f_preparedby"), name);
    QTest::mouseClick(window->cb_ok, Qt::LeftButton);
    EXPECT_EQ(window->answer(), QStringLiteral("1=1 and preparedby = '%1' ").arg(name));
}

TEST_F(StockWindow, OnlyTheProductListIsReadAndItsAllEntryRestrictsNothing) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("库存余量查询"));
    dw::DataStore* child = nullptr;
    // The product list holds its two products and the 全部 row; choosing 全部 adds no product clause
    // to the answer.
    ASSERT_EQ(window->dw_1->GetChild(QStringLiteral("f_pname"), child), 1);
    ASSERT_TRUE(choose(field("f_pname"), QStringLiteral("全部")));
    EXPECT_EQ(child->RowCount(), 3);
    // With stock2 at 5 the answer bounds Stock from 0 up to 5.
    type(field("stock2"), QStringLiteral("5"));
    QTest::mouseClick(window->cb_ok, Qt::LeftButton);
    EXPECT_EQ(window->answer(), QStringLiteral("1=1 AND Stock >= 0 AND Stock <= 5"));
}

/// A class name that finds a column without a pick-list: the column is
/// reported, the others are read all the same.
struct StockWithAnOddClass : queries::w_query_stock {
    // Replaces the class names wf_retrieve_dddw reads; the first is the one expected to be
    // reported, the second is the product list's class.
    StockWithAnOddClass() { m_classNames = {QStringLiteral("ty1"), QStringLiteral("pname")}; }
};

TEST_F(StockWindow, AColumnWithoutAPickListIsReported) {
    StockWithAnOddClass odd;
    dw::DataStore* products = nullptr;
    ASSERT_EQ(odd.dw_1->GetChild(QStringLiteral("f_pname"), products), 1);
    // Emptied first, so the three rows counted below come from the call and not from the window's
    // opening.
    products->Reset();
    // Only messages raised by the call below are counted.
    messages.clear();
    odd.wf_retrieve_dddw(odd.dw_1);
    ASSERT_EQ(messages.count(), 2) << "pqty1 and sqty1 lose \"pq\" and \"sq\" alike";
    EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
    EXPECT_EQ(messages.last().text, QStringLiteral("获取帮助数据错误!"));
    // The list the window has is read all the same.
    EXPECT_EQ(products->RowCount(), 3);
    // Shown so the drop-down can open and list what the call read.
    odd.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&odd));
    EXPECT_EQ(listed(odd.dw_1->editorWidget(QStringLiteral("f_pname"))).size(), 3);
}

TEST_F(AnalyseWindow, TheProductListHoldsProductsOnly) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("利润分析查询"));
    auto* box = qobject_cast<QComboBox*>(field("f_pname"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("全部"));
    // The list shows only the two products, without the 全部 row, yet 全部 stays the current text
    // before and after the list opens.
    EXPECT_EQ(listed(box), (QStringList{"苹果", "香蕉"}));
    EXPECT_EQ(box->currentText(), QStringLiteral("全部"));
    // Tab order: the average purchase price before the sold quantity.
    std::vector<QString> order;
    // Collects the column names in tab-chain order; positions 1 and 3 are checked, counting from
    // 0.
    for (dw::CellEditor* e : window->dw_1->freeFormView()->tabChain())
        order.push_back(e->columnName());
    EXPECT_EQ(order[1], QStringLiteral("pprice1"));
    EXPECT_EQ(order[3], QStringLiteral("sqty1"));
}

TEST_F(ClientWindow, ATypedNameIsLookedUpWithoutMakingACode) {
    const struct {
        const char* typed;
        const char* answer;
    } cases[] = {
        {"tom", "1=1 AND UserName = '30' "}, // the entry's own text: as picked
        {"TOM", "1=1 AND UserName = '30' "}, // names compare without case
        {"jerry", "1=1 AND 1=0 "},           // no such name: no client matches
        {"30", "1=1 AND 1=0 "},              // digits typed are a name, not an ID
    };
    // The DictDetail row count before any typing, to show that no typed name adds a code row.
    const auto codes = count(QStringLiteral("DictDetail"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case opens a fresh window, so no typed name carries over to the next.
        open();
        type(field("f_username"), QString::fromLatin1(c.typed));
        QTest::mouseClick(window->cb_ok, Qt::LeftButton);
        EXPECT_EQ(window->answer(), QString::fromUtf8(c.answer));
    }
    EXPECT_EQ(count(QStringLiteral("DictDetail")), codes);
}

TEST_F(ClientWindow, TypingGoesIntoTheMemberNameOnceTheFormHasTheFocus) {
    open();
    ASSERT_TRUE(window->cb_ok->hasFocus());
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab); // to the cancel button
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab); // into the form
    EXPECT_TRUE(lineOf(field("f_username"))->hasFocus());
}

TEST_F(ClientWindow, OpensWithBothCodedFieldsAtAllAndTheMemberNameCurrent) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("买家客户查询"));
    EXPECT_EQ(shownText(field("f_username")), QStringLiteral("全部"));
    EXPECT_EQ(shownText(field("f_consignee")), QStringLiteral("全部"));
    EXPECT_EQ(window->dw_1->GetColumnName(), QStringLiteral("f_username"));
    // The QQ field starts null, not as an empty string.
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "f_qq"));
}

} // namespace
