/*
 * Saves pictures of the about box, the main window with its system menu open, the charts with a
 * month's pie, and the sales list after a query, each under the build tree's screens folder, and
 * checks in each what a user sees. Screens only connects a fresh database, and its tests build and
 * log in their own windows. MainScreens reuses the main-window fixture: its addRecords fills five
 * products and seven months of sales before the window opens, and its SetUp then fixes the
 * window's size so every picture has the same frame.
 */
#include "app/globals.h"
#include "main/w_about.h"
#include "main/w_main.h"
#include "platform/dw/views/graph_view.h"
#include "platform/os/clock.h"
#include "platform/ui/fonts.h"
#include "queries/query_window.h"
#include "tests/main/main_window.h"
#include "tests/support/fresh_database.h"
#include "tests/support/window_layout.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The folder is made on each call, so the first save of a run needs no folder made beforehand;
// "charts" gives screens/charts.png under the binary directory.
QString screenFile(const char* name) {
    const QString dir = QStringLiteral(KORVANE_BINARY_DIR) + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
}

/// Pictures of the main window's charts, the opened menu and the about box
/// under the build tree (screens/), for a look; each is checked for what a
/// user sees.
class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        ui::installFontSubstitutions();
        ASSERT_TRUE(m_db.isValid());
        ASSERT_EQ(m_db.connect(sqlca), 0);
    }
    void TearDown() override { sqlca.Disconnect(); }

    static QString file(const char* name) { return screenFile(name); }

    FreshDatabase m_db;
};

TEST_F(Screens, AboutBox) {
    w_about about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    expectCloseBoxOnly(about);
    EXPECT_TRUE(about.isModal());
    expectControlsInside(about);
    // A label whose wanted height exceeds its real height by more than 2 pixels would show its
    // text cut off.
    for (QLabel* label : {about.st_1, about.st_2, about.st_6})
        EXPECT_LE(label->sizeHint().height(), label->height() + 2) << label->objectName().toStdString();
    EXPECT_TRUE(about.grab().save(file("w_about")));
}

TEST_F(Screens, MenuOpened) {
    gsopname = "Admin";
    glopid = 1;
    w_main window;
    window.openStep();
    window.resize(760, 420);
    window.activateWindow();
    // qWaitFor polls until the window is active, so the menu bar click that follows reaches a
    // window that takes input.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(window.menu().at("m_system").action()).center());
    // The drop-down opens after the click's events are handled, so the test waits for it before
    // grabbing it.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget* popup = QApplication::activePopupWidget();
    // The drop-down is a window of its own: draw it where it opened.
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    // The popup's screen position is turned into the window's coordinates so it is drawn over the
    // menu bar where it opened.
    painter.drawPixmap(window.mapFromGlobal(popup->pos()), popup->grab());
    painter.end();
    EXPECT_TRUE(picture.save(file("m_main_system")));
    // This fixture has no window teardown, so the test closes the popup and logs the operator out
    // itself.
    QTest::keyClick(popup, Qt::Key_Escape);
    gsopname.clear();
    glopid = 0;
}

/// The main window over sales of seven months, as the user sees it.
class MainScreens : public MainWindowViews {
protected:
    // Runs in the base SetUp after the database is connected and before the window opens; product
    // IDs 101 to 105 match the sales' PName 100 + p.
    void addRecords() override {
        ui::installFontSubstitutions();
        const char* products[] = {"苹果", "香蕉", "梨", "葡萄", "橙子"};
        for (int i = 0; i < 5; ++i)
            exec(QStringLiteral("INSERT INTO DictDetail (ID, Class, DCode, DName, DZJM, Referred) VALUES (?, "
                                "'pname', ?, ?, '', ?)"),
                 {101 + i, i + 1, QString::fromUtf8(products[i]), QString::fromUtf8(products[i])});
        int id = 0;
        for (int month = 1; month <= 7; ++month) {
            for (int p = 1; p <= 5; ++p) {
                // Varies each month's bar: month 1, product 1 gives (7 + 3) % 9 = 1, so 300 + 120
                // + 55 = 475.
                const double amount = 300 + 120 * ((month * 7 + p * 3) % 9) + p * 55;
                exec(QStringLiteral(
                         "INSERT INTO Sale (ID, PName, Qty, Price, Amount, PayTime) VALUES (?, ?, 1, "
                         "?, ?, ?)"),
                     {++id, 100 + p, amount, amount,
                      QStringLiteral("2024-%1-%2 10:00:00")
                          .arg(month, 2, 10, QLatin1Char('0'))
                          .arg(month == 7 ? 10 : 12, 2, 10, QLatin1Char('0'))});
            }
        }
        // Committed so the window's first reads see the sales.
        ASSERT_EQ(sqlca.Commit(), 0);
    }
    void SetUp() override {
        MainWindowViews::SetUp();
        if (HasFatalFailure())
            return;
        window->showNormal();
        window->resize(1180, 700);
        QApplication::processEvents();
    }

    os::ClockOverride m_clock{QDateTime(QDate(2024, 7, 10), QTime(9, 0), Qt::UTC)};
};

TEST_F(MainScreens, ChartsWithAMonthPie) {
    choose(5);
    // One category per month of sales, months 1 to 7.
    ASSERT_EQ(window->dw_report->CategoryCount("gr_1"), 7);
    EXPECT_TRUE(window->grab().save(screenFile("charts")));
    QWidget* surface = window->dw_report->graphView()->viewport();
    // Category 5 of series 1 is the fifth month, whose pie the click asks for.
    const QPoint may = window->dw_report->graphView()->dataPointRect(1, 5).center();
    QTest::mouseMove(surface, may);
    QTest::mouseClick(surface, Qt::LeftButton, {}, may);
    QTest::mouseMove(surface, may);
    ASSERT_TRUE(window->st_help->isVisible());
    EXPECT_EQ(window->dw_pie->graphView()->chart()->title(), "2024年05月 销售金额占比");
    EXPECT_TRUE(window->grab().save(screenFile("charts_month_pie")));
}

// The sales list after a query for May: the status strip's first panel says so.
TEST_F(MainScreens, StatusStripWithAFilter) {
    // Set up before the click, because the query window's own loop runs until it closes; the poll
    // then fills May inside that loop.
    onNextModal(
        [](QWidget* modal) { askForPeriod(modal, QStringLiteral("20240501"), QStringLiteral("20240531")); });
    clickStripItem(*window->uo_toolbar, window->il_query);
    // One sale per product falls in May, so five rows.
    ASSERT_EQ(window->dw_sale->RowCount(), 5);
    EXPECT_EQ(window->dw_status_bar->Describe(QStringLiteral("st_1.text")),
              QStringLiteral("已按查询条件筛选，查询时不填条件可显示全部"));
    EXPECT_TRUE(window->grab().save(screenFile("filter_status")));
}

} // namespace
