/*
 * Google Test checks of u_external_function_win32, each test building its own instance and
 * asserting on the values it returns and on the text or struct arguments it fills. The first tests
 * need no windows: module and device numbers, the current directory, archive codes, file dates,
 * copying and the single-instance guard. The ProgramWindows fixture builds one shown top-level
 * widget with three children and an owned dialog. Its tests then check that window, text,
 * visibility, flash, device capability, timer and peek calls answer for those widgets. A TimerLog
 * filter on the top widget records each timer message it receives.
 */
#include "app/u_external_function_win32.h"

#include "app/globals.h"
#include "platform/gdi/window.h"
#include "platform/os/single_instance.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ExternalFunction, ModuleUsageReadsSixteenBitsSigned) {
    u_external_function_win32 ext;
    EXPECT_EQ(ext.uf_getmoduleusage(2), 2);
    // 40000 does not fit a signed 16-bit value, so it wraps: 40000 - 65536 = -25536.
    EXPECT_EQ(ext.uf_getmoduleusage(40000), -25536);
    // The value passed to uf_getdc comes straight back.
    EXPECT_EQ(ext.uf_getdc(17), 17);
}

TEST(ExternalFunction, CurrentDirectoryMustFitTheBuffer) {
    u_external_function_win32 ext;
    const QByteArray cwd = QFile::encodeName(QDir::currentPath());
    QString dir = QString(250, u' ');
    // A 250-character buffer is enough, and the answer is the length of the encoded path in bytes,
    // not in characters.
    EXPECT_EQ(ext.uf_getcurrentdirectory(250, dir), static_cast<std::uint32_t>(cwd.size()));
    EXPECT_EQ(dir, QDir::currentPath());

    QString small = u"   "_qs;
    // With room only for the path bytes, the answer is one more than the path length and the
    // buffer is left untouched. Callers can treat an answer larger than the room they gave as
    // "buffer too small".
    EXPECT_EQ(ext.uf_getcurrentdirectory(static_cast<std::uint32_t>(cwd.size()), small),
              static_cast<std::uint32_t>(cwd.size() + 1));
    EXPECT_EQ(small, u"   "_qs);
}

TEST(ExternalFunction, ArchivesReportTheirCodes) {
    // Each case is a code, the expected answer and the message afterwards. Code 0 answers 1 and
    // leaves the message as it was. Codes 10, 20 and 30 answer -1 with fixed texts. Any other
    // code, such as 40, answers -1 with the fallback text passed in.
    const std::tuple<int, std::int16_t, QString> cases[] = {
        {0, 1, u"before"_qs},         {10, -1, u"文件没有找到"_qs}, {20, -1, u"内存分配错误"_qs},
        {30, -1, u"打开文件错误"_qs}, {40, -1, u"other"_qs},
    };
    for (const auto& [code, answer, text] : cases) {
        QString message = u"before"_qs;
        EXPECT_EQ(u_external_function_win32::archiveAnswer(code, message, u"other"_qs), answer);
        EXPECT_EQ(message, text);
    }
    u_external_function_win32 ext;
    QString message;
    // In this test both uf_zip and uf_unzip answer -1, and the message names the library each
    // would use.
    EXPECT_EQ(ext.uf_zip(u"a.zip"_qs, u"b"_qs, message), -1);
    EXPECT_EQ(message, u"调用zip32.dll错误"_qs);
    EXPECT_EQ(ext.uf_unzip(u"a.zip"_qs, u"b"_qs, message), -1);
    EXPECT_EQ(message, u"调用unzip32.dll错误"_qs);
}

TEST(ExternalFunction, FileDateIsSevenNumbersInLocalTime) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f.txt"_qs);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Single-digit fields are chosen so the test can see that no zero padding is added to the
    // result.
    const QDateTime when(QDate(2024, 1, 5), QTime(9, 5, 3), Qt::LocalTime);
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    u_external_function_win32 ext;
    QString date;
    EXPECT_EQ(ext.uf_getfiledate(path, date), 1);
    // The seven fields are year, month, day, hour, minute and second in local time, followed by a
    // 0.
    EXPECT_EQ(date, u"2024,1,5,9,5,3,0"_qs);
}

