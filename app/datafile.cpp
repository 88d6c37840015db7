#include "app/datafile.h"

#include "app/schema.h"
#include "platform/os/clock.h"
#include "platform/os/fileio.h"
#include "platform/os/private_folder.h"
#include "platform/os/profile.h"
#include "platform/sql/backup.h"
#include "platform/sql/failure_text.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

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

/// The login's message for a data file it will not connect to, with the reason
/// in the database's own words.
void showNoConnection(const QString& reason) {
    ui::MessageBox(kMessageTitle, QStringLiteral("数据文件错误：") + reason);
}

/// A file that holds no database, said as the connection would say it.
QString notADatabase(const QString& path) {
    return dataFileFailure(path, QStringLiteral("file is not a database"));
}

// The SQLite file header: 16 magic bytes, then the page size and the fixed
// payload fractions that every database carries.
constexpr char kSqliteMagic[] = "SQLite format 3";
constexpr qsizetype kSqliteHeaderLength = 100;

/// The page size of the SQLite header in `header` (at least 100 bytes), or 0
/// when it is no valid header.
qint64 sqlitePageSize(const char* header) {
    if (std::memcmp(header, kSqliteMagic, sizeof kSqliteMagic) != 0)
        return 0;
    const auto byte = [header](int at) { return static_cast<unsigned char>(header[at]); };
    qint64 pageSize = (byte(16) << 8) | byte(17);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return 0;
    const bool versionsKnown = byte(18) >= 1 && byte(18) <= 2 && byte(19) >= 1 && byte(19) <= 2;
    const bool fractionsFixed = byte(21) == 64 && byte(22) == 32 && byte(23) == 32;
    const bool usable = pageSize - byte(20) >= 480;
    return versionsKnown && fractionsFixed && usable ? pageSize : 0;
}

