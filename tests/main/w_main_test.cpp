#include "main/w_main.h"

#include "access/w_login.h"
#include "app/globals.h"
#include "main/list_viewer.h"
#include "platform/dw/views/datawindow.h"
#include "queries/query_window.h"
#include "tests/support/file_dialog_script.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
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
#include "platform/ui/units.h"

#include <gtest/gtest.h>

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
    auto* login = new w_login;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    gsopname = QStringLiteral("Admin");
    glopid = 1;
    QPointer<QWidget> main = openMainWindow();
    ASSERT_TRUE(main);
    auto* w = qobject_cast<w_main*>(main.data());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(login->isVisible());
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
        {w.m_newsale, QStringLiteral("卖出记录")},
        {w.m_newpurchase, QStringLiteral("进货记录")},
        {w.m_newclient, QStringLiteral("买家客户")},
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

// The query menu shows a list and its query window; OK's answer filters the
// rows the list has read.
TEST_F(MainWindow, QueryItemsFilterTheirListWithTheQueryWindowsAnswer) {
    for (const char* sql : {"INSERT INTO Purchase (ID, PName, Qty, Amount) VALUES (1, 12, 10, 50)",
                            "INSERT INTO Purchase (ID, PName, Qty, Amount) VALUES (2, 13, 3, 30)"})
        ASSERT_EQ(sqlca.Execute(QString::fromLatin1(sql)), 0) << sqlca.SQLErrText.toStdString();
    ASSERT_EQ(sqlca.Commit(), 0);
    w_main w;
    QString queryTitle, listTitle;
    long rowsRead = 0, rowsShown = 0;
    bool queried = false;
    // Each modal window runs its own loop: the test acts on whichever is on top.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* query = qobject_cast<queries::QueryWindow*>(top); query && query->isVisible()) {
            queryTitle = query->windowTitle();
            query->dw_1->SetItem(1, "stock2", 5.0);
            queried = true;
            query->cb_ok->click();
        } else if (auto* viewer = qobject_cast<ListViewer*>(top); viewer && queried) {
            poll.stop();
            listTitle = viewer->windowTitle();
            rowsShown = viewer->dw_list->RowCount();
            rowsRead = rowsShown + viewer->dw_list->FilteredCount();
            viewer->close();
        }
    });
    poll.start(5);
    w.m_querystock->trigger();
    EXPECT_EQ(queryTitle, QStringLiteral("库存余量查询"));
    EXPECT_EQ(listTitle, QStringLiteral("库存余量"));
    EXPECT_EQ(rowsRead, 2);
    EXPECT_EQ(rowsShown, 1);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

namespace {

class MainWindowViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_EQ(m_db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
        gsopname = QStringLiteral("Admin");
        glopid = 1;
        window = std::make_unique<w_main>();
        window->openStep();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        sqlca.Disconnect();
        glopid = 0;
        gsopname.clear();
    }
    /// Chooses a view on the side bar as a user does: a click on its button.
    void choose(long view) {
        const auto& items = window->uo_listbar->items();
        ASSERT_GE(items.size(), view);
        const auto& region = items[view - 1].ast_point;
        ASSERT_FALSE(region.isEmpty());
        const QPoint centre((region[0].px + region[2].px) / 2, (region[0].py + region[2].py) / 2);
        for (const QPoint& at : {centre, centre + QPoint(1, 1)}) {
            QCursor::setPos(window->uo_listbar->mapToGlobal(at));
            QApplication::processEvents();
        }
        QTest::mouseClick(window->uo_listbar, Qt::LeftButton, {}, centre + QPoint(1, 1));
    }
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

/// Clicks a toolbar item as a user does: onto it, down and up.
void clickStripItem(u_cst_toolbarstrip& strip, long item) {
    const auto& p = strip.toolbaritemsleft[int(item) - 1].paintregion;
    ASSERT_GE(p.size(), 4);
    const QPoint at((p[0].px + p[2].px) / 2, (p[0].py + p[2].py) / 2);
    QTest::mouseMove(&strip, at);
    QTest::mouseMove(&strip, at + QPoint(1, 0));
    QTest::mousePress(&strip, Qt::LeftButton, {}, at + QPoint(1, 0));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, at + QPoint(1, 0));
}

TEST_F(MainWindowViews, TheStripsItemsOpenTheirWindowsForTheCurrentView) {
    const struct {
        long* item;
        const char* title;
    } cases[] = {
        {&window->il_import, "导入淘宝记录"}, {&window->il_new, "卖出记录"}, {&window->il_query, "卖出查询"}};
    for (const auto& c : cases) {
        QString opened;
        QTimer::singleShot(50, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->windowTitle();
                modal->close();
            }
        });
        clickStripItem(*window->uo_toolbar, *c.item);
        EXPECT_EQ(opened, QString::fromUtf8(c.title));
    }
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
