#include "platform/ui/application_shell.h"

#include <QApplication>

namespace ui {

ApplicationShell::ApplicationShell(QObject* parent) : QObject(parent) {
    QApplication::setQuitOnLastWindowClosed(true);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ApplicationShell::runCloseStep);
}

int ApplicationShell::run() {
    const int code = QApplication::exec();
    runCloseStep();
    return code;
}

void ApplicationShell::runCloseStep() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_closeStep)
        m_closeStep();
}

} // namespace ui
