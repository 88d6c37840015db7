#include "tests/main/main_window.h"

#include "access/w_login.h"
#include "app/korvane.h"
#include "main/main_composition.h"
#include "platform/gdi/picture.h"
#include "platform/os/clock.h"
#include "platform/ui/printing.h"

#include <QColor>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class MainWindowParts : public MainWindowViews {
protected:
    /// The control of the window's controls list that holds `w`, or nullptr.
    QWidget* controlOf(QWidget* w) const {
        while (w && !window->control.contains(w))
            w = w->parentWidget();
        return w;
    }
    /// The lightest of the darkest pixels a label draws: its text's colour.
    static int darkestLightness(QWidget* label) {
        const QImage shot = label->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                darkest = std::min(darkest, QColor(shot.pixel(x, y)).lightness());
        return darkest;
    }

    os::ClockOverride m_clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC)};
};

// The program's own icon, the account book, stands in the title bar of the
// main window and of every other window.
TEST_F(MainWindowParts, EveryWindowShowsTheProgramsIcon) {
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

// The period fields show months and take only months that exist: typed digits
// take the places of the shown ones from the cursor on, passing over 年 and 月;
// the spin control steps the part the cursor is in, over the end of a year too.
TEST_F(MainWindowParts, ThePeriodFieldsTakeOnlyRealMonths) {
    choose(5);
    EXPECT_EQ(window->em_1->text(), QStringLiteral("2026年01月"));
    EXPECT_EQ(window->em_2->text(), QStringLiteral("2026年03月"));

    ui::DateMaskEdit* field = window->em_1;
    const struct {
        int at;            // the character clicked
        const char* typed; // then typed
        const char* shown; // what the field shows
    } cases[] = {
        {3, "1", "2021年01月"},      // the year's last digit
        {0, "2019", "2019年01月"},   // the whole year
        {0, "202212", "2022年12月"}, // year and month, over 年
        {5, "13", "2022年12月"},     // no 13th month: the 3 is not taken
        {5, "09", "2022年09月"},     // the month's first digit, then its last
        {5, "1", "2022年10月"},      // 1 over the 0 of 09: month 10, not 19
        {6, "4", "2022年10月"},      // no 14th month either
        {6, "1", "2022年11月"},      // the month's last digit alone
        {0, "2026", "2026年11月"},   //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clickOnCharacter(field, c.at);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(field->date(), QDate(2026, 11, 1));

    // The arrow keys and the spin buttons step the month, across the year's end.
    ui::DateMaskEdit* end = window->em_2;
    clickOnCharacter(end, 6);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(end->text(), QStringLiteral("2025年12月"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(end->text(), QStringLiteral("2026年01月"));
    EXPECT_NE(end->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // The up button lies at the top of the field's right end.
    QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(end->width() - 4, end->height() / 4));
    EXPECT_EQ(end->text(), QStringLiteral("2026年02月"));
    // In the year, they step the year.
    clickOnCharacter(end, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(end->text(), QStringLiteral("2025年02月"));
    EXPECT_EQ(boxes.count(), 0);
}

// The two notes under the charts are disabled and read greyed, beside the
// "至" between the period fields, which reads in the window's text colour.
TEST_F(MainWindowParts, TheNotesUnderTheChartsAreGreyed) {
    choose(5);
    for (QLabel* note : {window->st_4, window->st_5}) {
        SCOPED_TRACE(note->objectName().toStdString());
        EXPECT_FALSE(note->isEnabled());
        EXPECT_TRUE(note->isVisible());
        EXPECT_GT(darkestLightness(note), darkestLightness(window->st_3) + 40);
    }
}

// Tab goes from control to control by their tab numbers: the chain of the
// window's controls that take the focus follows the numbers, whatever the
// order in which they were made.
TEST_F(MainWindowParts, TabFollowsTheTabNumbers) {
    std::vector<std::pair<int, QWidget*>> numbered;
    for (qsizetype i = 0; i < window->control.size(); ++i) {
        const int number = mainwin::mainControls()[std::size_t(i)].tabOrder;
        if (number > 0)
            numbered.emplace_back(number, window->control[i]);
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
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
        const auto first = std::find_if(numbered.begin(), numbered.end(),
                                        [&](const auto& entry) { return holdsFocus(entry.second); });
        if (first == numbered.end())
            return chain;
        QWidget* start = first->second;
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
        for (const auto& [number, c] : numbered) {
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

// The print button prints the column chart on the default printer, here a
// PDF file, one page with the chart on it.
TEST_F(MainWindowParts, ThePrintButtonPrintsTheChart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("chart.pdf"));
    ui::PrintToFile printer(pdf);
    choose(5);
    // No step of the window shows the button; were it shown, it prints.
    window->cb_print->show();
    QTest::mouseClick(window->cb_print, Qt::LeftButton);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray content = printed.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    EXPECT_EQ(content.count("/Type /Page\n") + content.count("/Type /Page "), 1);
    EXPECT_EQ(boxes.count(), 0);
}

// The hidden panel's buttons, were the panel shown, hand their names to the
// command dispatcher, which acts on the strip's labels only: nothing opens and
// nothing changes.
TEST_F(MainWindowParts, ThePanelsButtonsChangeNothing) {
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
