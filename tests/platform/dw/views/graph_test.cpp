/*
 * Drives a graph-presentation DataWindow through its public calls and checks both the numbers it
 * reports and the Qt Charts scene it draws. Each test builds a definition with columns() and shows
 * the window with show() so the chart gets a real size. It then calls Retrieve, which fills the
 * graph from the Sale rows. GetData, CategoryName and ObjectAtPointer read that result, while
 * graphView() gives the drawn chart, its scene and dataPointRect(). The transaction is attached
 * only after the window is exposed.
 */
#include "platform/dw/views/graph_view.h"
#include "tests/platform/dw/views/views_fixture.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QTest>

namespace {

/// Graphs over the fixture's sales (苹果 37.5 and 香蕉 2776.5 and 梨 1000 in March
/// 2024) and a few more rows added per test.
class GraphTest : public ViewsFixture {
protected:
    /// Amount per product code (category) and phone-order flag (series).
    static dw::DataWindowDefinition columns(dw::GraphType type, bool withSeries) {
        dw::DataWindowDefinition d;
        d.name = QStringLiteral("d_test_graph");
        d.presentation = dw::Presentation::Graph;
        d.readOnly = true;
        // PName is cast to text, so the categories are the product codes as strings ("11", "12",
        // "13") rather than names.
        d.select = QStringLiteral("SELECT CAST(PName AS TEXT), isPhoneOrder, Amount FROM Sale ORDER BY ID");
        d.columns = {column("product", dw::ColumnType::Char, 10, ""),
                     column("phone", dw::ColumnType::Char, 1, ""),
                     column("amount", dw::ColumnType::Real, 0, "")};
        dw::Graph g;
        g.type = type;
        g.category = QStringLiteral("product");
        g.value = QStringLiteral("amount");
        // An empty series name gives one series holding every row, which is why the series-less
        // tests read series 1.
        g.series = withSeries ? QStringLiteral("phone") : QString();
        g.title = QStringLiteral("销售分析");
        g.categoryLabel = QStringLiteral("商品");
        g.valueLabel = QStringLiteral("金额");
        d.graphs = {g};
        return d;
    }