/// The page count that the header keeps, or 0 when it keeps none: SQLite
/// trusts the count only while the version-valid-for number (offset 92) equals
/// the change counter (offset 24), as every SQLite since 3.7.0 leaves it.
qint64 headerPageCount(const char* header) {
    const auto word = [header](int at) {
        const auto byte = [header](int i) {
            return static_cast<quint32>(static_cast<unsigned char>(header[i]));
        };
        return (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
    };
    return word(92) == word(24) ? word(28) : 0;
}

/// Whether the header in `header` describes a database of exactly `length` bytes.
bool exactDatabase(const QByteArray& header, qint64 length) {
    if (header.size() < kSqliteHeaderLength)
        return false;
    const qint64 pageSize = sqlitePageSize(header.constData());
    const qint64 pages = pageSize > 0 ? headerPageCount(header.constData()) : 0;
    return pages > 0 && pageSize * pages == length;
}

bool marked(const QByteArray& header) {
    return header.startsWith(QByteArray(kSqliteMagic, sizeof kSqliteMagic));
}

/// Whether a database of `length` bytes, whose header is `header`, stands there.
bool databaseAt(const QByteArray& header, qint64 length) {
    if (header.size() < kSqliteHeaderLength || length < kSqliteHeaderLength)
        return false;
    const qint64 pageSize = sqlitePageSize(header.constData());
    return pageSize > 0 && length % pageSize == 0;
}

DataFileForm formOf(const QByteArray& head, const QByteArray& afterFiller, qint64 length) {
    if (databaseAt(head, length))
        return DataFileForm::Plain;
    if (databaseAt(afterFiller, length - kFillerLength))
        return DataFileForm::Wrapped;
    return DataFileForm::Unknown;
}

/// Why the data file could not be written, or empty when it and its folder can
/// be: SQLite would open it read-only, or fail to create its journal, and only
/// the first save would tell.
QString writeProblem(const QString& path) {
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
        return QStringLiteral("%1 不能写入，本系统只能以只读方式打开它，保存数据时会失败：%2。"
                              "没有打开它，也没有改动它。")
            .arg(path, os::failureReason(errno));
    // SQLite makes its journal beside the file that a link names.
    const QString folder = QFileInfo(os::resolvedPath(path)).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("数据文件所在的文件夹 %1 不能写入，本系统保存数据时无法在其中建立日志文件：%2。"
                              "没有打开数据文件，也没有改动它。")
            .arg(folder, os::failureReason(errno));
    return {};
}

/// What a database holds that this program will not open.
struct Findings {
    QStringList missing; ///< tables of the schema that it lacks
    QStringList views;   ///< tables of the schema that stand in it as views
    QStringList code;    ///< code the schema lacks, as codeObjectText names it
    bool any() const { return !missing.isEmpty() || !views.isEmpty() || !code.isEmpty(); }
};

/// The findings in a database file or image, read without its journal and
/// without changing anything; nothing when its definitions cannot be read at
/// all: the connection then reports what is wrong in its own words.
template <typename Source> std::optional<Findings> findingsIn(const Source& source) {
    const std::optional<QStringList> tables = sql::tableNames(source);
    const std::optional<QList<sql::CodeObject>> code = sql::foreignCode(source, deliveredSchemaScript());
    if (!tables || !code)
        return std::nullopt;
    QStringList present;
    for (const QString& table : *tables)
        present << table.toLower();
    QStringList views;
    for (const sql::CodeObject& object : *code) {
        if (object.type == QLatin1String("view"))
            views << object.name.toLower();
    }
    Findings found;
    for (const QString& table : schemaTables()) {
        if (views.contains(table.toLower()))
            found.views << table;
        else if (!present.contains(table.toLower()))
            found.missing << table;
    }
    for (const sql::CodeObject& object : *code)
        found.code << codeObjectText(object.type, object.name);
    return found;
}

/// Why the data file `path` is refused for `found`: in the file itself.
QString refusalOfFile(const QString& path, const Findings& found) {
    const QString sep = QStringLiteral("、");
    if (!found.views.isEmpty())
        return QStringLiteral("%1 不是本系统的数据文件：%2 在本系统中是数据表，在这个文件中却是视图。"
                              "没有打开它，也没有改动它。")
            .arg(path, found.views.join(sep));
    if (!found.missing.isEmpty())
        return QStringLiteral("%1 是其他程序的数据库，不是本系统的数据文件（缺少数据表 %2）。"
                              "没有打开它，也没有改动它。")
            .arg(path, found.missing.join(sep));
    return QStringLiteral("%1 含有会在数据文件中运行的代码（%2），本系统的数据文件没有这样的代码。"
                          "没有打开它，也没有改动它。")
        .arg(path, found.code.join(sep));
}

/// Why the data file `path` is refused for `found`: brought in by the journal
/// or log `carriers` when the connection plays them back; the file alone is
/// sound, so the owner knows which file is at fault.
QString refusalOfJournal(const QString& path, const QString& carriers, const Findings& found) {
    const QString sep = QStringLiteral("、");
    if (!found.views.isEmpty())
        return QStringLiteral("%1 会在连接时把 %2 中的 %3 变成视图，而它在本系统中是数据表；%2 本身不是这样。"
                              "没有打开它们，也没有改动它们。")
            .arg(carriers, path, found.views.join(sep));
    if (!found.missing.isEmpty())
        return QStringLiteral("%1 会在连接时使 %2 缺少数据表 %3；%2 本身不缺。没有打开它们，也没有改动它们。")
            .arg(carriers, path, found.missing.join(sep));
    return QStringLiteral("%1 含有会在数据文件中运行的代码（%3），连接时会被带入 %2；%2 本身没有这样的代码，"
                          "本系统的数据文件也没有。没有打开它们，也没有改动它们。")
        .arg(carriers, path, found.code.join(sep));
}

/// The folder prefix of the start's private copies in the temporary folder.
const QString kPrivateCopyPrefix = QStringLiteral("korvane-start-");

/// Copies `length` bytes of `from` from `offset` (-1: to the end) into the new
/// file `to`, its owner's alone. False with the reason in `error`.
bool copyPrivately(const QString& from, qint64 offset, const QString& to, QString* error) {
    const int fd =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = os::failureReason(errno);
        return false;
    }
    const bool copied = os::copyFileInto(from, fd, error, offset);
    return ::close(fd) == 0 && copied;
}

