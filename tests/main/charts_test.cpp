#include "tests/main/main_window.h"

#include "main/sales_charts.h"
#include "platform/dw/views/graph_view.h"
#include "platform/os/clock.h"
#include "platform/ui/units.h"

#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

/// The main window's sales charts over sales of five months, with products
/// whose short names are shared (11 and 14 are both 苹果) or missing (99 has
/// no code-table row). By hand:
///   2023年12月    5          梨 5
///   2024年02月    300.25     苹果 100.25, 香蕉 200 (the 29th counts)
///   2024年05月    1234.567   苹果 1000 + 184.567 (the 31st at 23:30 counts); 50 of product 99
///   2024年06月    10         香蕉 10
///   2024 (the opening period): 苹果 1284.817, 香蕉 210
///   all sales: 苹果 1284.817, 香蕉 210, 梨 5
class Charts : public MainWindowCharts {
protected:
    void addRecords() override {
        for (const auto& [id, name, referred] : {std::tuple{11, "红富士苹果", "苹果"},
                                                 {12, "香蕉", "香蕉"},
                                                 {13, "雪梨", "梨"},
                                                 {14, "青苹果", "苹果"}})
            exec(QStringLiteral("INSERT INTO DictDetail (ID, Class, DCode, DName, DZJM, Referred) "
                                "VALUES (?, 'pname', ?, ?, '', ?)"),
                 {id, id, QString::fromUtf8(name), QString::fromUtf8(referred)});
        addSale(11, 100.25, "2024-02-10 10:00:00");
        addSale(12, 200, "2024-02-29 23:30:00");
        addSale(11, 1000, "2024-05-01 00:00:00");
        addSale(14, 184.567, "2024-05-31 23:30:00");
        addSale(99, 50, "2024-05-15 12:00:00");
        addSale(12, 10, "2024-06-01 00:00:00");
        addSale(13, 5, "2023-12-31 23:59:59");
        ASSERT_EQ(sqlca.Commit(), 0);
    }

    QString pieTitle() const { return window->dw_pie->graphView()->chart()->title(); }
    QWidget* surface() const { return window->dw_report->graphView()->viewport(); }
    QPoint columnCentre(int point) const {
        return window->dw_report->graphView()->dataPointRect(1, point).center();
    }
    int pointOf(const QString& month) const {
        for (int p = 1; p <= window->dw_report->CategoryCount("gr_1"); ++p) {
            if (window->dw_report->CategoryName("gr_1", p) == month)
                return p;
        }
        return 0;
    }
    ChartBehaviour& behaviour() const { return window->charts(); }
    static double total(const Shown& shownValues) {
        double sum = 0;
        for (const auto& [category, value] : shownValues)
            sum += value;
        return sum;
    }
    /// Rests the pointer on the month's column and clicks it, as a user does.
    void clickMonth(const char* month) {
        const int point = pointOf(QString::fromUtf8(month));
        ASSERT_GT(point, 0) << month;
        const QPoint at = columnCentre(point);
        QTest::mouseMove(surface(), at);
        ASSERT_TRUE(window->st_help->isVisible()) << month;
        QTest::mouseClick(surface(), Qt::LeftButton, {}, at);
    }

    os::ClockOverride m_clock{QDateTime(QDate(2024, 7, 10), QTime(9, 0), Qt::UTC)};
};

