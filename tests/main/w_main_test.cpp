#include "main/w_main.h"

#include "main/charts_view.h"
#include "main/main_composition.h"

#include "access/w_login.h"
#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "queries/query_window.h"
#include "tests/main/main_window_driver.h"
#include "tests/support/file_dialog_script.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "kit/listbar/u_cst_buttonlistbar.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/graph_view.h"
#include "platform/ui/units.h"

#include <QChart>

#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include <functional>

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_EQ(m_db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
    }
    void TearDown() override {
        sqlca.Disconnect();
        glopid = 0;
        gsopname.clear();
    }
    struct Items {
        bool operatorItem, dict, backup, restore, password;
        bool operator==(const Items&) const = default;
    };
    static Items items(w_main& w) {
        m_main& m = w.menu();
        return {m.at("m_operator").Enabled(), m.at("m_dict").Enabled(), m.at("m_backup").Enabled(),
                m.at("m_restore").Enabled(), m.at("m_password").Enabled()};
    }

    FreshDatabase m_db;
    MessageRecorder boxes;
};

TEST_F(MainWindow, OpenStepClosesTheLoginWindowAndPrunesTheMenu) {
    QPointer<w_login> login = new w_login;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    gsopname = QStringLiteral("Admin");
    glopid = 1;
    QPointer<QWidget> main = openMainWindow();
    ASSERT_TRUE(main);
    auto* w = qobject_cast<w_main*>(main.data());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Closed, and gone once its deletion has come round.
    EXPECT_TRUE(!login || !login->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("禾曜鹿鸣簿记"));
    EXPECT_EQ(w->menu().at("m_system").dropDown()->title(), QStringLiteral("系统管理(&S) "));
    EXPECT_EQ(items(*w), (Items{true, true, true, true, true}));
    w->close();
}

TEST_F(MainWindow, AnOperatorWithoutPermissionsKeepsOnlyThePasswordChange) {
    ASSERT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO Operators (OpName, AutoLogin) VALUES ('bob', 0)")),
              0);
    glopid = static_cast<long>(sqlca.LastInsertId());
    ASSERT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO Purview (OperID, FuncId, Flag) VALUES (?, 7, 1)"),
                            {static_cast<std::int64_t>(glopid)}),
              0);
    ASSERT_EQ(sqlca.Commit(), 0);
    gsopname = QStringLiteral("bob");
    w_main w;
    w.openStep();
    EXPECT_EQ(items(w), (Items{false, false, true, false, true}));
}

TEST_F(MainWindow, BackupAndRestoreAskForTheirFiles) {
    FileDialogScript dialogs;
    w_main w;
    w.menu().at("m_backup").action()->trigger();
    w.menu().at("m_restore").action()->trigger();
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].title, QStringLiteral("备份数据"));
    EXPECT_EQ(dialogs.requests()[1].title, QStringLiteral("恢复备份"));
    EXPECT_EQ(boxes.count(), 0);
}

// Each item opens its window modally; the window is read and closed from inside
// its own event loop.
TEST_F(MainWindow, MenuItemsOpenTheirWindows) {
    gsopname = QStringLiteral("Admin");
    glopid = 1;
    w_main w;
    const struct {
        QAction* item;
        QString title;
    } cases[] = {
        {w.menu().at("m_dict").action(), QStringLiteral("通用字典")},
        {w.menu().at("m_operator").action(), QStringLiteral("操作员")},
        {w.menu().at("m_password").action(), QStringLiteral("修改密码")},
        {w.menu().at("m_about").action(), QStringLiteral("关于")},
    };
    for (const auto& c : cases) {
        QString opened;
        QTimer::singleShot(0, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->windowTitle();
                modal->close();
            }
        });
        c.item->trigger();
        EXPECT_EQ(opened, c.title);
    }
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

namespace {

class MainWindowViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_EQ(m_db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
        maindriver::openMainWindow(window);
    }
    void TearDown() override { maindriver::closeMainWindow(window); }
    /// Chooses a view on the side bar as a user does: a click on its button.
    void choose(long view) { maindriver::chooseView(*window->uo_listbar, view); }
    /// The control that lies on top at the centre of `w`.
    QString topAt(QWidget* w) const {
        QWidget* space = window->centralWidget();
        QWidget* top = space->childAt(w->geometry().center());
        while (top && top->parentWidget() != space)
            top = top->parentWidget();
        return top ? top->objectName() : QString();
    }
    /// The control that lies on top at the view area's centre.
    QString frontAtViews() const {
        const QRect area = window->dw_sale->geometry();
        QWidget* space = window->centralWidget();
        QWidget* top = space->childAt(area.center());
        while (top && top->parentWidget() != space)
            top = top->parentWidget();
        return top ? top->objectName() : QString();
    }

