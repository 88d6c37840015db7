#include "platform/sql/backup.h"

#include "platform/sql/transaction.h"
#include "tests/platform/sql/sql_test_file.h"
#include "tests/support/database_file.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

/// Writes `text` whole into the file `path`; false when it cannot.
bool writeText(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    return ::close(fd) == 0 && written;
}

/// Runs `run` in a child process that finds a file system of its own of
/// `kilobytes` in memory at `folder`: a disk that fills up, mounted where only
/// the child sees it and gone with the child. Answers what `run` answered, or
/// nothing when no such file system can be made on this machine.
std::optional<QByteArray> onASmallDisk(const QString& folder, int kilobytes,
                                       const std::function<QByteArray()>& run) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return QByteArray("<no pipe>");
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Root mounts in a mount namespace of the child's; another user in a
        // user namespace where it is root.
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/setgroups", "deny") ||
                !writeText("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
                !writeText("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
                ::_exit(77);
        }
        // Nothing mounted here reaches the parent's mounts.
        const QByteArray size = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size.constData()) != 0)
            ::_exit(77);
        const QByteArray answer = run();
        const bool sent = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray answer;
    char piece[4096];
    for (ssize_t n; (n = ::read(channel[0], piece, sizeof piece)) != 0;) {
        if (n > 0)
            answer.append(piece, n);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return std::nullopt;
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return answer + "<the child ended with status " + QByteArray::number(status) + ">";
    return answer;
}

// A journal that a full disk keeps from being played back whole is a failure
// of the machine, not of the database: the playback fails with SQLite's text,
// and the caller knows that the database could not be judged.
TEST_F(Backup, APlaybackThatFillsTheDiskFails) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(m_path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO Item(Name, Data) SELECT 'blob', randomblob(1000) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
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

} // namespace
