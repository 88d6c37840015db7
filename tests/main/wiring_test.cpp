#include "tests/main/main_window.h"

#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/freeform_view.h"
#include "platform/os/clock.h"
#include "queries/query_window.h"
#include "records/entry_window.h"
#include "tests/support/drop_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <set>

namespace {

/// A shop's records in every list, opened with today fixed at 2024-07-10.
/// Sales, purchases and clients have IDs of their own ranges, so a window
/// opened with another list's ID shows.
///   sales      21 today 09:00, 22 today 00:00, 23 2024-07-01, 24 2024-05-01
///   purchases  31 today 00:00, 32 2024-07-03, 33 2024-06-20
///   stock      product 11: bought 15, sold 4, 11 left; product 12: bought 2, sold 3, -1 left
class MainWindowRecords : public MainWindowViews {
protected:
    void addRecords() override {
        exec(QStringLiteral(
            "INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (11, 'pname', 1, '苹果'), (12, 'pname', "
            "2, '香蕉'), (501, 'username', 1, 'alice'), (502, 'username', 2, 'bob'), (601, 'consignee', 1, "
            "'甲'), (602, 'consignee', 2, '乙')"));
        exec(QStringLiteral(
            "INSERT INTO Client (ID, Username, Consignee) VALUES (1, '501', '601'), (2, '502', "
            "'602'), (3, '502', '602')"));
        exec(QStringLiteral(
            "INSERT INTO Sale (ID, PName, Qty, Amount, ClientID, PayTime) VALUES "
            "(21, 11, 1, 10, 1, '2024-07-10 09:00:00'), (22, 12, 2, 20, 2, '2024-07-10 00:00:00'), "
            "(23, 11, 3, 30, 1, '2024-07-01 10:00:00'), (24, 12, 1, 10, 3, '2024-05-01 10:00:00')"));
        exec(QStringLiteral("INSERT INTO Purchase (ID, PName, Qty, Amount, DealTime) VALUES "
                            "(31, 11, 10, 50, '2024-07-10 00:00:00'), (32, 12, 2, 8, '2024-07-03 00:00:00'), "
                            "(33, 11, 5, 25, '2024-06-20 00:00:00')"));
        ASSERT_EQ(sqlca.Commit(), 0);
    }

    static std::set<long> ids(const dw::DataWindow& list) {
        std::set<long> out;
        for (long row = 1; row <= list.RowCount(); ++row)
            out.insert(long(list.GetItemNumber(row, QStringLiteral("id"))));
        return out;
    }
    /// The status strip's first note, whole: a panel too narrow for it shows a
    /// shorter form and holds the whole note in its tip.
    QString statusText() const {
        const QString tip = window->dw_status_bar->Describe(QStringLiteral("st_1.tooltip.tip"));
        return tip.isEmpty() ? window->dw_status_bar->Describe(QStringLiteral("st_1.text")) : tip;
    }

    os::ClockOverride m_clock{QDateTime(QDate(2024, 7, 10), QTime(12, 0), Qt::UTC)};
};

/// Double-clicks a row of a list as a user does, on its first shown cell: two
/// presses and releases through the window, which Qt turns into a click and a
/// double-click.
void doubleClickRow(dw::DataWindow& list, long row) {
    QTableView* table = list.gridTable();
    ASSERT_NE(table, nullptr);
    QRect cell;
    for (int c = 0; c < table->model()->columnCount() && !cell.isValid(); ++c) {
        if (!table->isColumnHidden(c))
            cell = table->visualRect(table->model()->index(int(row - 1), c));
    }
    ASSERT_TRUE(cell.isValid());
    QWidget* top = table->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, table->viewport()->mapTo(top, cell.center()));
}

