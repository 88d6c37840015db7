#include "tests/support/clean_slate.h"

#include "tests/support/child_processes.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QThread>

#include <algorithm>
#include <string>

#include <signal.h>
#include <sys/wait.h>

namespace {

template <class T> bool among(const QList<QPointer<T>>& before, const T* object) {
    return std::any_of(before.begin(), before.end(), [object](const QPointer<T>& p) { return p == object; });
}

/// Ends a modal window: a dialog as its Cancel would, bypassing its own close
/// checks; any other window by closing it, or hiding it when it refuses.
void endWindow(QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->reject();
        return;
    }
    if (!w->close())
        w->hide();
}

/// A widget as a failure names it: its class, object name and title.
std::string describe(const QWidget* w) {
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += u' ' + w->objectName();
    if (!w->windowTitle().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(w->windowTitle());
    return text.toStdString();
}

} // namespace

void CleanSlate::OnTestStart(const ::testing::TestInfo&) {
    if (!m_rescue) {
        m_rescue = std::make_unique<QTimer>();
        m_rescue->setInterval(100);
        QObject::connect(m_rescue.get(), &QTimer::timeout, [this] { rescue(); });
    }
    // A hidden window that the test shows again is the test's to close.
    m_windowsBefore.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            m_windowsBefore << w;
    }
    m_hooksBefore.clear();
    for (QObject* o : qApp->children())
        m_hooksBefore << o;
    m_childrenBefore.clear();
    for (const ChildProcess& child : childProcesses())
        m_childrenBefore << child.pid;
}

void CleanSlate::OnTestPartResult(const ::testing::TestPartResult& result) {
    if (!result.failed() || !m_rescue)
        return;
    // Called inside the failing assertion, perhaps in a modal window's loop:
    // the timer runs in that loop once the assertion has returned. An
    // assertion on another thread starts it through the user-interface thread.
    if (QThread::currentThread() != m_rescue->thread()) {
        QMetaObject::invokeMethod(m_rescue.get(), qOverload<>(&QTimer::start), Qt::QueuedConnection);
        return;
    }
    if (!m_rescue->isActive())
        m_rescue->start();
}

void CleanSlate::OnTestProgramEnd(const ::testing::UnitTest&) {
    m_rescue.reset();
}

void CleanSlate::rescue() {
    QWidget* open = QApplication::activePopupWidget();
    if (!open)
        open = QApplication::activeModalWidget();
    if (!open || open != m_stuck) {
        m_stuck = open;
        m_stuckTicks = 0;
        return;
    }
    // A script that is still at work acts within a few milliseconds; one that
    // stays open this long waits for a script that gave up.
    if (++m_stuckTicks < 3)
        return;
    ADD_FAILURE() << "closed the window left open: " << describe(open);
    m_stuckTicks = 0;
    endWindow(open);
}

void CleanSlate::OnTestEnd(const ::testing::TestInfo&) {
    if (m_rescue)
        m_rescue->stop();
    m_stuck = nullptr;
    m_stuckTicks = 0;
    reportLeftovers();
    // The failures just added started the rescue; nothing is left to rescue.
    if (m_rescue)
        m_rescue->stop();
    // The hooks first, so that none of them acts on the windows closed below.
    QList<QObject*> hooks;
    for (QObject* o : qApp->children()) {
        if (qobject_cast<QTimer*>(o) && !among(m_hooksBefore, o))
            hooks << o;
    }
    qDeleteAll(hooks);
    endChildren();
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            popup->hide();
    }
    // Hidden, not closed: a window's own close checks could ask a question
    // that no script answers any more.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || among(m_windowsBefore, w))
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->hide();
    }
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CleanSlate::reportLeftovers() {
    // Gtest is still attributing results to the test that just ended, and its
    // printer, which runs after this listener, shows them with that test.
    QWidget* popup = QApplication::activePopupWidget();
    if (popup)
        ADD_FAILURE() << "left a pop-up open: " << describe(popup);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == popup || among(m_windowsBefore, w))
            continue;
        ADD_FAILURE() << "left a window open: " << describe(w);
    }
    if (QWidget* grabber = QWidget::mouseGrabber())
        ADD_FAILURE() << "left the mouse grabbed by " << describe(grabber);
    if (QWidget* grabber = QWidget::keyboardGrabber())
        ADD_FAILURE() << "left the keyboard grabbed by " << describe(grabber);
    if (QApplication::overrideCursor())
        ADD_FAILURE() << "left the busy pointer on";
    // A script that has done its work deletes its timer later, from the modal
    // window's loop it ran in; the test body, which runs no loop of its own,
    // never gets back to one that would. What is still there after those
    // deletions is a script or watcher that the test left waiting.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QObject* o : qApp->children()) {
        auto* timer = qobject_cast<QTimer*>(o);
        if (!timer || among(m_hooksBefore, o))
            continue;
        const QString name = timer->objectName().isEmpty() ? QString() : timer->objectName() + u' ';
        ADD_FAILURE() << "left a timer " << name.toStdString() << (timer->isActive() ? "running" : "stopped")
                      << ", every " << timer->interval() << " ms";
    }
    // A program the test started and did not wait for ends in a later test,
    // where its starter reports its end (a failure box, say) to that test.
    for (const ChildProcess& child : childProcesses()) {
        if (m_childrenBefore.contains(child.pid))
            continue;
        ADD_FAILURE() << (child.ended ? "left a program's end unread: " : "left a program running: ")
                      << child.command.toStdString() << " (pid " << child.pid << ")";
    }
}

void CleanSlate::endChildren() {
    QList<ChildProcess> left;
    for (const ChildProcess& child : childProcesses()) {
        if (!m_childrenBefore.contains(child.pid))
            left << child;
    }
    if (left.isEmpty())
        return;
    for (const ChildProcess& child : left) {
        if (!child.ended)
            ::kill(child.pid, SIGKILL);
    }
    // Their starters read their ends from the event loop; a box one of them
    // shows then is answered here and named with the test that left it.
    MessageRecorder boxes;
    QDeadlineTimer deadline(10000);
    auto stillThere = [&] {
        QList<pid_t> pids;
        for (const ChildProcess& child : childProcesses()) {
            for (const ChildProcess& l : left) {
                if (l.pid == child.pid)
                    pids << child.pid;
            }
        }
        return pids;
    };
    QList<pid_t> remaining = stillThere();
    while (!remaining.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
        remaining = stillThere();
    }
    for (const QString& text : boxes.texts())
        ADD_FAILURE() << "a program left running showed, as it was stopped: " << text.toStdString();
    // Nothing in this process reads these; they are reaped here.
    for (const pid_t pid : remaining) {
        ADD_FAILURE() << "no one read the end of the program left running (pid " << pid << ")";
        ::waitpid(pid, nullptr, 0);
    }
}
