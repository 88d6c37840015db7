#include "tests/main/main_window.h"

#include "platform/dw/views/graph_view.h"
#include "platform/os/clock.h"
#include "records/entry_window.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <vector>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

/// The main window on the sales charts; each test enters its own sales and
/// reads them the way the user does, with the view's button.
class ChartLabels : public MainWindowCharts {
protected:
    /// Reads the charts again for the months from March of last year to this
    /// month, which hold every sale the tests enter, typed into the period
    /// fields and asked for with the view's button "统计".
    void readCharts() { askPeriod(QStringLiteral("202503"), QStringLiteral("202603")); }
    void product(int id, const char* name, const char* referred) {
        ASSERT_EQ(sqlca.Execute("INSERT INTO DictDetail (ID, Class, DCode, DName, DZJM, Referred) "
                                "VALUES (?, 'pname', ?, ?, '', ?)",
                                {id, id, QString::fromUtf8(name),
                                 referred ? Value(QString::fromUtf8(referred)) : Value()}),
                  0)
            << sqlca.SQLErrText.toStdString();
    }

    /// The texts drawn along the chart's category axis (Qt::Horizontal, left
    /// to right) or value axis (Qt::Vertical, bottom to top), as they show on
    /// screen: hidden texts are left out.
    static QStringList axisTexts(const dw::DataWindow& graph, Qt::Orientation orientation) {
        QChart* chart = graph.graphView()->chart();
        const QRectF plot = chart->plotArea();
        QList<std::pair<double, QString>> found;
        for (QGraphicsItem* item : graph.graphView()->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (!text || !text->isVisible() || text->toPlainText().trimmed().isEmpty())
                continue;
            const QString shownText = text->toPlainText();
            if (shownText == QStringLiteral("销售月份") || shownText == QStringLiteral("销售金额(元)"))
                continue;
            const QPointF centre = text->sceneBoundingRect().center();
            if (orientation == Qt::Horizontal && centre.y() > plot.bottom() && centre.x() > plot.left())
                found << std::pair{centre.x(), shownText};
            if (orientation == Qt::Vertical && centre.x() < plot.left() && centre.y() < plot.bottom() + 4)
                found << std::pair{-centre.y(), shownText};
        }
        std::sort(found.begin(), found.end());
        QStringList out;
        for (const auto& f : found)
            out << f.second;
        return out;
    }
    /// The names the pie's legend shows, without their trailing blanks.
    static QStringList legendTexts(const dw::DataWindow& pie) {
        QStringList out;
        for (QLegendMarker* marker : pie.graphView()->chart()->legend()->markers())
            out << marker->label().trimmed();
        return out;
    }
    /// Replaces an editor's text key by key, as the user types it.
    static void typeInto(QWidget* editor, const QString& text) {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line && editor)
            line = editor->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    /// Double-clicks a row of a list, as the user opens its record.
    static void doubleClickRow(dw::DataWindow& list, long row) {
        QTableView* table = list.gridTable();
        ASSERT_NE(table, nullptr);
        const QModelIndex index = table->model()->index(static_cast<int>(row - 1), 1);
        table->scrollTo(index);
        const QRect cell = table->visualRect(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    os::ClockOverride m_clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC)};
};