TEST(ExternalFunction, CopyReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString from = dir.filePath(u"a"_qs);
    const QString to = dir.filePath(u"b"_qs);
    // The target starts at four bytes and the source has three, so reading back "new" proves the
    // target is truncated, not overwritten in place.
    for (const auto& [path, bytes] :
         {std::pair{from, QByteArray("new")}, std::pair{to, QByteArray("old!")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    u_external_function_win32 ext;
    EXPECT_TRUE(ext.uf_copyfile(from, to));
    QFile result(to);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("new"));
    EXPECT_FALSE(ext.uf_copyfile(dir.filePath(u"missing"_qs), to));
    // Both an empty path and a path that does not exist answer 4294967295, the largest unsigned
    // 32-bit value.
    EXPECT_EQ(ext.uf_getfreeespace(u""_qs), 4294967295u);
    EXPECT_EQ(ext.uf_getfreeespace(dir.filePath(u"no/such/place"_qs)), 4294967295u);
}

TEST(ExternalFunction, SecondGuardInTheSameFolderFindsTheFirst) {
    QTemporaryDir dir;
    const QString saved = gscurdir;
    // The guard is tied to gscurdir, so pointing it at a fresh temporary folder keeps this test
    // apart from any other running instance.
    gscurdir = dir.path() + u"/"_qs;
    {
        u_external_function_win32 first;
        // The first guard in the folder answers 0 and owns a mutex handle that reports itself as
        // first.
        EXPECT_EQ(first.uf_getmodulehandle(u"korvane.exe"_qs), 0);
        ASSERT_NE(first.mutexhandle(), nullptr);
        EXPECT_TRUE(first.mutexhandle()->isFirst());
        int raised = 0;
        // The raise callback counts how many times a later instance asks the first to come
        // forward; returning true reports the raise as done.
        first.mutexhandle()->onRaiseRequested([&] {
            ++raised;
            return true;
        });
        EXPECT_EQ(first.uf_activaterunning(), -1); // it is the running instance

        u_external_function_win32 second;
        // A second instance in the same folder answers 2, the value uf_getmoduleusage then passes
        // back unchanged.
        EXPECT_EQ(second.uf_getmodulehandle(u"korvane.exe"_qs), 2);
        EXPECT_EQ(second.uf_getmoduleusage(2), 2);
        // Activation from the second instance answers 1 and runs the first instance's raise
        // callback exactly once.
        EXPECT_EQ(second.uf_activaterunning(), 1);
        EXPECT_EQ(raised, 1);
    }
    // The inner block's instances are destroyed at this point, so the guard is free and a new
    // instance is first again.
    u_external_function_win32 again; // the first has ended
    EXPECT_EQ(again.uf_getmodulehandle(u"korvane.exe"_qs), 0);
    gscurdir = saved;
}

/// A shown window "窗口标题" holding a label, a button and an entry (made in
/// that order, so the entry lies on top), with a dialog it owns; every timer
/// message a window receives is noted with its id.
class ProgramWindows : public ::testing::Test {
protected:
    struct TimerLog : QObject {
        QList<std::uint32_t> ids;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == gdi::TimerMessage::eventType())
                ids << static_cast<gdi::TimerMessage*>(e)->id();
            // Returning false lets every event, timer messages included, still reach the window.
            return false;
        }
    };

    // The children are created in the order label, button, entry, and later-created siblings stack
    // on top. The window relationship expectations depend on this order.
    void SetUp() override {
        top.setWindowTitle(u"窗口标题"_qs);
        top.resize(300, 200);
        label = new QLabel(u"甲"_qs, &top);
        button = new QPushButton(u"乙"_qs, &top);
        entry = new QLineEdit(u"丙丁"_qs, &top);
        // Apart, so that a repaint of one never paints another.
        label->setGeometry(10, 10, 100, 30);
        button->setGeometry(10, 50, 100, 30);
        entry->setGeometry(10, 90, 100, 30);
        owned = new QDialog(&top);
        owned->setWindowTitle(u"对话"_qs);
        top.show();
        // The top window must be active for the flash test's answers.
        QApplication::setActiveWindow(&top);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
        // The filter is installed only after the window is exposed, so setup events are not
        // filtered.
        top.installEventFilter(&timers);
        QApplication::processEvents();
    }
    // This converts a widget's handle to the signed 32-bit form the window functions take.
    static std::int32_t h(QWidget* w) { return static_cast<std::int32_t>(gdi::windowHandle(w)); }

    u_external_function_win32 ext;
    QWidget top;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
    QLineEdit* entry = nullptr;
    QDialog* owned = nullptr;
    TimerLog timers;
};