// The open step reads the list shown; every other list is read, with its
// pick-lists, when it is first shown.
TEST_F(MainWindowRecords, EveryListIsReadWithItsPickListsWhenFirstShown) {
    EXPECT_EQ(ids(*window->dw_sale), (std::set<long>{21, 22, 23, 24}));
    EXPECT_EQ(window->dw_purchase->RowCount(), 0);
    EXPECT_EQ(window->dw_report->CategoryCount(QStringLiteral("gr_1")), 0);
    for (long view : {2, 3, 4, 5, 6})
        choose(view);
    EXPECT_EQ(ids(*window->dw_purchase), (std::set<long>{31, 32, 33}));
    EXPECT_EQ(ids(*window->dw_client), (std::set<long>{1, 2, 3}));
    EXPECT_EQ(window->dw_stock->RowCount(), 2);
    EXPECT_EQ(window->dw_analyse->RowCount(), 2);
    EXPECT_EQ(window->dw_report->CategoryCount(QStringLiteral("gr_1")), 2);
    // The coded columns show names, which only a read pick-list gives.
    auto shownName = [](dw::DataWindow* list, const char* column) {
        return list->Describe(
            QStringLiteral("evaluate('lookupdisplay( %1 )', 1)").arg(QLatin1String(column)));
    };
    for (const auto& [list, column] : {std::pair{window->dw_sale, "pname"},
                                       {window->dw_purchase, "pname"},
                                       {window->dw_stock, "pname"},
                                       {window->dw_analyse, "pname"},
                                       {window->dw_client, "username"}}) {
        const QString name = shownName(list, column);
        EXPECT_TRUE(QStringList({"苹果", "香蕉", "alice", "bob"}).contains(name))
            << list->objectName().toStdString() << " " << name.toStdString();
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The display range narrows the list of the view shown, and no other.
TEST_F(MainWindowRecords, TheDisplayRangeNarrowsOnlyTheListShown) {
    const struct {
        long view;
        const char* entry;
        std::set<long> sales, purchases;
    } steps[] = {
        {1, "当天收据", {21, 22}, {31, 32, 33}},
        {2, "当月收据", {21, 22}, {31, 32}},
        {1, "当月收据", {21, 22, 23}, {31, 32}},
        {2, "全部", {21, 22, 23}, {31, 32, 33}},
    };
    // Both lists read once, as after the user has seen each.
    choose(2);
    for (const auto& st : steps) {
        SCOPED_TRACE(std::to_string(st.view) + " " + st.entry);
        choose(st.view);
        ASSERT_TRUE(window->ddlb_show->isVisible());
        ASSERT_TRUE(dropdown::pickWithMouse(window->ddlb_show, QString::fromUtf8(st.entry)));
        EXPECT_EQ(ids(*window->dw_sale), st.sales);
        EXPECT_EQ(ids(*window->dw_purchase), st.purchases);
        EXPECT_TRUE(window->ddlb_show->hasFocus());
    }
    // In a view without a range the list box changes no list.
    choose(6);
    EXPECT_EQ(ids(*window->dw_sale), (std::set<long>{21, 22, 23}));
    EXPECT_EQ(boxes.count(), 0);
}

// Typing a threshold marks the products whose stock is below it in red.
TEST_F(MainWindowRecords, TypingAThresholdMarksTheStockBelowIt) {
    choose(3);
    ASSERT_TRUE(window->sle_alarm->isVisible());
    auto red = [this] {
        std::set<QString> out;
        const QString color = window->dw_stock->Describe(QStringLiteral("stock.color"));
        for (long row = 1; row <= window->dw_stock->RowCount(); ++row) {
            if (window->dw_stock->Evaluate(color, row).toLong() == 255)
                out.insert(window->dw_stock->GetItemString(row, QStringLiteral("pname")));
        }
        return out;
    };
    EXPECT_EQ(red(), (std::set<QString>{"12"}));
    QTest::mouseClick(window->sle_alarm, Qt::LeftButton);
    window->sle_alarm->selectAll();
    QTest::keyClicks(window->sle_alarm, QStringLiteral("12"));
    EXPECT_EQ(window->dw_stock->GetItemNumber(1, QStringLiteral("alarmqty")), 12);
    EXPECT_EQ(red(), (std::set<QString>{"11", "12"}));
    QTest::keyClick(window->sle_alarm, Qt::Key_Backspace);
    EXPECT_EQ(red(), (std::set<QString>{"12"}));
    EXPECT_EQ(boxes.count(), 0);
}

// A double-click on a row opens that record in its own entry window.
TEST_F(MainWindowRecords, DoubleClickingARowOpensItsOwnRecord) {
    const struct {
        long view;
        dw::DataWindow* list;
        const char* title;
    } cases[] = {{1, window->dw_sale, "卖出记录"},
                 {2, window->dw_purchase, "进货记录"},
                 {6, window->dw_client, "买家客户"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        choose(c.view);
        ASSERT_GE(c.list->RowCount(), 2);
        ASSERT_EQ(c.list->GetRow(), 1);
        const long wanted = long(c.list->GetItemNumber(2, QStringLiteral("id")));
        QString title;
        long opened = 0;
        onNextModal([&](QWidget* modal) {
            title = modal->windowTitle();
            if (auto* entry = qobject_cast<records::EntryWindow*>(modal))
                opened = long(entry->dw_1->GetItemNumber(1, QStringLiteral("id")));
            modal->close();
        });
        doubleClickRow(*c.list, 2);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(opened, wanted);
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The status strip tells while the list shown holds only a query's rows: the
// filter outlives a range change and a refresh, belongs to its own list, and
// goes with an empty query.
TEST_F(MainWindowRecords, TheStatusStripSaysWhileAQueryFiltersTheListShown) {
    const QString welcome = QStringLiteral("欢迎使用 禾曜软件");
    const QString filtered = QStringLiteral("已按查询条件筛选，查询时不填条件可显示全部");
    ASSERT_EQ(statusText(), welcome);
    onNextModal(
        [](QWidget* modal) { askForPeriod(modal, QStringLiteral("20240101"), QStringLiteral("20240630")); });
    clickStripItem(*window->uo_toolbar, window->il_query);
    EXPECT_EQ(ids(*window->dw_sale), (std::set<long>{24}));
    EXPECT_EQ(window->dw_purchase->FilteredCount(), 0);
    EXPECT_EQ(statusText(), filtered);

    ASSERT_TRUE(dropdown::pickWithMouse(window->ddlb_show, QStringLiteral("当天收据")));
    EXPECT_EQ(window->dw_sale->RowCount(), 0);
    EXPECT_EQ(window->dw_sale->FilteredCount(), 2);
    EXPECT_EQ(statusText(), filtered);
    clickStripItem(*window->uo_toolbar, window->il_refresh);
    EXPECT_EQ(statusText(), filtered);

    for (const auto& [view, text] : {std::pair{2L, welcome}, {5L, welcome}, {1L, filtered}}) {
        choose(view);
        EXPECT_EQ(statusText(), text) << view;
    }

    onNextModal([](QWidget* modal) { askForPeriod(modal, {}, {}); });
    clickStripItem(*window->uo_toolbar, window->il_query);
    EXPECT_EQ(ids(*window->dw_sale), (std::set<long>{21, 22}));
    EXPECT_EQ(statusText(), welcome);
    EXPECT_EQ(boxes.count(), 0);
}

// The filter event counts the views as the menu does (1 purchases, 2 sales,
// 3 stock, 4 profit analysis) whatever the side bar shows; with the charts or
// the clients current, or without a filter, it changes nothing.
TEST_F(MainWindowRecords, TheFilterEventFiltersTheListOfTheMenusNumber) {
    const struct {
        long shown;
        const char* filter;
        dw::DataWindow* w_main::*list; // nullptr: no list changes
        long listView;                 // the side bar's button of that list
        long rows;
    } cases[] = {
        {1, "id = 31", &w_main::dw_purchase, 2, 1},
        {2, "id = 22", &w_main::dw_sale, 1, 1},
        {3, "stock < 0", &w_main::dw_stock, 3, 1},
        {4, "sqty > 3", &w_main::dw_analyse, 4, 1},
        {5, "id = 21", nullptr, 0, 0},
        {6, "id = 21", nullptr, 0, 0},
        {1, "", nullptr, 0, 0},
    };
    const auto lists = {&w_main::dw_purchase, &w_main::dw_sale, &w_main::dw_stock, &w_main::dw_analyse,
                        &w_main::dw_client};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.shown).arg(QLatin1String(c.filter)).toStdString());
        for (auto list : lists) {
            (window.get()->*list)->SetFilter(QString());
            (window.get()->*list)->Filter();
        }
        choose(c.shown);
        ASSERT_EQ(window->ilfuncno, c.shown);
        EXPECT_EQ(
            window->events().TriggerEvent(QStringLiteral("ue_query"), {0, 0, QString::fromLatin1(c.filter)}),
            1);
        for (auto list : lists) {
            dw::DataWindow* view = window.get()->*list;
            EXPECT_EQ(view->GetFilter(), list == c.list ? QString::fromLatin1(c.filter) : QString())
                << view->objectName().toStdString();
        }
        if (c.list) {
            choose(c.listView);
            EXPECT_EQ((window.get()->*c.list)->RowCount(), c.rows);
        }
    }
    EXPECT_EQ(ids(*window->dw_purchase), (std::set<long>{31, 32, 33}));
    EXPECT_EQ(boxes.count(), 0);
}

/// Types `keys` into a query form's field as a user does: a click into it,
/// everything selected, then one key press for each character.
void typeInto(QWidget* field, const QString& keys) {
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, keys);
}

// A date the query form cannot take, typed with the period on, stops the OK,
// by click or by Enter: the message names the field as the window labels it,
// the window stays open with the field to correct, and nothing is applied. A
// corrected date then filters the list; cancelling leaves it as it was.
TEST_F(MainWindowRecords, ARefusedQueryDateIsNamedAndAppliesNothing) {
    const struct {
        long view;
        const char* column;
        const char* keys;
        const char* shown;
        const char* label;
        bool byEnter;
        const char* corrected; // nullptr: the user cancels
        std::set<long> kept;
    } cases[] = {
        {1, "f_date1", "20241345", "2024-13-45", "卖出时间（起始）", false, "20240701", {21, 22, 23}},
        {1, "f_date2", "20240230", "2024-02-30", "卖出时间（截止）", true, nullptr, {21, 22, 23}},
        {2, "f_date1", "202407", "2024-07-", "进货时间（起始）", true, "20240703", {31, 32}},
        {2, "f_date2", "20241345", "2024-13-45", "进货时间（截止）", false, "20240705", {32}},
        {2, "f_date1", "20240631", "2024-06-31", "进货时间（起始）", false, nullptr, {32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.view).arg(c.column, c.keys).toStdString());
        choose(c.view);
        dw::DataWindow* list = c.view == 1 ? window->dw_sale : window->dw_purchase;
        const QString filterBefore = list->GetFilter();
        const std::set<long> idsBefore = ids(*list);
        boxes.clear();
        bool stayedOpen = false, focused = false;
        QString filterMeanwhile;
        onNextModal([&](QWidget* modal) {
            auto* query = qobject_cast<queries::QueryWindow*>(modal);
            if (!query) {
                modal->close();
                return;
            }
            auto* period = qobject_cast<QCheckBox*>(query->dw_1->editorWidget(QStringLiteral("f_checkdate")));
            QWidget* field = query->dw_1->editorWidget(QString::fromLatin1(c.column));
            if (!period || !field) {
                modal->close();
                return;
            }
            // The keys go where the active window's focus is.
            QApplication::setActiveWindow(query);
            if (!QTest::qWaitForWindowActive(query)) {
                modal->close();
                return;
            }
            QTest::mouseClick(period, Qt::LeftButton, {}, QPoint(5, period->height() / 2));
            typeInto(field, QString::fromLatin1(c.keys));
            if (c.byEnter)
                QTest::keyClick(field, Qt::Key_Return);
            else
                QTest::mouseClick(query->cb_ok, Qt::LeftButton);
            stayedOpen = QApplication::activeModalWidget() == query;
            // The field has the keyboard's focus again, not merely its window's.
            focused = QApplication::focusWidget() == field && query->isActiveWindow();
            filterMeanwhile = list->GetFilter();
            if (c.corrected) {
                typeInto(field, QString::fromLatin1(c.corrected));
                QTest::mouseClick(query->cb_ok, Qt::LeftButton);
            } else {
                QTest::mouseClick(query->cb_quit, Qt::LeftButton);
            }
        });
        clickStripItem(*window->uo_toolbar, window->il_query);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        EXPECT_EQ(filterMeanwhile, filterBefore);
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes().front().title, QStringLiteral("提示信息"));
        EXPECT_EQ(boxes.boxes().front().text,
                  QStringLiteral("%1“%2”不是有效的日期，请按“年-月-日”改正后再点确定。")
                      .arg(QString::fromUtf8(c.label), QLatin1String(c.shown)));
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(ids(*list), c.corrected ? c.kept : idsBefore);
        if (!c.corrected) {
            EXPECT_EQ(list->GetFilter(), filterBefore);
        }
    }
}

