#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The data file and its state file.
///
/// Between runs the data file lies on disk wrapped: 12034 filler bytes stand in
/// front of the plain database. The state file (INI, section "CHECK", key "CN")
/// records which form is on disk: "F" wrapped, "T" plain. It is only a hint:
/// the form is read from the file's content, and the state file is corrected to
/// match, so a crash between a step's rename and its state write, or a plain
/// database copied in by hand, never makes a step cut bytes off a database. The
/// login prepares the file before the connection, the wrap step runs at close
/// after the disconnection. Every whole-file write goes to a temporary file
/// beside the target and is renamed over it only when complete, so a failed
/// write leaves the old file; SQLite's "-journal" file is never touched.
/// Paths may use '\' or '/' as separator.

/// Size of the chunks in which whole files are moved.
inline constexpr qint64 kFileChunk = 32765;
/// Length of the filler in front of the wrapped form.
inline constexpr qint64 kFillerLength = 12034;

/// The form a data file's content is in.
enum class DataFileForm {
    Plain,      ///< a database from the first byte
    Wrapped,    ///< a database after the 12034 filler bytes
    Unknown,    ///< neither, an empty file included: no database to open
    Unreadable, ///< missing, or cannot be read
};

/// The form of the data file, read from its content. A database stands at an
/// offset when a valid SQLite header is there and the bytes from there to the
/// end are a whole number (one or more) of the header's pages. The page count
/// in the header is not compared: after a crash in a save it may differ until
/// SQLite rolls the hot journal back. 12034 is no multiple of any page size, so
/// a file is never both plain and wrapped.
DataFileForm f_datafileform(const QString& as_datafile);
/// The same for a whole file held in memory.
DataFileForm f_datafileform(const QByteArray& ablob);

/// Where a file holds a database, as the SQLite header at the start or behind
/// the filler describes it.
struct DatabaseClaim {
    /// Plain or Wrapped when the bytes from `offset` to the end are exactly the
    /// database the header there describes (its page size times the page count
    /// it keeps); Unknown when neither header fits the file; Unreadable when the
    /// file is missing or cannot be read.
    DataFileForm form = DataFileForm::Unknown;
    qint64 offset = 0;
    qint64 length = 0;
    /// Whether the file begins like a database (SQLite's mark at the start or
    /// behind the filler), whatever the rest holds.
    bool marked = false;
};

/// What the file's headers claim, read without reading the file: a database
/// whose header does not keep its page count, or whose size is not exactly
/// what the header says, is Unknown. Stricter than f_datafileform, which the
/// data file itself needs: its page count may lag until SQLite rolls a hot
/// journal back. For files from outside, which are read without a journal.
DatabaseClaim databaseClaim(const QString& file);

/// `length` bytes of `file` from `offset`, read in one buffer of that size;
/// nothing when the file cannot be opened or read that far, or when there is
/// no memory for the buffer.
std::optional<QByteArray> readFileBytes(const QString& file, qint64 offset, qint64 length);

/// Number of chunks for a file of `length` bytes: 1 up to one chunk, else
/// length / 32765 rounded up.
qint64 f_chunkcount(qint64 length);

/// Reads the whole file into `ablob`, chunk by chunk, checking every chunk's byte
/// count. 1 on success; -1 when the file is missing, cannot be opened, reads
/// short or does not fit in memory, and then `ablob` is unchanged.
int f_read_file(const QString& as_file, QByteArray& ablob);

/// Replaces the contents of `as_file` with `ablob` atomically. 1 after writing;
/// 0 when `ablob` holds no data (empty or null), without touching the file; -1
/// when the file cannot be written, and then the old file is untouched.
int f_write_file(const QString& as_file, const QByteArray& ablob);

/// The wrapped form of `plain`: 12034 filler bytes taken from `plain` at the
/// 1-based position `p`, then `plain` itself. A plain form too short to give
/// 12034 bytes from `p` is read round again from its start, so the filler is
/// always exactly 12034 bytes long.
QByteArray f_wrapbytes(const QByteArray& plain, int p);

