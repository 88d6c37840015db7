#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class u_external_function_win32;

/// Makes the login window; the login subsystem plugs its window in here.
using LoginWindowFactory = std::function<QWidget*()>;
void setLoginWindowFactory(LoginWindowFactory factory);

/// Title of the main window, by which a second start raises the running instance.
inline const QString kMainWindowTitle = QStringLiteral("禾曜鹿鸣簿记");
/// The program's icon, shown by every window.
inline const QString kProgramIcon = QStringLiteral("src\\Account.ico");
/// Title of the login window.
inline const QString kLoginWindowTitle = QStringLiteral("系统登录");

/// The application object: its open step starts a run (one instance at a time,
/// start-up directory, login window) and its close step, which runs after the
/// last window has closed, disconnects the database and wraps the data file.
class korvane {
public:
    /// The application name; it names the data files and the single-instance lock.
    QString appname;
    /// The default status text; the login sets it to the welcome line. No window
    /// shows it.
    QString MicroHelpDefault;

    /// Sets the application name and the program's icon, which every window
    /// shows in its title bar.
    void create();
    /// Ends the run's objects: disconnects `sqlca` if still connected and releases
    /// the operating-system service object (and with it the single-instance lock).
    void destroy();
    /// The start-up. Returns true when a window was opened and the run goes on,
    /// false when the run ends here (another instance runs, or a fatal failure).
    /// The command line has no effect.
    bool open(const QString& commandline = {});
    /// The close step: when the run connected, disconnects `sqlca` and wraps the
    /// data file in the start-up directory.
    void close();
};

/// f_init's answer when it has shown a fatal message and the run must end.
inline constexpr int kRunEnded = 0;

/// Prepares the run of `papp`: creates the service object, records `gscurdir`
/// and takes the single-instance lock. 1 as the only instance, -1 when another
/// instance runs; kRunEnded after showing "不能建立应用程序扩展环境!" or
/// "无法取得当前路径!".
int f_init(const QString& papp);

/// Replaces `puoext` with a new service object made by its class name; true when
/// `puoext` then holds one.
bool gfcreateextfun(std::unique_ptr<u_external_function_win32>& puoext);

/// Asks the running instance to bring its window to the front (its main window
/// when shown, else its login window). 1 when it raised one; -1 when it has no
/// such window shown or could not be reached. `pswintitle` is the window the
/// running instance tries first.
int gif_activeapp(const QString& pswintitle);

/// In the running instance: brings its main window, else its login window, to
/// the front. True when one was found.
bool raiseOwnWindow();
