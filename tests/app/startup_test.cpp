/*
 * Start-up and close tests for the korvane app. open() records the start-up directory in gscurdir,
 * creates the external-function service object and shows the login window. When another instance
 * holds the single-instance lock, it instead asks that instance to raise a window, and shows a
 * message if nothing is raised. The StartUp fixture gives each test its own current directory,
 * swaps in a login-window factory that counts and remembers its window, and records messages
 * instead of showing them. Login cases check that unusable data files are refused with a message
 * and left byte for byte as they were; close cases check that the data file is wrapped in the
 * start-up directory.
 */
#include "access/w_login.h"
#include "app/datafile.h"
#include "app/globals.h"
#include "app/korvane.h"
#include "app/u_external_function_win32.h"
#include "main/w_main.h"
#include "platform/os/single_instance.h"
#include "tests/app/ordinary_user.h"
#include "tests/support/database_file.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"
#include "tests/support/pipe_watchdog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

/// Runs each test in its own start-up directory and puts the run's globals back.
class StartUp : public ::testing::Test {
protected:
    // The default factory makes a bare window with the login title, so open() can succeed without
    // any database present.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        // The factory is called by open(). Each window it makes is remembered in m_login and
        // counted in m_logins.
        setLoginWindowFactory([this] {
            auto* w = new QWidget;
            w->setWindowTitle(kLoginWindowTitle);
            m_login = w;
            ++m_logins;
            return w;
        });
    }
    // Every global the run may have set is reset, so the next test starts as a first run. Deleting
    // m_login is a no-op once the window is gone, because the QPointer has turned null.
    void TearDown() override {
        delete m_login;
        setLoginWindowFactory({});
        setMainWindowFactory({});
        QDir::setCurrent(m_saved);
        sqlca.Disconnect();
        guextfunset.reset();
        gscurdir.clear();
        gapp = nullptr;
        gbconnect = false;
    }
    // This is the start-up directory in the form open() stores in gscurdir, with a trailing
    // separator.
    QString dir() const { return m_dir.path() + QLatin1Char('/'); }
    /// Puts the delivered database in place as the start-up directory's data file.
    void deliverDataFile() {
        // The copy goes to dat/korvane.wdf under the start-up directory, the path the login reads.
        // The dat directory is created first because QFile::copy does not create directories.
        ASSERT_TRUE(m_delivered.isValid()) << m_delivered.error().toStdString();
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"dat"_qs)));
        ASSERT_TRUE(QFile::copy(m_delivered.path(), m_dir.filePath(u"dat/korvane.wdf"_qs)));
    }
    /// Starts with the program's real login window.
    void useTheRealLoginWindow() {
        // This swaps the bare window for the real w_login, which connects to the data file, while
        // keeping the same counting and tracking.
        setLoginWindowFactory([this] {
            QWidget* w = makeLoginWindow();
            m_login = w;
            ++m_logins;
            return w;
        });
    }

    QTemporaryDir m_dir;
    FreshDatabase m_delivered;
    QString m_saved;
    // A QPointer, so it turns null when the login window deletes itself, for example after a
    // successful login.
    QPointer<QWidget> m_login;
    int m_logins = 0;
    MessageRecorder messages;
};

// The text shown when a second start finds the program running but the running instance cannot
// raise a window.
const QString kAlreadyRunning =
    QStringLiteral("禾曜鹿鸣簿记已经运行! 请按 Alt+Tab 键  \r\n切换至\"禾曜鹿鸣簿记\" !");