// Window relationships follow the stacking order of the program's widgets,
// topmost first; a raise changes them. Texts are the title, caption or entry,
// cut to the room given; visibility and the alert answer for the window's state.
TEST_F(ProgramWindows, WindowFunctionsAnswerForTheProgramsWidgets) {
    // These values run from 0 to 6 in this order, so each name stands for its relationship number.
    enum { First, Last, Next, Previous, Owner, Child, EnabledPopup };
    // This handle matches no widget and is used wherever a call is made without a window.
    const std::int32_t none = 0x7FFF0000;
    const struct {
        QWidget* of;
        std::int32_t handle; // used when `of` is null
        std::uint16_t relationship;
        QWidget* found;
    } related[] = {
        {&top, 0, Child, entry},       {button, 0, First, entry},       {button, 0, Last, label},
        {button, 0, Next, label},      {button, 0, Previous, entry},    {label, 0, Next, nullptr},
        {entry, 0, Previous, nullptr}, {owned, 0, Owner, &top},         {label, 0, Owner, nullptr},
        {&top, 0, First, nullptr},     {label, 0, Child, nullptr},      {&top, 0, EnabledPopup, &top},
        {&top, 0, 9, nullptr},         {nullptr, none, Child, nullptr},
    };
    for (const auto& c : related) {
        const std::int32_t handle = c.of ? h(c.of) : c.handle;
        // A relationship that finds nothing, an out-of-range relationship such as 9 and the
        // unknown handle all answer 0.
        EXPECT_EQ(ext.uf_getwindow(handle, c.relationship), c.found ? h(c.found) : 0)
            << (c.of ? c.of->metaObject()->className() : "no window") << " " << c.relationship;
    }
    // Raising the button puts it on top, so the top window's first child becomes the button
    // instead of the entry.
    button->raise();
    EXPECT_EQ(ext.uf_getwindow(h(&top), Child), h(button));
    owned->show();
    EXPECT_EQ(ext.uf_getwindow(h(&top), EnabledPopup), h(owned));

    // Answers count characters, not bytes, and the room given includes one place that holds no
    // character. So max 2 yields one character "丙", and max 1 yields an empty text with answer 0.
    const struct {
        QWidget* of;
        std::int16_t max;
        QString text;
        std::int16_t answer;
    } texts[] = {
        {&top, 100, u"窗口标题"_qs, 4}, {label, 100, u"甲"_qs, 1}, {button, 100, u"乙"_qs, 1},
        {entry, 100, u"丙丁"_qs, 2},    {entry, 2, u"丙"_qs, 1},   {&top, 1, u""_qs, 0},
        {nullptr, 100, u""_qs, 0},
    };
    for (const auto& c : texts) {
        QString text = u"before"_qs;
        EXPECT_EQ(ext.uf_getwindowtext(c.of ? h(c.of) : none, text, c.max), c.answer) << c.text.toStdString();
        EXPECT_EQ(text, c.text);
    }
    QString kept = u"kept"_qs;
    // With no room at all the text argument is left as it was, unlike max 1, which clears it.
    EXPECT_EQ(ext.uf_getwindowtext(h(&top), kept, 0), 0);
    EXPECT_EQ(kept, u"kept"_qs);

    label->hide();
    // The inner label was never hidden itself, yet it counts as invisible because its parent is
    // hidden.
    auto* inner = new QLabel(u"里"_qs, label);
    for (const auto& [w, visible] : {std::pair<QWidget*, bool>{&top, true},
                                     {button, true},
                                     {label, false},
                                     {inner, false},
                                     {nullptr, false}})
        EXPECT_EQ(ext.uf_iswindowvisible(w ? h(w) : none), visible);

    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QApplication::setActiveWindow(&top);
    // The answer reports whether the window's top-level window was active. A child such as the
    // button counts as active through the top window. Flashing on or off gives the same answer, so
    // flashing does not change activation.
    for (const auto& [w, wasActive] :
         {std::pair<QWidget*, bool>{button, true}, {&top, true}, {&other, false}, {nullptr, false}})
        for (const bool flash : {true, false})
            EXPECT_EQ(ext.uf_flash_window(w ? h(w) : none, flash), wasActive);
}

