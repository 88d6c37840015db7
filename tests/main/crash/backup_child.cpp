// One backup or restore command of the system menu, for the crash tests: the
// data file is connected as the login connects it, the file dialog answers the
// given file and every message box is answered with its first button (Retry,
// OK) and reported on stdout:
//   backup_child backup  <data file> <backup file>
//   backup_child restore <data file> <backup file>
// prints "message <text>" for each box and "result <n>" at the end.
#include "app/globals.h"
#include "main/backup_restore.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"

#include <QApplication>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class FirstButton : public ui::MessageService {
public:
    int show(const QString&, const QString& text, ui::Icon, ui::Buttons, int) override {
        say(QStringLiteral("message ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 1;
    }
};

class ChosenFile : public ui::FileDialogService {
public:
    explicit ChosenFile(QString path) : m_path(std::move(path)) {}
    QString openFile(const QString&, const QString&, const QString&) override { return m_path; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&,
                     const QString&) override {
        return m_path;
    }

private:
    QString m_path;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc != 4)
        return 64;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    FirstButton boxes;
    ChosenFile dialogs(QString::fromLocal8Bit(argv[3]));
    ui::setMessageService(&boxes);
    ui::setFileDialogService(&dialogs);

    sqlca.DBParm = QStringLiteral("DATASOURCE='%1'").arg(QString::fromLocal8Bit(argv[2]));
    if (sqlca.Connect() != 0) {
        say(QStringLiteral("not connected ") + sqlca.SQLErrText);
        return 3;
    }
    const int result = mode == QLatin1String("backup") ? backupCommand(sqlca) : restoreCommand(sqlca, {});
    say(QStringLiteral("result %1").arg(result));
    sqlca.Disconnect();
    ui::setMessageService(nullptr);
    ui::setFileDialogService(nullptr);
    return 0;
}
