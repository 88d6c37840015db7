/*
 * Tests os::SingleInstance, which claims a lock named after a folder and an application and
 * reports First or AlreadyRunning. A later instance calls askRunningToRaise, which reaches the
 * first one's onRaiseRequested callback and returns that callback's answer, or false when nobody
 * is running to answer. Each instance registers its callback before acquire. runChild starts this
 * same test binary again as a separate process that plays a role in SingleInstanceChild, chosen
 * through environment variables, so the lock and the raise request are exercised across processes.
 */
#include "platform/os/single_instance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Result = os::SingleInstance::Result;

TEST(SingleInstance, SecondStartIsRefusedAndRaisesTheFirst) {
    QTemporaryDir dir;
    os::SingleInstance first(dir.path(), "korvane");
    int raised = 0;
    first.onRaiseRequested([&] {
        ++raised;
        return true;
    });
    ASSERT_EQ(first.acquire(), Result::First);
    EXPECT_TRUE(QFile::exists(first.lockFilePath()));

    os::SingleInstance second(dir.path(), "korvane");
    EXPECT_EQ(second.acquire(), Result::AlreadyRunning);
    EXPECT_FALSE(second.isFirst());
    // Each request reaches the callback exactly once, so the count rises by one per call.
    EXPECT_TRUE(second.askRunningToRaise());
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(second.askRunningToRaise());
    EXPECT_EQ(raised, 2);
}

TEST(SingleInstance, RunningInstanceThatRaisedNothingSaysSo) {
    QTemporaryDir dir;
    os::SingleInstance first(dir.path(), "korvane");
    int asked = 0;
    bool hasWindow = false;
    first.onRaiseRequested([&] {
        ++asked;
        return hasWindow;
    });
    ASSERT_EQ(first.acquire(), Result::First);

    os::SingleInstance second(dir.path(), "korvane");
    ASSERT_EQ(second.acquire(), Result::AlreadyRunning);
    // The asker gets the callback's own answer, false while no window exists and true afterwards.
    EXPECT_FALSE(second.askRunningToRaise());
    EXPECT_EQ(asked, 1);
    hasWindow = true;
    EXPECT_TRUE(second.askRunningToRaise());
    EXPECT_EQ(asked, 2);
}

TEST(SingleInstance, ReleasedInstanceLetsTheNextStartBeFirst) {
    QTemporaryDir dir;
    {
        os::SingleInstance first(dir.path(), "korvane");
        ASSERT_EQ(first.acquire(), Result::First);
    }
    os::SingleInstance next(dir.path(), "korvane");
    EXPECT_EQ(next.acquire(), Result::First);
    // Destroying the first instance freed the lock. The new holder does not answer its own
    // request, so asking fails.
    EXPECT_FALSE(next.askRunningToRaise()) << "nobody else is running to answer";
}

TEST(SingleInstance, AskingWithNobodyRunningFails) {
    QTemporaryDir dir;
    os::SingleInstance lone(dir.path(), "korvane");
    EXPECT_FALSE(lone.askRunningToRaise());
}

// The lock is keyed by both folder and name, so these three distinct pairs each come first.
TEST(SingleInstance, OtherApplicationsAndFoldersAreIndependent) {
    QTemporaryDir a;
    QTemporaryDir b;
    os::SingleInstance one(a.path(), "korvane");
    os::SingleInstance otherFolder(b.path(), "korvane");
    os::SingleInstance otherApp(a.path(), "other");
    EXPECT_EQ(one.acquire(), Result::First);
    EXPECT_EQ(otherFolder.acquire(), Result::First);
    EXPECT_EQ(otherApp.acquire(), Result::First);
}

TEST(SingleInstance, DeepFolderStillGetsAUsableSocket) {
    QTemporaryDir dir;
    // Two 60-character levels make the folder path long, likely too long for a socket path placed
    // directly in it to fit the Unix socket address limit of about 108 bytes.
    const QString deep = dir.filePath(QString(60, u'd') + "/" + QString(60, u'e'));
    ASSERT_TRUE(QDir().mkpath(deep));
    os::SingleInstance first(deep, "korvane");
    bool raised = false;
    // The assignment's value, true, is what the callback returns.
    first.onRaiseRequested([&] { return raised = true; });
    ASSERT_EQ(first.acquire(), Result::First);
    os::SingleInstance second(deep, "korvane");
    EXPECT_EQ(second.acquire(), Result::AlreadyRunning);
    EXPECT_TRUE(second.askRunningToRaise());
    EXPECT_TRUE(raised);
}

/// Runs this test program again as a second process that plays one role of
/// SingleInstanceChild, keeping the event loop going so this process can answer.
int runChild(const QString& dir, const QString& role) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVANE_INSTANCE_DIR", dir);
    env.insert("KORVANE_INSTANCE_ROLE", role);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    // The local loop keeps this process serving its socket while the child runs. It quits on the
    // child's end or on a process error.
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.*"});
    loop.exec();
    // A crash or other abnormal end reports -1, which no role's expected exit code matches.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

TEST(SingleInstance, SecondProcessRaisesTheFirst) {
    QTemporaryDir dir;
    os::SingleInstance first(dir.path(), "korvane");
    int raised = 0;
    first.onRaiseRequested([&] {
        ++raised;
        return true;
    });
    ASSERT_EQ(first.acquire(), Result::First);
    // The parent's callback runs during runChild's loop. The child exits 0 only if its own
    // assertions hold.
    EXPECT_EQ(runChild(dir.path(), "second"), 0);
    EXPECT_EQ(raised, 1);
}

TEST(SingleInstance, CrashedInstanceLeavesNoStaleLock) {
    QTemporaryDir dir;
    EXPECT_EQ(runChild(dir.path(), "crash"), 3);
    // The lock file outlives the crashed holder, yet the lock is no longer held, so the next
    // instance comes first.
    EXPECT_TRUE(QFile::exists(dir.filePath("korvane.instance.lock")));
    os::SingleInstance next(dir.path(), "korvane");
    EXPECT_EQ(next.acquire(), Result::First);
    os::SingleInstance later(dir.path(), "korvane");
    EXPECT_EQ(later.acquire(), Result::AlreadyRunning);
    // The instance named next never registered a callback, so it answers false.
    EXPECT_FALSE(later.askRunningToRaise())
        << "a running instance without a raise callback does not claim to raise";
}

// The roles a child process plays; skipped in a normal run.
TEST(SingleInstanceChild, PlayRole) {
    const QString dir = qEnvironmentVariable("KORVANE_INSTANCE_DIR");
    const QString role = qEnvironmentVariable("KORVANE_INSTANCE_ROLE");
    // Outside runChild these variables are unset, so the test skips itself.
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as a child of the SingleInstance tests";
    os::SingleInstance instance(dir, "korvane");
    if (role == "second") {
        ASSERT_EQ(instance.acquire(), Result::AlreadyRunning);
        EXPECT_TRUE(instance.askRunningToRaise());
    } else if (role == "crash") {
        // The parent holds no lock in the crash test, so this child must come first.
        ASSERT_EQ(instance.acquire(), Result::First);
        std::_Exit(3); // no destructors: the lock and socket files stay behind
    }
}

} // namespace
