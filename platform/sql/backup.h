#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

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
    /// Why it failed: for backupDatabaseFile a sentence for the user; for the
    /// others SQLite's own text, to be shown through sql::failureText.
    QString error;
    /// SQLite's result code behind `error`, 0 when there is none.
    int code = 0;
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

/// Why rebuildDatabase refused a candidate, or None when it copied every row.
enum class Refusal {
    None,
    Damaged,       ///< no sound database: it fails SQLite's checks or cannot be read whole
    MissingTable,  ///< a table of the schema is missing (`table`)
    MissingColumn, ///< a table lacks a column of the schema (`table`, `column`)
    HoldsCode,     ///< it holds code that would run inside a database: a trigger, a
                   ///< view or a virtual table (`table` names it, `column` its type)
    ValueRefused,  ///< a row the schema refuses: wrong type, too long, no real date,
                   ///< a duplicate (`table`, `column` where SQLite's text names one)
    Uncheckable,   ///< it cannot be checked: an index sorts by a collation this
                   ///< program does not have (`table` names the index, `column`
                   ///< the collation), or another definition the check cannot use
    Failed,        ///< the new database could not be written
};

struct [[nodiscard]] RebuildResult {
    Refusal refusal = Refusal::Failed;
    QString table;
    QString column;
    QString error; ///< SQLite's own text, when there is one
    explicit operator bool() const { return refusal == Refusal::None; }
};

/// The largest AUTOINCREMENT counter a restore takes over above its table's
/// largest ID: the largest ID of the `long` that every ID of the program is.
inline constexpr qint64 kLargestRestoredCounter = 2147483647;

/// Builds a database in the empty file `target` from `schemaScript` (a script
/// of the program, never of the candidate) and copies into it the rows of the
/// database file `candidate`, which is only read, through SQLite's page cache:
/// it is never held whole in memory, whatever its size. Only the
/// schema's tables are copied, each by naming the schema's own columns, so the
/// new database carries exactly the schema's tables, checks and indexes and
/// nothing of the candidate's definitions; tables and columns the schema does
/// not know are ignored. A candidate that holds a trigger, a view or a virtual
/// table that the schema lacks, lacks a table or a column of the schema, has an
/// index the check cannot read, fails SQLite's quick check, or holds a row that
/// the schema refuses is refused as a whole. The quick check judges the file's
/// structure; the candidate's own CHECK, NOT NULL and type rules are not the
/// program's, so its rows are judged by the schema's alone, while they are
/// copied. Rows that the script itself inserts are replaced by the candidate's;
/// the candidate's AUTOINCREMENT counters are kept, so IDs it has handed out
/// are not reused, unless a counter lies above both its table's largest ID and
/// kLargestRestoredCounter: no use of the program reaches such a counter, and
/// at the end of the range it would refuse every new row, so the table's
/// largest ID counts instead.
/// The rows are written without a journal and without syncs: it is nobody's
/// database until the caller has copied it where it belongs. A failure leaves
/// nothing beside `target` (no journal the script kept); the caller removes
/// the target.
RebuildResult rebuildDatabase(const QString& candidate, const QString& schemaScript, const QString& target);

/// The names of the tables in the database `path`, read without locks, without
/// its journal and without changing anything; nothing when it cannot be read.
std::optional<QStringList> tableNames(const QString& path);
/// The same for a database image held in memory.
std::optional<QStringList> tableNames(const QByteArray& image);

/// Opens the database `path` for writing once and reads its definitions, as the
/// program's connection first does: a rollback journal left beside it is played
/// back into it then, and a write-ahead log beside it is folded into it (the
/// database is left in rollback-journal mode, as the program keeps it). Fails,
/// with SQLite's text, when it could not be opened, or when the machine failed
/// it (no room, no memory, a read or write error). A database that is no sound
/// one once played back is no failure: its definitions are as unreadable to
/// the program's connection.
BackupResult playBackJournal(const QString& path);

/// A definition that makes code run inside a database.
struct CodeObject {
    QString type; ///< "trigger", "view" or "virtual table"
    QString name;
};
/// The triggers, views and virtual tables of the database `path` (read as
/// tableNames reads it) that a database built from `schemaScript` does not
/// have in the same words, in the order they were made; nothing when its
/// definitions cannot be read.
std::optional<QList<CodeObject>> foreignCode(const QString& path, const QString& schemaScript);
/// The same for a database image held in memory.
std::optional<QList<CodeObject>> foreignCode(const QByteArray& image, const QString& schemaScript);

/// Replaces the database of the open connection `trans` with the database in
/// `sourceFile`, through the backup API into the connection itself: other
/// statements of the run go on with the same connection afterwards. The
/// connection's open transaction is rolled back first (the copy needs the
/// connection idle, and whatever it held is replaced anyway). The replacement
/// is one write transaction of the data file, so a failure or a crash leaves
/// the old database. Refuses a source that is the connection's own file.
BackupResult restoreDatabase(Transaction& trans, const QString& sourceFile);

} // namespace sql