// The display capabilities are those of the screen the window lies on (the
// main screen for 0); other indexes and unknown windows answer 0.
TEST_F(ProgramWindows, DeviceCapabilitiesAreTheScreens) {
    const QScreen* screen = top.screen();
    ASSERT_NE(screen, nullptr);
    const struct {
        std::int16_t index;
        int value;
    } caps[] = {
        {2, 1},
        {4, qRound(screen->physicalSize().width())},
        {6, qRound(screen->physicalSize().height())},
        {8, screen->geometry().width()},
        {10, screen->geometry().height()},
        {12, screen->depth()},
        {14, 1},
        {88, qRound(screen->logicalDotsPerInchX())},
        {90, qRound(screen->logicalDotsPerInchY())},
        {3, 0},
        {89, 0},
    };
    for (const auto& c : caps) {
        // The top window's handle is narrowed to 16 bits, and each index must give the same value
        // as index 0, the main screen.
        EXPECT_EQ(ext.uf_getdevicecaps(static_cast<std::int16_t>(h(&top)), c.index), c.value) << c.index;
        EXPECT_EQ(ext.uf_getdevicecaps(0, c.index), c.value) << c.index;
    }
    // 0x7FF0 names no window, so even a valid index answers 0.
    EXPECT_EQ(ext.uf_getdevicecaps(0x7FF0, 8), 0);
}

// A timer sends its window timer messages with its id until it is killed or
// the window goes; a second start of the same id replaces the first.
TEST_F(ProgramWindows, TimersSendTheirIdsToTheirWindowUntilKilled) {
    EXPECT_EQ(ext.uf_settimer(h(&top), 7, 10), 7);
    // Id 0 answers 1, yet the log shows messages still arrive with id 0, and the timer is killed
    // by id 0.
    EXPECT_EQ(ext.uf_settimer(h(&top), 0, 10), 1);
    EXPECT_EQ(ext.uf_settimer(h(&top), 5, 60000), 5);
    // A 60000 ms timer could not fire twice within the wait, so seeing id 5 at least twice proves
    // the 10 ms start replaced it.
    EXPECT_EQ(ext.uf_settimer(h(&top), 5, 10), 5); // replaced: now every 10 ms
    EXPECT_EQ(ext.uf_settimer(0x7FFF0000, 1, 10), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timers.ids.count(7) >= 2 && timers.ids.count(5) >= 2; }, 5000));
    EXPECT_TRUE(timers.ids.contains(0));
    for (const std::uint16_t id : {7, 0, 5}) {
        EXPECT_TRUE(ext.uf_killtimer(h(&top), id)) << id;
        // Killing a timer a second time fails because the first kill already removed it.
        EXPECT_FALSE(ext.uf_killtimer(h(&top), id)) << id;
    }
    timers.ids.clear();
    // 60 ms is several 10 ms periods, so an empty log shows that all three timers stopped.
    QTest::qWait(60);
    EXPECT_TRUE(timers.ids.isEmpty());

    // A window that goes takes its timers with it.
    auto* gone = new QWidget(&top);
    const std::int32_t goneHandle = h(gone);
    EXPECT_EQ(ext.uf_settimer(goneHandle, 3, 10), 3);
    delete gone;
    // Deleting the widget already removed its timer, so the kill finds nothing.
    EXPECT_FALSE(ext.uf_killtimer(goneHandle, 3));
}

