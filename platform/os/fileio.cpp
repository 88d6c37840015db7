#include "platform/os/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

/// Why a file could not be opened for reading: the reasons that speak of
/// writing, or of a folder, say so of reading a file here.
QString openForReadingFailure(int errnum) {
    const QString system = QString::fromLocal8Bit(std::strerror(errnum));
    if (errnum == ENOENT)
        return QStringLiteral("文件不存在（%1）").arg(system);
    if (errnum == EACCES || errnum == EPERM)
        return QStringLiteral("没有读取权限（%1）").arg(system);
    return failureReason(errnum);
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
/// characters that mkostemp fills in.
QString temporaryCopyPrefix(const QFileInfo& target) {
    return QLatin1Char('.') + target.fileName() + QLatin1Char('.');
}
constexpr char kTemporaryCopySuffix[] = "XXXXXX";

} // namespace

ReadResult readWholeFile(const QString& path) {
    ReadResult r;
    const auto fail = [&r, &path](const QString& reason, int fd = -1) {
        if (fd >= 0)
            ::close(fd);
        r.data.clear();
        r.reason = reason;
        r.error = path + QStringLiteral("：") + reason;
        return r;
    };
    // Without O_NONBLOCK, opening a pipe waits for a writer for good; what is
    // opened is then judged by what it is, not by the name it was found by.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(openForReadingFailure(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(failureReason(errno), fd);
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("不是普通文件"), fd);
    r.data.resize(static_cast<qsizetype>(st.st_size));
    qsizetype done = 0;
    while (done < r.data.size()) {
        const ssize_t n = ::read(fd, r.data.data() + done, static_cast<size_t>(r.data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(failureReason(errno), fd);
        if (n == 0)
            return fail(QStringLiteral("文件在读完之前就结束了"), fd);
        done += n;
    }
    ::close(fd);
    r.ok = true;
    return r;
}

WriteResult writeWholeFile(const QString& linkOrFile, const QByteArray& data) {
    WriteResult r;
    if (linkOrFile.isEmpty()) {
        r.error = QStringLiteral("没有文件名");
        return r;
    }
    // A link stays a link: renaming over it would put a file in its place and
    // leave the file it names with the old contents.
    const QString path = resolvedPath(linkOrFile);
    const QFileInfo target(path);
    if (target.isDir()) {
        r.error = QStringLiteral("%1 是一个文件夹").arg(path);
        return r;
    }
    TemporaryCopy temp(path);
    if (!temp.isOpen()) {
        r.error = QStringLiteral("无法在文件夹 %1 中建立文件：%2").arg(target.absolutePath(), temp.error());
        return r;
    }
    if (!temp.write(data.constData(), data.size()) || !temp.sync()) {
        r.error = QStringLiteral("无法写入 %1：%2").arg(path, temp.error());
        return r;
    }
    // The new file keeps the rights of the file it replaces; a new one stays
    // its owner's alone, as the copy was made.
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        (void)::fchmod(temp.handle(), old.st_mode & 07777);
    if (!temp.close()) {
        r.error = QStringLiteral("无法写入 %1：%2").arg(path, temp.error());
        return r;
    }
    return temp.moveTo(path);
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

TemporaryCopy::TemporaryCopy(const QString& path) {
    QByteArray name = QFile::encodeName(temporaryCopyTemplate(path));
    // mkostemp makes the file for its owner only (0600).
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        m_error = failureReason(errno);
    else
        m_name = QFile::decodeName(name);
}

TemporaryCopy::~TemporaryCopy() {
    if (!m_kept)
        remove();
}

bool TemporaryCopy::write(const char* data, qint64 size) {
    for (qint64 done = 0; done < size;) {
        const ssize_t w = ::write(m_fd, data + done, static_cast<size_t>(size - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0) {
            m_error = failureReason(errno);
            return false;
        }
        done += w;
    }
    return true;
}

bool TemporaryCopy::sync() {
    if (::fsync(m_fd) != 0) {
        m_error = failureReason(errno);
        return false;
    }
    return true;
}

bool TemporaryCopy::close() {
    if (m_fd < 0)
        return true;
    const int rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0) {
        m_error = failureReason(errno);
        return false;
    }
    return true;
}

void TemporaryCopy::remove() {
    close();
    if (m_name.isEmpty())
        return;
    // SQLite may have made a journal beside a copy it wrote.
    (void)::unlink(QFile::encodeName(m_name + QStringLiteral("-journal")).constData());
    (void)::unlink(QFile::encodeName(m_name).constData());
    m_name.clear();
}

WriteResult TemporaryCopy::moveTo(const QString& target) {
    close();
    const WriteResult moved = moveOver(m_name, target);
    m_kept = moved.ok;
    return moved;
}

WriteResult moveOver(const QString& from, const QString& to) {
    WriteResult r;
    // rename(2) replaces the target in one step; QFile::rename refuses to overwrite.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        r.error = QStringLiteral("无法替换 %1：%2").arg(to, failureReason(errno));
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
    // A pipe in place of the file would hold the copy up waiting for a writer.
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (source < 0) {
        *error = openForReadingFailure(errno);
        return false;
    }
    const auto fail = [source, error](const QString& reason) {
        *error = reason;
        ::close(source);
        return false;
    };
    struct stat st {};
    if (::fstat(source, &st) != 0)
        return fail(failureReason(errno));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("不是普通文件"));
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