    FreshDatabase m_db;
    MessageRecorder boxes;
    std::unique_ptr<w_main> window;
};

TEST_F(MainWindowViews, TheControlsAreMadeFromTheTableInItsOrder) {
    ASSERT_EQ(window->control.size(), 31);
    EXPECT_EQ(window->control.first()->objectName(), QStringLiteral("st_5"));
    EXPECT_EQ(window->control.last()->objectName(), QStringLiteral("st_4"));
    for (const char* hidden : {"dw_button", "ln_1", "st_help", "cb_print", "st_1", "ddlb_graph", "st_2"})
        EXPECT_FALSE(window->findChild<QWidget*>(hidden)->isVisible()) << hidden;
    QStringList shown;
    for (int i = 0; i < window->ddlb_show->count(); ++i)
        shown << window->ddlb_show->itemText(i);
    EXPECT_EQ(shown, (QStringList{"全部", "最近20条", "当月收据", "当天收据"}));
    EXPECT_EQ(window->ddlb_show->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(window->ilfuncno, 1);
    const std::vector<long> kept{window->il_sep1,  window->il_import, window->il_new,
                                 window->il_edit,  window->il_del,    window->il_sep2,
                                 window->il_query, window->il_export, window->il_refresh};
    EXPECT_EQ(kept, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(window->dw_status_bar->Describe(QStringLiteral("st_1.text st_2.text st_3.text")),
              QStringLiteral("欢迎使用 禾曜软件\n操作员:Admin\n单位:禾曜软件公司"));
    EXPECT_EQ(window->dw_status_bar->RowCount(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MainWindowViews, SwitchingViewsShowsHidesAndEnablesTheirControls) {
    const struct {
        long view;
        const char* front;
        std::vector<bool> items; // sep1 import new edit del sep2 query export refresh
        bool alarm, chart, range;
    } cases[] = {
        {2, "dw_purchase", {true, false, true, true, true, true, true, true, true}, false, false, true},
        {3, "dw_stock", {false, false, false, false, false, true, true, true, true}, true, false, false},
        {4, "dw_analyse", {false, false, false, false, false, true, true, true, true}, false, false, false},
        {5, "dw_report", {false, false, false, false, false, false, false, false, true}, false, true, false},
        {6, "dw_client", {true, false, true, true, true, true, true, true, true}, false, false, false},
        {1, "dw_sale", {true, true, true, true, true, true, true, true, true}, false, false, true},
        {1, "dw_sale", {true, true, true, true, true, true, true, true, true}, false, false, true},
    };
    const QStringList labels{"", "导入", "新增", "修改", "删除", "", "查询", "导出", "刷新"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        choose(c.view);
        EXPECT_EQ(window->ilfuncno, c.view);
        EXPECT_EQ(frontAtViews(), QString::fromLatin1(c.front));
        std::vector<bool> visible;
        for (int i = 0; i < 9; ++i)
            visible.push_back(window->uo_toolbar->toolbaritemsleft[i].visible);
        EXPECT_EQ(visible, c.items);
        EXPECT_TRUE(window->uo_toolbar->toolbaritemsleft[9].visible);
        EXPECT_TRUE(window->uo_toolbar->isEnabled());
        for (QWidget* w : {static_cast<QWidget*>(window->st_alarm1), static_cast<QWidget*>(window->sle_alarm),
                           static_cast<QWidget*>(window->st_alarm2)})
            EXPECT_EQ(w->isVisible(), c.alarm) << w->objectName().toStdString();
        // What is shown over the strip's right end is not hidden behind it.
        if (c.alarm) {
            EXPECT_EQ(topAt(window->sle_alarm), QStringLiteral("sle_alarm"));
        }
        if (c.chart) {
            EXPECT_EQ(topAt(window->em_1), QStringLiteral("em_1"));
            EXPECT_EQ(topAt(window->cb_report), QStringLiteral("cb_report"));
        }
        if (c.range) {
            EXPECT_EQ(topAt(window->ddlb_show), QStringLiteral("ddlb_show"));
        }
        for (QWidget* w : {static_cast<QWidget*>(window->em_1), static_cast<QWidget*>(window->st_3),
                           static_cast<QWidget*>(window->em_2), static_cast<QWidget*>(window->cb_report),
                           static_cast<QWidget*>(window->st_border)})
            EXPECT_EQ(w->isVisible(), c.chart) << w->objectName().toStdString();
        EXPECT_EQ(window->ddlb_show->isVisible(), c.range);
        EXPECT_EQ(window->st_mess->isVisible(), c.range);
        EXPECT_FALSE(window->dw_button->isVisible());
    }
}

TEST_F(MainWindowViews, ResizingLaysTheControlsOutByTheFormulas) {
    window->resize(1280, 1000);
    QApplication::processEvents();
    const QSize space = window->workspaceUnits();
    const QRect view = window->dw_sale->geometry();
    const int listbarWidth = ui::pixelsToUnitsX(window->uo_listbar->width());
    EXPECT_EQ(view, ui::unitRect(3 + listbarWidth + 12, 8 + window->uo_toolbar->Height() + 6,
                                 space.width() - 650, space.height() - 246));
    EXPECT_EQ(window->uo_toolbar->Width(), space.width() - listbarWidth);
    EXPECT_EQ(window->dw_status_bar->geometry().top(),
              ui::unitsToPixelsY(8 + window->uo_toolbar->Height() + 6 + space.height() - 246 + 6));
    // A window smaller than its controls need squeezes them to nothing, never below.
    window->resize(200, 120);
    QApplication::processEvents();
    for (QWidget* w : std::as_const(window->control))
        EXPECT_GE(w->width(), 0) << w->objectName().toStdString();
    EXPECT_EQ(window->dw_sale->width(),
              std::max(0, ui::unitsToPixelsX(window->workspaceUnits().width() - 650)));
    EXPECT_EQ(window->dw_sale->height(),
              std::max(0, ui::unitsToPixelsY(window->workspaceUnits().height() - 246)));
}

TEST_F(MainWindowViews, TheWheelLeavesTheStatusStripAsItIs) {
    EXPECT_EQ(window->dw_status_bar->other(dw::DataWindow::WM_MOUSEWHEEL), 1);
    EXPECT_EQ(window->dw_status_bar->other(513), 0);
}

} // namespace

namespace {

using maindriver::clickStripItem;
using maindriver::onNextModal;

TEST_F(MainWindowViews, TheStripsItemsOpenTheirWindowsForTheCurrentView) {
    const struct {
        long view;
        long* item;
        const char* title;
    } cases[] = {
        {1, &window->il_import, "导入淘宝记录"}, {1, &window->il_new, "卖出记录"},
        {1, &window->il_query, "卖出查询"},      {2, &window->il_new, "进货记录"},
        {2, &window->il_query, "进货查询"},      {3, &window->il_query, "库存余量查询"},
        {4, &window->il_query, "利润分析查询"},  {6, &window->il_new, "买家客户"},
        {6, &window->il_query, "买家客户查询"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        choose(c.view);
        QString opened;
        onNextModal([&opened](QWidget* modal) {
            opened = modal->windowTitle();
            modal->close();
        });
        clickStripItem(*window->uo_toolbar, *c.item);
        EXPECT_EQ(opened, QString::fromUtf8(c.title));
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The menu's view items switch the window as the side bar does: the side bar's
// button follows, the strip and the view's controls are set for the view, and
// only the item of the view shown carries a mark.
TEST_F(MainWindowViews, TheMenusViewItemsSwitchLikeTheSideBar) {
    const QStringList viewItems{"m_purchase", "m_sale", "m_stock", "m_analyse", "m_report"};
    auto marked = [&] {
        QStringList out;
        for (const QString& item : viewItems) {
            if (window->menu().at(item).Checked())
                out << item;
        }
        return out;
    };
    EXPECT_EQ(marked(), QStringList{"m_sale"});
    const struct {
        const char* item;
        long view;
        const char* front;
        bool newItem, chart;
    } cases[] = {
        {"m_purchase", 2, "dw_purchase", true, false}, {"m_stock", 3, "dw_stock", false, false},
        {"m_report", 5, "dw_report", false, true},     {"m_analyse", 4, "dw_analyse", false, false},
        {"m_sale", 1, "dw_sale", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        window->menu().at(c.item).action()->trigger();
        EXPECT_EQ(window->ilfuncno, c.view);
        EXPECT_EQ(window->uo_listbar->selectedindex(), c.view);
        EXPECT_EQ(frontAtViews(), QString::fromLatin1(c.front));
        EXPECT_EQ(window->uo_toolbar->toolbaritemsleft[int(window->il_new) - 1].visible, c.newItem);
        EXPECT_EQ(window->cb_report->isVisible(), c.chart);
        EXPECT_EQ(marked(), QStringList{QString::fromLatin1(c.item)});
        EXPECT_FALSE(window->dw_button->isVisible());
    }
    // The client list has no menu item: the side bar's switch leaves none marked.
    choose(6);
    EXPECT_TRUE(marked().isEmpty());
    choose(3);
    EXPECT_EQ(marked(), QStringList{"m_stock"});
    // A number no item carries clears the marks and leaves the view as it is.
    EXPECT_EQ(window->events().TriggerEvent(QStringLiteral("ue_select"), {6, 0, {}}), 1);
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_EQ(window->ilfuncno, 3);
    EXPECT_EQ(frontAtViews(), QStringLiteral("dw_stock"));
}

// The hidden edit and query items raise events the window does not define:
// nothing happens. Its filter event filters the current list's rows.
TEST_F(MainWindowViews, MenuRaisedEventsTheWindowDoesNotDefineDoNothing) {
    for (const char* item :
         {"m_modify", "m_delete", "m_find", "m_filter", "m_statistic", "m_sort", "m_export"}) {
        window->menu().at(item).action()->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << item;
    }
    EXPECT_EQ(window->events().TriggerEvent(QStringLiteral("ue_modify")), -1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MainWindowViews, TheQueryEventFiltersTheCurrentListOnly) {
    for (const char* sql : {"INSERT INTO Purchase (ID, PName, Qty, Amount) VALUES (1, 12, 10, 50)",
                            "INSERT INTO Purchase (ID, PName, Qty, Amount) VALUES (2, 13, 3, 30)"})
        ASSERT_EQ(sqlca.Execute(QString::fromLatin1(sql)), 0) << sqlca.SQLErrText.toStdString();
    ASSERT_EQ(sqlca.Commit(), 0);
    choose(2);
    clickStripItem(*window->uo_toolbar, window->il_refresh);
    ASSERT_EQ(window->dw_purchase->RowCount(), 2);
    const QString filter = QStringLiteral("qty > 5");
    EXPECT_EQ(window->events().TriggerEvent(QStringLiteral("ue_query"), {0, 0, QString()}), 1);
    EXPECT_EQ(window->dw_purchase->RowCount(), 2);
    EXPECT_EQ(window->events().TriggerEvent(QStringLiteral("ue_query"), {0, 0, filter}), 1);
    EXPECT_EQ(window->dw_purchase->RowCount(), 1);
    EXPECT_EQ(window->dw_sale->FilteredCount(), 0);
    choose(5);
    EXPECT_EQ(window->events().TriggerEvent(QStringLiteral("ue_query"), {0, 0, QStringLiteral("1 = 0")}), 1);
    EXPECT_EQ(window->dw_purchase->RowCount(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

// The window makes its 31 controls in the table's order, which is also the
// order of its controls list.
TEST_F(MainWindowViews, TheControlsListHoldsThe31ControlsInCreationOrder) {
    const QStringList expected{
        "st_5",     "st_border",  "dw_client",  "uo_listbar",  "sle_alarm",     "st_alarm2", "st_alarm1",
        "st_1",     "ddlb_graph", "st_2",       "em_1",        "st_3",          "em_2",      "cb_report",
        "cb_print", "st_help",    "dw_analyse", "dw_stock",    "dw_status_bar", "ln_1",      "ddlb_show",
        "st_mess",  "uo_toolbar", "gb_graph",   "dw_purchase", "dw_module",     "dw_sale",   "dw_button",
        "dw_pie",   "dw_report",  "st_4"};
    QStringList listed, table;
    for (QWidget* w : std::as_const(window->control))
        listed << w->objectName();
    for (const mainwin::ControlDesign& d : mainwin::mainControls())
        table << QString::fromLatin1(d.name);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(table, expected);
    // Each entry is the control the window names, of the kind the table gives.
    auto widgets = [](auto*... w) { return QList<QWidget*>{static_cast<QWidget*>(w)...}; };
    const QList<QWidget*> named = widgets(
        window->st_5, window->st_border, window->dw_client, window->uo_listbar, window->sle_alarm,
        window->st_alarm2, window->st_alarm1, window->st_1, window->ddlb_graph, window->st_2, window->em_1,
        window->st_3, window->em_2, window->cb_report, window->cb_print, window->st_help, window->dw_analyse,
        window->dw_stock, window->dw_status_bar, window->ln_1, window->ddlb_show, window->st_mess,
        window->uo_toolbar, window->gb_graph, window->dw_purchase, window->dw_module, window->dw_sale,
        window->dw_button, window->dw_pie, window->dw_report, window->st_4);
    EXPECT_EQ(window->control, named);
}

// The hidden button panel, set per view in the menu's numbering.
TEST_F(MainWindowViews, TheButtonPanelIsSetPerView) {
    auto editing = [&] {
        return std::vector<bool>{window->panelButtonEnabled(QStringLiteral("b_new")),
                                 window->panelButtonEnabled(QStringLiteral("b_modify")),
                                 window->panelButtonEnabled(QStringLiteral("b_delete"))};
    };
    const std::vector<bool> on{true, true, true}, off{false, false, false};
    const struct {
        long index;
        bool panel, range;
        std::vector<bool> buttons;
    } steps[] = {
        {6, true, false, on},  {3, true, false, off}, {5, false, false, off}, {0, true, false, off},
        {4, true, false, off}, {2, true, true, on},   {5, false, false, on},  {1, true, true, on},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.index);
        window->wf_select(st.index);
        EXPECT_EQ(window->dw_button->isVisible(), st.panel);
        EXPECT_EQ(window->ddlb_show->isVisible(), st.range);
        EXPECT_EQ(editing(), st.buttons);
        EXPECT_TRUE(window->panelButtonEnabled(QStringLiteral("b_query")));
        EXPECT_TRUE(window->panelButtonEnabled(QStringLiteral("b_export")));
    }
}

// The module list moves onto row 6 always, onto another row only for an
// operator who holds the permission of that number.
TEST_F(MainWindowViews, TheModuleListMovesOnlyToRowsTheOperatorMayUse) {
    ASSERT_EQ(sqlca.Execute(QStringLiteral("DELETE FROM Purview WHERE OperId = 7")), 0);
    ASSERT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO Purview (OperId, FuncId, Flag) VALUES (7, 3, 1)")), 0)
        << sqlca.SQLErrText.toStdString();
    ASSERT_EQ(sqlca.Commit(), 0);
    for (int i = 0; i < 8; ++i)
        window->dw_module->InsertRow(0);
    ASSERT_EQ(window->dw_module->GetRow(), 1);
    glopid = 7;
    const struct { long row, current; } steps[] = {{2, 1}, {3, 3}, {6, 6}, {5, 6}, {8, 6}, {3, 3}};
    for (const auto& st : steps) {
        window->dw_module->SetRow(st.row);
        EXPECT_EQ(window->dw_module->GetRow(), st.current) << st.row;
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The strip's query in the stock view: the query window's answer filters the
// rows the view has read.
TEST_F(MainWindowViews, TheStripsQueryFiltersTheCurrentViewWithTheQueryWindowsAnswer) {
    for (const char* sql : {"INSERT INTO Purchase (ID, PName, Qty, Amount) VALUES (1, 12, 10, 50)",
                            "INSERT INTO Purchase (ID, PName, Qty, Amount) VALUES (2, 13, 3, 30)"})
        ASSERT_EQ(sqlca.Execute(QString::fromLatin1(sql)), 0) << sqlca.SQLErrText.toStdString();
    ASSERT_EQ(sqlca.Commit(), 0);
    choose(3);
    clickStripItem(*window->uo_toolbar, window->il_refresh);
    ASSERT_EQ(window->dw_stock->RowCount(), 2);
    QString queryTitle;
    onNextModal([&queryTitle](QWidget* modal) {
        auto* query = qobject_cast<queries::QueryWindow*>(modal);
        if (!query) {
            modal->close();
            return;
        }
        queryTitle = query->windowTitle();
        query->dw_1->SetItem(1, "stock2", 5.0);
        query->cb_ok->click();
    });
    clickStripItem(*window->uo_toolbar, window->il_query);
    EXPECT_EQ(queryTitle, QStringLiteral("库存余量查询"));
    EXPECT_EQ(window->dw_stock->RowCount(), 1);
    EXPECT_EQ(window->dw_stock->RowCount() + window->dw_stock->FilteredCount(), 2);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

namespace {

class MainWindowCharts : public MainWindowViews {
protected:
    void SetUp() override {
        MainWindowViews::SetUp();
        for (const auto& [id, name, referred] :
             {std::tuple{11, "红富士苹果", "苹果"}, {12, "香蕉", "香蕉"}, {13, "雪梨", "梨"}})
            ASSERT_EQ(sqlca.Execute("INSERT INTO DictDetail (ID, Class, DCode, DName, DZJM, Referred) "
                                    "VALUES (?, 'pname', ?, ?, '', ?)",
                                    {id, id, QString::fromUtf8(name), QString::fromUtf8(referred)}),
                      0);
        const struct {
            int product;
            double amount;
            const char* paid;
        } sales[] = {{11, 100.25, "2024-02-10 10:00:00"},
                     {12, 200, "2024-02-29 23:30:00"},
                     {11, 1000, "2024-05-01 00:00:00"},
                     {13, 234.567, "2024-05-31 23:30:00"}};
        for (const auto& s : sales)
            ASSERT_EQ(sqlca.Execute("INSERT INTO Sale (ID, PName, Amount, PayTime) VALUES "
                                    "((SELECT coalesce(max(ID), 0) + 1 FROM Sale), ?, ?, ?)",
                                    {s.product, s.amount, QString::fromLatin1(s.paid)}),
                      0)
                << sqlca.SQLErrText.toStdString();
        ASSERT_EQ(sqlca.Commit(), 0);
    }
    using Shown = QList<std::pair<QString, double>>;
    static Shown shown(const dw::DataWindow& dw) {
        Shown out;
        for (int p = 1; p <= dw.CategoryCount("gr_1"); ++p)
            out << std::pair{dw.CategoryName("gr_1", p), std::round(dw.GetData("gr_1", 1, p) * 1000) / 1000};
        return out;
    }
    QWidget* surface() const { return window->dw_report->graphView()->viewport(); }
    QPoint columnOf(const QString& month) const {
        for (int p = 1; p <= window->dw_report->CategoryCount("gr_1"); ++p) {
            if (window->dw_report->CategoryName("gr_1", p) == month)
                return window->dw_report->graphView()->dataPointRect(1, p).center();
        }
        return {};
    }
    QString pieTitle() const { return window->dw_pie->graphView()->chart()->title(); }
};

// In the window's chart view the pointer over a column shows its amount, and
// a click on it turns the pie into that month's shares; a click away from the
// columns turns it back into all sales.
TEST_F(MainWindowCharts, ClickingAColumnInTheWindowShowsTheMonthsPie) {
    choose(5);
    ASSERT_EQ(window->ilfuncno, 5);
    // The sales were entered after the window opened: the view's button reads them.
    QTest::mouseClick(window->cb_report, Qt::LeftButton);
    EXPECT_EQ(shown(*window->dw_report), (Shown{{"2024年02月", 300.25}, {"2024年05月", 1234.567}}));
    const QPoint may = columnOf(QStringLiteral("2024年05月"));
    ASSERT_FALSE(may.isNull());
    QTest::mouseMove(surface(), may);
    ASSERT_TRUE(window->st_help->isVisible());
    EXPECT_EQ(window->st_help->text(), QStringLiteral("1234.57元"));
    EXPECT_EQ(window->st_help->width(), ui::unitsToPixelsX(400));
    // Centred above the pointer, in front of the chart.
    const QPoint pointer = surface()->mapTo(window->centralWidget(), may);
    EXPECT_NEAR(window->st_help->geometry().center().x(), pointer.x(), 2);
    EXPECT_LT(window->st_help->geometry().bottom(), pointer.y());
    EXPECT_EQ(topAt(window->st_help), QStringLiteral("st_help"));

    QTest::mouseClick(surface(), Qt::LeftButton, {}, may);
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"梨", 234.567}, {"苹果", 1000}}));
    EXPECT_EQ(pieTitle(), QStringLiteral("2024年05月 销售金额占比"));

    QTest::mouseMove(surface(), QPoint(4, 4));
    EXPECT_FALSE(window->st_help->isVisible());
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(shown(*window->dw_pie), (Shown{{"梨", 234.567}, {"苹果", 1100.25}, {"香蕉", 200}}));
    EXPECT_EQ(pieTitle(), QStringLiteral("销售金额占比"));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