// The argument string passed to open() is accepted and ignored. A plain first start records the
// directory, sets gapp, creates the service object and shows one login window without any message.
TEST_F(StartUp, FirstStartRecordsTheDirectoryAndOpensTheLogin) {
    korvane app;
    app.create();
    EXPECT_EQ(app.appname, u"korvane"_qs);
    ASSERT_TRUE(app.open(u"--ignored arguments"_qs));
    EXPECT_EQ(gscurdir, dir());
    EXPECT_EQ(gapp, &app);
    ASSERT_NE(guextfunset, nullptr);
    EXPECT_EQ(m_logins, 1);
    ASSERT_TRUE(m_login);
    EXPECT_TRUE(m_login->isVisible());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(StartUp, SecondStartRaisesTheRunningInstanceAndEnds) {
    // This object takes the lock first and stands in for a running instance, so the app below
    // starts as a second instance.
    os::SingleInstance running(m_dir.path(), u"korvane.exe"_qs);
    int raised = 0;
    running.onRaiseRequested([&] {
        ++raised;
        return true;
    });
    ASSERT_EQ(running.acquire(), os::SingleInstance::Result::First);

    korvane app;
    app.create();
    // f_init returns -1 for a second start; open() then fails without making a login window or
    // setting gapp.
    EXPECT_EQ(f_init(app.appname), -1);
    EXPECT_FALSE(app.open());
    EXPECT_EQ(raised, 1); // f_init itself only asks; the open step raises
    EXPECT_EQ(m_logins, 0);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(gapp, nullptr);
}

TEST_F(StartUp, SecondStartThatCannotRaiseSaysTheProgramRuns) {
    os::SingleInstance running(m_dir.path(), u"korvane.exe"_qs); // answers no raise request
    ASSERT_EQ(running.acquire(), os::SingleInstance::Result::First);

    korvane app;
    app.create();
    EXPECT_FALSE(app.open());
    EXPECT_EQ(m_logins, 0);
    // With no raise handler answering, exactly one information message with an OK button is shown.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, u"提示信息"_qs);
    EXPECT_EQ(messages.last().text, kAlreadyRunning);
    EXPECT_EQ(messages.last().icon, ui::Icon::Information);
    EXPECT_EQ(messages.last().buttons, ui::Buttons::OK);
}

// After a successful open, the app holds the lock and answers a later start's request to raise
// itself.
TEST_F(StartUp, TheFirstInstanceAnswersALaterStart) {
    korvane app;
    app.create();
    ASSERT_TRUE(app.open());
    os::SingleInstance later(m_dir.path(), u"korvane.exe"_qs);
    ASSERT_EQ(later.acquire(), os::SingleInstance::Result::AlreadyRunning);
    EXPECT_TRUE(later.askRunningToRaise());
}

TEST_F(StartUp, StartAfterTheRunningInstanceEndedProceeds) {
    {
        // The lock is released when "ended" goes out of scope, so the next start is a first start
        // again.
        os::SingleInstance ended(m_dir.path(), u"korvane.exe"_qs);
        ASSERT_EQ(ended.acquire(), os::SingleInstance::Result::First);
    }
    korvane app;
    app.create();
    EXPECT_TRUE(app.open());
    EXPECT_EQ(m_logins, 1);
}

TEST_F(StartUp, UnreadableCurrentDirectoryEndsTheRun) {
    // The current directory is removed while it is still current, so the directory cannot be read.
    const QString gone = m_dir.filePath(u"gone"_qs);
    ASSERT_TRUE(QDir().mkdir(gone));
    ASSERT_TRUE(QDir::setCurrent(gone));
    ASSERT_TRUE(QDir().rmdir(gone));

    korvane app;
    app.create();
    // f_init gives kRunEnded and open() fails. Two messages are recorded, the last one being the
    // current-path error, and no login window is made.
    EXPECT_EQ(f_init(app.appname), kRunEnded);
    EXPECT_FALSE(app.open());
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.last().title, u"提示信息"_qs);
    EXPECT_EQ(messages.last().text, u"无法取得当前路径!"_qs);
    EXPECT_EQ(m_logins, 0);
}

// Segments of 27 bytes are appended until the encoded path reaches at least 260 bytes; f_init must
// then end the run with the same current-path message.
TEST_F(StartUp, DirectoryLongerThanTheBufferEndsTheRun) {
    QString deep = m_dir.path();
    while (QFile::encodeName(deep).size() < 260)
        deep += u"/abcdefghijklmnopqrstuvwxyz"_qs;
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(QDir::setCurrent(deep));
    EXPECT_EQ(f_init(u"korvane"_qs), kRunEnded);
    EXPECT_EQ(messages.last().text, u"无法取得当前路径!"_qs);
}

