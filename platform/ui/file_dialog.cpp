#include "platform/ui/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include <utility>

namespace ui {

namespace {

FileDialogService* g_replacement = nullptr;

} // namespace

FileDialogService& fileDialogService() {
    static QtFileDialogService qtService;
    return g_replacement ? *g_replacement : qtService;
}

FileDialogService* setFileDialogService(FileDialogService* service) {
    return std::exchange(g_replacement, service);
}

QString qtFileFilter(const QString& filter) {
    if (filter.contains(QStringLiteral(";;")) || !filter.contains(u','))
        return filter;
    const QStringList parts = filter.split(u',');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].trimmed().split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QStringLiteral("*.*"))
                p = QStringLiteral("*");
        }
        // Qt reads the patterns from the last parentheses; a description without
        // them gets the patterns appended.
        const QString joined = patterns.join(u' ');
        const qsizetype open = description.lastIndexOf(u'(');
        if (open >= 0 && description.endsWith(u')'))
            description = description.left(open).trimmed();
        entries << QStringLiteral("%1 (%2)").arg(description, joined);
    }
    return entries.join(QStringLiteral(";;"));
}

QString defaultSuffixOf(const QString& extension) {
    QString suffix = extension.trimmed();
    if (suffix.startsWith(u'*'))
        suffix.remove(0, 1);
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    return suffix.contains(u'*') ? QString() : suffix;
}

QString chooseOpenFile(const QString& title, const QString& filter, const QString& folder) {
    return fileDialogService().openFile(title, qtFileFilter(filter), folder);
}

QString chooseSaveFile(const QString& title, const QString& filter, const QString& folder,
                       const QString& suggestedName, const QString& defaultExtension) {
    return fileDialogService().saveFile(title, qtFileFilter(filter), folder, suggestedName,
                                        defaultSuffixOf(defaultExtension));
}

QString QtFileDialogService::openFile(const QString& title, const QString& filter, const QString& folder) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter);
}

QString QtFileDialogService::saveFile(const QString& title, const QString& filter, const QString& folder,
                                      const QString& suggestedName, const QString& defaultSuffix) {
    // The static getSaveFileName has no default suffix; a dialog of our own has.
    QFileDialog dialog(QApplication::activeWindow(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!suggestedName.isEmpty())
        dialog.selectFile(folder.isEmpty() ? suggestedName : QDir(folder).filePath(suggestedName));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

} // namespace ui
