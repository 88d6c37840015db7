#include "tests/main/main_window.h"

#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "queries/query_window.h"
#include "records/entry_window.h"
#include "tests/support/drop_down.h"

#include <QCheckBox>
#include <QComboBox>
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
    /// The status strip's first text.
    QString statusText() const { return window->dw_status_bar->Describe(QStringLiteral("st_1.text")); }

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

} // namespace
