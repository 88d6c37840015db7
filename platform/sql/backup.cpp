#include "platform/sql/backup.h"

#include "platform/os/fileio.h"
#include "platform/sql/failure_text.h"
#include "platform/sql/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace sql {

namespace {

// How long a copy waits for a lock that another connection holds.
constexpr int kBusyMs = 3000;
constexpr int kRetryPauseMs = 10;

BackupResult failure(const QString& text, int code = 0) {
    return {false, text, code};
}

/// A connection of the copy's own, closed when the scope ends.
class Connection {
public:
    Connection(const QString& path, int flags) {
        m_rc =
            sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (m_db) {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_busy_timeout(m_db, kBusyMs);
        }
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_rc == SQLITE_OK && m_db; }
    sqlite3* handle() const { return m_db; }
    QString error() const {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(m_rc));
    }
    /// The result code of the last failure (extended).
    int code() const { return m_db ? sqlite3_extended_errcode(m_db) : m_rc; }
    /// Runs a fixed statement (no values of any kind go into it).
    bool run(const char* statement) { return runOn(m_db, statement); }
    static bool runOn(sqlite3* db, const char* statement) {
        return sqlite3_exec(db, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    /// Closes the connection; false when SQLite could not close it cleanly.
    bool close() {
        const bool ok = !m_db || sqlite3_close(m_db) == SQLITE_OK;
        m_db = nullptr;
        return ok;
    }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_OK;
};

/// Whether a failure of the copy with `code` lies with the file being written
/// (no room, no rights, a write error) rather than with the database read.
bool writeSide(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOLFS:
        return true;
    case SQLITE_IOERR:
        return code != SQLITE_IOERR_READ && code != SQLITE_IOERR_SHORT_READ;
    default:
        return false;
    }
}

/// What a backup to `target` says when the disk did not take it.
BackupResult cannotWrite(const QString& target, const QString& reason) {
    return failure(QStringLiteral("无法写入备份文件 %1：%2").arg(target, reason));
}

/// What a backup says when the copy of the database in `databaseFile` into
/// `target` failed with SQLite's `text` and `code`: of the file whose side it
/// is on.
BackupResult copyFailed(const QString& databaseFile, const QString& target, const QString& text, int code) {
    if (writeSide(code))
        return cannotWrite(target, failureText(text, code));
    return failure(QStringLiteral("读取数据文件 %1 时出错：%2").arg(databaseFile, failureText(text, code)),
                   code);
}

/// The backup written page by page into the file `path` (empty and its own).
BackupResult copyIntoFile(Connection& source, const QString& databaseFile, const QString& path,
                          const QString& target) {
    Connection copy(path, SQLITE_OPEN_READWRITE);
    if (!copy.isOpen())
        return cannotWrite(target, failureText(copy.error(), copy.code()));
    // The copy is nobody's database until it is whole, synced and renamed into
    // place: it needs neither a journal nor syncs of its own.
    if (!copy.run("PRAGMA journal_mode=OFF") || !copy.run("PRAGMA synchronous=OFF") ||
        !copy.run("PRAGMA locking_mode=EXCLUSIVE"))
        return cannotWrite(target, failureText(copy.error(), copy.code()));
    if (BackupResult copied = copyDatabase(source.handle(), copy.handle()); !copied)
        return copyFailed(databaseFile, target, copied.error, copied.code);
    if (!copy.close())
        return cannotWrite(target, QStringLiteral("无法关闭复制的数据库"));
    return {true, {}};
}

/// The backup made in memory and written into `file` in one go: one write
/// instead of one per page.
BackupResult copyThroughMemory(Connection& source, const QString& databaseFile, os::TemporaryCopy& file,
                               const QString& target) {
    // A memdb database without a leading '/' is private to its connection.
    Connection image(QStringLiteral("file:korvane-backup?vfs=memdb"),
                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
    const BackupResult noMemory = failure(failureText(QString(), SQLITE_NOMEM), SQLITE_NOMEM);
    if (!image.isOpen())
        return noMemory;
    // Room for the whole copy from the start, so that it is not moved as it grows.
    const qint64 room = std::max<qint64>(QFileInfo(databaseFile).size(), 4096);
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(room)));
    if (!buffer ||
        sqlite3_deserialize(image.handle(), "main", buffer, 0, room,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        return noMemory;
    if (BackupResult copied = copyDatabase(source.handle(), image.handle()); !copied)
        return copyFailed(databaseFile, target, copied.error, copied.code);
    sqlite3_int64 size = 0;
    const unsigned char* bytes = sqlite3_serialize(image.handle(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (!bytes)
        return noMemory;
    if (!file.write(reinterpret_cast<const char*>(bytes), size))
        return cannotWrite(target, file.error());
    return {true, {}};
}

/// The folder a backup to `targetPath` is written in.
QString folderOf(const QString& targetPath) {
    return QFileInfo(targetPath).absolutePath();
}

/// The backup proper: written into a hidden temporary file beside the target,
/// synced and renamed over the target once whole. Failures name the target
/// the user chose, or the data file when it could not be read; never the
/// hidden copy.
BackupResult writeBackup(const QString& databaseFile, const QString& targetPath, qint64 inMemoryLimit) {
    // The copy is made for its owner only (0600), and SQLite keeps the mode of
    // a file that exists.
    os::TemporaryCopy temp(targetPath);
    if (!temp.isOpen())
        return failure(
            QStringLiteral("无法在文件夹 %1 中建立备份文件：%2").arg(folderOf(targetPath), temp.error()));

    Connection source(databaseFile, SQLITE_OPEN_READONLY);
    if (!source.isOpen())
        return failure(QStringLiteral("无法读取数据文件 %1：%2")
                           .arg(databaseFile, failureText(source.error(), source.code())),
                       source.code());
    // Pages read through a memory map need no copy out of the kernel.
    (void)source.run("PRAGMA mmap_size=1073741824");
    const BackupResult written = QFileInfo(databaseFile).size() <= inMemoryLimit
                                     ? copyThroughMemory(source, databaseFile, temp, targetPath)
                                     : copyIntoFile(source, databaseFile, temp.fileName(), targetPath);
    if (!written)
        return written;
    source.close();

    if (!temp.sync() || !temp.close())
        return cannotWrite(targetPath, temp.error());
    if (const os::WriteResult moved = temp.moveTo(targetPath); !moved)
        return failure(moved.error);
    return {true, {}};
}

/// One prepared statement of a connection, finalized when the scope ends.
/// Values are bound, never written into the text.
class Statement {
public:
    Statement(sqlite3* db, const QString& text) : m_db(db) {
        const QByteArray utf8 = text.toUtf8();
        m_ok = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr) ==
               SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int at, const QString& text) {
        m_bound.push_back(text.toUtf8());
        sqlite3_bind_text(m_stmt, at, m_bound.back().constData(), static_cast<int>(m_bound.back().size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int at, sqlite3_int64 value) {
        sqlite3_bind_int64(m_stmt, at, value);
        return *this;
    }
    /// SQLITE_ROW, SQLITE_DONE or the error.
    int step() { return m_ok ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    /// Runs it to its end; false on an error.
    bool run() {
        int rc;
        while ((rc = step()) == SQLITE_ROW) {
        }
        return rc == SQLITE_DONE;
    }
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)));
    }
    sqlite3_int64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    /// The first column of every row; nothing on an error.
    std::optional<QStringList> column() {
        QStringList out;
        int rc;
        while ((rc = step()) == SQLITE_ROW)
            out << text(0);
        if (rc != SQLITE_DONE)
            return std::nullopt;
        return out;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
    QList<QByteArray> m_bound;
};

/// An identifier of the program's own schema, quoted for a statement.
QString quoted(QString identifier) {
    return QLatin1Char('"') + identifier.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

RebuildResult refusal(Refusal why, const QString& table = {}, const QString& column = {},
                      const QString& error = {}) {
    return {why, table, column, error};
}

/// Lets `db` read the image `bytes` as the database `schema` without copying
/// it and without ever writing to it; the bytes must outlive the connection.
bool deserializeReadOnly(sqlite3* db, const char* schema, const QByteArray& bytes) {
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    return sqlite3_deserialize(db, schema, data, bytes.size(), bytes.size(), SQLITE_DESERIALIZE_READONLY) ==
           SQLITE_OK;
}

/// The URI that opens the database file `path` read only and immutable: no
/// lock is taken and no journal is looked at or rolled back, so reading
/// changes nothing whatever state the file is in.
QString readOnlyUri(const QString& path) {
    return QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()) +
           QStringLiteral("?mode=ro&immutable=1");
}

/// The table names of the connection's main database, nothing on an error.
std::optional<QStringList> mainTables(sqlite3* db) {
    return Statement(db, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table'")).column();
}

/// A table of the program's schema: its name and columns, in the schema's words.
struct SchemaTable {
    QString name;
    QStringList columns;
    QString rowidColumn; // the INTEGER PRIMARY KEY column, if any
    bool autoincrement = false;
};

std::optional<QList<SchemaTable>> schemaTables(sqlite3* db) {
    Statement tables(db, QStringLiteral("SELECT name, sql LIKE '%AUTOINCREMENT%' FROM main.sqlite_master "
                                        "WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                        "ORDER BY rowid"));
    QList<SchemaTable> out;
    int rc;
    while ((rc = tables.step()) == SQLITE_ROW)
        out.append({tables.text(0), {}, {}, tables.integer(1) != 0});
    if (rc != SQLITE_DONE)
        return std::nullopt;
    for (SchemaTable& t : out) {
        Statement columns(db,
                          QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info(?1, 'main') "
                                         "ORDER BY cid"));
        columns.bind(1, t.name);
        while ((rc = columns.step()) == SQLITE_ROW) {
            t.columns << columns.text(0);
            if (columns.integer(2) == 1 && columns.text(1) == QLatin1String("INTEGER"))
                t.rowidColumn = columns.text(0);
        }
        if (rc != SQLITE_DONE || t.columns.isEmpty())
            return std::nullopt;
    }
    return out;
}

/// The column of `table` that SQLite's text about a refused row names: the
/// earliest whole word of the text that is one of its columns; a type
/// mismatch of the row ID names no column and means the row ID's.
QString refusedColumn(const SchemaTable& table, const QString& error, int code) {
    QString found;
    qsizetype at = -1;
    for (const QString& column : table.columns) {
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(column)),
                                      QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = word.match(error);
        if (match.hasMatch() && (at < 0 || match.capturedStart() < at)) {
            at = match.capturedStart();
            found = column;
        }
    }
    if (found.isEmpty() && (code & 0xff) == SQLITE_MISMATCH)
        found = table.rowidColumn;
    return found;
}

// The triggers, views and virtual tables of the attached database "candidate"
// that the main database does not have in the same words.
const char kForeignCode[] =
    "SELECT iif(c.type = 'table', 'virtual table', c.type), c.name FROM candidate.sqlite_master c "
    "WHERE (c.type IN ('trigger', 'view') OR (c.type = 'table' AND c.sql LIKE 'CREATE VIRTUAL TABLE%')) "
    "AND NOT EXISTS (SELECT 1 FROM main.sqlite_master s "
    "WHERE s.type = c.type AND s.name = c.name AND s.sql IS c.sql) "
    "ORDER BY c.rowid";

std::optional<QList<CodeObject>> attachedForeignCode(sqlite3* db) {
    Statement code(db, QString::fromLatin1(kForeignCode));
    QList<CodeObject> out;
    int rc;
    while ((rc = code.step()) == SQLITE_ROW)
        out.append({code.text(0), code.text(1)});
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

/// Whether SQLite's code means the file itself is no sound database.
bool damagedCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

/// The first index of the candidate that sorts by a collation this connection
/// does not have: the quick check cannot read it. Nothing when there is none.
std::optional<RebuildResult> unknownCollation(sqlite3* db) {
    Statement index(db, QStringLiteral("SELECT i.name, x.coll FROM candidate.sqlite_master i, "
                                       "pragma_index_xinfo(i.name, 'candidate') x "
                                       "WHERE i.type = 'index' AND x.coll IS NOT NULL "
                                       "AND NOT EXISTS (SELECT 1 FROM pragma_collation_list k "
                                       "WHERE k.name = x.coll COLLATE NOCASE) "
                                       "ORDER BY i.rowid LIMIT 1"));
    if (index.step() == SQLITE_ROW)
        return refusal(Refusal::Uncheckable, index.text(0), index.text(1),
                       QStringLiteral("no such collation sequence: %1").arg(index.text(1)));
    return std::nullopt;
}

/// Whether a line of the quick check is about the candidate's own rules for
/// values (its CHECK, NOT NULL and STRICT types) rather than its structure:
/// the schema's rules judge the values when they are copied.
bool ruleLine(const QString& line) {
    static const QRegularExpression rule(
        QStringLiteral(R"(^(CHECK constraint failed in \S+|NULL value in \S+|non-\S+ value in \S+)$)"));
    return rule.match(line).hasMatch();
}

/// Why the attached database "candidate" cannot give the rows of `tables`,
/// or nothing when it can.
std::optional<RebuildResult> candidateProblem(sqlite3* db, const QList<SchemaTable>& tables) {
    const auto unreadable = [db] {
        const int code = sqlite3_extended_errcode(db);
        return refusal(damagedCode(code) ? Refusal::Damaged : Refusal::Uncheckable, {}, {},
                       QString::fromUtf8(sqlite3_errmsg(db)));
    };
    // Reading the definitions parses them: a file whose definitions do not
    // parse is damaged.
    const std::optional<QList<CodeObject>> code = attachedForeignCode(db);
    if (!code)
        return unreadable();
    if (!code->isEmpty())
        return refusal(Refusal::HoldsCode, code->front().name, code->front().type);

    if (std::optional<RebuildResult> collation = unknownCollation(db))
        return collation;
    // The candidate's own CHECK expressions are not run: they are not the
    // program's, and the schema's checks judge every row that is copied.
    Connection::runOn(db, "PRAGMA ignore_check_constraints = ON");
    const std::optional<QStringList> check =
        Statement(db, QStringLiteral("PRAGMA candidate.quick_check")).column();
    const RebuildResult checkFailed = unreadable();
    if (!Connection::runOn(db, "PRAGMA ignore_check_constraints = OFF"))
        return refusal(Refusal::Failed, {}, {}, QString::fromUtf8(sqlite3_errmsg(db)));
    if (!check)
        return checkFailed;
    // A row may hold several findings, one a line, under a line that names
    // the database.
    QStringList damage;
    for (const QString& row : *check) {
        for (const QString& line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database ")) &&
                !ruleLine(line))
                damage << line;
        }
    }
    // The first few findings are enough to tell what is wrong.
    if (!damage.isEmpty())
        return refusal(Refusal::Damaged, {}, {}, damage.mid(0, 3).join(QStringLiteral("; ")));

    for (const SchemaTable& t : tables) {
        Statement present(db, QStringLiteral("SELECT count(*) FROM candidate.sqlite_master "
                                             "WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
        present.bind(1, t.name);
        if (present.step() != SQLITE_ROW)
            return unreadable();
        if (present.integer(0) == 0)
            return refusal(Refusal::MissingTable, t.name);
        Statement columns(db, QStringLiteral("SELECT lower(name) FROM pragma_table_info(?1, 'candidate')"));
        columns.bind(1, t.name);
        const std::optional<QStringList> names = columns.column();
        if (!names)
            return unreadable();
        for (const QString& column : t.columns) {
            if (!names->contains(column.toLower()))
                return refusal(Refusal::MissingColumn, t.name, column);
        }
    }
    return std::nullopt;
}

/// Moves the candidate's AUTOINCREMENT counter of `table` into the new
/// database where it is ahead of what the copied rows set, unless no use of
/// the program can have reached it.
bool keepCounter(sqlite3* db, const QString& table) {
    Statement seq(db, QStringLiteral("SELECT seq FROM candidate.sqlite_sequence "
                                     "WHERE name = ?1 COLLATE NOCASE AND typeof(seq) = 'integer'"));
    seq.bind(1, table);
    const int rc = seq.step();
    if (rc == SQLITE_DONE)
        return true;
    if (rc != SQLITE_ROW)
        return false;
    const sqlite3_int64 value = seq.integer(0);
    // The copied rows have set the counter to the table's largest ID.
    if (value > kLargestRestoredCounter)
        return true;
    return Statement(db,
                     QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 "
                                    "WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ?1)"))
               .bind(1, table)
               .bind(2, value)
               .run() &&
           Statement(db,
                     QStringLiteral("UPDATE main.sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2"))
               .bind(1, table)
               .bind(2, value)
               .run();
}

/// The table names of a database opened on `db` (read only), nothing on an error.
std::optional<QStringList> tablesOf(Connection& db) {
    if (!db.isOpen())
        return std::nullopt;
    return mainTables(db.handle());
}
} // namespace

BackupResult copyDatabase(sqlite3* source, sqlite3* target, int pagesPerStep) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        return failure(QString::fromUtf8(sqlite3_errmsg(target)), sqlite3_extended_errcode(target));
    QElapsedTimer waited;
    waited.start();
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_OK)
            continue;
        const int primary = rc & 0xff;
        if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && waited.elapsed() < kBusyMs) {
            sqlite3_sleep(kRetryPauseMs);
            continue;
        }
        break;
    }
    // finish() rolls the target back unless the copy is complete, and answers
    // the error of the failed step.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = finished != SQLITE_OK ? finished : rc;
        QString text = QString::fromUtf8(sqlite3_errmsg(target));
        if (text.isEmpty() || text == QLatin1String("not an error"))
            text = QString::fromUtf8(sqlite3_errstr(code));
        return failure(text, code);
    }
    return {true, {}};
}

