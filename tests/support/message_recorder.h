#pragma once

#include "platform/ui/message_box.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <initializer_list>
#include <vector>

/// Stands in for the message-box service while it lives: records every box and
/// answers from a script (1 when the script is used up). Restores the previous
/// service when destroyed.
class MessageRecorder : public ui::MessageService {
public:
    struct Box {
        QString title;
        QString text;
        ui::Icon icon;
        ui::Buttons buttons;
        int defaultButton;
    };

    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    /// Queues answers for the next boxes, in order.
    void answer(int button) { m_answers.push_back(button); }
    void answers(std::initializer_list<int> buttons) { m_answers.insert(m_answers.end(), buttons); }

    const std::vector<Box>& boxes() const { return m_boxes; }
    int count() const { return static_cast<int>(m_boxes.size()); }
    /// The last box shown; a default Box when none was.
    Box last() const {
        return m_boxes.empty() ? Box{{}, {}, ui::Icon::None, ui::Buttons::OK, 0} : m_boxes.back();
    }
    /// The texts of all boxes, in order.
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

    int show(const QString& title, const QString& text, ui::Icon icon, ui::Buttons buttons,
             int defaultButton) override;

private:
    std::vector<Box> m_boxes;
    std::deque<int> m_answers;
    ui::MessageService* m_previous = nullptr;
};