// When the start-up directory is "/", gscurdir is "/" itself rather than "//".
TEST_F(StartUp, RootDirectoryGetsNoSecondSeparator) {
    ASSERT_TRUE(QDir::setCurrent(u"/"_qs));
    // The lock file cannot always be made in "/", which lets the start go on.
    const int init = f_init(u"korvane-test-root"_qs);
    EXPECT_EQ(gscurdir, u"/"_qs);
    EXPECT_EQ(init, 1);
    // The lock and socket files named after the test app are removed in case they could be made in
    // "/", outside the temporary directory.
    guextfunset.reset();
    QFile::remove(u"/korvane-test-root.exe.instance.lock"_qs);
    QFile::remove(u"/korvane-test-root.exe.instance.sock"_qs);
}

// A second start must leave the login window active before login and the main window after it,
// even with another login window open. When neither is shown, the other program's window stays
// active and the second start shows the already-running message.
TEST_F(StartUp, SecondStartRaisesTheMainWindowElseTheLoginWindowElseSaysTheProgramRuns) {
    deliverDataFile();
    useTheRealLoginWindow();
    // The real main-window factory is installed, so logging in opens a w_main.
    setMainWindowFactory(&openMainWindow);
    korvane running;
    running.create();
    ASSERT_TRUE(running.open());
    // The running instance's service object, which holds its lock and answers
    // later starts, is kept aside so that a second start can run in this process.
    const std::unique_ptr<u_external_function_win32> runningServices = std::move(guextfunset);
    auto* login = qobject_cast<w_login*>(m_login.data());
    ASSERT_NE(login, nullptr);
    // The OK button is enabled only when the login connected to the delivered data file.
    ASSERT_TRUE(login->cb_ok->isEnabled());

    QWidget elsewhere; // another program's window, active when the second start comes
    elsewhere.setWindowTitle(u"另一个程序"_qs);
    elsewhere.show();
    // Activates the foreign window and runs a second start that must fail, then waits up to two
    // seconds for the expected window to become active. It returns false if the foreign window
    // never became active first.
    const auto secondStartLeavesActive = [&](QWidget* expected) {
        elsewhere.activateWindow();
        if (!QTest::qWaitForWindowActive(&elsewhere))
            return false;
        korvane second;
        second.create();
        EXPECT_FALSE(second.open());
        // The second start's own service object is dropped, so it does not linger into the next
        // check.
        guextfunset.reset();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == expected; }, 2000);
    };

    // Before the login only the login window is open.
    EXPECT_TRUE(secondStartLeavesActive(login));
    EXPECT_EQ(messages.count(), 0);

    // Logged in: the main window has replaced the login window.
    login->ddlb_login->setCurrentIndex(login->ddlb_login->findText(u"Admin"_qs));
    QTest::mouseClick(login->cb_ok, Qt::LeftButton);
    QPointer<QWidget> mainWindow;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<w_main*>(w) && w->isVisible())
            mainWindow = w;
    }
    ASSERT_TRUE(mainWindow);
    // The login window deletes itself after the main window opens, which turns m_login null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_login; }));
    EXPECT_TRUE(secondStartLeavesActive(mainWindow));

    // With a login window shown beside it, the main window still comes first.
    w_login another;
    another.show();
    EXPECT_TRUE(secondStartLeavesActive(mainWindow));
    EXPECT_EQ(messages.count(), 0);

    // No window of its own is shown: the running instance raises nothing and
    // says so, and the second start shows its message.
    mainWindow->close();
    another.close();
    EXPECT_TRUE(secondStartLeavesActive(&elsewhere));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, u"提示信息"_qs);
    EXPECT_EQ(messages.last().text, kAlreadyRunning);
    EXPECT_EQ(messages.last().icon, ui::Icon::Information);
    // Only the one real login window came from the factory; the extra w_login was built directly.
    EXPECT_EQ(m_logins, 1);
}

