#pragma once

#include <QDialog>
#include <QString>

#include <utility>

namespace ui {

/// Base of the modal windows that take one text parameter and hand back a text
/// answer ("new" or a record ID in; "ok", "cancel" or a filter out). The answer
/// is empty unless the window set it; a window closed by its close box or by
/// Escape answers empty, which callers treat as "cancel".
class AnswerDialog : public QDialog {
    Q_OBJECT
public:
    explicit AnswerDialog(QString parameter = {}, QWidget* parent = nullptr);

    QString parameter() const { return m_parameter; }
    QString answer() const { return m_answer; }
    /// The answer the window gives when it ends (accept(), reject() or done()).
    void setAnswer(const QString& answer) { m_answer = answer; }
    /// Sets the answer and ends the window.
    void closeWithAnswer(const QString& answer);

    /// Runs the window modally and answers its answer.
    QString openModal();

    /// Builds a `Window(parameter, args...)`, runs it modally and answers its answer.
    template <class Window, class... Args>
    static QString openWithParm(const QString& parameter, Args&&... args) {
        Window window(parameter, std::forward<Args>(args)...);
        return window.openModal();
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_parameter;
    QString m_answer;
    bool m_closingWithAnswer = false;
};

} // namespace ui