    void show(dw::DataWindow& dw) {
        dw.resize(640, 420);
        dw.show();
        // ASSERT_TRUE in a void helper only returns from the helper, so the calling test carries
        // on after a failed wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dw));
        dw.SetTransObject(trans);
    }
};

TEST_F(GraphTest, CategoriesAndSeriesAddUpTheRows) {
    // Two extra sales with phone flag "0", 2.5 on product 11 and 10 on product 12, bring the
    // fixture's three rows to five.
    addSale(4, 11, 1, 2.5, 2.5, "2024-04-01 08:00:00", "0");
    addSale(5, 12, 1, 10, 10, "2024-04-02 08:00:00", "0");
    ASSERT_EQ(trans.Commit(), 0);
    dw::DataWindow dw;
    dw.setDefinition(columns(dw::GraphType::Column, true));
    show(dw);
    ASSERT_EQ(dw.Retrieve(), 5);
    EXPECT_EQ(dw.CategoryCount("gr_1"), 3);
    // Graph names match regardless of case, categories are numbered from 1, and an index past the
    // end gives an empty name.
    EXPECT_EQ(dw.CategoryName("GR_1", 1), "11");
    EXPECT_EQ(dw.CategoryName("gr_1", 2), "12");
    EXPECT_EQ(dw.CategoryName("gr_1", 3), "13");
    EXPECT_EQ(dw.CategoryName("gr_1", 4), "");
    ASSERT_EQ(dw.SeriesCount("gr_1"), 2);
    // Series "1" (first named by sale 1) and "0".
    const struct {
        int series, point;
        double value;
    } cases[] = {{1, 1, 37.5},        {1, 2, 0}, {1, 3, 1000}, {2, 1, 2.5},
                 {2, 2, 2776.5 + 10}, {2, 3, 0}, {3, 1, 0}};
    // Each value sums the rows of one category and series: series 2, point 2 is sale 2's 2776.5
    // plus the added 10. Cells with no rows read 0, as does series 3, which does not exist.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(dw.GetData("gr_1", c.series, c.point), c.value) << c.series << "," << c.point;
    EXPECT_EQ(dw.GetData("gr_2", 1, 1), 0) << "no such graph";
}

TEST_F(GraphTest, TitleAndLabelsComeFromTheDefinitionAndModify) {
    dw::DataWindow dw;
    dw.setDefinition(columns(dw::GraphType::StackedColumn3D, false));
    show(dw);
    ASSERT_EQ(dw.Retrieve(), 3);
    QChart* chart = dw.graphView()->chart();
    EXPECT_EQ(chart->title(), "销售分析");
    EXPECT_TRUE(chart->titleFont().bold());
    EXPECT_EQ(dw.Describe("gr_1.title"), "销售分析");
    EXPECT_EQ(dw.Describe("gr_1.type"), "graph");
    // Modify returns an empty string on success and an error text for an unknown property.
    EXPECT_EQ(dw.Modify("gr_1.title='2024年05月 销售金额占比'"), "");
    EXPECT_EQ(dw.graphView()->chart()->title(), "2024年05月 销售金额占比");
    EXPECT_EQ(dw.Describe("gr_1.title"), "2024年05月 销售金额占比");
    EXPECT_NE(dw.Modify("gr_1.nothing='x'"), "");
    // The axis titles come from categoryLabel and valueLabel.
    EXPECT_EQ(dw.graphView()->chart()->axes(Qt::Horizontal).front()->titleText(), "商品");
    EXPECT_EQ(dw.graphView()->chart()->axes(Qt::Vertical).front()->titleText(), "金额");
}

TEST_F(GraphTest, ThePointerFindsTheColumnUnderIt) {
    dw::DataWindow dw;
    dw.setDefinition(columns(dw::GraphType::StackedColumn3D, false));
    show(dw);
    ASSERT_EQ(dw.Retrieve(), 3);
    QList<QPoint> moves;
    // Moves over the viewport still reach the mousemove event while the pointer is being tested.
    dw.mousemove = [&](int x, int y) { moves << QPoint(x, y); };
    QWidget* surface = dw.graphView()->viewport();
    for (int p = 1; p <= 3; ++p) {
        // The rect is in viewport coordinates, so its centre can go straight to mouseMove on the
        // viewport.
        const QRect column = dw.graphView()->dataPointRect(1, p);
        ASSERT_FALSE(column.isEmpty()) << p;
        QTest::mouseMove(surface, column.center());
        int series = -1;
        int point = -1;
        // A return of 1 means the pointer is over a data point, with series and point set to its
        // 1-based indices; elsewhere it returns 0 and zeroes both.
        EXPECT_EQ(dw.ObjectAtPointer("gr_1", series, point), 1);
        EXPECT_EQ(series, 1);
        EXPECT_EQ(point, p);
    }
    // The tallest column (香蕉) reaches higher than the others.
    EXPECT_LT(dw.graphView()->dataPointRect(1, 2).top(), dw.graphView()->dataPointRect(1, 3).top());
    QTest::mouseMove(surface, QPoint(3, 3));
    int series = -1;
    int point = -1;
    EXPECT_EQ(dw.ObjectAtPointer("gr_1", series, point), 0);
    EXPECT_EQ(series, 0);
    EXPECT_EQ(point, 0);
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_EQ(moves.back(), QPoint(3, 3));

    QStringList clicked;
    dw.clicked = [&](int, int, long row, const QString& object) {
        clicked << QStringLiteral("%1 %2").arg(row).arg(object);
        return 0L;
    };
    QTest::mouseClick(surface, Qt::LeftButton, {}, dw.graphView()->dataPointRect(1, 1).center());
    // A click on a column reports row 0, with the graph's name as the object.
    EXPECT_EQ(clicked, QStringList{"0 gr_1"});
}

TEST_F(GraphTest, APieShowsEachCategorysShare) {
    dw::DataWindowDefinition d = columns(dw::GraphType::Pie, false);
    // Slices are labelled with percentages, and legend category names get five blanks appended.
    d.graphs[0].slicePercentLabels = true;
    d.graphs[0].categorySuffixBlanks = 5;
    dw::DataWindow dw;
    dw.setDefinition(d);
    show(dw);
    ASSERT_EQ(dw.Retrieve(), 3);
    auto* pie = qobject_cast<QPieSeries*>(dw.graphView()->chart()->series().front());
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 3);
    // 37.5, 2776.5 and 1000 of 3814.
    EXPECT_EQ(pie->slices()[0]->label(), "0.98%");
    EXPECT_EQ(pie->slices()[1]->label(), "72.80%");
    EXPECT_EQ(pie->slices()[2]->label(), "26.22%");
    // The smallest share's slice is too narrow for its label there.
    QStringList drawn;
    // Only visible text items ending in % are collected, so the hidden 0.98% label is left out;
    // sorting removes any dependence on the scene's stacking order.
    for (QGraphicsItem* item : dw.graphView()->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && text->toPlainText().endsWith(u'%'))
            drawn << text->toPlainText();
    }
    drawn.sort();
    EXPECT_EQ(drawn.join(u' ').toStdString(), "26.22% 72.80%");
    const QList<QLegendMarker*> markers = dw.graphView()->chart()->legend()->markers(pie);
    ASSERT_EQ(markers.size(), 3);
    EXPECT_EQ(markers[1]->label(), "12     ");
    int series = -1;
    int point = -1;
    QTest::mouseMove(dw.graphView()->viewport(), dw.graphView()->viewport()->rect().center());
    EXPECT_EQ(dw.ObjectAtPointer("gr_1", series, point), 0) << "a pie has no columns";
}