/// The names the data-file steps use, built from the start-up directory
/// `gscurdir` and the application name: "dat/<app>.wdf", "<app>.chc" and
/// "dat/<app>.ldb", all under `gscurdir`.
QString f_datafilepath(const QString& curdir, const QString& appname);
QString f_statefilepath(const QString& curdir, const QString& appname);
QString f_lockfilepath(const QString& curdir, const QString& appname);

/// The state file's CN value as the login reads it: "" when the file is missing,
/// else the value with "T" as default.
QString f_readstate(const QString& as_statefile);
/// Records `value` ("T" or "F") in the state file; 1 or -1.
int f_writestate(const QString& as_statefile, const QString& value);

/// The unwrap step: drops the 12034 filler bytes of a wrapped data file and
/// records "T". A file that is already plain keeps every byte and only the
/// state is recorded. 1 when the plain form is on disk; -1 after showing
/// "读取数据文件错误 0010 !" (read failed), "读取数据文件错误 0020 !" (write
/// failed) or "数据文件错误：" with the reason (the file holds no database),
/// with the file and the state left as they were. The state is a hint: a failed
/// state write does not undo the unwrap.
int f_unwrapdatafile(const QString& as_datafile, const QString& as_statefile);

/// The login's step before it connects. First removes the private copies that
/// a start killed while it judged a journal left in the temporary folder.
/// Reads the data file's form from its content: a wrapped file is unwrapped
/// (whatever the state file says), a plain one is left as it is and a state of
/// "F" beside it is corrected to "T". On the first start (no state file yet)
/// the data file is made its owner's alone. Then removes the hidden temporary
/// copies that a crash in a whole-file write left beside the data file and the
/// state file, and those a killed backup left beside its target. 1 when the
/// plain form is on disk and the connection may be tried; -1 after showing a
/// message, with the data file untouched:
/// - "读取数据文件错误 0010 !" when it cannot be read,
/// - "数据文件错误：" with the reason in Chinese when it holds no database, when
///   it holds another program's database (one without the tables of this
///   program's schema, or with a view in place of one, plain or wrapped), when
///   it holds code that would run inside it (a trigger, a view or a virtual
///   table that the schema does not have), when it or the folder of the file
///   it names can only be opened read-only (a save would fail later, told with
///   the system's reason), when a rollback journal or write-ahead log beside
///   the file a link names would bring such tables or code in at connect (the
///   journal or log is named), and when such a journal or log cannot be judged
///   (it is no regular file, where a link leads included, or its private copy
///   in the temporary folder cannot be made or played back: the connection
///   would play it back unjudged),
/// - the unwrap step's own messages when unwrapping fails.
/// Every refusal comes before anything is changed: bytes, state, rights, the
/// journal and the log. A data file that is a symbolic link is worked on where
/// the link points.
int prepareDataFile(const QString& as_datafile, const QString& as_statefile);

/// Why the data file `path` cannot be connected to, as the login shows it after
/// "数据文件错误：": the file, then the connection's `text` in the user's words
/// (`code` as Transaction::SQLDBCode keeps it).
QString dataFileFailure(const QString& path, const QString& text, long code = 0);

/// How a refusal names a definition that would run code inside a database:
/// "触发器 <name>", "视图 <name>" or "虚拟表 <name>".
QString codeObjectText(const QString& type, const QString& name);

/// The wrap step: puts a filler in front of the plain data file and records "F".
/// When the read fails it deletes the lock file and ends silently; when the write
/// fails it deletes the lock file and shows "读取数据文件错误 0040 !". Either way
/// the plain form stays on disk and the state keeps "T". A file that holds no
/// plain database (an empty one included) is left as it is; one that is already
/// wrapped only has "F" recorded. The state is a hint: a failed state write does
/// not undo the wrap. Never touches SQLite's "-journal" file. 1 when the
/// wrapped form is on disk, -1 otherwise.
int f_wrapdatafile(const QString& as_datafile, const QString& as_statefile, const QString& as_lockfile);
