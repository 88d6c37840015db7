// The main window's own controls as the user meets them: the program's icon,
// the order in which Tab walks the controls, and the hidden panel's buttons.

#include "tests/main/main_window.h"

#include "access/w_login.h"
#include "app/korvane.h"
#include "platform/gdi/picture.h"

#include <QIcon>
#include <QPushButton>

#include <algorithm>
#include <vector>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class WindowControls : public MainWindowViews {
protected:
    /// The control of the window's controls list that holds `w`, or nullptr.
    QWidget* controlOf(QWidget* w) const {
        while (w && !window->control.contains(w))
            w = w->parentWidget();
        return w;
    }
};

// The program's own icon, the account book, stands in the title bar of the
// main window and of every other window.
TEST_F(WindowControls, EveryWindowShowsTheProgramsIcon) {
    gdi::setPictureFolders({qEnvironmentVariable("KORVANE_SOURCE_DIR")});
    const QString file = gdi::findPicture(QStringLiteral("src\\Account.ico"));
    ASSERT_FALSE(file.isEmpty());
    const QImage expected = QIcon(file).pixmap(32).toImage();
    ASSERT_FALSE(expected.isNull());
    korvane app;
    app.create();
    w_main main;
    auto* login = new w_login;
    login->setAttribute(Qt::WA_DeleteOnClose);
    QWidget plain;
    for (QWidget* w : {static_cast<QWidget*>(&main), static_cast<QWidget*>(login), &plain}) {
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(w->windowIcon().pixmap(32).toImage(), expected);
    }
    login->close();
    QApplication::setWindowIcon(QIcon());
    gdi::setPictureFolders({});
}

// Tab goes from control to control by their tab numbers: the chain of the
// window's controls that take the focus follows the numbers, whatever the
// order in which they were made.
TEST_F(WindowControls, TabFollowsTheTabNumbers) {
    // The controls with a tab number, by their numbers: 10, 20, ... 200.
    const char* const byTabNumber[] = {
        "dw_button", "ddlb_graph", "em_1",      "em_2",      "dw_status_bar", "ddlb_show",   "uo_toolbar",
        "dw_sale",   "cb_report",  "cb_print",  "dw_module", "uo_listbar",    "dw_purchase", "dw_analyse",
        "dw_stock",  "dw_client",  "sle_alarm", "gb_graph",  "dw_pie",        "dw_report"};
    std::vector<QWidget*> numbered;
    for (const char* name : byTabNumber) {
        auto* c =
            window->centralWidget()->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(c, nullptr) << name;
        numbered.push_back(c);
    }
    auto takesFocus = [](QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled(); };
    auto holdsFocus = [&](QWidget* c) {
        const QList<QWidget*> parts = c->findChildren<QWidget*>();
        return takesFocus(c) || std::any_of(parts.begin(), parts.end(), takesFocus);
    };
    // The chain from the first control that takes the focus round the window
    // (a list whose view is made when first shown has nothing to take it
    // before), each control named once, where it first takes the focus.
    auto chainOfControls = [&] {
        QStringList chain;
        const auto first = std::find_if(numbered.begin(), numbered.end(), holdsFocus);
        if (first == numbered.end())
            return chain;
        QWidget* start = *first;
        QWidget* w = start;
        do {
            QWidget* owner = controlOf(w);
            if (owner && takesFocus(w) && !chain.contains(owner->objectName()))
                chain << owner->objectName();
            w = w->nextInFocusChain();
        } while (w && w != start);
        return chain;
    };
    auto byNumbers = [&](const QStringList& chain) {
        QStringList expected;
        for (QWidget* c : numbered) {
            if (chain.contains(c->objectName()))
                expected << c->objectName();
        }
        return expected;
    };
    choose(5);
    const QStringList chain = chainOfControls();
    EXPECT_GE(chain.size(), 5);
    EXPECT_EQ(chain, byNumbers(chain));
    // A list shown for the first time takes its place among the others.
    choose(2);
    const QStringList withPurchases = chainOfControls();
    EXPECT_TRUE(withPurchases.contains(QStringLiteral("dw_purchase")));
    EXPECT_EQ(withPurchases, byNumbers(withPurchases));
    choose(5);

    // As the user walks it: from the first period field to the second and back.
    QTest::mouseClick(window->em_1, Qt::LeftButton, {}, QPoint(5, window->em_1->height() / 2));
    ASSERT_EQ(controlOf(QApplication::focusWidget()), window->em_1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(controlOf(QApplication::focusWidget()), window->em_2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(controlOf(QApplication::focusWidget()), window->em_1);
}

// The hidden panel's buttons, were the panel shown, hand their names to the
// command dispatcher, which acts on the strip's labels only: nothing opens and
// nothing changes.
TEST_F(WindowControls, ThePanelsButtonsChangeNothing) {
    // No step of the window shows the panel; were it shown, its buttons work.
    window->dw_button->show();
    window->dw_button->raise();
    ASSERT_TRUE(window->dw_button->isVisible());
    long handed = 0;
    QString last;
    const auto dispatch = window->dw_button->buttonclicked;
    ASSERT_TRUE(dispatch);
    window->dw_button->buttonclicked = [&](long row, long code, const QString& name) {
        ++handed;
        last = name;
        return dispatch(row, code, name);
    };
    bool opened = false;
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, watch, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    watch->start(5);
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"b_new", "新增(&A)"},
                   {"b_modify", "修改(&M)"},
                   {"b_delete", "删除(&D)"},
                   {"b_query", "查询(&Q)"},
                   {"b_export", "导出(&E)"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* button = window->dw_button->findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(last, QString::fromLatin1(b.name));
    }
    watch->stop();
    delete watch;
    EXPECT_EQ(handed, 5);
    EXPECT_FALSE(opened);
    EXPECT_EQ(window->ilfuncno, 1);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
