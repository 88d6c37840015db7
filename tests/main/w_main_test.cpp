#include "main/w_main.h"

#include "main/main_composition.h"

#include "access/w_login.h"
#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/grid_model.h"
#include "queries/query_window.h"
#include "tests/main/main_window.h"
#include "tests/support/export_home.h"
#include "tests/support/file_dialog_script.h"
#include "tests/support/fresh_database.h"
#include "tests/support/grid_cell.h"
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
#include "kit/toolbar/u_cst_toolbarchevron.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/freeform_view.h"
#include "platform/dw/views/graph_view.h"
#include "platform/os/clock.h"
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

// An export killed before it finished leaves its private folder with the
// partial workbook in the documents folder; the next start removes it.
TEST_F(MainWindow, TheStartRemovesWhatAKilledExportLeft) {
    ExportHome home(m_db.dir());
    const QDir documents(home.documents());
    ASSERT_TRUE(QDir().mkpath(documents.filePath(QStringLiteral(".korvane-export-Ab12Cd"))));
    QFile half(documents.filePath(QStringLiteral(".korvane-export-Ab12Cd/draft.xlsx")));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(QByteArray(4096, 'x'));
    half.close();
    QFile mine(documents.filePath(QStringLiteral("卖出记录_20240506_153000.xlsx")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    gsopname = QStringLiteral("Admin");
    glopid = 1;
    QPointer<QWidget> main = openMainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(home.documentNames(), QStringList{QStringLiteral("卖出记录_20240506_153000.xlsx")});
    main->close();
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
    EXPECT_EQ(window->ilprefuncrow, 0);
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
        // The charts straight from the two views that show the display range.
        {5, "dw_report", {false, false, false, false, false, false, false, false, true}, false, true, false},
        {2, "dw_purchase", {true, false, true, true, true, true, true, true, true}, false, false, true},
        {5, "dw_report", {false, false, false, false, false, false, false, false, true}, false, true, false},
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

/// The main window opened on 5 March 2026: a month and a day of one digit.
class MainWindowDated : public MainWindowViews {
protected:
    os::ClockOverride m_clock{QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59), Qt::UTC)};
};

// The status strip's last panel shows today's date, year, month and day each
// with its character, month and day of two digits, with its blanks after it.
TEST_F(MainWindowDated, TheStatusStripShowsTodaysDate) {
    auto* date = window->dw_status_bar->freeFormView()->findChild<QLabel*>(QStringLiteral("st_4"));
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->isVisible());
    EXPECT_EQ(date->text().toStdString(), "日期:2026年03月05日  ");
    EXPECT_LE(QFontMetrics(date->font()).horizontalAdvance(date->text().trimmed()),
              date->contentsRect().width());
}

TEST_F(MainWindowViews, TheWheelLeavesTheStatusStripAsItIs) {
    EXPECT_EQ(window->dw_status_bar->other(dw::DataWindow::WM_MOUSEWHEEL), 1);
    EXPECT_EQ(window->dw_status_bar->other(513), 0);
}

} // namespace

