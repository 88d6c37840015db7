/*
 * Checks what the grid model of a sales-list DataWindow shows: header, cell text after display
 * formats and code tables, row colours, editability and the totals line. It also checks how each
 * of these follows store operations. SetUp builds the fixture's sale list, fills the pname
 * drop-down's pick list from the database and reads three rows. The helpers read model cells,
 * header captions and the totals line's texts. GridTotalsTest adds summary computes so that
 * inserts, sorts, moves and edits change the totals line; both table-driven tests restore the
 * database and the view to a known state before each case.
 */
#include "tests/platform/dw/views/views_fixture.h"

#include "platform/dw/views/grid_model.h"
#include "platform/dw/views/grid_view.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <functional>

using dw::DataWindow;

namespace {

class GridTest : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        control = std::make_unique<DataWindow>();
        control->setDefinition(saleList());
        control->SetTransObject(trans);
        // The pick list maps product codes to names for the pname column; with an empty list the
        // cells show raw codes, as the list-emptied case below shows.
        fillPickList(*control, "pname", "pname", trans);
        ASSERT_EQ(control->Retrieve(), 3);
    }

    QAbstractItemModel* model() const { return control->gridTable()->model(); }
    // Returns the display text of a model cell, with 0-based row and column.
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    QStringList header() const {
        QStringList h;
        for (int c = 0; c < model()->columnCount(); ++c)
            h << model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }
    // Returns one text per model column, in the same order as the header.
    QStringList totals() const { return control->gridView()->totals()->texts(); }

    std::unique_ptr<DataWindow> control;
};

TEST_F(GridTest, HeaderShowsRowNumberAndCaptionsInPlaceOrder) {
    // Model column 0 is the row-number column; the rest follow the columns' places.
    EXPECT_EQ(header(),
              (QStringList{"序号", "商品名称", "数量", "单价", "支付金额", "订单付款时间 ", "是否手机订单"}));
}

TEST_F(GridTest, AColumnWithoutItsOwnCaptionTakesTheHeaderTextAboveIt) {
    // A caption named otherwise than "<column>_t" ("client_qty_t") stands at
    // the column's x and heads it.
    dw::DataWindowDefinition d = saleList();
    // columns[1] (qty) loses its own label, so its header must come from the new text placed at
    // its x.
    d.columns[1].label.clear();
    d.texts.append(text("client_qty_t", dw::Band::Header, "件数", d.columns[1].x));
    control->setDefinition(d);
    EXPECT_EQ(header(),
              (QStringList{"序号", "商品名称", "件数", "单价", "支付金额", "订单付款时间 ", "是否手机订单"}));
}

TEST_F(GridTest, CellsUseDisplayFormatsCodeTablesAndPickListNames) {
    // Sorted by payment time, latest first: sale 3, 2, 1.
    struct Case {
        int row;
        int column;
        const char* text;
    };
    // Row 0 is sale 3 (梨, qty 1, price 1000), row 1 is sale 2 (香蕉, qty 1234, price 2.25, amount
    // 2776.50) and row 2 is sale 1 (苹果, qty 3, price 12.50).
    const Case cases[] = {
        {0, 0, "1"},
        {1, 0, "2"},
        {2, 0, "3"}, // row numbers
        {0, 1, "梨"},
        {1, 1, "香蕉"},
        {2, 1, "苹果"}, // drop-down display column
        {1, 2, "1,234"},
        {2, 2, "3"}, // "#,##0"
        {0, 3, "1,000.00"},
        {1, 3, "2.25"},
        {2, 3, "12.50"},               // "#,##0.00"
        {1, 4, "2,776.50"},            // "#,##0.00"
        {2, 5, "2024-03-05 14:07:09"}, // "[shortdate] [time]"
        {0, 6, "是"},
        {1, 6, ""}, // code table
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
}

TEST_F(GridTest, TotalsLineSumsTheRowsShownAndStandsUnderItsColumns) {
    // 1 + 1234 + 3 = 1238 and 1000 + 2776.5 + 37.5 = 3814; the other columns have no total.
    EXPECT_EQ(totals(), (QStringList{"", "合计", "1,238", "", "3,814.00", "", ""}));
    // qty < 100 keeps sales 3 and 1, so the quantities sum to 1 + 3 = 4 and the amounts to 1000 +
    // 37.5 = 1037.50.
    ASSERT_EQ(control->SetFilter(QStringLiteral("qty < 100")), 1);
    ASSERT_EQ(control->Filter(), 1);
    EXPECT_EQ(model()->rowCount(), 2);
    // Row numbers run over the remaining rows; totals cover only them.
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(1, 0), "2");
    EXPECT_EQ(cell(1, 1), "苹果");
    EXPECT_EQ(totals(), (QStringList{"", "合计", "4", "", "1,037.50", "", ""}));
}

