/*
 * Tests the clock, random and program-launching services. ClockOverride and RandomOverride each
 * replace a global source while they live and restore the earlier one when destroyed, so they
 * nest. The Launcher fixture gives the launcher one search folder and a starter callback that
 * records the resolved program line instead of running it. startWatched is checked with real
 * processes, with its failure callback driven from the Qt event loop.
 */
#include "platform/os/clock.h"
#include "platform/os/launcher.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Overrides stack: destroying the inner one brings back the outer fixed time, and destroying the
// outer one brings back the real clock.
TEST(Clock, OverrideFixesTodayAndNowAndRestores) {
    const QDateTime fixed(QDate(2010, 6, 15), QTime(9, 30, 0));
    {
        os::ClockOverride clock(fixed);
        EXPECT_EQ(os::now(), fixed);
        EXPECT_EQ(os::today(), QDate(2010, 6, 15));
        {
            os::ClockOverride inner(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
            EXPECT_EQ(os::today(), QDate(2001, 1, 1));
        }
        EXPECT_EQ(os::now(), fixed);
    }
    EXPECT_GT(os::today().year(), 2020);
    // The real clock drops milliseconds as well.
    EXPECT_EQ(os::now().time().msec(), 0) << "times are whole seconds";
}

// For n of zero or less Rand gives 0. Over 2000 draws from 1..6, every face is expected to appear.
TEST(Random, RandStaysWithinOneToN) {
    EXPECT_EQ(os::Rand(0), 0);
    EXPECT_EQ(os::Rand(-5), 0);
    EXPECT_EQ(os::Rand(1), 1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int r = os::Rand(6);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST(Random, OverrideScriptsTheAnswersAndClamps) {
    {
        // Rand(5) gets the scripted 99, which is clamped down to 5.
        os::RandomOverride fixed([](int n) { return n == 10 ? 7 : 99; });
        EXPECT_EQ(os::Rand(10), 7);
        EXPECT_EQ(os::Rand(5), 5) << "answers beyond n are clamped";
    }
    EXPECT_LE(os::Rand(3), 3);
}

class Launcher : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bin.isValid()); }
    // Each script touches "ran-<name>" beside itself and is made executable, so the launcher finds
    // it installed in m_bin.
    void install(const QString& name) {
        QFile f(m_bin.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran-" + name.toUtf8() + "\"\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The starter joins the program and its arguments with '|' and reports success, so nothing
    // really runs.
    os::Launcher launcher() {
        return os::Launcher({m_bin.path()}, [this](const QString& program, const QStringList& args) {
            m_started << (QStringList{program} + args).join(u'|');
            return true;
        });
    }
    QTemporaryDir m_bin;
    QStringList m_started;
};

TEST_F(Launcher, MapsCommandsToTheFirstInstalledEquivalent) {
    install("xcalc");
    install("kcalc");
    install("mousepad");
    install("xdg-open");
    install("hardinfo");
    const QString bin = m_bin.path() + "/";
    struct Case {
        QString commandLine, want;
    } cases[] = {
        {"calc.exe", bin + "kcalc"},
        {"CALC.EXE", bin + "kcalc"},
        {"notepad.exe", bin + "mousepad"},
        {"notepad.exe /tmp/a.txt", bin + "mousepad|/tmp/a.txt"},
        {"msinfo32.exe", bin + "hardinfo"},
        {"hh.exe /data/help_kv.chm::/index.htm", bin + "xdg-open|/data/help_kv.chm"},
        {"hh /data/help_kv.chm", bin + "xdg-open|/data/help_kv.chm"},
    };
    // Command names match case-insensitively and their arguments pass through. For the help
    // command, the "::/index.htm" part is cut off. When several equivalents are installed, the
    // launcher's own order decides which one is picked.
    for (const auto& c : cases) {
        m_started.clear();
        EXPECT_TRUE(launcher().run(c.commandLine)) << c.commandLine.toStdString();
        EXPECT_EQ(m_started, QStringList{c.want}) << c.commandLine.toStdString();
    }
}

// Only xcalc is installed, so none of these commands, nor an empty line, resolves to a program,
// and the starter is never called.
TEST_F(Launcher, UnknownOrMissingProgramsAreNotStarted) {
    install("xcalc");
    for (const QString& line : {QString("notepad.exe"), QString("msinfo32.exe"), QString("hh.exe"),
                                QString("hh.exe help.chm"), QString("winword.exe"), QString()}) {
        EXPECT_FALSE(launcher().run(line)) << line.toStdString();
    }
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(Launcher, StartsTheProgramDetached) {
    ASSERT_TRUE(QFile::link("/bin/true", m_bin.filePath("gnome-calculator")));
    // With no starter given, the launcher itself starts the program; it links to /bin/true, which
    // ends at once.
    os::Launcher real({m_bin.path()});
    EXPECT_TRUE(real.run("calc.exe"));
}

// An opener is started without waiting for it; its failure (it cannot start,
// it ends with an error or by a signal) is told once, from the event loop.
TEST(StartWatched, TellsAFailedOpenerOnceAndLeavesAGoodOneAlone) {
    struct Case {
        const char* what;
        QString program;
        QStringList arguments;
        bool fails;
    };
    const Case cases[] = {
        {"ends well", "/bin/sh", {"-c", "exit 0"}, false},
        {"ends with an error", "/bin/sh", {"-c", "exit 3"}, true},
        {"killed by a signal", "/bin/sh", {"-c", "kill -9 $$"}, true},
        {"cannot start", "/nonexistent/xdg-open", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int failures = 0;
        bool ended = false;
        // A failure is told only from the event loop, so the count must still be zero right after
        // the call.
        os::startWatched(c.program, c.arguments, [&] { ++failures; });
        EXPECT_EQ(failures, 0) << "told before the event loop ran";
        // The opener ends within moments; its end is seen from the event loop.
        QTimer::singleShot(1000, [&] { ended = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 3000));
        EXPECT_EQ(failures, c.fails ? 1 : 0);
    }
}

} // namespace
