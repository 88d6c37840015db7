#include "platform/sql/backup.h"

#include "platform/os/fileio.h"
#include "platform/sql/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>

#include <unistd.h>

namespace sql {

namespace {

// How long a copy waits for a lock that another connection holds.
constexpr int kBusyMs = 3000;
constexpr int kRetryPauseMs = 10;

BackupResult failure(const QString& text) {
    return {false, text};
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
    /// Runs a fixed statement (no values of any kind go into it).
    bool run(const char* statement) {
        return sqlite3_exec(m_db, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    /// The first column of every row of a fixed statement; false on an error.
    bool column(const char* statement, QStringList& out) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, statement, -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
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

QString databaseError(const QString& path, const QString& text) {
    return QStringLiteral("%1: %2").arg(path, text);
}

/// The backup written page by page into the file `path` (empty and its own).
BackupResult copyIntoFile(Connection& source, const QString& path) {
    Connection copy(path, SQLITE_OPEN_READWRITE);
    if (!copy.isOpen())
        return failure(databaseError(path, copy.error()));
    // The copy is nobody's database until it is whole, synced and renamed into
    // place: it needs neither a journal nor syncs of its own.
    if (!copy.run("PRAGMA journal_mode=OFF") || !copy.run("PRAGMA synchronous=OFF") ||
        !copy.run("PRAGMA locking_mode=EXCLUSIVE"))
        return failure(databaseError(path, copy.error()));
    if (BackupResult copied = copyDatabase(source.handle(), copy.handle()); !copied)
        return copied;
    if (!copy.close())
        return failure(databaseError(path, QStringLiteral("cannot close the copy")));
    return {true, {}};
}

/// The backup made in memory and written into `file` in one go: one write
/// instead of one per page.
BackupResult copyThroughMemory(Connection& source, const QString& sourcePath, QFile& file) {
    // A memdb database without a leading '/' is private to its connection.
    Connection image(QStringLiteral("file:korvane-backup?vfs=memdb"),
                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
    if (!image.isOpen())
        return failure(image.error());
    // Room for the whole copy from the start, so that it is not moved as it grows.
    const qint64 room = std::max<qint64>(QFileInfo(sourcePath).size(), 4096);
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(room)));
    if (!buffer ||
        sqlite3_deserialize(image.handle(), "main", buffer, 0, room,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        return failure(image.error());
    if (BackupResult copied = copyDatabase(source.handle(), image.handle()); !copied)
        return copied;
    sqlite3_int64 size = 0;
    const unsigned char* bytes = sqlite3_serialize(image.handle(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (!bytes)
        return failure(QStringLiteral("cannot read the copy back from memory"));
    if (file.write(reinterpret_cast<const char*>(bytes), size) != size || !file.flush())
        return failure(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    return {true, {}};
}

} // namespace

BackupResult copyDatabase(sqlite3* source, sqlite3* target, int pagesPerStep) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        return failure(QString::fromUtf8(sqlite3_errmsg(target)));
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
        return failure(text);
    }
    return {true, {}};
}

BackupResult backupDatabaseFile(const QString& databaseFile, const QString& targetPath,
                                qint64 inMemoryLimit) {
    if (targetPath.isEmpty())
        return failure(QStringLiteral("no backup file name"));
    if (os::SameFile(databaseFile, targetPath))
        return failure(QStringLiteral("%1 is the database file itself").arg(targetPath));
    const QFileInfo target(targetPath);
    if (target.isDir())
        return failure(QStringLiteral("%1 is a folder").arg(targetPath));
    if (!target.absoluteDir().exists())
        return failure(QStringLiteral("%1: the folder does not exist").arg(targetPath));

    // Only the backup writes copies of this target; what an interrupted one
    // left is of no use.
    os::removeLeftoverCopies(targetPath);
    // QTemporaryFile creates the file for its owner only (0600), and SQLite
    // keeps the mode of a file that exists.
    QTemporaryFile temp(os::temporaryCopyTemplate(targetPath));
    if (!temp.open())
        return failure(
            QStringLiteral("%1: cannot create a temporary file: %2").arg(targetPath, temp.errorString()));

    Connection source(databaseFile, SQLITE_OPEN_READONLY);
    if (!source.isOpen())
        return failure(databaseError(databaseFile, source.error()));
    // Pages read through a memory map need no copy out of the kernel.
    (void)source.run("PRAGMA mmap_size=1073741824");
    const BackupResult written = QFileInfo(databaseFile).size() <= inMemoryLimit
                                     ? copyThroughMemory(source, databaseFile, temp)
                                     : copyIntoFile(source, temp.fileName());
    if (!written)
        return failure(databaseError(databaseFile, written.error));
    source.close();

    if (::fsync(temp.handle()) != 0)
        return failure(QStringLiteral("%1: cannot flush to disk").arg(temp.fileName()));
    temp.close();
    if (const os::WriteResult moved = os::moveOver(temp.fileName(), targetPath); !moved)
        return failure(moved.error);
    temp.setAutoRemove(false);
    return {true, {}};
}

BackupResult checkDatabaseFile(const QString& path, const QStringList& tables) {
    if (!QFileInfo(path).isFile())
        return failure(QStringLiteral("%1: no such file").arg(path));
    Connection db(path, SQLITE_OPEN_READONLY);
    if (!db.isOpen())
        return failure(databaseError(path, db.error()));
    QStringList check;
    if (!db.column("PRAGMA quick_check", check))
        return failure(databaseError(path, db.error()));
    if (check != QStringList{QStringLiteral("ok")})
        return failure(databaseError(path, QStringLiteral("database disk image is malformed (%1)")
                                               .arg(check.mid(0, 3).join(QStringLiteral("; ")))));
    QStringList present;
    if (!db.column("SELECT name FROM sqlite_master WHERE type = 'table'", present))
        return failure(databaseError(path, db.error()));
    QSet<QString> names;
    for (const QString& name : present)
        names.insert(name.toLower());
    QStringList missing;
    for (const QString& table : tables) {
        if (!names.contains(table.toLower()))
            missing << table;
    }
    if (!missing.isEmpty())
        return failure(
            databaseError(path, QStringLiteral("no such table: %1").arg(missing.join(QStringLiteral(", ")))));
    return {true, {}};
}

BackupResult restoreDatabase(Transaction& trans, const QString& sourceFile) {
    if (!trans.isConnected())
        return failure(QStringLiteral("The transaction is not connected."));
    if (os::SameFile(sourceFile, trans.fileName()))
        return failure(QStringLiteral("%1 is the database file itself").arg(sourceFile));
    Connection source(sourceFile, SQLITE_OPEN_READONLY);
    if (!source.isOpen())
        return failure(databaseError(sourceFile, source.error()));
    // The backup refuses a destination with an open transaction.
    if (trans.Rollback() != 0)
        return failure(trans.SQLErrText);
    if (BackupResult copied = copyDatabase(source.handle(), trans.handle()); !copied)
        return failure(databaseError(trans.fileName(), copied.error));
    return {true, {}};
}

} // namespace sql
