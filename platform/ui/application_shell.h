#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <vector>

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

/// The program's locale is Chinese (China) whatever the machine's, so that
/// Qt's own dialogs, their dates and sizes read in Chinese. Qt reads the
/// machine's locale from the environment as the application starts, so the
/// object is made before the QApplication and makes the environment name the
/// Chinese locale; install(), once the QApplication exists, gives the
/// environment back (programs the program starts see the machine's own),
/// makes Chinese the default locale and loads Qt's Chinese texts.
class ProgramLocale {
public:
    ProgramLocale();
    ~ProgramLocale();
    ProgramLocale(const ProgramLocale&) = delete;
    ProgramLocale& operator=(const ProgramLocale&) = delete;

    /// After the QApplication is made. False when Qt's Chinese texts are not
    /// installed (the dialogs' own words then stay English).
    bool install();

private:
    void restoreEnvironment();

    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

} // namespace ui
