#include "main/help.h"

#include "app/globals.h"
#include "platform/os/launcher.h"

#include <QDir>

QString helpFilePath() {
    return QDir(gscurdir).filePath(QString::fromLatin1(kHelpFileName));
}

void openHelp() {
    // "hh" is the help viewer's command; the launcher hands the file to the
    // desktop's handler.
    (void)os::Run(QStringLiteral("hh ") + helpFilePath());
}