// In a narrow window the first status panel shows the filter note in a form
// that fits it, in the font the strip shows it in; the whole note is its tip.
// A wide window shows the whole note; with the filter gone, the tip goes too.
TEST_F(MainWindowRecords, TheFilterNoteFitsANarrowStatusPanel) {
    const QString whole = QStringLiteral("已按查询条件筛选，查询时不填条件可显示全部");
    onNextModal(
        [](QWidget* modal) { askForPeriod(modal, QStringLiteral("20240101"), QStringLiteral("20240630")); });
    clickStripItem(*window->uo_toolbar, window->il_query);
    ASSERT_EQ(ids(*window->dw_sale), (std::set<long>{24}));
    window->showNormal();
    auto* panel = window->dw_status_bar->freeFormView()->findChild<QLabel*>(QStringLiteral("st_1"));
    ASSERT_NE(panel, nullptr);
    for (const int width : {640, 683, 1280}) {
        SCOPED_TRACE(width);
        window->resize(width, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->centralWidget()->width() == width; }, 2000));
        QApplication::processEvents();
        const QString shown = panel->text();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_LE(QFontMetrics(panel->font()).horizontalAdvance(shown), panel->contentsRect().width())
            << shown.toStdString();
        EXPECT_EQ(panel->toolTip(), whole);
        if (width == 1280) {
            EXPECT_EQ(shown, whole);
        }
    }
    onNextModal([](QWidget* modal) { askForPeriod(modal, {}, {}); });
    clickStripItem(*window->uo_toolbar, window->il_query);
    EXPECT_EQ(panel->text(), QStringLiteral("欢迎使用 禾曜软件"));
    EXPECT_TRUE(panel->toolTip().isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
