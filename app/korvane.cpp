/*
 * Starts and ends the run. open calls f_init, which makes the service object from a name table,
 * records the start-up directory with a trailing '/' and judges whether another instance runs.
 * When another instance runs, open calls gif_activeapp and shows a message if that fails;
 * otherwise the plugged-in factory makes the first window. close disconnects and wraps the data
 * file only when gbconnect is set.
 */
#include "app/korvane.h"

#include "app/datafile.h"
#include "app/globals.h"
#include "app/u_external_function_win32.h"
#include "platform/gdi/picture.h"
#include "platform/os/registry.h"
#include "platform/os/single_instance.h"
#include "platform/text/runtime.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QIcon>

namespace {

const QString kMessageTitle = QStringLiteral("提示信息");

// A function-local static, so the factory exists before any caller sets or reads it, whatever the
// order of static initialization.
LoginWindowFactory& loginWindowFactory() {
    static LoginWindowFactory factory;
    return factory;
}

/// The service classes that can be made by name.
struct ServiceClass {
    const char* name;
    std::unique_ptr<u_external_function_win32> (*make)();
};
// Only one class is listed; gfcreateextfun leaves the pointer empty for any name not found here.
const ServiceClass kServiceClasses[] = {
    {"u_external_function_win32", [] { return std::make_unique<u_external_function_win32>(); }},
};

QWidget* visibleWindowTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    }
    return nullptr;
}

} // namespace

void setLoginWindowFactory(LoginWindowFactory factory) {
    loginWindowFactory() = std::move(factory);
}

bool raiseOwnWindow() {
    QWidget* w = visibleWindowTitled(kMainWindowTitle);
    if (!w)
        w = visibleWindowTitled(kLoginWindowTitle);
    if (!w)
        return false;
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
    return true;
}

bool gfcreateextfun(std::unique_ptr<u_external_function_win32>& puoext) {
    const QString className = QStringLiteral("u_external_function") + QStringLiteral("_win32");
    // Cleared first, so a failed lookup returns false instead of keeping an older object.
    puoext.reset();
    for (const ServiceClass& c : kServiceClasses) {
        if (className == QLatin1String(c.name))
            puoext = c.make();
    }
    return puoext != nullptr;
}

int f_init(const QString& papp) {
    guextfunset.reset();
    if (!gfcreateextfun(guextfunset)) {
        ui::MessageBox(kMessageTitle, QStringLiteral("不能建立应用程序扩展环境!"));
        return kRunEnded;
    }
    // The directory is read into a buffer of 250 bytes, as it always was: a path
    // that does not fit leaves the blanks, which trim to nothing.
    QString dir = QString(250, QLatin1Char(' '));
    (void)guextfunset->uf_getcurrentdirectory(250, dir);
    gscurdir = rt::Trim(dir);
    if (gscurdir.isEmpty()) {
        ui::MessageBox(kMessageTitle, QStringLiteral("无法取得当前路径!"));
        return kRunEnded;
    }
    if (!gscurdir.endsWith(QLatin1Char('/')))
        gscurdir += QLatin1Char('/');

    // A zero handle, after cutting to 16 bits, counts as the only instance: it returns 1 and, when
    // the guard exists, lets raiseOwnWindow answer raise requests. A nonzero handle counts as the
    // only instance only when its usage is below 2.
    const std::uint16_t handle = static_cast<std::uint16_t>(guextfunset->uf_getmodulehandle(papp + ".exe"));
    if (handle == 0) {
        if (os::SingleInstance* guard = guextfunset->mutexhandle())
            guard->onRaiseRequested([] { return raiseOwnWindow(); });
        return 1;
    }
    return guextfunset->uf_getmoduleusage(handle) < 2 ? 1 : -1;
}

int gif_activeapp(const QString&) {
    if (!guextfunset)
        return -1;
    return guextfunset->uf_activaterunning() > 0 ? 1 : -1;
}

void korvane::create() {
    appname = QStringLiteral("korvane");
    // Every window shows the program's icon in its title bar, unless it names
    // one of its own.
    QApplication::setWindowIcon(QIcon(gdi::findPicture(kProgramIcon)));
}

void korvane::destroy() {
    if (sqlca.isConnected())
        sqlca.Disconnect();
    guextfunset.reset();
}

bool korvane::open(const QString&) {
    const int init = f_init(appname);
    // kRunEnded means f_init already showed its message, so open ends without a second one.
    if (init == kRunEnded)
        return false;
    if (init < 0) {
        // The "already running" message appears only when the running instance could not be
        // raised.
        if (gif_activeapp(kMainWindowTitle) < 0) {
            ui::MessageBox(kMessageTitle, QStringLiteral("禾曜鹿鸣簿记已经运行! 请按 Alt+Tab 键  \r\n"
                                                         "切换至\"禾曜鹿鸣簿记\" !"));
        }
        return false;
    }
    // Nothing on this system corresponds to the registry key of the ".ldb" file
    // type; the stand-in reports success and the answer is not needed.
    (void)os::RegistryDelete(QStringLiteral("HKEY_CLASSES_ROOT\\.ldb"), QString());
    gapp = this;
    const LoginWindowFactory& factory = loginWindowFactory();
    // Without a factory, or when the factory makes no window, the run ends with false and nothing
    // is shown.
    QWidget* login = factory ? factory() : nullptr;
    if (!login)
        return false;
    // The window deletes itself when it closes, so no caller has to free it.
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    return true;
}

void korvane::close() {
    if (!gbconnect)
        return;
    (void)sqlca.Disconnect();
    // The disconnection above comes before the wrap, which rewrites the data file. The paths use
    // gapp's name when gapp is set, else this object's own.
    const QString app = gapp ? gapp->appname : appname;
    f_wrapdatafile(f_datafilepath(gscurdir, app), f_statefilepath(gscurdir, app),
                   f_lockfilepath(gscurdir, app));
}
