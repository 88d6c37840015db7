/*
 * Checks that a dialog opened through AnswerDialog::openWithParm gets its parameter and that the
 * call returns the answer the window leaves. ScriptedWindow queues a test action, which runs once
 * the dialog's event loop is going. Each case closes the window in one way and compares the
 * returned text.
 */
#include "platform/ui/answer_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// A window that, once open, does what the test tells it to.
class ScriptedWindow : public ui::AnswerDialog {
public:
    ScriptedWindow(const QString& parameter, std::function<void(ScriptedWindow&)> act)
        : AnswerDialog(parameter) {
        // A zero-delay timer fires only after control returns to an event loop. Here that is the
        // loop of the open dialog, so the action sees a live window.
        QTimer::singleShot(0, this, [this, act] { act(*this); });
    }
};

QString open(const QString& parameter, std::function<void(ScriptedWindow&)> act) {
    // Builds a ScriptedWindow from the parameter and the action, and returns whatever answer it
    // ends with.
    return ui::AnswerDialog::openWithParm<ScriptedWindow>(parameter, std::move(act));
}

TEST(AnswerDialog, WindowReceivesItsParameterAndAnswers) {
    EXPECT_EQ(open("new", [](ScriptedWindow& w) { w.closeWithAnswer("ok:" + w.parameter()); }), "ok:new");
    EXPECT_EQ(open("17", [](ScriptedWindow& w) { w.closeWithAnswer("1=1 and id = " + w.parameter()); }),
              "1=1 and id = 17");
}

// Accept and reject both keep an answer that was set. Closing by the close box or by Escape gives
// empty text, even after setAnswer.
TEST(AnswerDialog, AnswerIsEmptyUnlessTheWindowSetsIt) {
    struct Case {
        const char* what;
        std::function<void(ScriptedWindow&)> act;
        QString want;
    } cases[] = {
        {"accept without answer", [](ScriptedWindow& w) { w.accept(); }, ""},
        {"set answer then reject",
         [](ScriptedWindow& w) {
             w.setAnswer("cancel");
             w.reject();
         },
         "cancel"},
        {"close box", [](ScriptedWindow& w) { w.close(); }, ""},
        {"close box after setting an answer",
         [](ScriptedWindow& w) {
             w.setAnswer("ok");
             w.close();
         },
         ""},
        {"escape after setting an answer",
         [](ScriptedWindow& w) {
             w.setAnswer("ok");
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&w, &escape);
         },
         ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(open("a", c.act), c.want) << c.what;
}

} // namespace
