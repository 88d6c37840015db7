/*
 * Shows the runtime's message boxes through a replaceable service. MessageBox clamps the default
 * button into the button set's range and passes the call to the current service, which is the
 * QMessageBox one unless setMessageService installed another. The Qt service builds buttons with
 * Chinese captions from a fixed list per button set, maps the icon, and answers the 1-based place
 * of the chosen button. Escape, the close box or a close without a click all answer the last
 * button.
 */
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

namespace {

// The installed replacement, which is not owned here. When it is null, messageService answers the
// static Qt service.
MessageService* g_replacement = nullptr;

struct ButtonSpec {
    const char* caption;
    QMessageBox::ButtonRole role;
};

// Captions and roles are listed in the order shown. The answer is the 1-based index into this
// list, so reordering an entry changes what callers get back. An enum value outside the switch
// falls back to OK alone.
std::vector<ButtonSpec> buttonSpecs(Buttons buttons) {
    static const ButtonSpec ok{"确定", QMessageBox::AcceptRole};
    static const ButtonSpec cancel{"取消", QMessageBox::RejectRole};
    static const ButtonSpec yes{"是(&Y)", QMessageBox::YesRole};
    static const ButtonSpec no{"否(&N)", QMessageBox::NoRole};
    static const ButtonSpec retry{"重试(&R)", QMessageBox::AcceptRole};
    static const ButtonSpec abort{"中止(&A)", QMessageBox::RejectRole};
    static const ButtonSpec ignore{"忽略(&I)", QMessageBox::AcceptRole};
    switch (buttons) {
    case Buttons::OK:
        return {ok};
    case Buttons::OKCancel:
        return {ok, cancel};
    case Buttons::YesNo:
        return {yes, no};
    case Buttons::YesNoCancel:
        return {yes, no, cancel};
    case Buttons::RetryCancel:
        return {retry, cancel};
    case Buttons::AbortRetryIgnore:
        return {abort, retry, ignore};
    }
    return {ok};
}

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::StopSign:
        return QMessageBox::Critical;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

namespace {
constexpr int kMinimumBoxWidth = 280;
} // namespace

int buttonCount(Buttons buttons) {
    return static_cast<int>(buttonSpecs(buttons).size());
}

MessageService& messageService() {
    static QtMessageService qtService;
    return g_replacement ? *g_replacement : qtService;
}

MessageService* setMessageService(MessageService* service) {
    return std::exchange(g_replacement, service);
}

// Clamps the default into 1..count, so for YesNoCancel, 0 becomes 1 and 7 becomes 3.
int MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons, int defaultButton) {
    return messageService().show(title, text, icon, buttons,
                                 std::clamp(defaultButton, 1, buttonCount(buttons)));
}

int QtMessageService::show(const QString& title, const QString& text, Icon icon, Buttons buttons,
                           int defaultButton) {
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    std::vector<QPushButton*> added;
    for (const ButtonSpec& button : buttonSpecs(buttons))
        added.push_back(box.addButton(QString::fromUtf8(button.caption), button.role));
    // Clamped again so that a direct call with an out-of-range default still picks an existing
    // button.
    box.setDefaultButton(added[std::clamp(defaultButton, 1, static_cast<int>(added.size())) - 1]);
    // Escape and the close box choose the last button.
    box.setEscapeButton(added.back());
    // A short text would make a box too narrow for its title bar, where the
    // window manager cuts the title to "…". Keep room for title and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(kMinimumBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    // clickedButton is null when the box closed without a button, so find reaches the end and the
    // last button's number is answered.
    const auto chosen = std::find(added.begin(), added.end(), box.clickedButton());
    if (chosen == added.end())
        return static_cast<int>(added.size());
    return static_cast<int>(chosen - added.begin()) + 1;
}

} // namespace ui
