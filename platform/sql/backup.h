#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct sqlite3;
class Transaction;

/// Whole-database copies through SQLite's online backup API, never byte by
/// byte: a database file that a connection holds open may be half way through
/// a write, and only SQLite knows which of its bytes are committed.
namespace sql {

/// Databases up to this size are backed up through memory.
inline constexpr qint64 kBackupInMemoryLimit = 256LL * 1024 * 1024;

struct [[nodiscard]] BackupResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

/// Copies the main database of `source` over the main database of `target`
/// with the backup API. The copy is one write transaction of `target`, so it
/// lands whole or not at all; `target` must have no transaction open. A step
/// that finds the source busy or locked is tried again for a few seconds.
/// `pagesPerStep` -1 copies everything in one step.
BackupResult copyDatabase(sqlite3* source, sqlite3* target, int pagesPerStep = -1);

/// Writes the committed state of the database in `databaseFile` to
/// `targetPath`. The file is read through a connection of its own, so a
/// transaction that another connection holds open is not part of the copy.
/// The copy is written into a hidden temporary file beside the target, readable
/// and writable by its owner only, synced, and then renamed over the target:
/// an existing target stays as it was until the new copy is whole. Refuses a
/// target that is the database file itself. Temporary files that an earlier,
/// interrupted backup to the same target left behind are removed first.
/// A database of at most `inMemoryLimit` bytes is copied in memory and written
/// in one go (one write instead of one per page); a larger one page by page
/// into the temporary file.
BackupResult backupDatabaseFile(const QString& databaseFile, const QString& targetPath,
                                qint64 inMemoryLimit = kBackupInMemoryLimit);

/// Whether `path` holds a sound database with every table of `tables` (names
/// compared without case): it opens read-only, passes `PRAGMA quick_check` and
/// lists the tables. The error says what is wrong, in the database's words
/// where it has them. The file is not changed.
BackupResult checkDatabaseFile(const QString& path, const QStringList& tables);

/// Replaces the database of the open connection `trans` with the database in
/// `sourceFile`, through the backup API into the connection itself: other
/// statements of the run go on with the same connection afterwards. The
/// connection's open transaction is rolled back first (the copy needs the
/// connection idle, and whatever it held is replaced anyway). The replacement
/// is one write transaction of the data file, so a failure or a crash leaves
/// the old database. Refuses a source that is the connection's own file.
BackupResult restoreDatabase(Transaction& trans, const QString& sourceFile);

} // namespace sql