/// Why the database in the data file is not one this program may open: the
/// tables of the schema that it lacks or that stand in it as views, or code
/// that would run inside it and that the schema does not have, in the file
/// itself or brought in by a journal or log beside it. Empty when it may, and
/// when its definitions cannot be read at all. Nothing is changed: a journal
/// or log is judged in a private copy.
QString databaseProblem(const QString& path, DataFileForm form) {
    std::optional<Findings> alone;
    if (form == DataFileForm::Wrapped) {
        const std::optional<QByteArray> image =
            readFileBytes(path, kFillerLength, os::FileLength(path) - kFillerLength);
        if (image)
            alone = findingsIn(*image);
    } else {
        alone = findingsIn(path);
    }
    if (alone && alone->any())
        return refusalOfFile(path, *alone);

    // A journal or write-ahead log left beside the database is played back into
    // it when the connection first opens it, and could bring back tables or
    // code that the file alone does not show: what the connection would find is
    // judged in a private copy. SQLite looks for them beside the file that a
    // link names.
    const QString resolved = os::resolvedPath(path);
    QStringList suffixes;
    QStringList carriers;
    QStringList irregular;
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        // A pipe, a device or a folder in its place has no size to go by and
        // cannot be copied: SQLite would wait on a pipe at connect for good.
        // SQLite never follows a link to a journal or log (it opens them with
        // O_NOFOLLOW), so a link is judged by itself, not by what it names.
        struct stat st {};
        if (::lstat(QFile::encodeName(resolved + suffix).constData(), &st) != 0)
            continue;
        const bool notAFile = !S_ISREG(st.st_mode);
        if (notAFile)
            irregular << resolved + suffix;
        if (notAFile || st.st_size > 0) {
            suffixes << suffix;
            carriers << resolved + suffix;
        }
    }
    if (suffixes.isEmpty())
        return {};
    const QString named = carriers.join(QStringLiteral("、"));
    // What cannot be judged is not opened: the connection would play it back.
    const auto cannotJudge = [&](const QString& why) {
        return QStringLiteral("无法检查 %1（连接 %2 时会放回其中的日志）：%3。没有打开它们，也没有改动它们。")
            .arg(named, path, why);
    };
    if (!irregular.isEmpty())
        return cannotJudge(QStringLiteral("%1 不是普通文件").arg(irregular.join(QStringLiteral("、"))));
    // Qt answers no temporary folder when TMPDIR names none.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return cannotJudge(QStringLiteral("检查用的副本无法在临时文件夹中建立，%1：%2")
                               .arg(qEnvironmentVariable("TMPDIR"), os::failureReason(ENOENT)));
    // The copy holds the operators' password hashes: it lives in a folder of
    // the start's own, and one that a killed start left is removed by the next.
    const os::PrivateFolder folder(temp, kPrivateCopyPrefix);
    if (!folder.error().isEmpty())
        return cannotJudge(QStringLiteral("检查用的副本无法在临时文件夹中建立，") + folder.error());
    const QString copy = folder.filePath(QStringLiteral("judged.db"));
    QString error;
    bool copied = copyPrivately(path, form == DataFileForm::Wrapped ? kFillerLength : 0, copy, &error);
    for (qsizetype i = 0; copied && i < suffixes.size(); ++i)
        copied = copyPrivately(carriers[i], 0, copy + suffixes[i], &error);
    if (!copied)
        return cannotJudge(QStringLiteral("检查用的副本无法在临时文件夹中建立，%1：%2").arg(temp, error));
    if (const sql::BackupResult played = sql::playBackJournal(copy); !played)
        return cannotJudge(
            QStringLiteral("在副本中放回日志时出错：%1").arg(sql::failureText(played.error, played.code)));
    const std::optional<Findings> after = findingsIn(copy);
    if (after && after->any())
        return refusalOfJournal(path, named, *after);
    return {};
}

/// Why the state file `path` cannot be read and written as a file: something
/// other than a regular file stands in its place (where a link leads). Empty
/// when it may, and when there is none yet.
QString stateFileProblem(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("%1 不是普通文件，本系统无法在其中读写数据文件的状态。没有打开它，也没有改动它。")
        .arg(path);
}

/// Takes the group's and others' rights away from the data file: it holds the
/// clients and the operators' password hashes. The owner's rights stay.
void makeOwnerOnly(const QString& path) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        (void)::chmod(name.constData(), st.st_mode & 0700);
}

} // namespace

DataFileForm f_datafileform(const QString& as_datafile) {
    QFile file(localPath(as_datafile));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return DataFileForm::Unreadable;
    const qint64 length = file.size();
    const QByteArray head = file.read(kSqliteHeaderLength);
    QByteArray afterFiller;
    if (length > kFillerLength && file.seek(kFillerLength))
        afterFiller = file.read(kSqliteHeaderLength);
    if (file.error() != QFileDevice::NoError)
        return DataFileForm::Unreadable;
    return formOf(head, afterFiller, length);
}

DatabaseClaim databaseClaim(const QString& file) {
    QFile f(localPath(file));
    if (!QFileInfo(f).isFile() || !f.open(QIODevice::ReadOnly))
        return {DataFileForm::Unreadable};
    const qint64 length = f.size();
    const QByteArray head = f.read(kSqliteHeaderLength);
    QByteArray afterFiller;
    if (length > kFillerLength && f.seek(kFillerLength))
        afterFiller = f.read(kSqliteHeaderLength);
    if (f.error() != QFileDevice::NoError)
        return {DataFileForm::Unreadable};
    DatabaseClaim claim;
    claim.marked = marked(head) || marked(afterFiller);
    if (exactDatabase(head, length))
        claim = {DataFileForm::Plain, 0, length, true};
    else if (exactDatabase(afterFiller, length - kFillerLength))
        claim = {DataFileForm::Wrapped, kFillerLength, length - kFillerLength, true};
    return claim;
}

