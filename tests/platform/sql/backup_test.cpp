#include "platform/sql/backup.h"

#include "platform/sql/transaction.h"
#include "tests/platform/sql/sql_test_file.h"
#include "tests/support/database_file.h"
#include "tests/support/pipe_watchdog.h"
#include "tests/support/small_disk.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Backup : public SqlTestFile {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    /// The item names in a database file, as a fresh connection reads them.
    static QStringList names(const QString& file) {
        return firstColumnIn(file, QStringLiteral("SELECT Name FROM Item ORDER BY ID"));
    }

    static mode_t modeOf(const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
    /// The hidden files of the folder: temporary copies that were left behind.
    QStringList hiddenFiles() const {
        return QDir(m_dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    }
};

// Both ways of writing the copy: through memory (small databases) and page by
// page into the file.
const qint64 kLimits[] = {sql::kBackupInMemoryLimit, 0};

TEST_F(Backup, AWriteTransactionLeftOpenIsNotPartOfTheCopy) {
    for (const qint64 limit : kLimits) {
        Transaction t;
        connect(t);
        ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES('uncommitted')")), 0);
        const QString copy = path(QStringLiteral("copy%1.wbp").arg(limit));
        const sql::BackupResult result = sql::backupDatabaseFile(m_path, copy, limit);
        ASSERT_TRUE(result) << result.error.toStdString();
        EXPECT_EQ(names(copy), (QStringList{"pen", "ink"}));
        ASSERT_EQ(t.Rollback(), 0);
        EXPECT_EQ(fileBytes(copy).size(), fileBytes(m_path).size()) << limit;
    }
    Transaction t;
    connect(t);
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES('committed later')")), 0);
    ASSERT_TRUE(sql::backupDatabaseFile(m_path, path("before.wbp")));
    ASSERT_EQ(t.Commit(), 0);
    EXPECT_EQ(names(m_path), (QStringList{"pen", "ink", "committed later"}));
    EXPECT_EQ(names(path("before.wbp")), (QStringList{"pen", "ink"}));
}

TEST_F(Backup, TheCopyIsOwnerOnlyAndReplacesAnExistingFileWhole) {
    putFileBytes(path("copy.wbp"), "an older backup");
    ASSERT_TRUE(QFile::setPermissions(path("copy.wbp"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const sql::BackupResult result = sql::backupDatabaseFile(m_path, path("copy.wbp"));
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(modeOf(path("copy.wbp")), 0600u);
    EXPECT_EQ(names(path("copy.wbp")), (QStringList{"pen", "ink"}));
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(' ').toStdString();

    for (const qint64 limit : kLimits) {
        const QString copy = path(QStringLiteral("new%1.wbp").arg(limit));
        ASSERT_TRUE(sql::backupDatabaseFile(m_path, copy, limit));
        EXPECT_EQ(modeOf(copy), 0600u);
    }
}

TEST_F(Backup, AFailedCopyLeavesTheExistingFileAndNoTemporaryFile) {
    putFileBytes(path("copy.wbp"), "an older backup");
    putFileBytes(path("text.wdf"), QByteArray(8192, 'x'));
    const sql::BackupResult result = sql::backupDatabaseFile(path("text.wdf"), path("copy.wbp"));
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.error.contains("not a database")) << result.error.toStdString();
    EXPECT_EQ(fileBytes(path("copy.wbp")), "an older backup");
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(' ').toStdString();

    EXPECT_FALSE(sql::backupDatabaseFile(m_path, path("missing/copy.wbp")));
    EXPECT_FALSE(sql::backupDatabaseFile(m_path, m_dir.path()));
}

TEST_F(Backup, TheDatabaseFileItselfIsRefusedUnderAnyName) {
    const QByteArray before = fileBytes(m_path);
    ASSERT_EQ(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(path("link.wbp")).constData()),
              0);
    for (const QString& target : {m_path, path("./test.wdf"), path("link.wbp")}) {
        const sql::BackupResult result = sql::backupDatabaseFile(m_path, target);
        EXPECT_FALSE(result) << target.toStdString();
        EXPECT_EQ(fileBytes(m_path), before);
    }
    EXPECT_TRUE(hiddenFiles().isEmpty());
}

TEST_F(Backup, CopiesThatAnInterruptedBackupLeftAreRemoved) {
    putFileBytes(path(".copy.wbp.Ab12Cd"), "half a copy");
    putFileBytes(path(".other.wbp.Ab12Cd"), "another file's copy");
    ASSERT_TRUE(sql::backupDatabaseFile(m_path, path("copy.wbp")));
    EXPECT_EQ(hiddenFiles(), QStringList{".other.wbp.Ab12Cd"});
}

// The program's schema in small: a STRICT table with a check, an index, an
// AUTOINCREMENT counter and a delivered row.
const char kSchema[] = "CREATE TABLE Item (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " Name TEXT COLLATE NOCASE CHECK (length(Name) <= 5), Qty REAL) STRICT;"
                       "CREATE INDEX ItemName ON Item (Name);"
                       "CREATE TABLE Note (Text TEXT) STRICT;"
                       "INSERT INTO Item (ID, Name, Qty) VALUES (1, 'seed', 0);";

/// The definitions of a database file: type, name and text of each.
QStringList definitionsIn(const QString& file) {
    return firstColumnIn(file, QStringLiteral("SELECT type || ' ' || name || ': ' || coalesce(sql, '') "
                                              "FROM sqlite_master ORDER BY type, name"));
}

// Each candidate is rebuilt into a new file from the schema: only sound rows
// of the schema's tables and columns come over, anything else is refused with
// its cause.
TEST_F(Backup, ARebuildCopiesOnlyTheRowsThatTheSchemaAccepts) {
    const char* sound = "CREATE TABLE Item (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name, Qty, Extra);"
                        "CREATE TABLE Note (Text); CREATE TABLE Other (x);"
                        "INSERT INTO Item VALUES (2, 'pen', 1.5, 'x'), (5, 'INK', '3', 'y');"
                        "UPDATE sqlite_sequence SET seq = 9 WHERE name = 'Item';"
                        "INSERT INTO Note VALUES ('a note'); INSERT INTO Other VALUES (1);";
    const struct {
        const char* what;
        QByteArray candidate;
        sql::Refusal refusal;
        const char* table;
        const char* column;
    } cases[] = {
        {"sound, not STRICT, extra table and column", databaseFromScript(sound), sql::Refusal::None, "", ""},
        {"trigger",
         databaseFromScript("CREATE TABLE Item (ID INTEGER PRIMARY KEY, Name, Qty); CREATE TABLE Note (Text);"
                            "CREATE TRIGGER wipe AFTER INSERT ON Note BEGIN DELETE FROM Item; END;"),
         sql::Refusal::HoldsCode, "wipe", "trigger"},
        {"view in place of a table",
         databaseFromScript(
             "CREATE TABLE Item (ID INTEGER PRIMARY KEY, Name, Qty); CREATE VIEW Note AS SELECT 1 AS Text;"),
         sql::Refusal::HoldsCode, "Note", "view"},
        {"missing table", databaseFromScript("CREATE TABLE Item (ID INTEGER PRIMARY KEY, Name, Qty);"),
         sql::Refusal::MissingTable, "Note", ""},
        {"missing column",
         databaseFromScript("CREATE TABLE Item (ID INTEGER PRIMARY KEY, Name); CREATE TABLE Note (Text);"),
         sql::Refusal::MissingColumn, "Item", "Qty"},
        {"text in a number column",
         databaseFromScript("CREATE TABLE Item (ID INTEGER PRIMARY KEY, Name, Qty); CREATE TABLE Note (Text);"
                            "INSERT INTO Item VALUES (1, 'pen', 'many');"),
         sql::Refusal::ValueRefused, "Item", "Qty"},
        {"over-long text",
         databaseFromScript("CREATE TABLE Item (ID INTEGER PRIMARY KEY, Name, Qty); CREATE TABLE Note (Text);"
                            "INSERT INTO Item VALUES (1, 'fountain pen', 1);"),
         sql::Refusal::ValueRefused, "Item", "Name"},
        {"text as a row ID",
         databaseFromScript("CREATE TABLE Item (ID TEXT PRIMARY KEY, Name, Qty); CREATE TABLE Note (Text);"
                            "INSERT INTO Item VALUES ('one', 'pen', 1);"),
         sql::Refusal::ValueRefused, "Item", "ID"},
        {"no database", QByteArray(8192, 'x'), sql::Refusal::Damaged, "", ""},
        {"cut short", databaseFromScript(sound).left(4096), sql::Refusal::Damaged, "", ""},
    };
    const QString reference = path("reference.db");
    {
        putFileBytes(reference, {});
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(reference).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    for (const auto& c : cases) {
        const QString target = path(QStringLiteral("rebuilt-%1.db").arg(QString::fromUtf8(c.what)));
        const QString candidate = path(QStringLiteral("candidate-%1.db").arg(QString::fromUtf8(c.what)));
        putFileBytes(target, {});
        putFileBytes(candidate, c.candidate);
        const sql::RebuildResult result = sql::rebuildDatabase(candidate, QString::fromUtf8(kSchema), target);
        EXPECT_EQ(fileBytes(candidate), c.candidate) << c.what << ": the candidate is only read";
        EXPECT_EQ(result.refusal, c.refusal) << c.what << ": " << result.error.toStdString();
        EXPECT_EQ(result.table, QString::fromUtf8(c.table)) << c.what;
        EXPECT_EQ(result.column, QString::fromUtf8(c.column)) << c.what;
        if (c.refusal == sql::Refusal::Damaged) {
            EXPECT_FALSE(result.error.isEmpty()) << c.what;
        }
    }
    const QString rebuilt = path("rebuilt-sound, not STRICT, extra table and column.db");
    EXPECT_EQ(definitionsIn(rebuilt), definitionsIn(reference)) << "the schema's definitions only";
    EXPECT_EQ(
        firstColumnIn(rebuilt, QStringLiteral("SELECT ID || ' ' || Name || ' ' || typeof(Qty) FROM Item")),
        (QStringList{"2 pen real", "5 INK real"}));
    EXPECT_EQ(firstColumnIn(rebuilt, QStringLiteral("SELECT Text FROM Note")), QStringList{"a note"});
    EXPECT_EQ(firstColumnIn(rebuilt, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Item'")),
              QStringList{"9"})
        << "IDs the candidate handed out are not handed out again";
    EXPECT_FALSE(QFile::exists(rebuilt + QStringLiteral("-journal")));
}

TEST_F(Backup, TableNamesAreReadWithoutChangingTheFile) {
    const QByteArray before = fileBytes(m_path);
    // A journal beside it that a reader with locks would roll back.
    putFileBytes(m_path + QStringLiteral("-journal"), QByteArray(512, 'j'));
    EXPECT_EQ(sql::tableNames(m_path), (QStringList{"Item", "sqlite_sequence"}));
    EXPECT_EQ(sql::tableNames(before), (QStringList{"Item", "sqlite_sequence"}));
    EXPECT_EQ(fileBytes(m_path), before);
    EXPECT_EQ(fileBytes(m_path + QStringLiteral("-journal")), QByteArray(512, 'j'));
    QFile::remove(m_path + QStringLiteral("-journal"));
    putFileBytes(path("text.wbp"), QByteArray(8192, 'x'));
    EXPECT_FALSE(sql::tableNames(path("text.wbp")));
    EXPECT_FALSE(sql::tableNames(QByteArray(8192, 'x')));
    EXPECT_FALSE(sql::tableNames(path("missing.wbp")));
}

TEST_F(Backup, RestoreReplacesTheDatabaseUnderTheOpenConnection) {
    ASSERT_TRUE(sql::backupDatabaseFile(m_path, path("copy.wbp")));
    Transaction t;
    connect(t);
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES('later')")), 0);
    ASSERT_EQ(t.Commit(), 0);
    // An open transaction, as the connection nearly always has one.
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES('pending')")), 0);

    const sql::BackupResult result = sql::restoreDatabase(t, path("copy.wbp"));
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(names(m_path), (QStringList{"pen", "ink"}));
    long n = -1;
    ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT count(*) FROM Item"), {}, n), 0);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES('after')")), 0);
    ASSERT_EQ(t.Commit(), 0);
    EXPECT_EQ(names(m_path), (QStringList{"pen", "ink", "after"}));
    EXPECT_EQ(names(path("copy.wbp")), (QStringList{"pen", "ink"})) << "the source is not changed";
}