TEST_F(Charts, OpeningShowsTheMonthsAndTheSharesOfTheirSales) {
    // The columns open on this year's months; the pie shows the same sales.
    EXPECT_EQ(shown(*window->dw_report),
              (Shown{{"2024年02月", 300.25}, {"2024年05月", 1234.567}, {"2024年06月", 10}}));
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"苹果", 1284.817}, {"香蕉", 210}}));
    EXPECT_EQ(pieTitle(), "销售金额占比");
    EXPECT_EQ(window->dw_report->graphView()->chart()->title(), "销售分析");
    EXPECT_EQ(window->em_1->text(), "2024年01月");
    EXPECT_EQ(window->em_2->text(), "2024年07月");
    EXPECT_EQ(window->ddlb_graph->currentText(), "月");
    for (QWidget* hidden : {static_cast<QWidget*>(window->st_help), static_cast<QWidget*>(window->cb_print),
                            static_cast<QWidget*>(window->ddlb_graph), static_cast<QWidget*>(window->st_1),
                            static_cast<QWidget*>(window->st_2)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QWidget* shownControl :
         {static_cast<QWidget*>(window->dw_report), static_cast<QWidget*>(window->dw_pie),
          static_cast<QWidget*>(window->st_4), static_cast<QWidget*>(window->st_5),
          static_cast<QWidget*>(window->em_1), static_cast<QWidget*>(window->cb_report)})
        EXPECT_EQ(topAt(shownControl), shownControl->objectName());
    EXPECT_EQ(window->st_4->text(), "点击销售月份，可显示对应月份的金额占比");
    EXPECT_EQ(window->st_5->text(), "显示名称为自动生成的简称，可到通用字典中修改");
    EXPECT_EQ(behaviour().ii_datapoint, 0);
    EXPECT_EQ(behaviour().ii_aseries, 0);
    EXPECT_TRUE(behaviour().is_catevalue.isEmpty());
    EXPECT_EQ(boxes.count(), 0);

    // The months before the year are asked for through the fields.
    askPeriod(QStringLiteral("202312"), QStringLiteral("202407"));
    EXPECT_EQ(
        shown(*window->dw_report),
        (Shown{{"2023年12月", 5}, {"2024年02月", 300.25}, {"2024年05月", 1234.567}, {"2024年06月", 10}}));
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"梨", 5}, {"苹果", 1284.817}, {"香蕉", 210}}));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Charts, TheValueLabelShowsTheColumnsAmountAboveThePointer) {
    const int may = pointOf("2024年05月");
    ASSERT_GT(may, 0);
    const QPoint at = columnCentre(may);
    QTest::mouseMove(surface(), at);
    ASSERT_TRUE(window->st_help->isVisible());
    EXPECT_EQ(window->st_help->text(), "1234.57元");
    // Centred above the pointer, in front of the chart.
    const QPoint pointer = ui::pixelsToUnits(surface()->mapTo(window->centralWidget(), at));
    EXPECT_EQ(window->st_help->geometry(), ui::unitRect(pointer.x() - 200, pointer.y() - 76 - 40, 400, 76));
    EXPECT_EQ(window->st_help->width(), ui::unitsToPixelsX(400));
    EXPECT_EQ(topAt(window->st_help), QStringLiteral("st_help"));
    EXPECT_EQ(behaviour().is_catevalue, "2024年05月");
    EXPECT_EQ(behaviour().ii_datapoint, may);

    // Within the same column the label stays where it first appeared.
    const QRect placed = window->st_help->geometry();
    QTest::mouseMove(surface(), at + QPoint(2, 6));
    EXPECT_EQ(window->st_help->geometry(), placed);
    // The neighbouring column re-texts it.
    QTest::mouseMove(surface(), columnCentre(may + 1));
    EXPECT_EQ(window->st_help->text(), "10元");
    EXPECT_EQ(window->st_help->width(), ui::unitsToPixelsX(150));
    // The chart's background hides it and forgets the column, not its month.
    QTest::mouseMove(surface(), QPoint(4, 4));
    EXPECT_FALSE(window->st_help->isVisible());
    EXPECT_EQ(behaviour().ii_datapoint, 0);
    EXPECT_EQ(behaviour().is_catevalue, "2024年06月");
}

// A click on a column while its label shows turns the pie into that month's;
// a click away from the columns back into the period's.
TEST_F(Charts, ClickingAMonthShowsItsPie) {
    const struct {
        const char* month;
        Shown slices;
    } cases[] = {
        {"2024年05月", {{"苹果", 1184.567}}},
        {"2024年02月", {{"苹果", 100.25}, {"香蕉", 200}}},
        {"2023年12月", {{"梨", 5}}},
    };
    askPeriod(QStringLiteral("202312"), QStringLiteral("202407"));
    for (const auto& c : cases) {
        const QPoint at = columnCentre(pointOf(QString::fromUtf8(c.month)));
        QTest::mouseMove(surface(), at);
        ASSERT_TRUE(window->st_help->isVisible()) << c.month;
        QTest::mouseClick(surface(), Qt::LeftButton, {}, at);
        EXPECT_EQ(shown(*window->dw_pie), c.slices) << c.month;
        EXPECT_EQ(pieTitle(), QString::fromUtf8(c.month) + " 销售金额占比");
    }
    // A re-read from elsewhere, as after an import, keeps the month's shares.
    window->dw_pie->Retrieve();
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"梨", 5}}));
    EXPECT_EQ(pieTitle(), "2023年12月 销售金额占比");
    QTest::mouseMove(surface(), QPoint(4, 4));
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"梨", 5}, {"苹果", 1284.817}, {"香蕉", 210}}));
    EXPECT_EQ(pieTitle(), "销售金额占比");
    EXPECT_EQ(boxes.count(), 0);
}

