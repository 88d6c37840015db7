#pragma once

#include <QByteArray>
#include <QString>

/// The data file and its state file.
///
/// Between runs the data file lies on disk wrapped: 12034 filler bytes stand in
/// front of the plain database. The state file (INI, section "CHECK", key "CN")
/// says which form is on disk: "F" wrapped, "T" plain. The unwrap step runs at
/// login before the connection, the wrap step at close after the disconnection.
/// Every whole-file write goes to a temporary file beside the target and is
/// renamed over it only when complete, so a failed write leaves the old file.
/// Paths may use '\' or '/' as separator.

/// Size of the chunks in which whole files are moved.
inline constexpr qint64 kFileChunk = 32765;
/// Length of the filler in front of the wrapped form.
inline constexpr qint64 kFillerLength = 12034;

/// Number of chunks for a file of `length` bytes: 1 up to one chunk, else
/// length / 32765 rounded up.
qint64 f_chunkcount(qint64 length);

/// Reads the whole file into `ablob`, chunk by chunk, checking every chunk's byte
/// count. 1 on success; -1 when the file is missing, cannot be opened or reads
/// short, and then `ablob` is unchanged.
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

/// The unwrap step: drops the 12034 filler bytes of the data file and records "T".
/// 1 when the plain form is on disk (or nothing was kept, as with a wrapped file
/// of at most 12034 bytes, which stays as it was); -1 after showing
/// "读取数据文件错误 0010 !" (read failed) or "读取数据文件错误 0020 !" (write
/// failed), with the file and the state left as they were.
int f_unwrapdatafile(const QString& as_datafile, const QString& as_statefile);

/// The wrap step: puts a filler in front of the plain data file and records "F".
/// When the read fails it deletes the lock file and ends silently; when the write
/// fails it deletes the lock file and shows "读取数据文件错误 0040 !". Either way
/// the plain form stays on disk and the state keeps "T". An empty data file holds
/// no database and is left as it is. Never touches SQLite's "-journal" file.
/// 1 when wrapped, -1 otherwise.
int f_wrapdatafile(const QString& as_datafile, const QString& as_statefile, const QString& as_lockfile);
