#pragma once

#include <QList>
#include <QSet>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

/// Reports what one test leaves behind and keeps it from reaching the next,
/// whether the test passed or failed:
///
/// - once a test has failed, a modal window or pop-up that then stays open
///   (its script gave up on it at the failure) is closed, so the test body
///   waiting on it runs to its end instead of waiting for ever;
/// - when a test ends, a window, pop-up, mouse or keyboard grab, busy pointer,
///   timer on the application or child process (running, or ended with its
///   end not yet read) that it left is a failure of that test,
///   reported before it is cleaned up (a timer that was to be deleted later,
///   from a loop the test no longer runs, is deleted first and not counted);
/// - then the timers it hung on the application (the scripts that act on the
///   next modal window, watchers) are deleted before they can act in a later
///   test on what the ended test left, and the windows it left open, pop-ups,
///   grabs and override cursors are closed and released, and the child
///   processes it left are killed and their ends read, so that what their
///   starter does at their end happens now (any message box it shows is
///   reported and answered) and not in a later test.
///
/// Windows shown, timers and child processes there before the test began are
/// left alone.
/// Append it after gtest's printer: listeners hear of a test's end in reverse
/// order, so the printer then shows the failures with the test.
class CleanSlate : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestPartResult(const ::testing::TestPartResult& result) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override;

private:
    void rescue();
    void reportLeftovers();
    void endChildren();

    QList<QPointer<QWidget>> m_windowsBefore;
    QList<QPointer<QObject>> m_hooksBefore;
    QSet<int> m_childrenBefore;
    std::unique_ptr<QTimer> m_rescue;
    QPointer<QWidget> m_stuck;
    int m_stuckTicks = 0;
};
