// The main window reads a view when the user can see it: a save re-reads the
// view shown at once and the others when they are next shown, and what each
// then shows is what an immediate read of the database shows. The stock
// alarm's marks hold across every read of the stock list.

#include "main/w_main.h"

#include "app/globals.h"
#include "kit/listbar/u_cst_buttonlistbar.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "main/display_range.h"
#include "main/main_views.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/grid_view.h"
#include "records/w_sale.h"
#include "tests/main/main_window.h"
#include "tests/support/drop_down.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// What a list shows, row by row, as the user reads it (coded columns by their
/// names); a chart's categories and values.
QStringList shownOf(dw::DataWindow& view) {
    QStringList out;
    if (view.graphView()) {
        for (int p = 1; p <= view.CategoryCount("gr_1"); ++p)
            out << QStringLiteral("%1=%2").arg(view.CategoryName("gr_1", p)).arg(view.GetData("gr_1", 1, p));
        return out;
    }
    const long columns = view.Describe(QStringLiteral("datawindow.column.count")).toLong();
    for (long row = 1; row <= view.RowCount(); ++row) {
        QStringList cells;
        for (long c = 1; c <= columns; ++c)
            cells << view.store().displayText(row, view.Describe(QStringLiteral("#%1.name").arg(c)));
        out << cells.join(u'|');
    }
    return out;
}

class ViewReads : public MainWindowViews {
protected:
    void addRecords() override {
        const char* rows[] = {
            "INSERT INTO DictDetail (ID, Class, DCode, DName, DZJM, Referred) VALUES "
            "(11, 'pname', 1, '苹果', '', '苹果'), (12, 'pname', 2, '香蕉', '', '香蕉'), "
            "(13, 'pname', 3, '雪梨', '', '梨'), (501, 'username', 1, 'alice', '', '')",
            "INSERT INTO Client (ID, Username) VALUES (1, '501')",
            "INSERT INTO Purchase (ID, PName, Qty, Price, Amount, DealTime) VALUES "
            "(1, 11, 20, 5, 100, '2024-01-05 00:00:00'), (2, 12, 10, 2, 20, '2024-01-06 00:00:00'), "
            "(3, 13, 30, 1, 30, '2024-01-07 00:00:00')",
            "INSERT INTO Sale (ID, PName, Qty, Price, Amount, PayTime, ClientID) VALUES "
            "(1, 11, 8, 9, 72, '2024-02-10 10:00:00', 1), (2, 12, 1, 4, 4, '2024-03-01 09:00:00', 1)",
        };
        for (const char* sql : rows)
            exec(QString::fromUtf8(sql));
        ASSERT_EQ(sqlca.Commit(), 0);
    }

    void choose(long view) {
        MainWindowViews::choose(view);
        ASSERT_EQ(window->ilfuncno, view);
    }
    void clickStripItem(long item) { ::clickStripItem(*window->uo_toolbar, item); }
    /// In the sales view: the strip's "新增" opens the sale window, where the
    /// product is picked from its list, the price typed and the save button
    /// clicked; the window is then closed.
    void saveSaleThroughItsWindow(const QString& product, const char* price) {
        bool saved = false;
        onNextModal([&](QWidget* modal) {
            auto* sale = qobject_cast<records::w_sale*>(modal);
            if (sale) {
                auto* box = qobject_cast<QComboBox*>(sale->dw_1->editorWidget(QStringLiteral("pname")));
                auto* line = qobject_cast<QLineEdit*>(sale->dw_1->editorWidget(QStringLiteral("price")));
                if (box && line && dropdown::pickWithMouse(box, product)) {
                    QTest::mouseClick(line, Qt::LeftButton);
                    line->selectAll();
                    QTest::keyClicks(line, QString::fromLatin1(price));
                    QTest::mouseClick(sale->cb_save, Qt::LeftButton);
                    saved = true;
                }
            }
            modal->close();
        });
        clickStripItem(window->il_new);
        EXPECT_TRUE(saved);
        EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
    }
    /// What an immediate read of the database shows in a view like `view`.
    QStringList readNow(dw::DataWindow& view) {
        dw::DataWindow fresh;
        fresh.SetDataObject(view.DataObject());
        fresh.SetTransObject(sqlca);
        mainwin::wf_retrieve_dddw(&fresh, sqlca);
        if (&view == window->dw_report) {
            // The columns cover the months the period fields show.
            const QDate first = window->em_1->date();
            const QDate last = window->em_2->date();
            fresh.Retrieve(
                QDate(first.year(), first.month(), 1).toString("yyyy-MM-dd 00:00:00"),
                QDate(last.year(), last.month(), last.daysInMonth()).toString("yyyy-MM-dd 23:59:59"));
        } else {
            fresh.Retrieve();
        }
        if (&view == window->dw_stock)
            mainwin::applyStockAlarm(fresh, window->sle_alarm->text());
        return shownOf(fresh);
    }
    /// The stock rows whose figures are drawn red, from the grid's pixels.
    std::vector<long> redRows() {
        dw::GridTable* table = window->dw_stock->gridView()->table();
        const QImage shot = table->viewport()->grab().toImage();
        std::vector<long> rows;
        for (long row = 1; row <= window->dw_stock->RowCount(); ++row) {
            const QRect band = table->visualRect(table->model()->index(int(row - 1), 0))
                                   .united(table->visualRect(table->model()->index(
                                       int(row - 1), table->model()->columnCount() - 1)));
            bool red = false;
            for (int y = band.top(); y <= band.bottom() && !red; ++y) {
                for (int x = 0; x < shot.width() && !red; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
                }
            }
            if (red)
                rows.push_back(row);
        }
        return rows;
    }
    /// The rows of the stock list whose stock is below `threshold`.
    std::vector<long> rowsBelow(double threshold) {
        std::vector<long> rows;
        for (long row = 1; row <= window->dw_stock->RowCount(); ++row) {
            if (window->dw_stock->GetItemNumber(row, "stock") < threshold)
                rows.push_back(row);
        }
        return rows;
    }
};

