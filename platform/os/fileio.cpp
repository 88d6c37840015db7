#include "platform/os/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// Makes the rename itself durable; a failure here does not undo the write.
void syncDirectory(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

/// The temporary copy of `target` is hidden beside it: ".<name>." and six
/// characters that QTemporaryFile fills in.
QString temporaryCopyPrefix(const QFileInfo& target) {
    return QLatin1Char('.') + target.fileName() + QLatin1Char('.');
}
constexpr char kTemporaryCopySuffix[] = "XXXXXX";

} // namespace

ReadResult readWholeFile(const QString& path) {
    ReadResult r;
    QFile file(path);
    if (!file.exists()) {
        r.error = QStringLiteral("%1: file does not exist").arg(path);
        return r;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return r;
    }
    const qint64 expected = file.size();
    r.data = file.readAll();
    if (file.error() != QFileDevice::NoError || r.data.size() != expected) {
        r.error = QStringLiteral("%1: read %2 of %3 bytes (%4)")
                      .arg(path)
                      .arg(r.data.size())
                      .arg(expected)
                      .arg(file.errorString());
        r.data.clear();
        return r;
    }
    r.ok = true;
    return r;
}

WriteResult writeWholeFile(const QString& linkOrFile, const QByteArray& data) {
    WriteResult r;
    if (linkOrFile.isEmpty()) {
        r.error = QStringLiteral("no file name");
        return r;
    }
    // A link stays a link: renaming over it would put a file in its place and
    // leave the file it names with the old contents.
    const QString path = resolvedPath(linkOrFile);
    const QFileInfo target(path);
    if (target.isDir()) {
        r.error = QStringLiteral("%1: is a folder").arg(path);
        return r;
    }
    QTemporaryFile temp(temporaryCopyTemplate(path));
    if (!temp.open()) {
        r.error = QStringLiteral("%1: cannot create a temporary file: %2").arg(path, temp.errorString());
        return r;
    }
    const qint64 written = temp.write(data);
    if (written != data.size()) {
        r.error = QStringLiteral("%1: wrote %2 of %3 bytes (%4)")
                      .arg(path)
                      .arg(written)
                      .arg(data.size())
                      .arg(temp.errorString());
        return r;
    }
    if (!temp.flush() || ::fsync(temp.handle()) != 0) {
        r.error = QStringLiteral("%1: cannot flush to disk: %2").arg(path, systemError());
        return r;
    }
    const QFileDevice::Permissions permissions =
        target.exists() ? QFile::permissions(path) : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    temp.setPermissions(permissions);
    temp.close();
    const WriteResult moved = moveOver(temp.fileName(), path);
    if (moved)
        temp.setAutoRemove(false);
    return moved;
}

QString resolvedPath(const QString& path) {
    // Linux follows at most 40 links in one path; more means a loop.
    constexpr int kMaxLinks = 40;
    QString at = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            return at;
        at = info.symLinkTarget();
    }
    return path;
}

QString temporaryCopyTemplate(const QString& path) {
    const QFileInfo target(path);
    return QDir(target.absolutePath()).filePath(temporaryCopyPrefix(target) + kTemporaryCopySuffix);
}

WriteResult moveOver(const QString& from, const QString& to) {
    WriteResult r;
    // rename(2) replaces the target in one step; QFile::rename refuses to overwrite.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        r.error = QStringLiteral("%1: cannot replace the file: %2").arg(to, systemError());
        return r;
    }
    syncDirectory(QFileInfo(to).absolutePath());
    r.ok = true;
    return r;
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

namespace {

int removeCopiesBeside(const QString& path) {
    const QFileInfo target(path);
    const QString prefix = temporaryCopyPrefix(target);
    static const QRegularExpression suffix(QStringLiteral("^[A-Za-z0-9]{6}(-journal)?$"));
    QDir dir(target.absolutePath());
    int removed = 0;
    for (const QString& name :
         dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(prefix) && suffix.match(name.mid(prefix.size())).hasMatch() && dir.remove(name))
            ++removed;
    }
    return removed;
}

} // namespace

int removeLeftoverCopies(const QString& path) {
    const QString resolved = resolvedPath(path);
    int removed = removeCopiesBeside(path);
    if (QFileInfo(resolved).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        removed += removeCopiesBeside(resolved);
    return removed;
}

namespace {

QString notedCopiesList(const QString& anchor) {
    const QFileInfo info(anchor);
    return QDir(info.absolutePath())
        .filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".pending-copies"));
}

/// The files the list notes, one absolute path a line.
QStringList notedFiles(const QString& list) {
    const ReadResult read = readWholeFile(list);
    if (!read)
        return {};
    return QString::fromUtf8(read.data).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

WriteResult noteCopiesOf(const QString& anchor, const QString& target) {
    const QString list = notedCopiesList(anchor);
    QStringList files = notedFiles(list);
    const QString file = QFileInfo(target).absoluteFilePath();
    if (files.contains(file))
        return {true, {}};
    files << file;
    return writeWholeFile(list, (files.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

int removeNotedCopies(const QString& anchor) {
    const QString list = notedCopiesList(anchor);
    int removed = 0;
    for (const QString& file : notedFiles(list)) {
        if (QFileInfo(file).isAbsolute())
            removed += removeLeftoverCopies(file);
    }
    QFile::remove(list);
    removeLeftoverCopies(list);
    return removed;
}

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

bool copyFileInto(const QString& from, int to, QString* error, qint64 offset, qint64 length) {
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        *error = failureReason(errno);
        return false;
    }
    const auto fail = [source, error](const QString& reason) {
        *error = reason;
        ::close(source);
        return false;
    };
    constexpr qint64 kPiece = 1 << 16;
    static const char zeros[kPiece] = {};
    char buffer[kPiece];
    bool holeAtEnd = false;
    for (qint64 done = 0; length < 0 || done < length;) {
        const qint64 want = length < 0 ? kPiece : std::min(kPiece, length - done);
        const ssize_t n = ::pread(source, buffer, static_cast<size_t>(want), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(failureReason(errno));
        if (n == 0) {
            if (length < 0)
                break;
            return fail(QStringLiteral("文件在读完之前就结束了"));
        }
        done += n;
        // A hole: the copy's size is set at the end, and reads as zeros there too.
        if (std::memcmp(buffer, zeros, static_cast<size_t>(n)) == 0) {
            if (::lseek(to, n, SEEK_CUR) < 0)
                return fail(failureReason(errno));
            holeAtEnd = true;
            continue;
        }
        holeAtEnd = false;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(to, buffer + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return fail(failureReason(errno));
            written += w;
        }
    }
    if (holeAtEnd) {
        const off_t end = ::lseek(to, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(to, end) != 0)
            return fail(failureReason(errno));
    }
    ::close(source);
    return true;
}

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

qint64 FileLength(const QString& path) {
    return FileExists(path) ? QFileInfo(path).size() : -1;
}

bool FileDelete(const QString& path) {
    return FileExists(path) && QFile::remove(path);
}

} // namespace os