// Every column of the sales chart carries its month under it, the first and
// the last (the current month) too, and the whole text of it.
TEST_F(ChartLabels, EveryColumnHasItsAxisLabel) {
    product(11, "红富士苹果", "苹果");
    QStringList months;
    for (int m = 0; m < 13; ++m) {
        const QDate d = QDate(2025, 3, 15).addMonths(m);
        addSale(11, 100 + m * 10, qPrintable(d.toString("yyyy-MM-dd 10:00:00")));
        months << d.toString("yyyy年MM月");
    }
    ASSERT_EQ(sqlca.Commit(), 0);
    const struct {
        const char* name;
        int columns;
        QSize window;
    } cases[] = {
        {"13 months, maximized", 13, {}},
        {"13 months, 1366 wide", 13, {1366, 768}},
        {"13 months, 1024 wide", 13, {1024, 700}},
        {"2 months", 2, {1024, 700}},
        {"1 month", 1, {1024, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.columns < 13) {
            ASSERT_EQ(sqlca.Execute(QStringLiteral("DELETE FROM Sale WHERE PayTime < ?"),
                                    {QDate(2026, 3, 1).addMonths(1 - c.columns).toString("yyyy-MM-01")}),
                      0);
            ASSERT_EQ(sqlca.Commit(), 0);
        }
        if (c.window.isValid()) {
            window->showNormal();
            window->resize(c.window);
        }
        readCharts();
        ASSERT_EQ(window->dw_report->CategoryCount("gr_1"), c.columns);
        const QStringList shown = axisTexts(*window->dw_report, Qt::Horizontal);
        EXPECT_EQ(shown, months.mid(13 - c.columns));
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The value axis starts at 0 and no two of its marks read alike, with no
// sales at all, with small amounts and with large ones.
TEST_F(ChartLabels, TheValueAxisReadsPlainDistinctNumbers) {
    const struct {
        const char* name;
        std::vector<double> amounts;
        QStringList expected; ///< empty: only distinct and rising from 0
    } cases[] = {
        {"no sales", {}, {"0", "1", "2", "3", "4"}},
        {"half a yuan", {0.5}, {}},
        {"three yuan", {1, 2}, {}},
        {"thousands", {1234.567, 800}, {}},
    };
    product(11, "红富士苹果", "苹果");
    ASSERT_EQ(sqlca.Commit(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sqlca.Execute(QStringLiteral("DELETE FROM Sale")), 0);
        for (double amount : c.amounts)
            addSale(11, amount, "2025-06-01 10:00:00");
        ASSERT_EQ(sqlca.Commit(), 0);
        readCharts();
        const QStringList marks = axisTexts(*window->dw_report, Qt::Vertical);
        ASSERT_GE(marks.size(), 2);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(marks, c.expected);
        }
        EXPECT_EQ(marks.first().toDouble(), 0);
        for (qsizetype i = 1; i < marks.size(); ++i)
            EXPECT_GT(marks[i].toDouble(), marks[i - 1].toDouble()) << marks.join(' ').toStdString();
        // The category axis names the month of the sales, or nothing, and
        // keeps its title under the plot.
        EXPECT_EQ(axisTexts(*window->dw_report, Qt::Horizontal),
                  c.amounts.empty() ? QStringList() : QStringList{QStringLiteral("2025年06月")});
        const QRectF plot = window->dw_report->graphView()->chart()->plotArea();
        bool titled = false;
        for (QGraphicsItem* item : window->dw_report->graphView()->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (text && text->isVisible() && text->toPlainText() == QStringLiteral("销售月份")) {
                titled = true;
                EXPECT_GT(text->sceneBoundingRect().top(), plot.bottom());
            }
        }
        EXPECT_TRUE(titled);
        double total = 0;
        for (double amount : c.amounts)
            total += amount;
        EXPECT_GE(marks.last().toDouble(), total);
    }
    EXPECT_EQ(boxes.count(), 0);
}

// A sale without a pay time is not lost in a column without a name: it stands
// under "无付款时间", after the months, and has its label.
TEST_F(ChartLabels, SalesWithoutAPayTimeStandUnderTheirOwnCategory) {
    product(11, "红富士苹果", "苹果");
    addSale(11, 100, "2025-05-03 10:00:00");
    addSale(11, 20, nullptr);
    addSale(11, 5, nullptr);
    addSale(11, 7, "2025-06-03 10:00:00");
    ASSERT_EQ(sqlca.Commit(), 0);
    readCharts();
    EXPECT_EQ(shown(*window->dw_report), (Shown{{"2025年05月", 100}, {"2025年06月", 7}, {"无付款时间", 25}}));
    EXPECT_EQ(axisTexts(*window->dw_report, Qt::Horizontal),
              (QStringList{"2025年05月", "2025年06月", "无付款时间"}));
    // Its column shows its amount, and a click on it shows the shares of the period.
    const QRect column = window->dw_report->graphView()->dataPointRect(1, 3);
    QWidget* surface = window->dw_report->graphView()->viewport();
    QTest::mouseMove(surface, column.center());
    ASSERT_TRUE(window->st_help->isVisible());
    EXPECT_EQ(window->st_help->text(), QStringLiteral("25元"));
    QTest::mouseClick(surface, Qt::LeftButton, {}, column.center());
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"苹果", 132}}));
    EXPECT_EQ(window->dw_pie->graphView()->chart()->title(), QStringLiteral("销售金额占比"));
    EXPECT_EQ(boxes.count(), 0);
}