TEST_F(GridTest, RowsAlternateTwoLightColoursAndTheCurrentRowIsHighlighted) {
    // Non-current rows alternate by their 1-based number: odd rows get the grey-blue colour and
    // even rows white.
    const QColor odd(243, 244, 248), even(255, 255, 255), current(205, 206, 209);
    ASSERT_EQ(control->GetRow(), 1);
    EXPECT_EQ(model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), current);
    EXPECT_EQ(model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), even);
    EXPECT_EQ(model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), odd);
    // Moving the current row to 2 gives row 1 back its odd-row colour and highlights model row 1.
    ASSERT_EQ(control->SetRow(2), 1);
    EXPECT_EQ(model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), odd);
    EXPECT_EQ(model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), current);
}

TEST_F(GridTest, TextColourFollowsTheColumnsExpression) {
    dw::DataWindowDefinition def = saleList();
    // Model row 1 (香蕉, qty 1234) passes qty > 100 and turns red, while row 0 (qty 1) stays black.
    def.columns[1].colorExpr = QStringLiteral("if( qty > 100, RGB(255,0,0), RGB(0,0,0) )");
    // computes[0] gets the same expression and drives model column 0, which turns red on the same
    // row.
    def.computes[0].colorExpr = def.columns[1].colorExpr;
    control->setDefinition(def);
    control->SetTransObject(trans);
    fillPickList(*control, "pname", "pname", trans);
    control->Retrieve();
    EXPECT_EQ(model()->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
}

TEST_F(GridTest, SelectRowHighlightsOnlyTheChosenRows) {
    // SelectRow(0, false) clears every selection before one row is chosen.
    ASSERT_EQ(control->SelectRow(0, false), 1);
    ASSERT_EQ(control->SelectRow(3, true), 1);
    EXPECT_TRUE(control->IsSelected(3));
    EXPECT_FALSE(control->IsSelected(1));
    // GetSelectedRow(n) returns the first selected row after n, or 0 when there is none.
    EXPECT_EQ(control->GetSelectedRow(0), 3);
    // A selected row gets its own background instead of the odd-row colour row 3 would have, plus
    // white text.
    const QColor selected = model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>();
    EXPECT_NE(selected, QColor(243, 244, 248));
    EXPECT_EQ(model()->index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    ASSERT_EQ(control->SelectRow(0, false), 1);
    EXPECT_EQ(control->GetSelectedRow(0), 0);
    // A new read forgets the selection.
    control->SelectRow(2, true);
    control->Retrieve();
    EXPECT_EQ(control->GetSelectedRow(0), 0);
}

TEST_F(GridTest, ReadOnlyGridTakesNoInput) {
    dw::DataWindowDefinition def = saleList();
    // columns[1] is qty at model column 2; pname at model column 1 keeps tab order 0 and stays
    // read-only.
    def.columns[1].tabOrder = 10;
    control->setDefinition(def);
    control->SetTransObject(trans);
    control->Retrieve();
    EXPECT_TRUE(model()->index(0, 2).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(model()->index(0, 1).flags() & Qt::ItemIsEditable); // tab order 0
    control->setReadOnly(true);
    EXPECT_FALSE(model()->index(0, 2).flags() & Qt::ItemIsEditable);
}

TEST_F(GridTest, ModelKeepsItsContractThroughStoreOperations) {
    // In fatal mode the tester stops the run as soon as any signal the model emits during these
    // operations breaks the item-model contract.
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // InsertRow(0) appends a row and returns its 1-based number.
    const long row = control->InsertRow(0);
    ASSERT_GT(row, 0);
    control->SetItem(row, "qty", 2.0);
    control->SetItem(row, "pname", 11);
    EXPECT_EQ(model()->rowCount(), 4);
    control->SetSort(QStringLiteral("qty A"));
    control->Sort();
    control->SetFilter(QStringLiteral("qty > 1"));
    control->Filter();
    control->DeleteRow(1);
    control->SetRow(1);
    control->Retrieve();
    control->Reset();
    EXPECT_EQ(model()->rowCount(), 0);
    // After Reset the qty total shows 0 rather than an empty text.
    EXPECT_EQ(totals()[2], "0");
}

TEST_F(GridTest, PickListColumnFollowsEveryChangeOfItsList) {
    // Rows by payment time, latest first: products 13 (梨), 12 (香蕉), 11 (苹果).
    dw::DataStore* list = nullptr;
    ASSERT_EQ(control->GetChild(QStringLiteral("pname"), list), 1);
    // Finds the list row holding a given code by searching all of the list's rows.
    auto rowOf = [&](int id) { return list->Find(QStringLiteral("id = %1").arg(id), 1, list->RowCount()); };
    struct Case {
        const char* change;
        std::function<void()> apply;
        QStringList expected;
    };
    // Each case shows which list entry a row's code resolves to: the first entry with a matching
    // id wins, and with no match the raw code is shown, so code 14 leaves sale 3 showing 13.
    const Case cases[] = {
        {"name changed in the list",
         [&] { list->SetItem(rowOf(12), "dname", QStringLiteral("芭蕉")); },
         {"梨", "芭蕉", "苹果"}},
        {"code changed in the list", [&] { list->SetItem(rowOf(13), "id", 14); }, {"13", "香蕉", "苹果"}},
        {"entry deleted from the list", [&] { list->DeleteRow(rowOf(13)); }, {"13", "香蕉", "苹果"}},
        {"entry inserted before the old one",
         [&] {
             // InsertRow(1) puts the new 雪梨 entry first, so it wins over the old entry with id 13.
             const long row = list->InsertRow(1);
             list->SetItem(row, "id", 13);
             list->SetItem(row, "dname", QStringLiteral("雪梨"));
         },
         {"雪梨", "香蕉", "苹果"}},
        {"entry added after the old one",
         [&] {
             // InsertRow(0) appends, so the old 梨 entry is still found first.
             const long row = list->InsertRow(0);
             list->SetItem(row, "id", 13);
             list->SetItem(row, "dname", QStringLiteral("雪梨"));
         },
         {"梨", "香蕉", "苹果"}},
        {"list filtered",
         [&] {
             // Filtering id 12 out leaves 香蕉's row showing its raw code 12.
             list->SetFilter(QStringLiteral("id <> 12"));
             list->Filter();
         },
         {"梨", "12", "苹果"}},
        {"list emptied", [&] { list->Reset(); }, {"13", "12", "11"}},
        {"list read again after the database changed",
         [&] {
             // Only the list is read again here, not the grid, yet the grid shows the new name.
             ASSERT_EQ(trans.Execute(QStringLiteral("UPDATE DictDetail SET DName = '鸭梨' WHERE ID = 13")),
                       0);
             ASSERT_EQ(trans.Commit(), 0);
             list->Retrieve(QStringLiteral("pname"));
         },
         {"鸭梨", "香蕉", "苹果"}},
        {"row's code changed", [&] { control->SetItem(1, "pname", 11); }, {"苹果", "香蕉", "苹果"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case restores the name 梨, clears the list's filter and reads both list and grid
        // again, then checks the starting names before applying its change.
        ASSERT_EQ(trans.Execute(QStringLiteral("UPDATE DictDetail SET DName = '梨' WHERE ID = 13")), 0);
        ASSERT_EQ(trans.Commit(), 0);
        list->SetFilter(QString());
        ASSERT_EQ(list->Retrieve(QStringLiteral("pname")), 3);
        ASSERT_EQ(control->Retrieve(), 3);
        ASSERT_EQ((QStringList{cell(0, 1), cell(1, 1), cell(2, 1)}), (QStringList{"梨", "香蕉", "苹果"}));
        c.apply();
        EXPECT_EQ((QStringList{cell(0, 1), cell(1, 1), cell(2, 1)}), c.expected);
    }
}

/// The sales list with more totals: the current row's quantity under the price,
/// the number of rows under the time and the first row's quantity in the last
/// column, so that inserts, sorts and moves show in the totals line too.
class GridTotalsTest : public GridTest {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        dw::DataWindowDefinition d = saleList();
        // qty becomes editable for the typed-entry test.
        d.columns[1].tabOrder = 10;
        // current_qty sums qty only where getrow() equals the current row, so it shows the current
        // row's quantity; its x places it under the price column.
        d.computes.append(computed("current_qty", dw::Band::Summary,
                                   "sum(if(getrow() = currentrow(), qty, 0))", "#,##0", d.columns[2].x + 5,
                                   416));
        d.computes.append(
            computed("row_count", dw::Band::Summary, "count(getrow())", "#,##0", d.columns[4].x + 5, 640));
        // first_qty does the same for row 1, so sorts and inserts before the first row change it.
        d.computes.append(computed("first_qty", dw::Band::Summary, "sum(if(getrow() = 1, qty, 0))", "#,##0",
                                   d.columns[5].x + 5, 398));
        control = std::make_unique<DataWindow>();
        control->setDefinition(d);
        control->SetTransObject(trans);
        fillPickList(*control, "pname", "pname", trans);
        ASSERT_EQ(control->Retrieve(), 3);
    }

    /// Quantity, current row's quantity, amount, rows, first row's quantity.
    static QStringList line(const char* qty, const char* current, const char* amount, const char* rows,
                            const char* first) {
        // The row-number column's total is blank and the product column shows the 合计 caption.
        return {"",
                "合计",
                QString::fromUtf8(qty),
                QString::fromUtf8(current),
                QString::fromUtf8(amount),
                QString::fromUtf8(rows),
                QString::fromUtf8(first)};
    }
};

TEST_F(GridTotalsTest, TotalsLineFollowsEveryKindOfChangeOfTheRows) {
    // Rows by payment time, latest first: quantities 1, 1234, 3; amounts 1000,
    // 2776.5, 37.5. Each change starts from a fresh read, after the totals line
    // has been shown once. The current row stays with its sale through inserts
    // and sorts.
    struct Case {
        const char* change;
        std::function<void()> apply;
        QStringList expected;
    };
    // SetItem of 34 on row 2 gives 1 + 34 + 3 = 38. Inserting before row 1 puts an empty row
    // first, so first_qty drops to 0 while the current row stays on sale 3. Filling an appended
    // row adds 5 and 12.5, giving 1243 and 3826.50, and deleting row 2 (香蕉) leaves 4 and 1037.50.
    // Sorting by qty descending puts 1234 first, and compute_1's sum(qty * 2) doubles 1238 to
    // 2476.
    const Case cases[] = {
        {"SetItem on a middle row", [&] { control->SetItem(2, "qty", 34.0); },
         line("38", "1", "3,814.00", "3", "1")},
        {"SetItem on the first row", [&] { control->SetItem(1, "qty", 7.0); },
         line("1,244", "7", "3,814.00", "3", "7")},
        {"SetItem to null", [&] { control->SetItem(2, "qty", Value()); },
         line("4", "1", "3,814.00", "3", "1")},
        {"insert at the end", [&] { control->InsertRow(0); }, line("1,238", "1", "3,814.00", "4", "1")},
        {"insert before the first row", [&] { control->InsertRow(1); },
         line("1,238", "1", "3,814.00", "4", "0")},
        {"inserted row filled",
         [&] {
             const long row = control->InsertRow(0);
             control->SetItem(row, "qty", 5.0);
             control->SetItem(row, "amount", 12.5);
         },
         line("1,243", "1", "3,826.50", "4", "1")},
        {"delete", [&] { control->DeleteRow(2); }, line("4", "1", "1,037.50", "2", "1")},
        {"delete every row",
         [&] {
             while (control->RowCount() > 0)
                 control->DeleteRow(1);
         },
         line("0", "0", "0.00", "0", "0")},
        {"filter",
         [&] {
             control->SetFilter(QStringLiteral("qty < 100"));
             control->Filter();
         },
         line("4", "1", "1,037.50", "2", "1")},
        {"filter taken off again",
         [&] {
             control->SetFilter(QStringLiteral("qty < 100"));
             control->Filter();
             control->SetFilter(QString());
             control->Filter();
         },
         line("1,238", "1", "3,814.00", "3", "1")},
        {"sort",
         [&] {
             control->SetSort(QStringLiteral("qty D"));
             control->Sort();
         },
         line("1,238", "1", "3,814.00", "3", "1,234")},
        {"move to another row", [&] { control->SetRow(2); }, line("1,238", "1,234", "3,814.00", "3", "1")},
        {"retrieve after the database changed",
         [&] {
             // With sale 3 at qty 10 and first in paytime order, the sum is 10 + 1234 + 3 = 1247,
             // and both current_qty and first_qty show 10.
             ASSERT_EQ(trans.Execute(QStringLiteral("UPDATE Sale SET Qty = 10 WHERE ID = 3")), 0);
             ASSERT_EQ(trans.Commit(), 0);
             control->Retrieve();
         },
         line("1,247", "10", "3,814.00", "3", "10")},
        {"reset", [&] { control->Reset(); }, line("0", "0", "0.00", "0", "0")},
        {"expression modified",
         [&] { control->Modify(QStringLiteral("compute_1.expression='sum(qty * 2)'")); },
         line("2,476", "1", "3,814.00", "3", "1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case starts from no filter, paytime descending, the plain qty total and sale 3's
        // qty back at 1, followed by a fresh read.
        control->SetFilter(QString());
        control->SetSort(QStringLiteral("paytime D"));
        control->Modify(QStringLiteral("compute_1.expression='sum(qty)'"));
        ASSERT_EQ(trans.Execute(QStringLiteral("UPDATE Sale SET Qty = 1 WHERE ID = 3")), 0);
        ASSERT_EQ(trans.Commit(), 0);
        ASSERT_EQ(control->Retrieve(), 3);
        ASSERT_EQ(totals(), line("1,238", "1", "3,814.00", "3", "1"));
        c.apply();
        EXPECT_EQ(totals(), c.expected);
        // Shown again without a change, the line stays the same.
        EXPECT_EQ(totals(), c.expected);
    }
}

TEST_F(GridTotalsTest, QuantityTypedIntoTheGridShowsInTheTotalsLine) {
    QWidget window;
    window.resize(900, 300);
    control->setParent(&window);
    // The guard is destroyed before window, so control is unparented before window deletes its
    // children and stays owned by its unique_ptr.
    const auto unparent = qScopeGuard([this] { control->setParent(nullptr); });
    control->setGeometry(0, 0, 880, 280);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableView* table = control->gridTable();
    // Model row 1, column 2 is 香蕉's qty; clicking it makes row 2 current and opens an editor.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(1, 2)).center());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, table);
    // Ctrl+A selects the old 1234 so the typed 34 replaces it, and Return accepts the entry.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("34"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(control->GetItemNumber(2, "qty"), 34.0);
    // 1 + 34 + 3 = 38, and the current row 2 now holds 34.
    EXPECT_EQ(totals(), line("38", "34", "3,814.00", "3", "1"));
}

} // namespace