// After a read the columns may stand elsewhere: the label goes and the next
// move over the same place shows the column that is there now. The sale is
// entered after the window opened: the view's button reads it.
TEST_F(Charts, EveryReadForgetsTheColumnUnderThePointer) {
    const QPoint at = columnCentre(pointOf("2024年02月"));
    QTest::mouseMove(surface(), at);
    ASSERT_EQ(window->st_help->text(), "300.25元");
    addSale(12, 7, "2024-01-20 08:00:00");
    ASSERT_EQ(sqlca.Commit(), 0);
    askPeriod(QStringLiteral("202312"), QStringLiteral("202407"));
    EXPECT_FALSE(window->st_help->isVisible());
    EXPECT_EQ(behaviour().ii_datapoint, 0);
    EXPECT_EQ(behaviour().ii_aseries, 0);
    EXPECT_EQ(window->dw_report->CategoryCount("gr_1"), 5);
    QTest::mouseMove(surface(), columnCentre(pointOf("2024年01月")));
    EXPECT_EQ(window->st_help->text(), "7元");
    EXPECT_EQ(behaviour().is_catevalue, "2024年01月");
}

// The period kind's list is never shown in use; shown, it switches the columns
// to years, and a year's column gives the pie of the period's sales.
TEST_F(Charts, AYearColumnGivesThePieOfThePeriod) {
    window->ddlb_graph->show();
    window->ddlb_graph->raise();
    window->ddlb_graph->setFocus();
    QTest::keyClick(window->ddlb_graph, Qt::Key_Up);
    ASSERT_EQ(window->ddlb_graph->currentText(), "年");
    EXPECT_EQ(shown(*window->dw_report), (Shown{{"2024年", 1544.817}}));
    EXPECT_EQ(window->em_1->text(), "2024年");
    askPeriod(QStringLiteral("2023"), QStringLiteral("2024"));
    EXPECT_EQ(shown(*window->dw_report), (Shown{{"2023年", 5}, {"2024年", 1544.817}}));
    const QPoint at = columnCentre(2);
    QTest::mouseMove(surface(), at);
    ASSERT_TRUE(window->st_help->isVisible());
    QTest::mouseClick(surface(), Qt::LeftButton, {}, at);
    EXPECT_EQ(pieTitle(), "销售金额占比");
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"梨", 5}, {"苹果", 1284.817}, {"香蕉", 210}}));
    askPeriod(QStringLiteral("2024"), QStringLiteral("2024"));
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"苹果", 1284.817}, {"香蕉", 210}}));
}