BackupResult backupDatabaseFile(const QString& databaseFile, const QString& targetPath,
                                qint64 inMemoryLimit) {
    if (targetPath.isEmpty())
        return failure(QStringLiteral("没有指定备份文件"));
    if (os::SameFile(databaseFile, targetPath))
        return failure(QStringLiteral("%1 就是正在使用的数据文件本身").arg(targetPath));
    const QFileInfo target(targetPath);
    if (target.isDir())
        return failure(QStringLiteral("%1 是一个文件夹，不能用作备份文件").arg(targetPath));
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return failure(
            QStringLiteral("备份文件 %1 所在的文件夹 %2 不存在").arg(targetPath, folder.filePath()));
    if (!folder.isDir())
        return failure(
            QStringLiteral("%1 不是文件夹，不能在其中建立备份文件 %2").arg(folder.filePath(), targetPath));

    // Only the backup writes copies of its targets; what an interrupted one
    // left, here or beside an earlier target, is of no use. The target is
    // noted beside the database first, so that the next start or backup finds
    // what a crash of this one leaves. A note that cannot be written (the data
    // file's disk full or read-only) does not stop the backup, when a backup
    // is needed most: a copy that a crash then leaves stays, hidden and its
    // owner's alone, until the next backup to the same target removes it.
    os::removeNotedCopies(databaseFile);
    os::removeLeftoverCopies(targetPath);
    (void)os::noteCopiesOf(databaseFile, targetPath);
    const BackupResult written = writeBackup(databaseFile, targetPath, inMemoryLimit);
    os::removeNotedCopies(databaseFile);
    return written;
}

