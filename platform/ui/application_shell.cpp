#include "platform/ui/application_shell.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

bool installQtTranslations() {
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace ui