TEST_F(GraphTest, ARetrieveRedrawsTheGraph) {
    dw::DataWindow dw;
    dw.setDefinition(columns(dw::GraphType::Column, false));
    show(dw);
    ASSERT_EQ(dw.Retrieve(), 3);
    EXPECT_DOUBLE_EQ(dw.GetData("gr_1", 1, 3), 1000);
    addSale(6, 13, 1, 1, 234.5, "2024-05-01 00:00:00", "0");
    ASSERT_EQ(trans.Commit(), 0);
    // GetData reflects the last read, not the database, until Retrieve runs again.
    EXPECT_DOUBLE_EQ(dw.GetData("gr_1", 1, 3), 1000) << "until read again";
    ASSERT_EQ(dw.Retrieve(), 4);
    // Product 13 now sums the old 1000 and the new 234.5.
    EXPECT_DOUBLE_EQ(dw.GetData("gr_1", 1, 3), 1234.5);
    dw.Reset();
    // Reset drops the rows, and the graph follows with no categories.
    EXPECT_EQ(dw.CategoryCount("gr_1"), 0);
}

// Every read draws a new chart; the charts it replaced are freed, so a view
// that is read again and again (after every save) does not grow.
TEST_F(GraphTest, ReadingAgainFreesTheChartsItReplaced) {
    dw::DataWindow dw;
    dw.setDefinition(columns(dw::GraphType::Column, false));
    show(dw);
    ASSERT_EQ(dw.Retrieve(), 3);
    // QPointer turns null once its QChart is deleted, so it shows which replaced charts have been
    // freed.
    const QPointer<QChart> first = dw.graphView()->chart();
    ASSERT_EQ(dw.Retrieve(), 3);
    const QPointer<QChart> second = dw.graphView()->chart();
    ASSERT_EQ(dw.Retrieve(), 3);
    // After the third read the first chart is gone while the second survives, so a replaced chart
    // lives exactly one more read.
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull()) << "the last one replaced stays until the next read";
    ASSERT_EQ(dw.Retrieve(), 3);
    EXPECT_TRUE(second.isNull());
    EXPECT_DOUBLE_EQ(dw.GetData("gr_1", 1, 3), 1000);
}

} // namespace
