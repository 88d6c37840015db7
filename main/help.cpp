#include "main/help.h"

#include "app/globals.h"
#include "platform/os/launcher.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("提示信息");

/// Starts the program for `commandLine`; false after a message naming what
/// is missing (`missing`) or what could not be started.
bool start(const QString& commandLine, const QString& missing) {
    const os::Launcher launcher;
    const std::optional<os::Launcher::Command> command = launcher.resolve(commandLine);
    if (!command) {
        ui::MessageBox(kTitle, missing, ui::Icon::Exclamation);
        return false;
    }
    if (!launcher.run(commandLine)) {
        ui::MessageBox(kTitle, QStringLiteral("无法启动程序 %1。").arg(command->program),
                       ui::Icon::Exclamation);
        return false;
    }
    return true;
}

} // namespace

QString helpFilePath() {
    return QDir(gscurdir).filePath(QString::fromLatin1(kHelpFileName));
}

void openHelp() {
    const QString file = helpFilePath();
    if (!QFileInfo(file).isFile()) {
        ui::MessageBox(kTitle, QStringLiteral("没有找到帮助文件 %1，无法显示帮助。").arg(file),
                       ui::Icon::Exclamation);
        return;
    }
    // "hh" is the help viewer's command; the launcher hands the file to the
    // desktop's handler.
    const QString command = QStringLiteral("hh ") + file;
    (void)start(command, QStringLiteral("没有找到打开帮助文件的程序（%1），无法显示帮助。")
                             .arg(os::Launcher::equivalentsOf(command).join(QStringLiteral("、"))));
}

void startDesktopProgram(const QString& commandLine, const QString& kind) {
    (void)start(commandLine,
                QStringLiteral("没有找到%1程序，无法启动。请安装以下程序之一：%2")
                    .arg(kind, os::Launcher::equivalentsOf(commandLine).join(QStringLiteral("、"))));
}
