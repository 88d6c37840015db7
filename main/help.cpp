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
    // "hh" is the help viewer's command; the desktop's handler for HTML files
    // shows the help file. It is not waited for: when it cannot be started or
    // finds no program for the file, a message says so once it has ended.
    const QString command = QStringLiteral("hh ") + file;
    const std::optional<os::Launcher::Command> viewer = os::Launcher().resolve(command);
    if (!viewer) {
        ui::MessageBox(kTitle,
                       QStringLiteral("没有找到打开帮助文件的程序（%1），无法显示帮助。")
                           .arg(os::Launcher::equivalentsOf(command).join(QStringLiteral("、"))),
                       ui::Icon::Exclamation);
        return;
    }
    os::startWatched(viewer->program, viewer->arguments, [file] {
        ui::MessageBox(
            kTitle,
            QStringLiteral("无法打开帮助文件 %1：没有能显示网页的程序，或它未能打开该文件。").arg(file),
            ui::Icon::Exclamation);
    });
}

void startDesktopProgram(const QString& commandLine, const QString& kind) {
    (void)start(commandLine,
                QStringLiteral("没有找到%1程序，无法启动。请安装以下程序之一：%2")
                    .arg(kind, os::Launcher::equivalentsOf(commandLine).join(QStringLiteral("、"))));
}
