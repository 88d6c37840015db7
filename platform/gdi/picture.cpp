/*
 * Resolves a picture name, written with backslashes and in any letter case, to the path of an
 * existing file. findPicture turns the separators into slashes, splits the name into steps and
 * hands them to walk, which matches each step against a folder's entries: the exact name first,
 * then ignoring case. An absolute name is walked from the root; a relative one is tried in each
 * folder of pictureFolders in order, and the first file found wins. The folder list is a
 * process-wide static that setPictureFolders replaces; while it is empty, the program's own
 * folders are used.
 */
#include "platform/gdi/picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace gdi {

namespace {

// A function-local static, so the list is built on first use; empty means no override is set.
QStringList& overrideFolders() {
    static QStringList folders;
    return folders;
}

/// The entry of `dir` whose name equals `step` ignoring case; the exact name wins.
QString matchStep(const QString& dir, const QString& step) {
    // Trying the exact name first skips listing the folder in the common case, and makes the exact
    // entry win when entries differ only in case, such as a.png and A.png.
    const QString exact = QDir(dir).filePath(step);
    if (QFileInfo::exists(exact))
        return exact;
    // Hidden and system entries are listed too, so no file is passed over; sorting by name makes
    // the choice the same on every run when several entries match ignoring case.
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(step, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(entry);
    return {};
}

/// Walks the relative steps from `root`; empty when a step has no match or the
/// end is not a file.
QString walk(const QString& root, const QStringList& steps) {
    QString at = root;
    for (const QString& step : steps) {
        if (step == QLatin1String("."))
            continue;
        // A ".." step is joined without matching and is collapsed by cleanPath at the end; a "."
        // step is skipped.
        if (step == QLatin1String("..")) {
            at = QDir(at).filePath(step);
            continue;
        }
        at = matchStep(at, step);
        if (at.isEmpty())
            return {};
    }
    // Only a regular file counts, so a name that ends at a folder gives an empty result.
    return QFileInfo(at).isFile() ? QDir::cleanPath(at) : QString();
}

} // namespace

QStringList pictureFolders() {
    if (!overrideFolders().isEmpty())
        return overrideFolders();
    QStringList folders;
    const QString program = QCoreApplication::applicationDirPath();
    if (!program.isEmpty()) {
        folders << program;
        folders << QDir(program).filePath(QStringLiteral("../share/korvane"));
    }
    return folders;
}

void setPictureFolders(const QStringList& folders) {
    overrideFolders() = folders;
}

QString findPicture(const QString& name) {
    QString path = name.trimmed();
    // Backslashes become slashes before the split, so "src\Hand_32.png" gives the steps src and
    // Hand_32.png; SkipEmptyParts drops the empty steps that doubled slashes leave.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return {};
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (steps.isEmpty())
        return {};
    // A leading slash or backslash makes the name absolute: it is walked from the file-system root
    // only, and the picture folders are not tried.
    if (path.startsWith(QLatin1Char('/')))
        return walk(QStringLiteral("/"), steps);
    for (const QString& folder : pictureFolders()) {
        const QString found = walk(folder, steps);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace gdi