// A product whose short name is missing, empty or blank has a slice of its own
// under its name; products sharing a short name share a slice. So in the
// month's pie.
TEST_F(ChartLabels, AProductWithoutAShortNameShowsUnderItsOwnName) {
    product(11, "红富士苹果", "苹果");
    product(12, "青苹果", "苹果");
    product(13, "香蕉", nullptr);
    product(14, "雪梨", "");
    product(15, "葡萄", "  ");
    addSale(11, 10, "2025-05-03 10:00:00");
    addSale(12, 20, "2025-05-04 10:00:00");
    addSale(13, 30, "2025-05-05 10:00:00");
    addSale(14, 40, "2025-06-05 10:00:00");
    addSale(15, 50, "2025-05-06 10:00:00");
    ASSERT_EQ(sqlca.Commit(), 0);
    readCharts();
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"苹果", 30}, {"葡萄", 50}, {"雪梨", 40}, {"香蕉", 30}}));
    EXPECT_EQ(legendTexts(*window->dw_pie), (QStringList{"苹果", "葡萄", "雪梨", "香蕉"}));

    const QRect may = window->dw_report->graphView()->dataPointRect(1, 1);
    QWidget* surface = window->dw_report->graphView()->viewport();
    QTest::mouseMove(surface, may.center());
    ASSERT_TRUE(window->st_help->isVisible());
    QTest::mouseClick(surface, Qt::LeftButton, {}, may.center());
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"苹果", 30}, {"葡萄", 50}, {"香蕉", 30}}));
    EXPECT_EQ(boxes.count(), 0);
}

// A sale edited in its window changes the column of its month and the pie
// with it: both show the same sales.
TEST_F(ChartLabels, ThePieIsReadAgainWithTheColumnsAfterASave) {
    product(11, "红富士苹果", "苹果");
    product(12, "香蕉", "香蕉");
    addSale(11, 10, "2025-05-03 10:00:00");
    addSale(12, 20, "2025-05-04 10:00:00");
    ASSERT_EQ(sqlca.Commit(), 0);
    readCharts();
    ASSERT_EQ(shown(*window->dw_pie), (Shown{{"苹果", 10}, {"香蕉", 20}}));
    choose(1);
    ASSERT_EQ(window->ilfuncno, 1);
    clickStripItem(*window->uo_toolbar, window->il_refresh);
    // The sale of 香蕉 becomes 3 at 15 yuan.
    const long row = window->dw_sale->Find(QStringLiteral("id = 2"), 1, window->dw_sale->RowCount());
    ASSERT_GT(row, 0);
    onNextModal([](QWidget* modal) {
        auto* entry = qobject_cast<records::EntryWindow*>(modal);
        ASSERT_NE(entry, nullptr);
        typeInto(entry->dw_1->editorWidget(QStringLiteral("qty")), QStringLiteral("3"));
        typeInto(entry->dw_1->editorWidget(QStringLiteral("price")), QStringLiteral("15"));
        QTest::mouseClick(entry->cb_save, Qt::LeftButton);
    });
    doubleClickRow(*window->dw_sale, row);
    EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
    choose(5);
    EXPECT_EQ(shown(*window->dw_report), (Shown{{"2025年05月", 55}}));
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"苹果", 10}, {"香蕉", 45}}));
}