// A sale saved in the sales view: the views not shown at that moment show it
// as soon as they are switched to, exactly as an immediate read would, and
// a view never shown before reads when it is first shown.
TEST_F(ViewReads, ViewsNotShownAtASaveShowItWhenSwitchedTo) {
    // The stock list and the charts have been seen before the save.
    choose(3);
    const QStringList stockBefore = shownOf(*window->dw_stock);
    ASSERT_EQ(stockBefore, readNow(*window->dw_stock));
    choose(5);
    const QStringList chartBefore = shownOf(*window->dw_report);
    ASSERT_EQ(chartBefore, readNow(*window->dw_report));
    choose(1);
    ASSERT_EQ(window->dw_sale->RowCount(), 2);

    saveSaleThroughItsWindow(QStringLiteral("雪梨"), "7");
    long sales = 0;
    ASSERT_EQ(sqlca.SelectInto(QStringLiteral("SELECT count(*) FROM Sale"), {}, sales), 0);
    ASSERT_EQ(sales, 3);
    EXPECT_EQ(window->dw_sale->RowCount(), 3);
    EXPECT_EQ(shownOf(*window->dw_sale), readNow(*window->dw_sale));
    // The views not shown were spared the reads; they are read when shown.
    EXPECT_EQ(shownOf(*window->dw_stock), stockBefore);

    const struct {
        long view;
        dw::DataWindow* list;
    } views[] = {{3, window->dw_stock},    {5, window->dw_report}, {4, window->dw_analyse},
                 {2, window->dw_purchase}, {6, window->dw_client}, {1, window->dw_sale}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        choose(v.view);
        EXPECT_EQ(shownOf(*v.list), readNow(*v.list));
    }
    EXPECT_NE(shownOf(*window->dw_stock), stockBefore);
    EXPECT_NE(shownOf(*window->dw_report), chartBefore);
    EXPECT_EQ(boxes.count(), 0);
}

// Only the view shown is visible: the others are hidden, so that a switch
// paints one view.
TEST_F(ViewReads, OnlyTheViewShownIsVisible) {
    const QList<QWidget*> views{window->dw_sale,    window->dw_purchase, window->dw_stock,
                                window->dw_analyse, window->dw_report,   window->dw_client};
    for (long n : {2, 3, 4, 5, 6, 1}) {
        SCOPED_TRACE(n);
        choose(n);
        for (long v = 1; v <= 6; ++v)
            EXPECT_EQ(views[v - 1]->isVisible(), v == n) << v;
        EXPECT_EQ(window->dw_pie->isVisible(), n == 5);
        EXPECT_EQ(window->gb_graph->isVisible(), n == 5);
    }
}

// Every read the user waits for shows the busy pointer: the refresh inside a
// save, the read of a view when it is shown, the strip's refresh.
TEST_F(ViewReads, ReadsTheUserWaitsForShowTheBusyPointer) {
    QList<int> shapes;
    auto record = [&shapes](long) {
        const QCursor* cursor = QApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    };
    window->dw_sale->retrieveend = record;
    window->dw_analyse->retrieveend = record;
    saveSaleThroughItsWindow(QStringLiteral("香蕉"), "3");
    choose(4);
    clickStripItem(window->il_refresh);
    EXPECT_EQ(shapes, (QList<int>{Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The stock alarm typed into its box marks the rows below it, and the marks
// hold after the list is read again by the strip's refresh and after a sale
// saved in the sales view.
TEST_F(ViewReads, TheStockAlarmsMarksHoldAcrossReads) {
    choose(3);
    EXPECT_EQ(redRows(), rowsBelow(0));
    QTest::mouseClick(window->sle_alarm, Qt::LeftButton);
    window->sle_alarm->selectAll();
    QTest::keyClicks(window->sle_alarm, QStringLiteral("15"));
    ASSERT_EQ(window->sle_alarm->text(), QStringLiteral("15"));
    // Stocks: 苹果 12, 香蕉 9, 雪梨 30.
    const std::vector<long> marked = rowsBelow(15);
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(redRows(), marked);

    clickStripItem(window->il_refresh);
    EXPECT_EQ(redRows(), marked);

    choose(1);
    saveSaleThroughItsWindow(QStringLiteral("雪梨"), "1");
    choose(3);
    EXPECT_EQ(shownOf(*window->dw_stock), readNow(*window->dw_stock));
    for (long row = 1; row <= window->dw_stock->RowCount(); ++row)
        EXPECT_EQ(window->dw_stock->GetItemNumber(row, "alarmqty"), 15) << row;
    EXPECT_EQ(redRows(), marked);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