std::optional<QByteArray> readFileBytes(const QString& file, qint64 offset, qint64 length) {
    if (offset < 0 || length < 0)
        return std::nullopt;
    QFile f(localPath(file));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return std::nullopt;
    try {
        QByteArray bytes(length, Qt::Uninitialized);
        for (qint64 done = 0; done < length;) {
            const qint64 got = f.read(bytes.data() + done, std::min(kFileChunk, length - done));
            if (got <= 0)
                return std::nullopt;
            done += got;
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

DataFileForm f_datafileform(const QByteArray& ablob) {
    return formOf(ablob.left(kSqliteHeaderLength), ablob.mid(kFillerLength, kSqliteHeaderLength),
                  ablob.size());
}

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
    // The length is only what the file says of itself: a file too large for
    // memory fails like one that cannot be read.
    try {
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
    } catch (const std::bad_alloc&) {
        return -1;
    }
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
    QByteArray bytes;
    if (f_read_file(as_datafile, bytes) < 0) {
        showDataFileError("0010");
        return -1;
    }
    switch (f_datafileform(bytes)) {
    case DataFileForm::Plain:
        break;
    case DataFileForm::Wrapped:
        if (f_write_file(as_datafile, bytes.mid(kFillerLength)) != 1) {
            showDataFileError("0020");
            return -1;
        }
        break;
    case DataFileForm::Unknown:
    case DataFileForm::Unreadable:
        showNoConnection(notADatabase(localPath(as_datafile)));
        return -1;
    }
    // The form on disk is read from the content at every start; a state that
    // could not be recorded only leaves a stale hint.
    (void)f_writestate(as_statefile, QStringLiteral("T"));
    return 1;
}

int prepareDataFile(const QString& as_datafile, const QString& as_statefile) {
    const QString path = localPath(as_datafile);
    // A start killed while it judged a journal left its private copy of the
    // database, password hashes included, in the temporary folder.
    os::removeAbandonedFolders(QDir::tempPath(), kPrivateCopyPrefix);
    if (const QString problem = stateFileProblem(localPath(as_statefile)); !problem.isEmpty()) {
        showNoConnection(problem);
        return -1;
    }
    const DataFileForm form = f_datafileform(path);
    if (form == DataFileForm::Unreadable) {
        showDataFileError("0010");
        return -1;
    }
    if (form == DataFileForm::Unknown) {
        showNoConnection(notADatabase(path));
        return -1;
    }
    if (const QString problem = writeProblem(path); !problem.isEmpty()) {
        showNoConnection(problem);
        return -1;
    }
    if (const QString problem = databaseProblem(path, form); !problem.isEmpty()) {
        showNoConnection(problem);
        return -1;
    }
    // The first start (no state recorded yet) makes the data file its owner's
    // alone; later starts keep the rights they find.
    if (!os::FileExists(localPath(as_statefile)))
        makeOwnerOnly(path);
    if (form == DataFileForm::Wrapped) {
        if (f_unwrapdatafile(path, as_statefile) < 0)
            return -1;
    } else if (f_readstate(as_statefile) == QLatin1String("F")) {
        (void)f_writestate(as_statefile, QStringLiteral("T"));
    }
    // The data file is known good now: copies that a crash left half way
    // through a whole-file write are of no use any more.
    // Copies that a backup killed on its way left beside its target, wherever
    // that lies, are of no use either.
    os::removeNotedCopies(path);
    os::removeLeftoverCopies(path);
    os::removeLeftoverCopies(localPath(as_statefile));
    return 1;
}

QString dataFileFailure(const QString& path, const QString& text, long code) {
    return path + QLatin1Char(' ') + sql::failureText(text, code);
}

QString codeObjectText(const QString& type, const QString& name) {
    const QString kind = type == QLatin1String("trigger") ? QStringLiteral("触发器")
                         : type == QLatin1String("view")  ? QStringLiteral("视图")
                                                          : QStringLiteral("虚拟表");
    return kind + QLatin1Char(' ') + name;
}

int f_wrapdatafile(const QString& as_datafile, const QString& as_statefile, const QString& as_lockfile) {
    QByteArray plain;
    if (f_read_file(as_datafile, plain) < 0) {
        os::FileDelete(localPath(as_lockfile));
        return -1;
    }
    switch (f_datafileform(plain)) {
    case DataFileForm::Plain:
        break;
    case DataFileForm::Wrapped:
        (void)f_writestate(as_statefile, QStringLiteral("F"));
        return 1;
    case DataFileForm::Unknown:
    case DataFileForm::Unreadable:
        // Wrapping would only hide what is there from the next start.
        return -1;
    }
    const QByteArray wrapped = f_wrapbytes(plain, os::Rand(500));
    if (f_write_file(as_datafile, wrapped) == -1) {
        os::FileDelete(localPath(as_lockfile));
        showDataFileError("0040");
        return -1;
    }
    (void)f_writestate(as_statefile, QStringLiteral("F"));
    return 1;
}
