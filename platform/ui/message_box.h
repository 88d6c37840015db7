#pragma once

#include <QString>

/// Message boxes with the runtime's answers. Every box of the program goes
/// through one replaceable service, so tests can record the boxes and script
/// the answers (see tests/support/message_recorder.h).
namespace ui {

enum class Icon { None, Information, StopSign, Exclamation, Question };

/// The button sets and their answers, numbered from 1 in the order shown:
/// OK 1; OKCancel 1/2; YesNo 1/2; YesNoCancel 1/2/3; RetryCancel 1/2;
/// AbortRetryIgnore 1/2/3. A box closed without a button answers its last
/// button (Cancel, No or Ignore; OK for a box with only OK).
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

/// How many buttons a set has.
int buttonCount(Buttons buttons);

class MessageService {
public:
    virtual ~MessageService() = default;
    /// Shows a box and answers the number of the chosen button. `defaultButton`
    /// is already clamped to the set's buttons.
    virtual int show(const QString& title, const QString& text, Icon icon, Buttons buttons,
                     int defaultButton) = 0;
};

/// The service that boxes go through; a QMessageBox based one unless replaced.
MessageService& messageService();
/// Replaces the service (nullptr: the QMessageBox one) and answers the previous
/// replacement (nullptr when none was set). The caller keeps ownership.
MessageService* setMessageService(MessageService* service);

/// Shows a box through the current service.
int MessageBox(const QString& title, const QString& text, Icon icon = Icon::Information,
               Buttons buttons = Buttons::OK, int defaultButton = 1);

/// Boxes on QMessageBox, with the buttons captioned as the program's users
/// expect them ("确定", "取消", "是", "否", ...), modal to the active window.
class QtMessageService : public MessageService {
public:
    int show(const QString& title, const QString& text, Icon icon, Buttons buttons,
             int defaultButton) override;
};

} // namespace ui
