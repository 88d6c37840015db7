#include "platform/sql/backup.h"

#include "platform/sql/transaction.h"
#include "tests/platform/sql/sql_test_file.h"
#include "tests/support/database_file.h"

#include <QDir>
#include <QFile>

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

TEST_F(Backup, CheckAcceptsOnlyASoundDatabaseWithTheNamedTables) {
    const QByteArray db = fileBytes(m_path);
    putFileBytes(path("text.wbp"), "鹿鸣簿记数据\n" + QByteArray(5000, 'x'));
    putFileBytes(path("empty.wbp"), "");
    // Cut at a page boundary, so that the file still looks like pages of a database.
    const qsizetype pageSize = (static_cast<unsigned char>(db[16]) << 8) | static_cast<unsigned char>(db[17]);
    ASSERT_GE(db.size(), 2 * pageSize);
    putFileBytes(path("truncated.wbp"), db.left(db.size() - pageSize));
    putFileBytes(path("good.wbp"), db);
    const struct {
        QString file;
        QStringList tables;
        bool ok;
        const char* error;
    } cases[] = {
        {path("good.wbp"), {"Item"}, true, ""},
        {path("good.wbp"), {"item", "ITEM"}, true, ""},
        {path("good.wbp"), {"Item", "Sale"}, false, "no such table: Sale"},
        {path("text.wbp"), {"Item"}, false, "not a database"},
        {path("empty.wbp"), {"Item"}, false, "no such table"},
        {path("truncated.wbp"), {"Item"}, false, "malformed"},
        {path("missing.wbp"), {"Item"}, false, "no such file"},
    };
    for (const auto& c : cases) {
        const sql::BackupResult result = sql::checkDatabaseFile(c.file, c.tables);
        EXPECT_EQ(result.ok, c.ok) << c.file.toStdString() << ": " << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.error))) << result.error.toStdString();
    }
    EXPECT_EQ(fileBytes(path("good.wbp")), db) << "checking changes nothing";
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

} // namespace