// The period typed into the fields and asked for with "统计" narrows the
// columns to its months, their first and last moments included; a start after
// the end is refused with a message and the columns stay as they were.
TEST_F(Charts, TheTypedPeriodNarrowsTheColumns) {
    const struct {
        const char* from;
        const char* to;
        Shown columns;
    } cases[] = {
        {"202405", "202405", {{"2024年05月", 1234.567}}},
        {"202402", "202405", {{"2024年02月", 300.25}, {"2024年05月", 1234.567}}},
        {"202312", "202402", {{"2023年12月", 5}, {"2024年02月", 300.25}}},
        {"202406", "202407", {{"2024年06月", 10}}},
        {"202403", "202404", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        askPeriod(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(shown(*window->dw_report), c.columns);
        EXPECT_EQ(boxes.count(), 0);
    }

    askPeriod(QStringLiteral("202402"), QStringLiteral("202405"));
    askPeriod(QStringLiteral("202406"), QStringLiteral("202402"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("起始时间不能晚于结束时间。"));
    EXPECT_EQ(shown(*window->dw_report), (Shown{{"2024年02月", 300.25}, {"2024年05月", 1234.567}}));
    // A re-read from elsewhere keeps the period last taken.
    window->dw_report->Retrieve();
    EXPECT_EQ(shown(*window->dw_report), (Shown{{"2024年02月", 300.25}, {"2024年05月", 1234.567}}));
}

// The pie covers the sales the columns cover: those paid within the typed
// period and those without a pay time, so the two add up to the same amount.
// Every product has a code-table row here (a sale of a product without one
// counts in its column only); a re-read from elsewhere, as after an import,
// keeps the period.
TEST_F(Charts, ThePieAddsUpToTheColumnsOfThePeriod) {
    exec(QStringLiteral("INSERT INTO DictDetail (ID, Class, DCode, DName, DZJM, Referred) "
                        "VALUES (99, 'pname', 99, '杂货', '', '杂货')"));
    addSale(12, 8, nullptr);
    ASSERT_EQ(sqlca.Commit(), 0);
    const struct {
        const char* from;
        const char* to;
        Shown slices;
    } cases[] = {
        {"202405", "202405", {{"杂货", 50}, {"苹果", 1184.567}, {"香蕉", 8}}},
        {"202312", "202402", {{"梨", 5}, {"苹果", 100.25}, {"香蕉", 208}}},
        {"202403", "202404", {{"香蕉", 8}}},
        {"202401", "202407", {{"杂货", 50}, {"苹果", 1284.817}, {"香蕉", 218}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        askPeriod(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(shown(*window->dw_pie), c.slices);
        EXPECT_NEAR(total(shown(*window->dw_pie)), total(shown(*window->dw_report)), 1e-9);
        EXPECT_EQ(pieTitle(), "销售金额占比");
        window->dw_pie->Retrieve();
        EXPECT_EQ(shown(*window->dw_pie), c.slices);
    }
    EXPECT_EQ(boxes.count(), 0);
}

// A month's pie stays while its month is among the columns; a period without
// that month, one without any sale too, brings back the period's pie.
TEST_F(Charts, AMonthsPieStandsOnlyBesideItsMonth) {
    askPeriod(QStringLiteral("202312"), QStringLiteral("202407"));
    clickMonth("2024年05月");
    ASSERT_EQ(pieTitle(), "2024年05月 销售金额占比");
    askPeriod(QStringLiteral("202405"), QStringLiteral("202406"));
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"苹果", 1184.567}}));
    EXPECT_EQ(pieTitle(), "2024年05月 销售金额占比");

    askPeriod(QStringLiteral("202403"), QStringLiteral("202403"));
    EXPECT_EQ(shown(*window->dw_report), Shown{});
    EXPECT_EQ(shown(*window->dw_pie), Shown{});
    EXPECT_EQ(pieTitle(), "销售金额占比");
    // The month's pie does not come back with its month: the period's shows.
    askPeriod(QStringLiteral("202405"), QStringLiteral("202406"));
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"苹果", 1184.567}, {"香蕉", 10}}));
    EXPECT_EQ(pieTitle(), "销售金额占比");

    clickMonth("2024年06月");
    ASSERT_EQ(pieTitle(), "2024年06月 销售金额占比");
    askPeriod(QStringLiteral("202312"), QStringLiteral("202405"));
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"梨", 5}, {"苹果", 1284.817}, {"香蕉", 200}}));
    EXPECT_EQ(pieTitle(), "销售金额占比");
    EXPECT_EQ(boxes.count(), 0);
}

// A sale paid in the last second of the period's last day counts in its
// month's column, in the period's pie and in the month's pie.
TEST_F(Charts, ASalePaidInThePeriodsLastSecondCounts) {
    addSale(12, 3, "2024-04-30 23:59:59");
    addSale(13, 2, "2024-02-29 23:59:59");
    addSale(14, 4, "2024-07-31 23:59:59");
    ASSERT_EQ(sqlca.Commit(), 0);
    const struct {
        const char* from;
        const char* to;
        const char* month;
        Shown columns;
        Shown monthSlices;
    } cases[] = {
        {"202404", "202404", "2024年04月", {{"2024年04月", 3}}, {{"香蕉", 3}}},
        {"202401",
         "202402",
         "2024年02月",
         {{"2024年02月", 302.25}},
         {{"梨", 2}, {"苹果", 100.25}, {"香蕉", 200}}},
        {"202406", "202407", "2024年07月", {{"2024年06月", 10}, {"2024年07月", 4}}, {{"苹果", 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        askPeriod(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(shown(*window->dw_report), c.columns);
        EXPECT_NEAR(total(shown(*window->dw_pie)), total(c.columns), 1e-9);
        clickMonth(c.month);
        EXPECT_EQ(shown(*window->dw_pie), c.monthSlices);
    }
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