namespace {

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

/// The controls over the strip's right end that are shown now, in the work
/// space's coordinates.
QList<QRect> shownStripCovers(const w_main& w) {
    QList<QRect> out;
    for (const char* name : {"st_mess", "ddlb_show", "st_alarm1", "sle_alarm", "st_alarm2"}) {
        const QWidget* cover = w.findChild<QWidget*>(name);
        if (cover && cover->isVisible())
            out << cover->geometry();
    }
    return out;
}

/// An item's outline (a button's box, a separator's line) in the work space's coordinates.
QRect outlineInSpace(const u_cst_toolbarstrip& strip, const toolbaritem& it) {
    const auto& p = it.paintregion;
    const point end = p.size() >= 4 ? p[2] : p.value(1);
    return QRect(QPoint(p[0].px, p[0].py), QPoint(end.px, end.py)).normalized().translated(strip.pos());
}

// In a window narrower than about half a laptop screen the display-range or
// alarm controls stand over the strip's right end. Every item they would cover
// is offered by the chevron instead, and the chevron itself stays clear of them
// and inside the window.
TEST_F(MainWindowViews, ANarrowWindowOffersEveryCoveredItemThroughAnUncoveredChevron) {
    const struct {
        int width;
        long view;
        bool overflows;
    } cases[] = {
        // Within one width the views switch without a new layout of the window.
        {640, mainwin::Stock, false}, {640, mainwin::Sales, true},   {640, mainwin::Purchases, true},
        {683, mainwin::Sales, true},  {380, mainwin::Stock, true},   {380, mainwin::Clients, true},
        {380, mainwin::Sales, true},  {1366, mainwin::Sales, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, view " << c.view);
        window->resize(c.width, 700);
        QApplication::processEvents();
        choose(c.view);
        const u_cst_toolbarstrip& strip = *window->uo_toolbar;
        const QList<QRect> covers = shownStripCovers(*window);
        EXPECT_EQ(covers.isEmpty(), c.view == mainwin::Clients);
        const QRect space = window->centralWidget()->rect();
        QStringList offered;
        for (const toolbaritem& it : strip.toolbaritemsleft) {
            if (!it.visible)
                continue;
            if (it.hidden) {
                if (!it.separator)
                    offered << it.text;
                continue;
            }
            const QRect outline = outlineInSpace(strip, it);
            for (const QRect& cover : covers)
                EXPECT_FALSE(outline.intersects(cover)) << it.text.toStdString();
            EXPECT_LE(outline.right(), space.right()) << it.text.toStdString();
        }
        EXPECT_EQ(!offered.isEmpty(), c.overflows) << offered.join(u' ').toStdString();
        const u_cst_toolbarchevron& chevron = *strip.chevron();
        ASSERT_EQ(chevron.isVisible(), !offered.isEmpty());
        if (!chevron.isVisible())
            continue;
        const QRect at(chevron.mapTo(window->centralWidget(), QPoint(0, 0)), chevron.size());
        for (const QRect& cover : covers)
            EXPECT_FALSE(at.intersects(cover));
        EXPECT_TRUE(space.contains(at));
    }
}

// The chevron of the narrow window's sales view, clicked with the mouse, lists
// the covered items; choosing one runs it for the sales view.
TEST_F(MainWindowViews, TheNarrowWindowsChevronMenuRunsACoveredItem) {
    window->resize(640, 700);
    QApplication::processEvents();
    u_cst_toolbarstrip& strip = *window->uo_toolbar;
    QStringList covered;
    for (const toolbaritem& it : strip.toolbaritemsleft)
        if (it.visible && it.hidden && !it.separator)
            covered << it.text;
    ASSERT_TRUE(covered.contains(QStringLiteral("刷新"))) << covered.join(u' ').toStdString();
    const long before = window->dw_sale->RowCount();
    ASSERT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO Sale (ID, Qty) VALUES (901, 1)")), 0);
    ASSERT_EQ(sqlca.Commit(), 0);
    QStringList listed;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [&listed, poll] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->stop();
        poll->deleteLater();
        QAction* refresh = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            listed << a->text();
            if (a->text() == QStringLiteral("刷新"))
                refresh = a;
        }
        if (refresh)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(refresh).center());
        else
            menu->close();
    });
    poll->start(5);
    u_cst_toolbarchevron* chevron = strip.chevron();
    const QPoint centre = chevron->rect().center();
    QTest::mouseMove(chevron, centre);
    QTest::mouseClick(chevron, Qt::LeftButton, {}, centre);
    EXPECT_EQ(listed, covered);
    EXPECT_EQ(window->dw_sale->RowCount(), before + 1);
    EXPECT_EQ(boxes.count(), 0);
}

