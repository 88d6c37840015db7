// Tests that leave something behind on purpose, run by the clean-up's own test
// in a process of their own: each one fails there, as any test would.

#include "platform/os/launcher.h"
#include "platform/ui/message_box.h"
#include "tests/support/child_processes.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Leaves, NothingWhenItClosesWhatItOpened) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    QProcess program;
    program.start(QStringLiteral("true"), {});
    ASSERT_TRUE(program.waitForFinished(60000));
}

TEST(Leaves, AWindowOpen) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("left open"));
    window->show();
}

TEST(Leaves, TheBusyPointerOn) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TEST(Leaves, APopUpOpen) {
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("left_menu"));
    menu->addAction(QStringLiteral("item"));
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
}

TEST(Leaves, TheMouseAndKeyboardGrabbed) {
    static QWidget window;
    window.setObjectName(QStringLiteral("grabbing"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.grabMouse();
    window.grabKeyboard();
}

TEST(Leaves, NothingWhenItsScriptEndedItself) {
    // A script that deletes itself later, from the loop it ran in, as the
    // scripts for modal windows do.
    QEventLoop loop;
    auto* script = new QTimer(qApp);
    QObject::connect(script, &QTimer::timeout, script, [script, &loop] {
        script->stop();
        script->deleteLater();
        loop.quit();
    });
    script->start(5);
    loop.exec();
}

TEST(Leaves, AScriptWaiting) {
    auto* script = new QTimer(qApp);
    script->setObjectName(QStringLiteral("waiting_script"));
    script->start(5);
}

/// Waits until this process has one child, and its command line reads
/// `command`. A child is "started" once its exec is under way, which is
/// before the new program's arguments are in place: until then /proc shows
/// the starter's command line, or none.
bool waitForChildRunning(const QString& command) {
    return QTest::qWaitFor(
        [&command] {
            const QList<ChildProcess> children = childProcesses();
            return children.size() == 1 && children.first().command == command;
        },
        60000);
}

TEST(Leaves, AProgramRunning) {
    auto* program = new QProcess(qApp);
    program->start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(program->waitForStarted(60000));
    ASSERT_TRUE(waitForChildRunning(QStringLiteral("/bin/sleep 30")));
}

// A watched opener that is stopped reports its failure: the box comes from
// the test that left it, not the next one.
TEST(Leaves, AnOpenerRunning) {
    os::startWatched(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30")},
                     [] { ui::MessageBox(QStringLiteral("opener"), QStringLiteral("the opener failed")); });
    ASSERT_TRUE(waitForChildRunning(QStringLiteral("/bin/sh -c sleep 30")));
}

// Runs after those above: the clean-up took away all they left.
TEST(Leaves, NothingForTheNextTest) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(qApp->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    EXPECT_TRUE(childProcesses().isEmpty());
}

} // namespace
