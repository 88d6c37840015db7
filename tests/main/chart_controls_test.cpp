// The controls of the sales charts view as the user meets them: the period
// fields, the greyed notes under the charts and the print button.

#include "tests/main/main_window.h"

#include "platform/os/clock.h"
#include "platform/ui/printing.h"

#include <QColor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

namespace {

/// The main window on 10 March 2026.
class ChartControls : public MainWindowViews {
protected:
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

// The period fields show months and take only months that exist: typed digits
// take the places of the shown ones from the cursor on, passing over 年 and 月;
// the spin control steps the part the cursor is in, over the end of a year too.
TEST_F(ChartControls, ThePeriodFieldsTakeOnlyRealMonths) {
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

/// What Qt writes through its message handler (qDebug, qWarning and the like)
/// while the guard lives.
class QtMessages {
public:
    QtMessages() {
        s_into = &m_messages;
        m_previous = qInstallMessageHandler(&collect);
    }
    ~QtMessages() {
        qInstallMessageHandler(m_previous);
        s_into = nullptr;
    }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;
    const QStringList& messages() const { return m_messages; }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (s_into)
            *s_into << text;
    }
    static inline QStringList* s_into = nullptr;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

// The arrow keys step a period field wherever its cursor stands: in or just
// after the year they step the year, from 年 on the month, behind 月 too; and
// Qt has nothing to say about it.
TEST_F(ChartControls, TheArrowKeysStepThePeriodFieldsWhereverTheCursorStands) {
    choose(5);
    const struct {
        ui::DateMaskEdit* field;
        const char* shown;
        const char* yearUp;
        const char* yearDown;
        const char* monthUp;
        const char* monthDown;
    } fields[] = {
        {window->em_1, "2026年01月", "2027年01月", "2025年01月", "2026年02月", "2025年12月"},
        {window->em_2, "2026年03月", "2027年03月", "2025年03月", "2026年04月", "2026年02月"},
    };
    QtMessages qt;
    for (const auto& f : fields) {
        ASSERT_EQ(f.field->text(), QString::fromUtf8(f.shown));
        for (int cursor = 0; cursor <= int(f.field->text().size()); ++cursor) {
            for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
                SCOPED_TRACE(QStringLiteral("%1 cursor %2 %3")
                                 .arg(f.field->objectName())
                                 .arg(cursor)
                                 .arg(key == Qt::Key_Up ? "up" : "down")
                                 .toStdString());
                const bool year = cursor <= 4;
                const char* expected =
                    key == Qt::Key_Up ? (year ? f.yearUp : f.monthUp) : (year ? f.yearDown : f.monthDown);
                clickOnCharacter(f.field, 0);
                QWidget* typing = QApplication::focusWidget();
                ASSERT_TRUE(typing == f.field || f.field->isAncestorOf(typing));
                QTest::keyClick(typing, Qt::Key_Home);
                for (int i = 0; i < cursor; ++i)
                    QTest::keyClick(typing, Qt::Key_Right);
                ASSERT_EQ(f.field->findChild<QLineEdit*>()->cursorPosition(), cursor);
                QTest::keyClick(typing, key);
                EXPECT_EQ(f.field->text().toStdString(), expected);
                // The other key takes it back.
                QTest::keyClick(typing, key == Qt::Key_Up ? Qt::Key_Down : Qt::Key_Up);
                EXPECT_EQ(f.field->text().toStdString(), f.shown);
                EXPECT_EQ(qt.messages().join(u'\n').toStdString(), "");
            }
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The two notes under the charts are disabled and read greyed, beside the
// "至" between the period fields, which reads in the window's text colour.
TEST_F(ChartControls, TheNotesUnderTheChartsAreGreyed) {
    choose(5);
    for (QLabel* note : {window->st_4, window->st_5}) {
        SCOPED_TRACE(note->objectName().toStdString());
        EXPECT_FALSE(note->isEnabled());
        EXPECT_TRUE(note->isVisible());
        EXPECT_GT(darkestLightness(note), darkestLightness(window->st_3) + 40);
    }
}

// The notes under the two charts share a line; in a window 640 pixels wide as
// in a wide one, each shows its whole text within its own place, the two never
// meet, and both stand between the charts and the status strip.
TEST_F(ChartControls, TheNotesUnderTheChartsNeverOverlap) {
    choose(5);
    window->showNormal();
    for (const int width : {640, 1280}) {
        SCOPED_TRACE(width);
        window->resize(width, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->centralWidget()->width() == width; }, 2000));
        QApplication::processEvents();
        QRect texts[2];
        int i = 0;
        for (QLabel* note : {window->st_4, window->st_5}) {
            SCOPED_TRACE(note->objectName().toStdString());
            ASSERT_TRUE(note->isVisible());
            // Where the label draws its text, in the window's work space.
            const QRect room = note->contentsRect();
            const int flags = int(note->alignment()) | (note->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect drawn = QFontMetrics(note->font()).boundingRect(room, flags, note->text());
            EXPECT_TRUE(room.contains(drawn)) << "text " << drawn.width() << "x" << drawn.height() << " in "
                                              << room.width() << "x" << room.height();
            texts[i++] = drawn.translated(note->pos());
            EXPECT_GT(note->geometry().top(), window->dw_report->geometry().bottom());
            EXPECT_LT(note->geometry().bottom(), window->dw_status_bar->geometry().top());
        }
        EXPECT_FALSE(window->st_4->geometry().intersects(window->st_5->geometry()));
        EXPECT_FALSE(texts[0].intersects(texts[1]));
        EXPECT_EQ(topAt(window->st_4), QStringLiteral("st_4"));
        EXPECT_EQ(topAt(window->st_5), QStringLiteral("st_5"));
    }
}

// The print button prints the column chart on the default printer, here a
// PDF file, one page with the chart on it.
TEST_F(ChartControls, ThePrintButtonPrintsTheChart) {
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

} // namespace