// The data file is made read-only and open() runs as an ordinary user, so the permission really
// applies even when the tests run as root.
TEST_F(StartUp, ADataFileThatCanOnlyBeOpenedReadOnlyIsReportedAtLogin) {
    deliverDataFile();
    useTheRealLoginWindow();
    const QString data = m_dir.filePath(u"dat/korvane.wdf"_qs);
    // With 0777 the ordinary user can reach the directory; 0444 leaves the file readable but not
    // writable.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0444), 0);
    korvane app;
    app.create();
    {
        // Only open() runs as the ordinary user; the original user is restored at the end of the
        // scope.
        AsOrdinaryUser user;
        ASSERT_TRUE(user.ok());
        ASSERT_TRUE(app.open());
    }
    auto* login = qobject_cast<w_login*>(m_login.data());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(login->cb_ok->isEnabled());
    EXPECT_FALSE(gbconnect);
    EXPECT_FALSE(sqlca.isConnected());
    EXPECT_EQ(messages.texts(),
              QStringList{u"数据文件错误："_qs + data +
                          u" 不能写入，本系统只能以只读方式打开它，保存数据时会失败："
                          u"没有写入权限（Permission denied）。没有打开它，也没有改动它。"_qs});
}

// Another program's SQLite file in place of the data file, plain or wrapped,
// is refused at login with a message and is exactly as it was after the run
// has ended: neither unwrapped nor wrapped.
TEST_F(StartUp, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas) {
    // databaseFromScript returns the bytes of a SQLite file built from the given SQL.
    const QByteArray notes = databaseFromScript(
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes VALUES (1, 'x');");
    const QByteArray operatorsOnly = databaseFromScript("CREATE TABLE Operators (ID INTEGER, OpName TEXT);"
                                                        "INSERT INTO Operators VALUES (1, 'Admin');");
    // The state letter is written before each start, "T" with plain bytes and "F" with wrapped
    // ones as the cases pair them. missing lists the tables the message must name, in the
    // message's order.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* state;
        const char* missing;
    } cases[] = {
        {"plain", notes, "T", "Purchase、Sale、Client、DictDetail、Operators、Purview、Func、RecentItem"},
        {"wrapped", f_wrapbytes(notes, 17), "F",
         "Purchase、Sale、Client、DictDetail、Operators、Purview、Func、RecentItem"},
        {"Operators alone, plain", operatorsOnly, "T",
         "Purchase、Sale、Client、DictDetail、Purview、Func、RecentItem"},
        {"Operators alone, wrapped", f_wrapbytes(operatorsOnly, 400), "F",
         "Purchase、Sale、Client、DictDetail、Purview、Func、RecentItem"},
    };
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"dat"_qs)));
    const QString data = m_dir.filePath(u"dat/korvane.wdf"_qs);
    const QString state = m_dir.filePath(u"korvane.chc"_qs);
    for (const auto& c : cases) {
        {
            QFile f(data);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        // The state file is set to match the case's form before each start.
        ASSERT_EQ(f_writestate(state, QString::fromLatin1(c.state)), 1);
        messages.clear();
        useTheRealLoginWindow();
        {
            korvane app;
            app.create();
            ASSERT_TRUE(app.open()) << c.what;
            auto* login = qobject_cast<w_login*>(m_login.data());
            ASSERT_NE(login, nullptr);
            EXPECT_FALSE(login->cb_ok->isEnabled()) << c.what;
            EXPECT_FALSE(gbconnect) << c.what;
            EXPECT_EQ(messages.texts(),
                      QStringList{u"数据文件错误："_qs + data +
                                  u" 是其他程序的数据库，不是本系统的数据文件（缺少数据表 "_qs +
                                  QString::fromUtf8(c.missing) + u"）。没有打开它，也没有改动它。"_qs})
                << c.what;
            login->close();
            app.close();
            app.destroy();
        }
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes) << c.what;
        EXPECT_EQ(f_readstate(state), QString::fromLatin1(c.state)) << c.what;
        // Only the data file remains in dat, hidden files included.
        EXPECT_EQ(QDir(m_dir.filePath(u"dat"_qs)).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"korvane.wdf"})
            << c.what;
        // The login window and the service object are deleted, so the next case starts fresh.
        delete m_login;
        guextfunset.reset();
    }
}

