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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {

namespace {

const char kPrivatePrefix[] = ".korvane-export-";

QString systemError(int error) {
    return failureReason(error);
}

/// Opens `path`, a folder and not a link, and takes its lock: the open
/// folder, or -1 when it cannot be opened or another export holds it.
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

QString failureReason(int errnum) {
    struct Reason {
        int errnum;
        const char* text;
    };
    static const Reason reasons[] = {
        {ENOSPC, "磁盘空间不足"},   {EDQUOT, "超出磁盘配额"},     {EFBIG, "文件超出允许的大小"},
        {EACCES, "没有写入权限"},   {EPERM, "没有写入权限"},      {EROFS, "磁盘是只读的"},
        {EIO, "磁盘读写出错"},      {ENOENT, "文件夹不存在"},     {ENOTDIR, "路径中有一项不是文件夹"},
        {EEXIST, "文件已存在"},     {ENAMETOOLONG, "文件名太长"}, {EMFILE, "打开的文件太多"},
        {ENFILE, "打开的文件太多"}, {ENOMEM, "内存不足"},
    };
    const QString system = QString::fromLocal8Bit(std::strerror(errnum));
    for (const Reason& r : reasons) {
        if (r.errnum == errnum)
            return QStringLiteral("%1（%2）").arg(QString::fromUtf8(r.text), system);
    }
    return QStringLiteral("系统错误（%1）").arg(system);
}

void removeAbandonedDrafts(const QString& folder) {
    QDirIterator it(folder, {QString::fromLatin1(kPrivatePrefix) + u'*'},
                    QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.ownerId() != ::geteuid())
            continue;
        // A running export holds its folder locked; the lock of one that was
        // killed went with its process.
        const int fd = lockFolder(info.filePath());
        if (fd < 0)
            continue;
        if (stillNamed(fd, info.filePath()))
            QDir(info.filePath()).removeRecursively();
        ::close(fd);
    }
}

void removeAbandonedExports() {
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
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        *error = QStringLiteral("无法建立文件夹 %1").arg(folder);
        return {};
    }
    return folder;
}

ExportDraft::ExportDraft(const QString& folder) : m_folder(folder) {
    removeAbandonedDrafts(folder);
    // The folder is locked at once; when another start's clean-up took it in
    // the moment between, a new one is made.
    for (int attempt = 0; attempt < 10 && m_lock < 0; ++attempt) {
        QByteArray pattern =
            QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kPrivatePrefix) + "XXXXXX"));
        // mkdtemp makes the folder owner-only and never reuses an existing name.
        if (!::mkdtemp(pattern.data())) {
            m_error = QStringLiteral("%1：%2").arg(folder, systemError(errno));
            return;
        }
        const QString made = QFile::decodeName(pattern);
        const int fd = lockFolder(made);
        if (fd >= 0 && stillNamed(fd, made)) {
            m_lock = fd;
            m_private = made;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    if (m_lock < 0) {
        m_error = QStringLiteral("%1：%2").arg(folder, systemError(EBUSY));
        return;
    }
    m_draft = QDir(m_private).filePath(QStringLiteral("draft.xlsx"));
}

ExportDraft::~ExportDraft() {
    if (!m_private.isEmpty())
        QDir(m_private).removeRecursively();
    if (m_lock >= 0)
        ::close(m_lock);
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
            *error = QStringLiteral("%1：%2").arg(name, systemError(errno));
            return {};
        }
        // A file system without hard links: the name is created exclusively
        // and the draft copied into it.
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            *error = QStringLiteral("%1：%2").arg(name, systemError(errno));
            return {};
        }
        QString copyError;
        const bool copied = copyInto(m_draft, fd, &copyError);
        ::close(fd);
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
