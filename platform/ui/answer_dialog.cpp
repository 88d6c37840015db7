/*
 * Holds the text answer of a modal window: closeWithAnswer sets it and ends the window, while a
 * close event or a plain Escape clears it.
 */
#include "platform/ui/answer_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace ui {

AnswerDialog::AnswerDialog(QString parameter, QWidget* parent)
    : QDialog(parent), m_parameter(std::move(parameter)) {}

void AnswerDialog::closeWithAnswer(const QString& answer) {
    m_answer = answer;
    // Tells closeEvent, should one arrive while done() runs, that the answer just set must stay.
    m_closingWithAnswer = true;
    done(QDialog::Accepted);
    m_closingWithAnswer = false;
}

QString AnswerDialog::openModal() {
    exec();
    return m_answer;
}

void AnswerDialog::closeEvent(QCloseEvent* event) {
    // The close box (or a plain close()) ends the window without an answer.
    if (!m_closingWithAnswer)
        m_answer.clear();
    QDialog::closeEvent(event);
}

void AnswerDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        m_answer.clear();
    QDialog::keyPressEvent(event);
}

} // namespace ui
