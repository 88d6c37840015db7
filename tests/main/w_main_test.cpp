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
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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
        {w.m_import, QStringLiteral("导入淘宝记录")},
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