TEST_F(Backup, ARestoreThatFailsLeavesTheDatabaseAndTheConnection) {
    putFileBytes(path("text.wbp"), QByteArray(8192, 'x'));
    Transaction t;
    connect(t);
    for (const QString& source : {path("text.wbp"), path("missing.wbp"), m_path}) {
        EXPECT_FALSE(sql::restoreDatabase(t, source)) << source.toStdString();
        EXPECT_EQ(names(m_path), (QStringList{"pen", "ink"}));
        long n = -1;
        ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT count(*) FROM Item"), {}, n), 0);
        EXPECT_EQ(n, 2);
    }
}

/// Fills the test database with 2 MB of rows.
void growTo2MB(const QString& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO Item(Name, Data) SELECT 'blob', randomblob(1000) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A journal that a full disk keeps from being played back whole is a failure
// of the machine, not of the database: the playback fails with SQLite's text,
// and the caller knows that the database could not be judged.
TEST_F(Backup, APlaybackThatFillsTheDiskFails) {
    growTo2MB(m_path);
    // The database cut to its first page, and a journal that gives it back
    // its 2 MB of pages.
    const QByteArray before = fileBytes(m_path);
    const qsizetype pageSize = (uchar(before[16]) << 8) | uchar(before[17]);
    const QByteArray now = before.left(pageSize);
    const QByteArray journal = hotJournal(now, before);

    // Room for the journal, not for the pages it gives back as well.
    const QString disk = path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString file = disk + QStringLiteral("/test.wdf");
    const std::optional<QByteArray> answer =
        onASmallDisk(disk, static_cast<int>(journal.size() / 1024 + 512), [&] {
            QFile data(file);
            QFile beside(file + QStringLiteral("-journal"));
            if (!data.open(QIODevice::WriteOnly) || data.write(now) != now.size() || !data.flush() ||
                !beside.open(QIODevice::WriteOnly) || beside.write(journal) != journal.size() ||
                !beside.flush())
                return QByteArray("<cannot write the files>");
            data.close();
            beside.close();
            const sql::BackupResult played = sql::playBackJournal(file);
            return played ? QByteArray("played back") : played.error.toUtf8();
        });
    if (!answer)
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    EXPECT_EQ(answer->toStdString(), "database or disk is full");

    // With room the same journal is played back whole.
    const QString roomy = path("roomy.wdf");
    putFileBytes(roomy, now);
    putFileBytes(roomy + QStringLiteral("-journal"), journal);
    const sql::BackupResult played = sql::playBackJournal(roomy);
    EXPECT_TRUE(played) << played.error.toStdString();
    EXPECT_EQ(firstColumnIn(roomy, QStringLiteral("SELECT count(*) FROM Item")), QStringList{"2002"});
}

/// Every file in `folder`, hidden ones included, by name.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A backup to a disk that fills up (a full USB stick) names the file the user
// chose with the reason the system or the database gave: never the hidden
// copy, never the data file as if it were at fault. The stick keeps the older
// backup as it was and nothing else.
TEST_F(Backup, ABackupThatFillsTheDiskNamesTheChosenFileWithTheReason) {
    growTo2MB(m_path);
    const QString stick = path("stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    const QString target = stick + QStringLiteral("/copy.wbp");
    const QString cannotWrite =
        QStringLiteral("无法写入备份文件 ") + target + QStringLiteral("：磁盘空间不足（");
    const struct {
        const char* what;
        qint64 inMemoryLimit;
        QString reason;
    } cases[] = {
        {"through memory", sql::kBackupInMemoryLimit, QString::fromLocal8Bit(std::strerror(ENOSPC))},
        {"page by page", 0, QStringLiteral("database or disk is full")},
    };
    for (const auto& c : cases) {
        const std::optional<QByteArray> answer = onASmallDisk(stick, 256, [&] {
            putFileBytes(target, "an older backup");
            const sql::BackupResult result = sql::backupDatabaseFile(m_path, target, c.inMemoryLimit);
            return (result ? QStringLiteral("copied") : result.error).toUtf8() + '\n' +
                   filesIn(stick).join(u' ').toUtf8() + '\n' + fileBytes(target);
        });
        if (!answer)
            GTEST_SKIP() << "no file system of the test's own can be mounted here";
        const QList<QByteArray> lines = answer->split('\n');
        ASSERT_EQ(lines.size(), 3) << c.what << ": " << answer->toStdString();
        EXPECT_EQ(QString::fromUtf8(lines[0]), cannotWrite + c.reason + u'）') << c.what;
        EXPECT_EQ(lines[1], "copy.wbp") << c.what << ": nothing else is left on the stick";
        EXPECT_EQ(lines[2], "an older backup") << c.what;
    }
}

// The backup's refusals of a target, each naming what the user chose.
TEST_F(Backup, ATargetThatCannotBeWrittenIsNamedWithItsCause) {
    putFileBytes(path("a file"), "not a folder");
    const QString folder = path("folder.wbp");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString target;
        QString error;
    } cases[] = {
        {path("gone/copy.wbp"),
         QStringLiteral("备份文件 %1 所在的文件夹 %2 不存在").arg(path("gone/copy.wbp"), path("gone"))},
        {path("a file/copy.wbp"), QStringLiteral("%1 不是文件夹，不能在其中建立备份文件 %2")
                                      .arg(path("a file"), path("a file/copy.wbp"))},
        {folder, QStringLiteral("%1 是一个文件夹，不能用作备份文件").arg(folder)},
        {m_path, QStringLiteral("%1 就是正在使用的数据文件本身").arg(m_path)},
    };
    for (const auto& c : cases) {
        const sql::BackupResult result = sql::backupDatabaseFile(m_path, c.target);
        EXPECT_FALSE(result) << c.target.toStdString();
        EXPECT_EQ(result.error, c.error) << result.error.toStdString();
    }
}

// The note of the backup's copies beside the data file is only a help for
// cleaning up after a crash: a data disk that is full, or a note that is no
// file, does not keep the owner from a backup elsewhere, nor hold it up.
TEST_F(Backup, ABackupGoesOnWhenItsNoteBesideTheDataFileCannotBeWritten) {
    growTo2MB(m_path);
    const QString dataDisk = path("data");
    ASSERT_TRUE(QDir().mkpath(dataDisk));
    const QString target = path("copy.wbp");
    const QByteArray database = fileBytes(m_path);
    const std::optional<QByteArray> answer = onASmallDisk(dataDisk, 4096, [&] {
        const QString data = dataDisk + QStringLiteral("/test.wdf");
        putFileBytes(data, database);
        if (!fillAllBut(dataDisk, 0))
            return QByteArray("<cannot fill the disk>");
        const sql::BackupResult result = sql::backupDatabaseFile(data, target);
        return result ? QByteArray("copied") : result.error.toUtf8();
    });
    if (!answer)
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    EXPECT_EQ(answer->toStdString(), "copied");
    EXPECT_EQ(names(target).size(), 2002);

    // A pipe in place of the note.
    const QString note = path(".test.wdf.pending-copies");
    ASSERT_EQ(::mkfifo(QFile::encodeName(note).constData(), 0600), 0);
    PipeWatchdog watchdog({note});
    const sql::BackupResult result = sql::backupDatabaseFile(m_path, path("second.wbp"));
    EXPECT_FALSE(watchdog.stop()) << "the backup waited on the pipe";
    EXPECT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(names(path("second.wbp")).size(), 2002);
}

// A rebuild on a disk that fills up while the schema is written fails with
// the database's reason and leaves no journal beside the file it was given:
// the caller removes that file, and knows of nothing else.
TEST_F(Backup, ARebuildThatFillsTheDiskLeavesNothingButItsTarget) {
    const QString candidate = path("candidate.db");
    putFileBytes(candidate, databaseFromScript("CREATE TABLE Item (ID INTEGER PRIMARY KEY, Name, Qty);"
                                               "CREATE TABLE Note (Text);"
                                               "INSERT INTO Note VALUES ('a note');"));
    const QString disk = path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    for (qint64 room = 0; room <= 16384; room += 4096) {
        const std::optional<QByteArray> answer = onASmallDisk(disk, 256, [&] {
            const QString target = disk + QStringLiteral("/rebuilt.db");
            putFileBytes(target, {});
            if (!fillAllBut(disk, room))
                return QByteArray("<cannot fill the disk>");
            // A script that keeps a journal of its own while it runs, as the program's does.
            const QString script = QStringLiteral("PRAGMA journal_mode = DELETE; BEGIN; %1 COMMIT;")
                                       .arg(QString::fromUtf8(kSchema));
            const sql::RebuildResult result = sql::rebuildDatabase(candidate, script, target);
            return (result ? QStringLiteral("rebuilt") : result.error).toUtf8() + '\n' +
                   filesIn(disk).join(u' ').toUtf8();
        });
        if (!answer)
            GTEST_SKIP() << "no file system of the test's own can be mounted here";
        const QList<QByteArray> lines = answer->split('\n');
        ASSERT_EQ(lines.size(), 2) << room << ": " << answer->toStdString();
        EXPECT_EQ(lines[0], "database or disk is full") << room;
        EXPECT_EQ(lines[1], "filler rebuilt.db") << room;
    }

    // A disk that fills while the rows are copied, before the commit: the
    // failure names the table it stopped in and carries SQLite's text alone.
    const QString large = path("large.db");
    putFileBytes(large,
                 databaseFromScript("CREATE TABLE Item (ID INTEGER PRIMARY KEY, Name, Qty);"
                                    "CREATE TABLE Note (Text);"
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                    "WHERE i < 4000) INSERT INTO Note SELECT hex(randomblob(500)) FROM n;"));
    const std::optional<QByteArray> answer = onASmallDisk(disk, 1024, [&] {
        const QString target = disk + QStringLiteral("/rebuilt.db");
        putFileBytes(target, {});
        const sql::RebuildResult result = sql::rebuildDatabase(large, QString::fromUtf8(kSchema), target);
        return (result ? QStringLiteral("rebuilt") : result.table + u' ' + result.error).toUtf8() + '\n' +
               filesIn(disk).join(u' ').toUtf8();
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toStdString(), "Note database or disk is full\nrebuilt.db");
}

} // namespace
