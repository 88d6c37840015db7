#include "tests/platform/dw/views/views_fixture.h"

#include "platform/dw/views/grid_model.h"
#include "platform/dw/views/grid_view.h"

#include <QAbstractItemModelTester>
#include <QTableView>

using dw::DataWindow;

namespace {

class GridTest : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        control = std::make_unique<DataWindow>();
        control->setDefinition(saleList());
        control->SetTransObject(trans);
        fillPickList(*control, "pname", "pname", trans);
        ASSERT_EQ(control->Retrieve(), 3);
    }

    QAbstractItemModel* model() const { return control->gridTable()->model(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    QStringList header() const {
        QStringList h;
        for (int c = 0; c < model()->columnCount(); ++c)
            h << model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }
    QStringList totals() const { return control->gridView()->totals()->texts(); }

    std::unique_ptr<DataWindow> control;
};

TEST_F(GridTest, HeaderShowsRowNumberAndCaptionsInPlaceOrder) {
    EXPECT_EQ(header(),
              (QStringList{"序号", "商品名称", "数量", "单价", "支付金额", "订单付款时间 ", "是否手机订单"}));
}

TEST_F(GridTest, AColumnWithoutItsOwnCaptionTakesTheHeaderTextAboveIt) {
    // A caption named otherwise than "<column>_t" ("client_qty_t") stands at
    // the column's x and heads it.
    dw::DataWindowDefinition d = saleList();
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
    EXPECT_EQ(totals(), (QStringList{"", "合计", "1,238", "", "3,814.00", "", ""}));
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
    const QColor odd(243, 244, 248), even(255, 255, 255), current(205, 206, 209);
    ASSERT_EQ(control->GetRow(), 1);
    EXPECT_EQ(model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), current);
    EXPECT_EQ(model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), even);
    EXPECT_EQ(model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), odd);
    ASSERT_EQ(control->SetRow(2), 1);
    EXPECT_EQ(model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), odd);
    EXPECT_EQ(model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), current);
}

TEST_F(GridTest, TextColourFollowsTheColumnsExpression) {
    dw::DataWindowDefinition def = saleList();
    def.columns[1].colorExpr = QStringLiteral("if( qty > 100, RGB(255,0,0), RGB(0,0,0) )");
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
    ASSERT_EQ(control->SelectRow(0, false), 1);
    ASSERT_EQ(control->SelectRow(3, true), 1);
    EXPECT_TRUE(control->IsSelected(3));
    EXPECT_FALSE(control->IsSelected(1));
    EXPECT_EQ(control->GetSelectedRow(0), 3);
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
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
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
    EXPECT_EQ(totals()[2], "0");
}

} // namespace
