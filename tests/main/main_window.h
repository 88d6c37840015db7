#pragma once

#include "main/w_main.h"

#include "app/globals.h"
#include "kit/listbar/u_cst_buttonlistbar.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "queries/query_window.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

/// The main window opened on the delivered database as the login opens it, for
/// the operator Admin. A fixture that needs records before the open step adds
/// them in `addRecords`.
class MainWindowViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_EQ(m_db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
        gsopname = QStringLiteral("Admin");
        glopid = 1;
        addRecords();
        if (HasFatalFailure())
            return;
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
    virtual void addRecords() {}
    /// Runs a statement on `sqlca`; the caller commits.
    static void exec(const QString& sql, const SqlParams& values = {}) {
        ASSERT_EQ(sqlca.Execute(sql, values), 0)
            << sqlca.SQLErrText.toStdString() << " " << sql.toStdString();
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
    /// A click in a period field's text, on the left part of its character `n`
    /// (from 0): the cursor goes before that character, as under a user's pointer.
    static void clickOnCharacter(QDateEdit* field, int n) {
        QWidget* text = field->childAt(QPoint(field->width() / 4, field->height() / 2));
        ASSERT_NE(text, nullptr);
        const QFontMetrics metrics(text->font());
        const QString shown = field->text();
        ASSERT_LT(n, shown.size());
        const int x = text->contentsRect().left() + 2 + metrics.horizontalAdvance(shown.left(n)) +
                      metrics.horizontalAdvance(shown.at(n)) / 4;
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
    }
    /// Types the period into the chart's two fields with the keys, digits only
    /// ("202312" for 2023年12月), each from a click before its first digit, and
    /// asks for the charts with the button "统计".
    void askPeriod(const QString& from, const QString& to) {
        clickOnCharacter(window->em_1, 0);
        EXPECT_EQ(QApplication::focusWidget(), window->em_1);
        QTest::keyClicks(QApplication::focusWidget(), from);
        clickOnCharacter(window->em_2, 0);
        EXPECT_EQ(QApplication::focusWidget(), window->em_2);
        QTest::keyClicks(QApplication::focusWidget(), to);
        QTest::mouseClick(window->cb_report, Qt::LeftButton);
        QApplication::processEvents();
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

/// The main window on its sales charts, view 5, chosen on the side bar.
class MainWindowCharts : public MainWindowViews {
protected:
    void SetUp() override {
        MainWindowViews::SetUp();
        if (HasFatalFailure())
            return;
        choose(5);
        ASSERT_EQ(window->ilfuncno, 5);
    }
    /// A sale of `amount` of product `product` paid at `paid` (nullptr: not
    /// paid); the caller commits.
    static void addSale(int product, double amount, const char* paid) {
        exec(QStringLiteral("INSERT INTO Sale (ID, PName, Amount, PayTime) VALUES "
                            "((SELECT coalesce(max(ID), 0) + 1 FROM Sale), ?, ?, ?)"),
             {product, amount, paid ? Value(QString::fromLatin1(paid)) : Value()});
    }
    /// The categories and values a chart shows, values to the thousandth.
    using Shown = QList<std::pair<QString, double>>;
    static Shown shown(const dw::DataWindow& dw) {
        Shown out;
        for (int p = 1; p <= dw.CategoryCount("gr_1"); ++p)
            out << std::pair{dw.CategoryName("gr_1", p), std::round(dw.GetData("gr_1", 1, p) * 1000) / 1000};
        return out;
    }
};

/// Acts on the next modal window as soon as it is open, however long the
/// machine takes to open it: a fixed delay can fire before the window exists
/// and leave the test waiting on it for ever.
inline void onNextModal(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start(5);
}

/// Clicks a toolbar item as a user does: onto it, down and up.
inline void clickStripItem(u_cst_toolbarstrip& strip, long item) {
    const auto& p = strip.toolbaritemsleft[int(item) - 1].paintregion;
    ASSERT_GE(p.size(), 4);
    const QPoint at((p[0].px + p[2].px) / 2, (p[0].py + p[2].py) / 2);
    QTest::mouseMove(&strip, at);
    QTest::mouseMove(&strip, at + QPoint(1, 0));
    QTest::mousePress(&strip, Qt::LeftButton, {}, at + QPoint(1, 0));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, at + QPoint(1, 0));
}

/// Fills the open query window's period (empty: no period) by clicking its box
/// and typing its dates, and presses its button, as a user does.
inline void askForPeriod(QWidget* modal, const QString& from, const QString& to) {
    auto* query = qobject_cast<queries::QueryWindow*>(modal);
    ASSERT_NE(query, nullptr);
    if (!from.isEmpty()) {
        auto* period = qobject_cast<QCheckBox*>(query->dw_1->editorWidget(QStringLiteral("f_checkdate")));
        ASSERT_NE(period, nullptr);
        QTest::mouseClick(period, Qt::LeftButton, {}, QPoint(5, period->height() / 2));
        for (const auto& [column, text] :
             {std::pair{QStringLiteral("f_date1"), from}, std::pair{QStringLiteral("f_date2"), to}}) {
            auto* field = qobject_cast<QLineEdit*>(query->dw_1->editorWidget(column));
            ASSERT_NE(field, nullptr);
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
            field->selectAll();
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(field, &press);
            }
            QTest::keyClick(field, Qt::Key_Tab);
        }
    }
    QTest::mouseClick(query->cb_ok, Qt::LeftButton);
}
