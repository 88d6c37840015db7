// Starts as the program does (its locale made before the application, then
// installed) and prints what Qt's own dialogs would show, one item a line.
#include "platform/ui/application_shell.h"
#include "platform/ui/file_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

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
    // The program's own open dialog, as it first opens (no state of Qt's saved
    // yet): does a date of this locale show whole in its column?
    QTimer::singleShot(0, [] {
        auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = open ? open->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (view) {
            const QString date = QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)),
                                                            QLocale::ShortFormat);
            // The cell's own margins and a little air beside the text.
            const QFontMetrics metrics(view->font());
            const int needed = metrics.horizontalAdvance(date) + 2 * metrics.horizontalAdvance(u'M');
            // The date column is the last: what shows of it is the room the
            // columns before it leave in the view.
            int before = 0;
            for (int column = 0; column < 3; ++column)
                before += view->header()->sectionSize(column);
            const bool fits = view->header()->sectionSize(3) > needed && view->viewport()->width() - before > needed;
            print("date column", fits ? QStringLiteral("fits") : QStringLiteral("cut"));
        }
        if (open)
            open->reject();
    });
    ui::QtFileDialogService().openFile(QStringLiteral("open"), QString(), QDir::tempPath());
    print("LANG", qEnvironmentVariable("LANG"));
    print("LC_ALL",
          qEnvironmentVariableIsSet("LC_ALL") ? qEnvironmentVariable("LC_ALL") : QStringLiteral("(unset)"));
    return 0;
}