// A data file copied in with a trigger planted in it is refused at login, and
// neither unwrapped, connected, nor wrapped at the close: byte for byte as it was.
TEST_F(StartUp, ADataFileWithAPlantedTriggerIsRefusedAndLeftAsItWas) {
    // A copy of the delivered database gets a trigger named wipe and is then put in place wrapped,
    // with state "F".
    ASSERT_TRUE(m_delivered.isValid());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(m_delivered.path()).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER wipe AFTER INSERT ON Client BEGIN DELETE FROM Sale; END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QByteArray wrapped = f_wrapbytes(fileBytes(m_delivered.path()), 33);
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"dat"_qs)));
    const QString data = m_dir.filePath(u"dat/korvane.wdf"_qs);
    const QString state = m_dir.filePath(u"korvane.chc"_qs);
    putFileBytes(data, wrapped);
    ASSERT_EQ(f_writestate(state, u"F"_qs), 1);
    useTheRealLoginWindow();
    korvane app;
    app.create();
    ASSERT_TRUE(app.open());
    auto* login = qobject_cast<w_login*>(m_login.data());
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->cb_ok->isEnabled());
    EXPECT_FALSE(gbconnect);
    EXPECT_FALSE(sqlca.isConnected());
    EXPECT_EQ(messages.texts(), QStringList{u"数据文件错误："_qs + data +
                                            u" 含有会在数据文件中运行的代码（触发器 wipe），本系统的数据文件"
                                            u"没有这样的代码。没有打开它，也没有改动它。"_qs});
    login->close();
    app.close();
    app.destroy();
    // The close neither unwrapped nor rewrapped the file: its bytes and its state are unchanged.
    EXPECT_EQ(fileBytes(data), wrapped);
    EXPECT_EQ(f_readstate(state), u"F"_qs);
}

// A named pipe where SQLite looks for the journal kept the start waiting at
// connect for good, with no window and no message. The login refuses it at
// once instead, naming it, and the run ends with the data file and the pipe
// as they were.
TEST_F(StartUp, APipeInPlaceOfTheJournalIsRefusedAtLogin) {
    deliverDataFile();
    useTheRealLoginWindow();
    const QString data = m_dir.filePath(u"dat/korvane.wdf"_qs);
    const QString journal = data + u"-journal"_qs;
    // A FIFO stands where the data file's journal would be; opening it for reading blocks until a
    // writer opens the other end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    korvane app;
    app.create();
    bool opened = false;
    bool woken = false;
    {
        // stop() reports whether open() was left waiting on the pipe until the watchdog opened it,
        // which turns a hang into a failure with a reason.
        PipeWatchdog watchdog({journal});
        opened = app.open();
        woken = watchdog.stop();
    }
    const char* why = woken ? "the start waited on the pipe until the test opened it" : "";
    ASSERT_TRUE(opened) << why;
    auto* login = qobject_cast<w_login*>(m_login.data());
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->cb_ok->isEnabled()) << why;
    EXPECT_FALSE(gbconnect) << why;
    EXPECT_FALSE(sqlca.isConnected()) << why;
    EXPECT_EQ(messages.texts(), QStringList{u"数据文件错误：无法检查 "_qs + journal + u"（连接 "_qs + data +
                                            u" 时会放回其中的日志）："_qs + journal +
                                            u" 不是普通文件。没有打开它们，也没有改动它们。"_qs})
        << why;
    login->close();
    app.close();
    app.destroy();
    // The data file still matches the delivered one, and lstat shows the journal path is still a
    // FIFO.
    EXPECT_EQ(fileBytes(data), fileBytes(m_delivered.path()));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(journal).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The files the login reads before it connects are never waited on: a pipe
