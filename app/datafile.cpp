#include "app/datafile.h"

#include "platform/os/clock.h"
#include "platform/os/fileio.h"
#include "platform/os/profile.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

const QString kStateSection = QStringLiteral("CHECK");
const QString kStateKey = QStringLiteral("CN");
const QString kMessageTitle = QStringLiteral("提示信息");

QString localPath(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void showDataFileError(const char* code) {
    ui::MessageBox(kMessageTitle, QStringLiteral("读取数据文件错误 %1 !").arg(QLatin1String(code)));
}

} // namespace

qint64 f_chunkcount(qint64 length) {
    if (length <= kFileChunk)
        return 1;
    return length / kFileChunk + (length % kFileChunk != 0 ? 1 : 0);
}

int f_read_file(const QString& as_file, QByteArray& ablob) {
    const QString path = localPath(as_file);
    const qint64 length = os::FileLength(path);
    if (length < 0)
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    ui::BusyPointer busy;
    QByteArray result;
    result.reserve(length);
    const qint64 chunks = f_chunkcount(length);
    for (qint64 i = 0; i < chunks; ++i) {
        const qint64 want = std::min(kFileChunk, length - i * kFileChunk);
        const QByteArray chunk = file.read(want);
        // A short chunk means the file changed or the read failed: the buffer
        // would not be the file, so it is not handed out.
        if (chunk.size() != want)
            return -1;
        result += chunk;
    }
    if (!file.atEnd())
        return -1;
    ablob = result;
    return 1;
}

int f_write_file(const QString& as_file, const QByteArray& ablob) {
    if (ablob.isEmpty())
        return 0;
    ui::BusyPointer busy;
    return os::writeWholeFile(localPath(as_file), ablob) ? 1 : -1;
}

QByteArray f_wrapbytes(const QByteArray& plain, int p) {
    QByteArray filler(kFillerLength, '\0');
    if (!plain.isEmpty()) {
        qsizetype at = std::clamp<qsizetype>(p, 1, plain.size()) - 1;
        for (qsizetype i = 0; i < kFillerLength; ++i) {
            filler[i] = plain[at];
            if (++at == plain.size())
                at = 0;
        }
    }
    return filler + plain;
}

QString f_datafilepath(const QString& curdir, const QString& appname) {
    return QDir(localPath(curdir)).filePath(QStringLiteral("dat/") + appname + QStringLiteral(".wdf"));
}

QString f_statefilepath(const QString& curdir, const QString& appname) {
    return QDir(localPath(curdir)).filePath(appname + QStringLiteral(".chc"));
}

QString f_lockfilepath(const QString& curdir, const QString& appname) {
    return QDir(localPath(curdir)).filePath(QStringLiteral("dat/") + appname + QStringLiteral(".ldb"));
}

QString f_readstate(const QString& as_statefile) {
    const QString path = localPath(as_statefile);
    if (!os::FileExists(path))
        return {};
    return os::ProfileString(path, kStateSection, kStateKey, QStringLiteral("T"));
}

int f_writestate(const QString& as_statefile, const QString& value) {
    return os::SetProfileString(localPath(as_statefile), kStateSection, kStateKey, value);
}

int f_unwrapdatafile(const QString& as_datafile, const QString& as_statefile) {
    QByteArray wrapped;
    if (f_read_file(as_datafile, wrapped) < 0) {
        showDataFileError("0010");
        return -1;
    }
    const int written = f_write_file(as_datafile, wrapped.mid(kFillerLength));
    if (written == -1) {
        showDataFileError("0020");
        return -1;
    }
    if (written == 1 && f_writestate(as_statefile, QStringLiteral("T")) < 0) {
        // The plain form is on disk but the state file still says "F", and the
        // next start would cut 12034 bytes off the database: put the wrapped
        // form back so the two agree and a later start can try again.
        (void)f_write_file(as_datafile, wrapped);
        showDataFileError("0020");
        return -1;
    }
    return 1;
}

int f_wrapdatafile(const QString& as_datafile, const QString& as_statefile, const QString& as_lockfile) {
    QByteArray plain;
    if (f_read_file(as_datafile, plain) < 0) {
        os::FileDelete(localPath(as_lockfile));
        return -1;
    }
    if (plain.isEmpty())
        return -1;
    const QByteArray wrapped = f_wrapbytes(plain, os::Rand(500));
    if (f_write_file(as_datafile, wrapped) == -1) {
        os::FileDelete(localPath(as_lockfile));
        showDataFileError("0040");
        return -1;
    }
    if (f_writestate(as_statefile, QStringLiteral("F")) < 0) {
        // The state file would say "T" beside a wrapped file and the next start
        // would not unwrap it: put the plain form back.
        (void)f_write_file(as_datafile, plain);
        os::FileDelete(localPath(as_lockfile));
        showDataFileError("0040");
        return -1;
    }
    return 1;
}
