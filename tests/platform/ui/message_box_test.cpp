/*
 * Checks the message box layer in two forms. QtMessageService shows a real QMessageBox and maps
 * the clicked button to the runtime's 1-based answer. MessageRecorder takes the place of the
 * global service while it lives, records each box and answers from a script. onNextBox queues a
 * check that runs inside the modal box's loop, and captions lists the box's button texts.
 */
#include "platform/ui/message_box.h"

#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// Acts on the next box the Qt service shows, from inside its event loop.
void onNextBox(std::function<void(QMessageBox*)> act) {
    // A zero-delay timer fires only once show() has entered the box's modal loop, so the box is
    // the active modal widget.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(box);
    });
}

QStringList captions(QMessageBox* box) {
    QStringList out;
    for (QAbstractButton* b : box->buttons())
        out << b->text();
    return out;
}

TEST(QtMessageBox, AnswersTheRuntimeNumbers) {
    struct Case {
        ui::Buttons buttons;
        // When the box is closed, the answer is the number of the last button in each set here: OK
        // gives 1, OKCancel gives 2, YesNo gives 2, RetryCancel gives 2, and YesNoCancel gives 3.
        int click; // 1-based button to click; 0 closes the box
        int want;
    } cases[] = {
        {ui::Buttons::OK, 1, 1},
        {ui::Buttons::OK, 0, 1},
        {ui::Buttons::OKCancel, 1, 1},
        {ui::Buttons::OKCancel, 2, 2},
        {ui::Buttons::OKCancel, 0, 2},
        {ui::Buttons::YesNo, 1, 1},
        {ui::Buttons::YesNo, 2, 2},
        {ui::Buttons::YesNo, 0, 2},
        {ui::Buttons::RetryCancel, 1, 1},
        {ui::Buttons::RetryCancel, 0, 2},
        {ui::Buttons::YesNoCancel, 2, 2},
        {ui::Buttons::YesNoCancel, 0, 3},
        {ui::Buttons::AbortRetryIgnore, 3, 3},
    };
    ui::QtMessageService service;
    for (const auto& c : cases) {
        onNextBox([c](QMessageBox* box) {
            ASSERT_EQ(static_cast<int>(box->buttons().size()), ui::buttonCount(c.buttons));
            if (c.click == 0) {
                box->close();
                return;
            }
            // buttons() lists them in layout order; find ours by the order they were added.
            const auto layoutOrder = box->findChildren<QPushButton*>();
            QList<QAbstractButton*> added;
            for (QAbstractButton* b : layoutOrder)
                if (box->buttons().contains(b))
                    added << b;
            added[c.click - 1]->click();
        });
        // The last argument makes button 1 the default.
        EXPECT_EQ(service.show("t", "x", ui::Icon::Question, c.buttons, 1), c.want)
            << "buttons " << static_cast<int>(c.buttons) << " click " << c.click;
    }
}

TEST(QtMessageBox, ShowsTitleTextIconCaptionsAndDefault) {
    ui::QtMessageService service;
    onNextBox([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8("提示信息"));
        EXPECT_EQ(box->text(), QString::fromUtf8("确定要删除吗？"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        // Captions are the program's own Chinese texts with access keys, not Qt's translations.
        EXPECT_TRUE(captions(box).contains(QString::fromUtf8("是(&Y)")));
        EXPECT_TRUE(captions(box).contains(QString::fromUtf8("否(&N)")));
        ASSERT_NE(box->defaultButton(), nullptr);
        // A default of 2 in a YesNo box selects No.
        EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf8("否(&N)"));
        box->defaultButton()->click();
    });
    EXPECT_EQ(service.show(QString::fromUtf8("提示信息"), QString::fromUtf8("确定要删除吗？"),
                           ui::Icon::Question, ui::Buttons::YesNo, 2),
              2);

    struct IconCase {
        ui::Icon icon;
        QMessageBox::Icon want;
    } icons[] = {{ui::Icon::Information, QMessageBox::Information},
                 {ui::Icon::StopSign, QMessageBox::Critical},
                 {ui::Icon::Exclamation, QMessageBox::Warning},
                 {ui::Icon::None, QMessageBox::NoIcon}};
    for (const auto& c : icons) {
        onNextBox([c](QMessageBox* box) {
            EXPECT_EQ(box->icon(), c.want);
            EXPECT_EQ(captions(box), QStringList{QString::fromUtf8("确定")});
            box->close();
        });
        EXPECT_EQ(service.show("t", "x", c.icon, ui::Buttons::OK, 1), 1);
    }
}

// A box with a short text stays wide enough for its title bar to show the
// whole title beside the window manager's buttons.
TEST(QtMessageBox, ShortTextLeavesRoomForTheTitle) {
    ui::QtMessageService service;
    int width = 0;
    onNextBox([&width](QMessageBox* box) {
        width = box->width();
        box->close();
    });
    service.show(QString::fromUtf8("提示信息"), QString::fromUtf8("备份成功"), ui::Icon::Information,
                 ui::Buttons::OK, 1);
    // 280 pixels is the least width this test accepts for the title to show in full.
    EXPECT_GE(width, 280);
}

TEST(MessageRecorder, RecordsBoxesAndAnswersFromTheScript) {
    MessageRecorder recorder;
    recorder.answers({2, 1});
    // Scripted answers are used in order. The box's own default does not decide the answer.
    EXPECT_EQ(ui::MessageBox("提示", "one", ui::Icon::Question, ui::Buttons::YesNo, 2), 2);
    EXPECT_EQ(ui::MessageBox("提示信息", "two", ui::Icon::Exclamation, ui::Buttons::OKCancel), 1);
    EXPECT_EQ(ui::MessageBox("提示信息", "three"), 1) << "an empty script answers 1";
    ASSERT_EQ(recorder.count(), 3);
    EXPECT_EQ(recorder.texts(), (QStringList{"one", "two", "three"}));
    const auto first = recorder.boxes()[0];
    EXPECT_EQ(first.title, QString::fromUtf8("提示"));
    EXPECT_EQ(first.icon, ui::Icon::Question);
    EXPECT_EQ(first.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(first.defaultButton, 2);
    // When they are not given, the icon is Information and the buttons are OK.
    EXPECT_EQ(recorder.last().icon, ui::Icon::Information);
    EXPECT_EQ(recorder.last().buttons, ui::Buttons::OK);
}

TEST(MessageRecorder, DefaultButtonIsClampedToTheSet) {
    MessageRecorder recorder;
    // A default past the last button becomes the last button (5 becomes 2 for YesNo). A default of
    // 0 becomes 1.
    ui::MessageBox("t", "a", ui::Icon::Question, ui::Buttons::YesNo, 5);
    ui::MessageBox("t", "b", ui::Icon::Question, ui::Buttons::OK, 0);
    EXPECT_EQ(recorder.boxes()[0].defaultButton, 2);
    EXPECT_EQ(recorder.boxes()[1].defaultButton, 1);
}

// Each recorder takes over the global service and puts back the one before it when destroyed, so
// nested recorders unwind in order. After the last one, the Qt service is in place again.
TEST(MessageRecorder, RestoresThePreviousServiceWhenDone) {
    {
        MessageRecorder outer;
        {
            MessageRecorder inner;
            ui::MessageBox("t", "inner");
            EXPECT_EQ(inner.count(), 1);
        }
        ui::MessageBox("t", "outer");
        EXPECT_EQ(outer.count(), 1);
    }
    EXPECT_NE(dynamic_cast<ui::QtMessageService*>(&ui::messageService()), nullptr);
}

} // namespace