// in place of the state file is refused with a message that names it, the
// data file left as it was, plain or wrapped; a pipe in place of the note of
// a backup's copies, the program's own hidden file, is put aside and the
// login goes on.
TEST_F(StartUp, APipeInPlaceOfAFileTheLoginReadsHoldsNothingUp) {
    const QString data = m_dir.filePath(u"dat/korvane.wdf"_qs);
    const QString state = m_dir.filePath(u"korvane.chc"_qs);
    const QString note = m_dir.filePath(u"dat/.korvane.wdf.pending-copies"_qs);
    // connects tells whether the login should still connect: only the note case does, since that
    // pipe is put aside.
    const struct {
        const char* what;
        QString pipe;
        bool wrapped;
        bool connects;
    } cases[] = {
        {"pipe as the state file", state, false, false},
        {"pipe as the state file of a wrapped data file", state, true, false},
        {"pipe as the note of a backup's copies", note, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deliverDataFile();
        if (c.wrapped)
            putFileBytes(data, f_wrapbytes(fileBytes(m_delivered.path()), 5));
        const QByteArray before = fileBytes(data);
        ASSERT_EQ(::mkfifo(QFile::encodeName(c.pipe).constData(), 0600), 0);
        useTheRealLoginWindow();
        messages.clear();
        korvane app;
        app.create();
        bool opened = false;
        bool woken = false;
        {
            PipeWatchdog watchdog({c.pipe});
            opened = app.open();
            woken = watchdog.stop();
        }
        // The login must never block on the pipe, whatever the case.
        EXPECT_FALSE(woken) << "the login waited on the pipe until the test opened it";
        ASSERT_TRUE(opened);
        auto* login = qobject_cast<w_login*>(m_login.data());
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(sqlca.isConnected(), c.connects);
        EXPECT_EQ(login->cb_ok->isEnabled(), c.connects);
        struct stat st {};
        if (c.connects) {
            EXPECT_EQ(messages.texts(), QStringList());
        } else {
            EXPECT_EQ(
                messages.texts(),
                QStringList{
                    u"数据文件错误："_qs + state +
                    u" 不是普通文件，本系统无法在其中读写数据文件的状态。没有打开它，也没有改动它。"_qs});
            EXPECT_EQ(fileBytes(data), before);
            ASSERT_EQ(::lstat(QFile::encodeName(state).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
        login->close();
        app.close();
        app.destroy();
        // The connection, the pipe, the state file and the data file are all cleared, so the next
        // case delivers afresh.
        if (sqlca.isConnected())
            sqlca.Disconnect();
        gbconnect = false;
        QFile::remove(c.pipe);
        QFile::remove(state);
        ASSERT_TRUE(QFile::remove(data));
    }
}

// The close step wraps a data file that is a symbolic link where the link
// points: the link stays, and the file it names holds the run's data.
TEST_F(StartUp, TheCloseLeavesADataFileThatIsALinkALink) {
    // The data file is a symlink to a copy in another directory. After a row is written and the
    // app closes, the link must still be a link and the target must be wrapped.
    ASSERT_TRUE(m_delivered.isValid());
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"shop.wdf"_qs);
    ASSERT_TRUE(QFile::copy(m_delivered.path(), target));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"dat"_qs)));
    const QString data = m_dir.filePath(u"dat/korvane.wdf"_qs);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(data).constData()), 0);

    korvane app;
    app.create();
    ASSERT_TRUE(app.open());
    // The test connects by hand here, so prepareDataFile is run first with the state path derived
    // from gscurdir and the app name.
    ASSERT_EQ(prepareDataFile(data, f_statefilepath(gscurdir, app.appname)), 1);
    sqlca.DBMS = u"OLE DB"_qs;
    // DATASOURCE names the link path, not the target.
    sqlca.DBParm = u"PROVIDER='Microsoft.Jet.OLEDB.4.0',DATASOURCE='"_qs + data + u"'"_qs;
    ASSERT_EQ(sqlca.Connect(), 0) << sqlca.SQLErrText.toStdString();
    gbconnect = true;
    ASSERT_EQ(sqlca.Execute(u"INSERT INTO Client (ID, Username) VALUES (1, 'carol')"_qs), 0);
    ASSERT_EQ(sqlca.Commit(), 0);
    app.close();

    EXPECT_TRUE(QFileInfo(data).isSymLink());
    EXPECT_EQ(QFileInfo(data).symLinkTarget(), target);
    EXPECT_EQ(f_datafileform(target), DataFileForm::Wrapped);
    // Neither directory holds any leftover file; only the link and the target remain.
    EXPECT_EQ(QDir(m_dir.filePath(u"dat"_qs)).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{u"korvane.wdf"_qs});
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"shop.wdf"_qs});
    const QByteArray wrapped = fileBytes(target);
    // Dropping the first kFillerLength bytes of the wrapped target gives a database that opens and
    // holds the row inserted for carol.
    putFileBytes(m_dir.filePath(u"copy.wdf"_qs), wrapped.mid(kFillerLength));
    EXPECT_EQ(firstColumnIn(m_dir.filePath(u"copy.wdf"_qs), u"SELECT Username FROM Client"_qs),
              QStringList{u"carol"_qs});
}