// Every share the pie writes beside its slices shows whole, in wide windows and
// in narrow ones: no label is cut short at the chart's edge beside the legend
// and none stands on the legend. A label without room whole is left out, but
// where the pie has room the largest share always has its label. The legend
// names every product whole and the title shows whole, narrow windows too,
// where the legend stands under the pie.
TEST_F(ChartLabels, ThePiesLabelsShowWhole) {
    const struct {
        int id;
        const char* name;
        double amount;
    } products[] = {{11, "苹果", 42}, {12, "香蕉", 16}, {13, "雪梨", 20}, {14, "葡萄", 12}, {15, "橙子", 10}};
    QStringList shares;
    for (const auto& p : products) {
        product(p.id, p.name, p.name);
        addSale(p.id, p.amount, "2026-02-03 10:00:00");
        shares << QStringLiteral("%1%").arg(p.amount, 0, 'f', 2);
    }
    ASSERT_EQ(sqlca.Commit(), 0);
    const QStringList names{"苹果", "香蕉", "雪梨", "葡萄", "橙子"};
    const struct {
        QSize window;
        bool read;   ///< the charts are read again at this size, else only resized
        bool beside; ///< the legend stands beside the pie, else under it
        bool roomy;  ///< the pie has room for the largest share's label
    } cases[] = {{{1366, 768}, true, true, true},  {{1280, 800}, true, true, true},
                 {{1024, 700}, true, true, true},  {{800, 600}, true, false, true},
                 {{640, 600}, true, false, false}, {{1366, 768}, false, true, true},
                 {{640, 600}, false, false, false}};
    window->showNormal();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        SCOPED_TRACE(c.read ? "read" : "resized");
        window->resize(c.window);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->centralWidget()->width() == c.window.width(); }, 2000));
        if (c.read)
            readCharts();
        QChart* chart = window->dw_pie->graphView()->chart();
        const QRectF legend = chart->legend()->mapRectToScene(chart->legend()->rect());
        const QRectF plot = chart->mapRectToScene(chart->plotArea());
        if (c.beside)
            EXPECT_GE(legend.left(), plot.right());
        else
            EXPECT_GE(legend.top(), plot.bottom());
        const QRectF whole = chart->mapRectToScene(chart->rect());
        QStringList shown;
        QList<std::pair<QRectF, QString>> named;
        QString title;
        for (QGraphicsItem* item : window->dw_pie->graphView()->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (!text || !text->isVisible())
                continue;
            // The legend's names and the title: the text as drawn, whole, within
            // the chart and off the pie.
            const QRectF area = text->sceneBoundingRect();
            const bool name = chart->legend()->isAncestorOf(text);
            if (name || area.center().y() < plot.top()) {
                SCOPED_TRACE(text->toPlainText().toStdString());
                EXPECT_TRUE(whole.contains(area)) << area.x() << "," << area.y();
                EXPECT_FALSE(area.intersects(plot));
                EXPECT_LE(QFontMetricsF(text->font()).horizontalAdvance(text->toPlainText()), area.width());
                if (name) {
                    for (const auto& other : std::as_const(named))
                        EXPECT_FALSE(area.intersects(other.first));
                    named << std::pair{area, text->toPlainText().trimmed()};
                } else {
                    title = text->toPlainText();
                }
                continue;
            }
            const QString label = text->toPlainText();
            SCOPED_TRACE(label.toStdString());
            shown << label;
            EXPECT_TRUE(shares.contains(label));
            EXPECT_LE(QFontMetricsF(text->font()).horizontalAdvance(label), text->boundingRect().width());
            EXPECT_FALSE(text->sceneBoundingRect().intersects(legend));
            EXPECT_TRUE(plot.contains(text->sceneBoundingRect()));
        }
        if (c.roomy) {
            EXPECT_TRUE(shown.contains(QStringLiteral("42.00%"))) << shown.join(' ').toStdString();
        }
        // Every product is named, in the legend's order, read down one column
        // after another.
        std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
            return std::pair{a.first.left(), a.first.top()} < std::pair{b.first.left(), b.first.top()};
        });
        QStringList read;
        for (const auto& n : std::as_const(named))
            read << n.second;
        EXPECT_EQ(read.join(u' ').toStdString(), legendTexts(*window->dw_pie).join(u' ').toStdString());
        std::sort(read.begin(), read.end());
        QStringList expected = names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(read.join(u' ').toStdString(), expected.join(u' ').toStdString());
        EXPECT_EQ(title.toStdString(), "销售金额占比");
    }
    EXPECT_EQ(boxes.count(), 0);
}

