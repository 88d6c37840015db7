#include "platform/ui/file_dialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStringList>
#include <QTreeView>

#include <utility>

namespace ui {

namespace {

FileDialogService* g_replacement = nullptr;

/// Qt's own dialog sizes its columns for English texts. The dates it writes in
/// the program's locale ("2026/12/28 23:58") are wider than its date column,
/// the last, and that column already reaches past the view's edge in a dialog
/// of its usual size. When the dialog is about to show, laid out, this widens
/// the date column to the widest date of the locale and the dialog by what the
/// view then lacks. A desktop's native dialog has no
/// such column and is left as it is.
class DateColumnFit : public QObject {
public:
    DateColumnFit(QFileDialog& dialog, QTreeView& view) : QObject(&dialog), m_dialog(dialog), m_view(view) {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show)
            fit();
        return false;
    }

private:
    static constexpr int kDateColumn = 3;

    void fit() {
        QHeaderView* header = m_view.header();
        if (header->count() <= kDateColumn)
            return;
        const QFontMetrics metrics(m_view.font());
        const QString widest =
            QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
        const int dateWidth = metrics.horizontalAdvance(widest) + 3 * metrics.horizontalAdvance(u'M');
        if (header->sectionSize(kDateColumn) < dateWidth)
            header->resizeSection(kDateColumn, dateWidth);
        int wanted = dateWidth;
        for (int column = 0; column < kDateColumn; ++column)
            wanted += header->sectionSize(column);
        const int lacking = wanted - m_view.viewport()->width();
        if (lacking > 0)
            m_dialog.resize(m_dialog.width() + lacking, m_dialog.height());
    }

    QFileDialog& m_dialog;
    QTreeView& m_view;
};

void fitDateColumn(QFileDialog& dialog) {
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        new DateColumnFit(dialog, *view);
}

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
    QFileDialog dialog(QApplication::activeWindow(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    fitDateColumn(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

QString QtFileDialogService::saveFile(const QString& title, const QString& filter, const QString& folder,
                                      const QString& suggestedName, const QString& defaultSuffix) {
    // The static getSaveFileName has no default suffix; a dialog of our own has.
    QFileDialog dialog(QApplication::activeWindow(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    fitDateColumn(dialog);
    if (!suggestedName.isEmpty())
        dialog.selectFile(folder.isEmpty() ? suggestedName : QDir(folder).filePath(suggestedName));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

} // namespace ui
