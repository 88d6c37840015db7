#pragma once

#include <QObject>

#include <functional>

namespace ui {

/// Runs the application's event loop: the run ends when the last window
/// closes, and then the application's close step runs exactly once (also when
/// the loop is ended by quit()). Hold one for the whole run, beside the
/// QApplication it drives.
class ApplicationShell : public QObject {
    Q_OBJECT
public:
    explicit ApplicationShell(QObject* parent = nullptr);

    /// The step to run after the event loop ends (disconnect, wrap the data file).
    void setCloseStep(std::function<void()> step) { m_closeStep = std::move(step); }
    /// Runs the event loop until the last window closes; answers its exit code.
    int run();
    bool closeStepRan() const { return m_closed; }

private:
    void runCloseStep();

    std::function<void()> m_closeStep;
    bool m_closed = false;
};

/// Loads Qt's own Simplified Chinese texts (the buttons and labels of file
/// dialogs and other standard dialogs), so that they speak the program's
/// language. Answers false when the translation is not installed; the dialogs
/// then keep Qt's English texts.
bool installQtTranslations();

} // namespace ui