// The status strip lies in front of the side bar: the bar ends just above it,
// so neither the bar's last frame line nor its lower scroll arrow is covered.
TEST_F(MainWindowViews, TheSideBarEndsAboveTheStatusStrip) {
    QWidget* space = window->centralWidget();
    for (const QSize size : {QSize(1366, 768), QSize(640, 480), QSize(683, 701), QSize(1280, 1003)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window->resize(size);
        QApplication::processEvents();
        const QRect bar = window->uo_listbar->geometry();
        EXPECT_LT(bar.bottom(), window->dw_status_bar->geometry().top());
        for (const int x : {bar.left() + 1, bar.center().x(), bar.right() - 1}) {
            QWidget* top = space->childAt(QPoint(x, bar.bottom()));
            while (top && top->parentWidget() != space)
                top = top->parentWidget();
            EXPECT_EQ(top, window->uo_listbar) << x;
        }
    }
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
// nothing happens. Queries reach the lists through the strip's query; the
// filter event, raised without a filter, changes nothing either.
TEST_F(MainWindowViews, MenuRaisedEventsTheWindowDoesNotDefineDoNothing) {
    for (const char* item :
         {"m_modify", "m_delete", "m_find", "m_filter", "m_statistic", "m_sort", "m_export"}) {
        window->menu().at(item).action()->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << item;
    }
    EXPECT_EQ(window->events().TriggerEvent(QStringLiteral("ue_modify")), -1);
    EXPECT_EQ(window->events().TriggerEvent(QStringLiteral("ue_query")), 1);
    for (dw::DataWindow* list : {window->dw_sale, window->dw_purchase, window->dw_stock, window->dw_analyse})
        EXPECT_TRUE(list->GetFilter().isEmpty()) << list->objectName().toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

// The button panel per view, in the menu's numbering (1 purchases, 2 sales, 3
// stock, 4 profit analysis, 5 charts), one call after another: the buttons
// keep what the last 1 to 4 set them to; the panel never shows by itself.
TEST_F(MainWindowViews, ThePanelFollowsTheViewItIsSetFor) {
    EXPECT_FALSE(window->dw_button->isVisible());
    auto* view = window->dw_button->freeFormView();
    ASSERT_NE(view, nullptr);
    auto enabled = [view](const char* name) {
        auto* button = view->findChild<QPushButton*>(QString::fromLatin1(name));
        return button && button->isEnabled();
    };
    const struct {
        int index;
        bool panel, range, editing;
    } steps[] = {
        {3, true, false, false}, {5, false, false, false}, {6, true, false, false}, {1, true, true, true},
        {0, true, false, true},  {4, true, false, false},  {2, true, true, true},   {5, false, false, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.index);
        window->wf_select(s.index);
        EXPECT_EQ(window->dw_button->isVisible(), s.panel);
        EXPECT_EQ(window->ddlb_show->isVisible(), s.range);
        for (const char* name : {"b_new", "b_modify", "b_delete"}) {
            EXPECT_EQ(enabled(name), s.editing) << name;
            EXPECT_EQ(window->dw_button->Describe(QStringLiteral("%1.enabled").arg(QLatin1String(name))),
                      s.editing ? "yes" : "no");
        }
        EXPECT_TRUE(enabled("b_query"));
        EXPECT_TRUE(enabled("b_export"));
    }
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

/// The main window over two buyers who share a consignee; the first has a sale.
class MainWindowClients : public MainWindowViews {
protected:
    void addRecords() override {
        exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (901, 'username', 1, '买家甲'), "
             "(902, 'username', 2, '买家乙'), (903, 'consignee', 1, '张三'), (904, 'pname', 1, '手工皂')");
        exec("INSERT INTO Client (ID, Username, Consignee) VALUES (1, '901', '903'), (2, '902', '903')");
        exec("INSERT INTO Sale (ID, PName, ClientID, Qty, Amount, PayTime) VALUES (1, 904, 1, 1, 10.0, ?)",
             {QDateTime(QDate::currentDate(), QTime(9, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        ASSERT_EQ(sqlca.Commit(), 0);
    }
    /// The text a list shows in `column` of `row` (from 1).
    static QString shownCell(dw::DataWindow& list, long row, const char* column) {
        const auto* model = dynamic_cast<const dw::GridModel*>(list.gridTable()->model());
        if (!model)
            return QStringLiteral("(no grid)");
        for (size_t i = 0; i < model->gridColumns().size(); ++i) {
            if (model->gridColumns()[i].name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return model
                    ->data(model->index(static_cast<int>(row - 1), static_cast<int>(i)), Qt::DisplayRole)
                    .toString();
        }
        return QStringLiteral("(no column)");
    }
    /// The row of the record `id` in a list, 0 when the list does not show it.
    static long rowOf(dw::DataWindow& list, long id) {
        for (long row = 1; row <= list.RowCount(); ++row) {
            if (list.GetItemNumber(row, QStringLiteral("id")) == id)
                return row;
        }
        return 0;
    }
    long rowOfClient(long id) const { return rowOf(*window->dw_client, id); }
    /// Clicks the client's row in the clients list and 删除 on the strip,
    /// answering `answer` to the question.
    void deleteClient(long id) {
        const long row = rowOfClient(id);
        ASSERT_GT(row, 0);
        clickGridCell(*window->dw_client, row, QStringLiteral("username"));
        ASSERT_EQ(window->dw_client->GetRow(), row);
        boxes.answer(1);
        clickStripItem(*window->uo_toolbar, window->il_del);
    }
    long countOf(const char* sql) {
        std::int64_t n = -1;
        EXPECT_EQ(sqlca.SelectInto(QString::fromUtf8(sql), {}, n), 0) << sqlca.SQLErrText.toStdString();
        return long(n);
    }
};

// A client that sales still name is not deleted: its sales would lose their
// buyer. A client without sales goes, and a code row that another client
// still uses stays.
TEST_F(MainWindowClients, AClientWithSalesStaysAndItsSalesKeepTheirMemberName) {
    choose(1);
    ASSERT_EQ(window->dw_sale->RowCount(), 1);
    ASSERT_EQ(shownCell(*window->dw_sale, 1, "username"), QStringLiteral("买家甲"));

    choose(6);
    deleteClient(1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("买家客户 <买家甲> 还有 1 条卖出记录，不能删除 !"));
    EXPECT_EQ(countOf("SELECT count(*) FROM Client"), 2);
    EXPECT_EQ(countOf("SELECT count(*) FROM DictDetail WHERE ID IN (901, 903)"), 2);
    choose(1);
    ASSERT_EQ(window->dw_sale->RowCount(), 1);
    EXPECT_EQ(shownCell(*window->dw_sale, 1, "username"), QStringLiteral("买家甲"));
    EXPECT_EQ(shownCell(*window->dw_sale, 1, "consignee"), QStringLiteral("张三"));

    choose(6);
    boxes.clear();
    const long row = rowOfClient(2);
    deleteClient(2);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确定删除买家客户 %1 <买家乙> ?").arg(row));
    EXPECT_EQ(countOf("SELECT count(*) FROM Client"), 1);
    EXPECT_EQ(countOf("SELECT count(*) FROM DictDetail WHERE ID = 902"), 0);
    EXPECT_EQ(countOf("SELECT count(*) FROM DictDetail WHERE ID = 903"), 1);
    choose(1);
    EXPECT_EQ(shownCell(*window->dw_sale, 1, "consignee"), QStringLiteral("张三"));
}

// The refusal counts the client's sales, whatever row the client stands on.
TEST_F(MainWindowClients, TheRefusalCountsTheClientsSales) {
    const QString paid =
        QDateTime(QDate::currentDate(), QTime(9, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    exec("INSERT INTO Sale (ID, PName, ClientID, Qty, Amount, PayTime) VALUES (2, 904, 1, 1, 10.0, ?), "
         "(3, 904, 1, 1, 10.0, ?), (4, 904, 2, 1, 10.0, ?)",
         {paid, paid, paid});
    ASSERT_EQ(sqlca.Commit(), 0);
    const struct {
        long id;
        const char* member;
        long sales;
    } cases[] = {{1, "买家甲", 3}, {2, "买家乙", 1}};
    choose(6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        boxes.clear();
        ASSERT_NE(rowOfClient(c.id), c.sales);
        deleteClient(c.id);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("买家客户 <%1> 还有 %2 条卖出记录，不能删除 !")
                                         .arg(QString::fromUtf8(c.member))
                                         .arg(c.sales));
    }
    EXPECT_EQ(countOf("SELECT count(*) FROM Client"), 2);
}

/// The main window over the clients' records and two purchases, the first of
/// which bears the ID of the sale.
class MainWindowPurchases : public MainWindowClients {
protected:
    void addRecords() override {
        MainWindowClients::addRecords();
        const QString bought =
            QDateTime(QDate::currentDate(), QTime(8, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (905, 'pname', 2, '香皂')");
        exec("INSERT INTO Purchase (ID, DealTime, PName, Qty, Amount) VALUES (1, ?, 904, 10, 50.0), "
             "(2, ?, 905, 5, 20.0)",
             {bought, bought});
        ASSERT_EQ(sqlca.Commit(), 0);
    }
};

// 删除 on the purchases list asks about the purchase of the current row and
// removes that purchase alone: the sale of the same ID stays.
TEST_F(MainWindowPurchases, DeletingAPurchaseRemovesThatPurchaseAlone) {
    choose(2);
    ASSERT_EQ(window->ilfuncno, 2);
    ASSERT_EQ(window->dw_purchase->RowCount(), 2);
    const long row = rowOf(*window->dw_purchase, 1);
    ASSERT_GT(row, 0);
    clickGridCell(*window->dw_purchase, row, QStringLiteral("pname"));
    ASSERT_EQ(window->dw_purchase->GetRow(), row);
    boxes.answer(1);
    clickStripItem(*window->uo_toolbar, window->il_del);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确定删除进货记录 %1 <手工皂> ?").arg(row));
    EXPECT_EQ(countOf("SELECT count(*) FROM Purchase WHERE ID = 1"), 0);
    EXPECT_EQ(countOf("SELECT count(*) FROM Purchase WHERE ID = 2"), 1);
    EXPECT_EQ(countOf("SELECT count(*) FROM Sale WHERE ID = 1"), 1);
    EXPECT_EQ(window->dw_purchase->RowCount(), 1);
    EXPECT_EQ(rowOf(*window->dw_purchase, 2), 1);
}

} // namespace