BackupResult restoreDatabase(Transaction& trans, const QString& sourceFile) {
    if (!trans.isConnected())
        return failure(QStringLiteral("没有连接数据文件"));
    if (os::SameFile(sourceFile, trans.fileName()))
        return failure(QStringLiteral("%1 就是正在使用的数据文件本身").arg(sourceFile));
    Connection source(sourceFile, SQLITE_OPEN_READONLY);
    if (!source.isOpen())
        return failure(source.error(), source.code());
    // The backup refuses a destination with an open transaction.
    if (trans.Rollback() != 0)
        return failure(trans.SQLErrText, static_cast<int>(trans.SQLDBCode));
    return copyDatabase(source.handle(), trans.handle());
}

} // namespace sql

namespace sql {

namespace {

/// rebuildDatabase's work, on a connection that is closed when it returns.
RebuildResult rebuildInto(const QString& candidate, const QString& schemaScript, const QString& target) {
    // URIs, so that the candidate is attached read only and immutable.
    Connection db(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
    // The target is a file of the caller's, which names it to the user as it
    // sees fit: a failure carries SQLite's own text alone.
    if (!db.isOpen())
        return refusal(Refusal::Failed, {}, {}, db.error());
    const auto failed = [&db] { return refusal(Refusal::Failed, {}, {}, db.error()); };
    sqlite3* h = db.handle();
    // Nothing that a candidate's definitions name may run with side effects.
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The script is a constant of the program, not built from data.
    if (sqlite3_exec(h, schemaScript.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed();
    if (!db.run("PRAGMA journal_mode=OFF") || !db.run("PRAGMA synchronous=OFF"))
        return failed();
    const std::optional<QList<SchemaTable>> tables = schemaTables(h);
    if (!tables)
        return failed();

    if (!Statement(h, QStringLiteral("ATTACH DATABASE ?1 AS candidate"))
             .bind(1, readOnlyUri(candidate))
             .run()) {
        // Attaching reads the file's first page.
        if (damagedCode(sqlite3_extended_errcode(h)))
            return refusal(Refusal::Damaged, {}, {}, QString::fromUtf8(sqlite3_errmsg(h)));
        return failed();
    }
    if (const std::optional<RebuildResult> problem = candidateProblem(h, *tables))
        return *problem;

    if (!db.run("BEGIN"))
        return failed();
    // The rows the script delivers give way to the candidate's.
    for (const SchemaTable& t : *tables) {
        if (!Statement(h, QStringLiteral("DELETE FROM main.%1").arg(quoted(t.name))).run())
            return failed();
    }
    if (mainTables(h).value_or(QStringList()).contains(QStringLiteral("sqlite_sequence")) &&
        !db.run("DELETE FROM main.sqlite_sequence"))
        return failed();
    for (const SchemaTable& t : *tables) {
        QStringList columns;
        for (const QString& c : t.columns)
            columns << quoted(c);
        const QString list = columns.join(QStringLiteral(", "));
        Statement copy(
            h,
            QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM candidate.%1").arg(quoted(t.name), list));
        if (!copy.run()) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(h));
            const int code = sqlite3_extended_errcode(h);
            const int primary = code & 0xff;
            if (primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG)
                return refusal(Refusal::ValueRefused, t.name, refusedColumn(t, error, code), error);
            if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
                return refusal(Refusal::Damaged, t.name, {}, error);
            return refusal(Refusal::Failed, t.name, {}, error);
        }
    }
    const std::optional<QStringList> candidateTables =
        Statement(h, QStringLiteral("SELECT name FROM candidate.sqlite_master WHERE type = 'table'"))
            .column();
    if (!candidateTables)
        return failed();
    if (candidateTables->contains(QStringLiteral("sqlite_sequence"))) {
        for (const SchemaTable& t : *tables) {
            if (t.autoincrement && !keepCounter(h, t.name))
                return failed();
        }
    }
    if (!db.run("COMMIT") || !db.run("DETACH DATABASE candidate"))
        return failed();
    if (!db.close())
        return refusal(Refusal::Failed, {}, {}, QStringLiteral("无法关闭恢复用的数据库"));
    return refusal(Refusal::None);
}

} // namespace

RebuildResult rebuildDatabase(const QString& candidate, const QString& schemaScript, const QString& target) {
    const RebuildResult result = rebuildInto(candidate, schemaScript, target);
    // A failure can leave the journal that the script or a rollback kept
    // beside the target; the target is nobody's database, and its journal
    // nobody's either.
    if (!result)
        QFile::remove(target + QStringLiteral("-journal"));
    return result;
}

std::optional<QStringList> tableNames(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    Connection db(readOnlyUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    return tablesOf(db);
}

BackupResult playBackJournal(const QString& path) {
    Connection db(path, SQLITE_OPEN_READWRITE);
    if (!db.isOpen())
        return failure(db.error(), db.code());
    if (!db.run("SELECT count(*) FROM sqlite_master") || !db.run("PRAGMA journal_mode=DELETE")) {
        // A failure of the machine (no room, no memory, a read or write
        // error) leaves it unplayed. Any other is the database's own: what is
        // no sound database once played back is none to the program's
        // connection either, which then cannot read its definitions.
        switch (sqlite3_extended_errcode(db.handle()) & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PERM:
        case SQLITE_NOLFS:
            return failure(db.error(), db.code());
        default:
            break;
        }
    }
    return {true, {}};
}

std::optional<QStringList> tableNames(const QByteArray& image) {
    Connection db(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE);
    if (!db.isOpen() || !deserializeReadOnly(db.handle(), "main", image))
        return std::nullopt;
    return tablesOf(db);
}

namespace {

/// A connection in memory holding the database `schemaScript` builds, with
/// nothing of an attached database allowed to run with side effects.
bool openSchema(Connection& db, const QString& schemaScript) {
    if (!db.isOpen())
        return false;
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The script is a constant of the program, not built from data.
    return sqlite3_exec(db.handle(), schemaScript.toUtf8().constData(), nullptr, nullptr, nullptr) ==
           SQLITE_OK;
}

} // namespace

std::optional<QList<CodeObject>> foreignCode(const QString& path, const QString& schemaScript) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    Connection db(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
    if (!openSchema(db, schemaScript))
        return std::nullopt;
    // Read only and immutable, as tableNames reads it: nothing of the file changes.
    if (!Statement(db.handle(), QStringLiteral("ATTACH DATABASE ?1 AS candidate"))
             .bind(1, readOnlyUri(path))
             .run())
        return std::nullopt;
    return attachedForeignCode(db.handle());
}

std::optional<QList<CodeObject>> foreignCode(const QByteArray& image, const QString& schemaScript) {
    Connection db(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE);
    if (!openSchema(db, schemaScript) || !db.run("ATTACH DATABASE ':memory:' AS candidate") ||
        !deserializeReadOnly(db.handle(), "candidate", image))
        return std::nullopt;
    return attachedForeignCode(db.handle());
}

} // namespace sql
