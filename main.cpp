#include "access/w_login.h"
#include "app/korvane.h"
#include "main/w_main.h"
#include "platform/ui/application_shell.h"
#include "platform/ui/fonts.h"

#include <QApplication>

int main(int argc, char** argv) {
    ui::ProgramLocale locale;
    QApplication qapp(argc, argv);
    locale.install();
    ui::installFontSubstitutions();
    setLoginWindowFactory(&makeLoginWindow);
    setMainWindowFactory(&openMainWindow);

    korvane app;
    app.create();
    ui::ApplicationShell shell;
    shell.setCloseStep([&app] { app.close(); });
    // The open step opens the login window, or ends the run at once (another
    // instance runs, the start-up failed, or the data file is missing).
    const int code = app.open(QApplication::arguments().mid(1).join(QLatin1Char(' '))) ? shell.run() : 0;
    app.destroy();
    return code;
}
