/*
 * Records every box with its title, text, icon, buttons and default button before answering it
 * from the front of the queued answers, or with 1 once they run out.
 */
#include "message_recorder.h"

#include <QStringList>

// Installs itself as the message service, keeping the one it replaced for the destructor to put
// back.
MessageRecorder::MessageRecorder() : m_previous(ui::setMessageService(this)) {}

MessageRecorder::~MessageRecorder() {
    ui::setMessageService(m_previous);
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const Box& box : m_boxes)
        out << box.text;
    return out;
}

int MessageRecorder::show(const QString& title, const QString& text, ui::Icon icon, ui::Buttons buttons,
                          int defaultButton) {
    m_boxes.push_back({title, text, icon, buttons, defaultButton});
    if (m_answers.empty())
        return 1;
    const int next = m_answers.front();
    m_answers.pop_front();
    return next;
}