// A peek delivers what waits and answers the first window message for the
// window and range asked, with its window, number and parameters.
TEST_F(ProgramWindows, PeekDeliversWaitingEventsAndAnswersTheFirstMessageAsked) {
    gst_msg msg;
    msg.message = 99;
    // When nothing waits, the answer is 0 and msg keeps its 99.
    EXPECT_EQ(ext.uf_peekmessage(msg, 0, 0x100, 0x209, 1), 0) << "nothing waits";
    EXPECT_EQ(msg.message, 99);

    const QPoint at(3, 4);
    const struct {
        const char* what;
        std::function<void()> post;
        std::int16_t window, min, max;
        std::int16_t answer, message;
        QWidget* receiver;
        std::int16_t wparam;
        std::int32_t lparam;
    } cases[] = {
        {"a key for any window",
         [&] { QCoreApplication::postEvent(entry, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, u"a"_qs)); },
         0, 0, 0, 1, 0x100, entry, 0x41, 1},
        {"a click inside the window asked",
         [&] {
             // The click lands at (3, 4) in the button, so the expected lparam packs x low and y
             // high: 3 | 4 << 16 = 262147.
             QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                                 button->mapToGlobal(at), Qt::LeftButton,
                                                                 Qt::LeftButton, {}));
         },
         static_cast<std::int16_t>(h(&top)), 0x201, 0x209, 1, 0x201, button, 0, 3 | 4 << 16},
        {"a key for another window",
         [&] { QCoreApplication::postEvent(entry, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, {}, u"b"_qs)); },
         static_cast<std::int16_t>(h(label)), 0, 0, 0, 99, nullptr, 0, 0},
        {"a key outside the range asked",
         [&] { QCoreApplication::postEvent(entry, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, {}, u"c"_qs)); },
         0, 0x200, 0x209, 0, 99, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::processEvents();
        // Pending events are flushed before each post, and msg is reset so an unanswered case can
        // be seen by its unchanged 99.
        msg = gst_msg{};
        msg.message = 99;
        c.post();
        EXPECT_EQ(ext.uf_peekmessage(msg, c.window, c.min, c.max, 1), c.answer);
        EXPECT_EQ(msg.message, c.message);
        if (!c.receiver)
            continue;
        EXPECT_EQ(msg.hwind, static_cast<std::int16_t>(h(c.receiver)));
        EXPECT_EQ(msg.wparam, c.wparam);
        EXPECT_EQ(msg.lparam, c.lparam);
    }
    // Even the keys the peek did not answer, for another window or outside the range, were
    // delivered to the entry.
    EXPECT_EQ(entry->text(), u"丙丁abc"_qs) << "every waiting key was delivered";

    // A timer's message carries its id.
    ASSERT_EQ(ext.uf_settimer(h(&top), 4, 10), 4);
    msg = gst_msg{};
    // Only the peek delivers events here: each sleep lets the timer run out.
    std::int16_t answer = 0;
    // qSleep does not process events, so only the peek can deliver the timer. This gives at most
    // 100 tries of 15 ms, about 1.5 s, before the assertion fails.
    for (int i = 0; i < 100 && answer == 0; ++i) {
        QTest::qSleep(15);
        answer = ext.uf_peekmessage(msg, 0, 0x113, 0x113, 1);
    }
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(msg.message, 0x113);
    EXPECT_EQ(msg.hwind, static_cast<std::int16_t>(h(&top)));
    EXPECT_EQ(msg.wparam, 4);
    EXPECT_TRUE(ext.uf_killtimer(h(&top), 4));
}

} // namespace
