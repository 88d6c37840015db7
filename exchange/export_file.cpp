/*
 * Gets exported workbooks into the user's documents folder so that a half-written file never
 * appears under a name the user sees. An ExportDraft writes into a private folder, named with
 * kPrivatePrefix, inside the export folder. publish then links or copies the finished draft to the
 * first free visible name. The removal functions sweep folders with the same prefix that earlier
 * runs left behind. The order of calls is: construct, check error(), write to draftPath(), then
 * publish.
 */
#include "exchange/export_file.h"

#include "platform/os/fileio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {

namespace {

// Drafts and the sweep share this prefix, so the sweep finds only folders made under this prefix.
const QString kPrivatePrefix = QStringLiteral(".korvane-export-");

} // namespace

void removeAbandonedDrafts(const QString& folder) {
    os::removeAbandonedFolders(folder, kPrivatePrefix);
}

void removeAbandonedExports() {
    // Unlike exportFolder, this does not create the folder; with no documents folder it does
    // nothing.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        removeAbandonedDrafts(folder);
}

QString exportFolder(QString* error) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) {
        *error = QStringLiteral("找不到文档文件夹");
        return {};
    }
    // The isDir check rejects a path that exists but is not a folder.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        *error = QStringLiteral("无法建立文件夹 %1").arg(folder);
        return {};
    }
    return folder;
}

// If the private folder cannot be made, m_draft stays empty and error() gives the reason.
ExportDraft::ExportDraft(const QString& folder) : m_folder(folder), m_private(folder, kPrivatePrefix) {
    m_error = m_private.error();
    if (m_error.isEmpty())
        m_draft = m_private.filePath(QStringLiteral("draft.xlsx"));
}

ExportDraft::~ExportDraft() = default;

QString ExportDraft::publish(const QString& base, QString* error) {
    const QByteArray draft = QFile::encodeName(m_draft);
    // The name the user sees shares the draft's file, so the draft's
    // permissions are the file's.
    if (::chmod(draft.constData(), S_IRUSR | S_IWUSR) != 0) {
        *error = os::failureReason(errno);
        return {};
    }
    const QDir folder(m_folder);
    // n = 1 gives "<base>.xlsx", n = 2 gives "<base>_2.xlsx", and so on up to "<base>_999.xlsx";
    // after that publish fails.
    for (int n = 1; n < 1000; ++n) {
        const QString name = folder.filePath(n == 1 ? base + QStringLiteral(".xlsx")
                                                    : QStringLiteral("%1_%2.xlsx").arg(base).arg(n));
        const QByteArray target = QFile::encodeName(name);
        // link() makes the name only when nothing, not even a dangling
        // symbolic link, lies under it, and never follows one.
        if (::link(draft.constData(), target.constData()) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        // These errors mean the file system gives no hard link here, so the copy path below is
        // used; any other error is reported with the name.
        if (errno != EPERM && errno != EXDEV && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) {
            *error = QStringLiteral("%1：%2").arg(name, os::failureReason(errno));
            return {};
        }
        // A file system without hard links: the name is created exclusively
        // and the draft copied into it.
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            *error = QStringLiteral("%1：%2").arg(name, os::failureReason(errno));
            return {};
        }
        QString copyError;
        bool copied = os::copyFileInto(m_draft, fd, &copyError);
        // The copy is flushed to disk before the name is returned as finished.
        if (copied && ::fsync(fd) != 0) {
            copyError = os::failureReason(errno);
            copied = false;
        }
        ::close(fd);
        // Removing the partial copy means a failed copy leaves nothing under the visible name.
        if (!copied) {
            ::unlink(target.constData());
            *error = QStringLiteral("%1：%2").arg(name, copyError);
            return {};
        }
        return name;
    }
    *error = QStringLiteral("%1：没有可用的文件名").arg(base);
    return {};
}

} // namespace exchange