// With no connection, the close neither wraps the 5-byte file nor writes a state file.
TEST_F(StartUp, CloseWithoutConnectionLeavesTheDataFile) {
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"dat"_qs)));
    QFile data(m_dir.filePath(u"dat/korvane.wdf"_qs));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("plain");
    data.close();
    korvane app;
    app.create();
    ASSERT_TRUE(app.open());
    app.close();
    EXPECT_EQ(QFileInfo(data).size(), 5);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"korvane.chc"_qs)));
}

// The close must disconnect, wrap the data file and write state "F" in the start-up directory,
// even after the current directory has moved.
TEST_F(StartUp, CloseDisconnectsAndWrapsInTheStartUpDirectory) {
    FreshDatabase delivered;
    ASSERT_TRUE(delivered.isValid());
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"dat"_qs)));
    const QString data = m_dir.filePath(u"dat/korvane.wdf"_qs);
    ASSERT_TRUE(QFile::copy(delivered.path(), data));
    const qint64 plainSize = QFileInfo(data).size();

    korvane app;
    app.create();
    ASSERT_TRUE(app.open());
    sqlca.DBMS = u"OLE DB"_qs;
    // The data path is built from gscurdir with a backslash before the file name, and the
    // connection must still reach dat/korvane.wdf.
    sqlca.DBParm = u"PROVIDER='Microsoft.Jet.OLEDB.4.0',DATASOURCE='"_qs + gscurdir + u"dat\\korvane.wdf'"_qs;
    ASSERT_EQ(sqlca.Connect(), 0) << sqlca.SQLErrText.toStdString();
    gbconnect = true;
    ASSERT_EQ(f_writestate(f_statefilepath(gscurdir, app.appname), u"T"_qs), 1);

    // Another window's file dialog may have moved the current directory.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    app.close();
    EXPECT_FALSE(sqlca.isConnected());
    // Wrapping makes the file exactly kFillerLength bytes longer than the plain database.
    EXPECT_EQ(QFileInfo(data).size(), plainSize + kFillerLength);
    EXPECT_EQ(f_readstate(m_dir.filePath(u"korvane.chc"_qs)), u"F"_qs);
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(u"korvane.chc"_qs)));

    // The next login unwraps it back into a database that opens.
    ASSERT_EQ(f_unwrapdatafile(data, m_dir.filePath(u"korvane.chc"_qs)), 1);
    EXPECT_EQ(QFileInfo(data).size(), plainSize);
    ASSERT_EQ(sqlca.Connect(), 0) << sqlca.SQLErrText.toStdString();
    QString name;
    EXPECT_EQ(sqlca.SelectInto(u"SELECT OpName FROM Operators WHERE ID = ?"_qs, {1}, name), 0);
    EXPECT_EQ(name, u"Admin"_qs);
}

} // namespace
