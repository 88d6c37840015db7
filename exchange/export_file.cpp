#include "exchange/export_file.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {

namespace {

const char kPrivatePrefix[] = ".korvane-export-";
/// A private folder untouched for this long belongs to no running export.
constexpr qint64 kStaleSeconds = 3600;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Removes the private folders that an export ended by a crash left behind.
void removeStaleDrafts(const QString& folder) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDirIterator it(folder, {QString::fromLatin1(kPrivatePrefix) + u'*'},
                    QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.ownerId() == ::geteuid() && info.lastModified().secsTo(now) > kStaleSeconds)
            QDir(info.filePath()).removeRecursively();
    }
}

/// Copies `from` into the open file `to`; false with the reason in `error`.
bool copyInto(const QString& from, int to, QString* error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            *error = source.errorString();
            return false;
        }
        if (n == 0)
            break;
        for (qint64 done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                *error = systemError(errno);
                return false;
            }
            done += w;
        }
    }
    if (::fsync(to) != 0) {
        *error = systemError(errno);
        return false;
    }
    return true;
}

} // namespace

QString exportFolder(QString* error) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) {
        *error = QStringLiteral("no documents folder");
        return {};
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        *error = QStringLiteral("cannot make %1").arg(folder);
        return {};
    }
    return folder;
}

ExportDraft::ExportDraft(const QString& folder) : m_folder(folder) {
    removeStaleDrafts(folder);
    QByteArray pattern =
        QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kPrivatePrefix) + "XXXXXX"));
    // mkdtemp makes the folder owner-only and never reuses an existing name.
    if (!::mkdtemp(pattern.data())) {
        m_error = QStringLiteral("%1: %2").arg(folder, systemError(errno));
        return;
    }
    m_private = QFile::decodeName(pattern);
    m_draft = QDir(m_private).filePath(QStringLiteral("draft.xlsx"));
}

ExportDraft::~ExportDraft() {
    if (!m_private.isEmpty())
        QDir(m_private).removeRecursively();
}

QString ExportDraft::publish(const QString& base, QString* error) {
    const QByteArray draft = QFile::encodeName(m_draft);
    // The name the user sees shares the draft's file, so the draft's
    // permissions are the file's.
    if (::chmod(draft.constData(), S_IRUSR | S_IWUSR) != 0) {
        *error = systemError(errno);
        return {};
    }
    const QDir folder(m_folder);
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
        if (errno != EPERM && errno != EXDEV && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) {
            *error = QStringLiteral("%1: %2").arg(name, systemError(errno));
            return {};
        }
        // A file system without hard links: the name is created exclusively
        // and the draft copied into it.
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            *error = QStringLiteral("%1: %2").arg(name, systemError(errno));
            return {};
        }
        QString copyError;
        const bool copied = copyInto(m_draft, fd, &copyError);
        ::close(fd);
        if (!copied) {
            ::unlink(target.constData());
            *error = QStringLiteral("%1: %2").arg(name, copyError);
            return {};
        }
        return name;
    }
    *error = QStringLiteral("no free name for %1").arg(base);
    return {};
}

} // namespace exchange
