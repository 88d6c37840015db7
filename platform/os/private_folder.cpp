#include "platform/os/private_folder.h"

#include "platform/os/fileio.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

/// mkdtemp fills the template's six X's with letters and digits; a folder
/// named otherwise is none of ours, whatever its name begins with.
const QString kRandomPart = QStringLiteral("XXXXXX");

bool madeByPrivateFolder(const QString& name, const QString& prefix) {
    static const QRegularExpression random(QStringLiteral("^[A-Za-z0-9]{%1}$").arg(kRandomPart.size()));
    return name.startsWith(prefix) && random.match(name.mid(prefix.size())).hasMatch();
}

/// Opens `path`, a folder and not a link, and takes its lock: the open
/// folder, or -1 when it cannot be opened or another process holds it.
int lockFolder(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// True when the open folder `fd` is still the one named `path`.
bool stillNamed(int fd, const QString& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 &&
           ::lstat(QFile::encodeName(path).constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

PrivateFolder::PrivateFolder(const QString& parent, const QString& prefix) {
    // An empty name would put the folder in the current directory.
    if (parent.isEmpty()) {
        m_error = QStringLiteral("%1：%2").arg(parent, failureReason(ENOENT));
        return;
    }
    removeAbandonedFolders(parent, prefix);
    // The folder is locked at once; when another process's clean-up took it
    // in the moment between, a new one is made.
    for (int attempt = 0; attempt < 10 && m_lock < 0; ++attempt) {
        QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + kRandomPart));
        // mkdtemp makes the folder owner-only and never reuses an existing name.
        if (!::mkdtemp(pattern.data())) {
            m_error = QStringLiteral("%1：%2").arg(parent, failureReason(errno));
            return;
        }
        const QString made = QFile::decodeName(pattern);
        const int fd = lockFolder(made);
        if (fd >= 0 && stillNamed(fd, made)) {
            m_lock = fd;
            m_path = made;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    if (m_lock < 0)
        m_error = QStringLiteral("%1：%2").arg(parent, failureReason(EBUSY));
}

PrivateFolder::~PrivateFolder() {
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    if (m_lock >= 0)
        ::close(m_lock);
}

QString PrivateFolder::filePath(const QString& name) const {
    return QDir(m_path).filePath(name);
}

void removeAbandonedFolders(const QString& parent, const QString& prefix) {
    // An empty name would be the current directory.
    if (parent.isEmpty())
        return;
    QDirIterator it(parent, {prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!madeByPrivateFolder(info.fileName(), prefix) || info.ownerId() != ::geteuid())
            continue;
        // A running process holds its folder locked; the lock of one that was
        // killed went with it.
        const int fd = lockFolder(info.filePath());
        if (fd < 0)
            continue;
        if (stillNamed(fd, info.filePath()))
            QDir(info.filePath()).removeRecursively();
        ::close(fd);
    }
}

} // namespace os
