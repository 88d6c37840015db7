// Starts as the program does (its locale made before the application, then
// installed) and prints what Qt's own dialogs would show, one item a line.
#include "platform/ui/application_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>

#include <cstdio>

namespace {

void print(const char* what, const QString& text) {
    std::printf("%s=%s\n", what, text.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv) {
    ui::ProgramLocale locale;
    QApplication app(argc, argv);
    print("translations", locale.install() ? QStringLiteral("yes") : QStringLiteral("no"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList buttons;
    for (const QAbstractButton* b : dialog.findChild<QDialogButtonBox*>()->buttons())
        buttons << b->text().remove(u'&');
    print("file dialog", buttons.join(u' '));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    print("message box", box.button(QMessageBox::Yes)->text().remove(u'&') + u' ' +
                             box.button(QMessageBox::No)->text().remove(u'&'));
    print("folder", QFileIconProvider().type(QFileInfo(QDir::tempPath())));
    print("size", QLocale::system().formattedDataSize(300 * 1024));
    print("date",
          QLocale::system().toString(QDateTime(QDate(2026, 12, 12), QTime(10, 30)), QLocale::ShortFormat));
    print("database", QMimeDatabase().mimeTypeForName(QStringLiteral("application/vnd.sqlite3")).comment());
    print("LANG", qEnvironmentVariable("LANG"));
    print("LC_ALL",
          qEnvironmentVariableIsSet("LC_ALL") ? qEnvironmentVariable("LC_ALL") : QStringLiteral("(unset)"));
    return 0;
}