// Six years of months leave too little room for every month's text: the texts
// shown along the axis never overlap and are months of the columns, in order.
TEST_F(ChartLabels, ManyMonthsShowTextsThatDoNotOverlap) {
    product(11, "红富士苹果", "苹果");
    QStringList months;
    for (int m = 0; m < 72; ++m) {
        const QDate d = QDate(2020, 4, 15).addMonths(m);
        addSale(11, 100 + m, qPrintable(d.toString("yyyy-MM-dd 10:00:00")));
        months << d.toString("yyyy年MM月");
    }
    ASSERT_EQ(sqlca.Commit(), 0);
    for (const QSize size : {QSize(), QSize(1366, 768), QSize(1024, 700)}) {
        SCOPED_TRACE(size.width());
        if (size.isValid()) {
            window->showNormal();
            window->resize(size);
        }
        askPeriod(QStringLiteral("202004"), QStringLiteral("202603"));
        ASSERT_EQ(window->dw_report->CategoryCount("gr_1"), 72);
        const QRectF plot = window->dw_report->graphView()->chart()->plotArea();
        QList<QRectF> placed;
        for (QGraphicsItem* item : window->dw_report->graphView()->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (!text || !text->isVisible() || !months.contains(text->toPlainText().trimmed()))
                continue;
            const QRectF rect = text->sceneBoundingRect();
            if (rect.center().y() > plot.bottom())
                placed << rect;
        }
        // The columns without a text hold zero-width spaces, which draw nothing.
        QStringList shown;
        for (QString t : axisTexts(*window->dw_report, Qt::Horizontal)) {
            if (!QString(t).remove(QChar(0x200B)).isEmpty())
                shown << t;
        }
        ASSERT_GE(shown.size(), 3);
        EXPECT_EQ(shown.size(), placed.size());
        qsizetype at = -1;
        for (const QString& t : shown) {
            const qsizetype next = months.indexOf(t, at + 1);
            EXPECT_GT(next, at) << t.toStdString();
            at = next;
        }
        for (qsizetype i = 0; i < placed.size(); ++i) {
            for (qsizetype j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " and " << j;
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

// A pie of many products shows the twelve largest shares by name and gathers
// the rest into one slice "其他" worth their sum, so the shares stay right.
TEST_F(ChartLabels, ThePieGathersTheSmallSharesIntoOne) {
    Shown expected;
    double rest = 0;
    for (int i = 1; i <= 30; ++i) {
        const QByteArray name = QStringLiteral("商品%1").arg(i).toUtf8();
        product(100 + i, name.constData(), name.constData());
        addSale(100 + i, i * 10, "2026-02-03 10:00:00");
        if (i > 18)
            expected << std::pair{QString::fromUtf8(name), i * 10.0};
        else
            rest += i * 10;
    }
    ASSERT_EQ(sqlca.Commit(), 0);
    readCharts();
    Shown pie = shown(*window->dw_pie);
    std::sort(pie.begin(), pie.end());
    expected << std::pair{QStringLiteral("其他"), rest};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pie, expected);
}

// A legend of many names never covers the pie: under the pie while it leaves
// the pie room, every name whole; beside it in a window too narrow for that.
TEST_F(ChartLabels, ALongLegendNeverCoversThePie) {
    for (int i = 1; i <= 30; ++i) {
        const QByteArray name = QStringLiteral("商品%1").arg(i).toUtf8();
        product(100 + i, name.constData(), name.constData());
        addSale(100 + i, i * 10, "2026-02-03 10:00:00");
    }
    ASSERT_EQ(sqlca.Commit(), 0);
    window->showNormal();
    for (const int width : {800, 640}) {
        SCOPED_TRACE(width);
        window->resize(width, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->centralWidget()->width() == width; }, 2000));
        readCharts();
        QChart* chart = window->dw_pie->graphView()->chart();
        const QRectF legend = chart->legend()->mapRectToScene(chart->legend()->rect());
        const QRectF plot = chart->mapRectToScene(chart->plotArea());
        EXPECT_GT(plot.height(), chart->size().height() / 3);
        EXPECT_FALSE(legend.intersects(plot));
        if (width == 800) {
            EXPECT_GE(legend.top(), plot.bottom());
            QStringList named;
            for (QGraphicsItem* item : window->dw_pie->graphView()->scene()->items()) {
                auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                if (text && text->isVisible() && chart->legend()->isAncestorOf(text))
                    named << text->toPlainText().trimmed();
            }
            std::sort(named.begin(), named.end());
            QStringList expected = legendTexts(*window->dw_pie);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(named.join(u' ').toStdString(), expected.join(u' ').toStdString());
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}
