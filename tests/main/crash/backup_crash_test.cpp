// Crash tests of backup and restore. A child process runs the real command on
// a data file and is killed before a randomly chosen call that changes a file
// of its folder (counted by a preloaded library): the data file, the backup
// file, their temporary copies, SQLite's journal and the restore's private
// copy all lie there. After every kill:
// - the data file opens with every committed row: the rows it held, or after
//   a restore that got to its commit, exactly the backup's rows;
// - the backup file is whole (a sound database with the data file's rows) or
//   absent, or, when it replaced an older backup, that older file unchanged;
// - after the next start, no copy of either database is left anywhere the
//   command wrote: neither the restore's private copy beside the data file nor
//   the backup's hidden copy beside its target.
//
// KORVANE_BACKUP_CRASH_RUNS sets the number of kills of each command (30 by
// default) and KORVANE_BACKUP_CRASH_SEED repeats a run.
#include "app/datafile.h"
#include "app/schema.h"
#include "main/backup_restore.h"
#include "platform/sql/backup.h"
#include "platform/sql/transaction.h"
#include "tests/support/database_file.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ChildRun {
    bool killed = false;
    QString output;
};

class BackupCrash : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("dat")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("backups")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("tmp")));
        m_data = m_root.filePath(QStringLiteral("dat/korvane.wdf"));

        // The restore's source: a database of the program with other rows.
        FreshDatabase source;
        ASSERT_TRUE(source.isValid()) << source.error().toStdString();
        m_restored = fill(source.path(), QStringLiteral("restored-%1"), 150);
        m_source = m_root.filePath(QStringLiteral("backups/source.wbp"));
        ASSERT_TRUE(QFile::copy(source.path(), m_source));

        FreshDatabase data;
        ASSERT_TRUE(data.isValid()) << data.error().toStdString();
        m_committed = fill(data.path(), QStringLiteral("client-%1"), 400);
        ASSERT_TRUE(QFile::copy(data.path(), m_data));
        m_pristine = fileBytes(m_data);
        m_seed = qEnvironmentVariableIsSet("KORVANE_BACKUP_CRASH_SEED")
                     ? qEnvironmentVariableIntValue("KORVANE_BACKUP_CRASH_SEED")
                     : QRandomGenerator::global()->bounded(1 << 30);
        m_runs = qEnvironmentVariableIsSet("KORVANE_BACKUP_CRASH_RUNS")
                     ? qEnvironmentVariableIntValue("KORVANE_BACKUP_CRASH_RUNS")
                     : 30;
    }

    /// Commits `count` clients with long addresses (so the database spans many
    /// pages) and answers their names.
    static QStringList fill(const QString& file, const QString& pattern, int count) {
        Transaction t;
        t.DBParm = QStringLiteral("DATASOURCE='%1'").arg(file);
        EXPECT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
        QStringList names;
        for (int i = 1; i <= count; ++i) {
            names << pattern.arg(i);
            EXPECT_EQ(t.Execute(QStringLiteral("INSERT INTO Client (ID, Username, Address) VALUES (?, ?, ?)"),
                                {i, names.back(), QString(200, QChar(u'路' + i % 7))}),
                      0)
                << t.SQLErrText.toStdString();
        }
        EXPECT_EQ(t.Commit(), 0);
        t.Disconnect();
        return names;
    }

    /// The clients of a database file, read by a connection of its own (which
    /// rolls a hot journal back, as the next start does).
    static QStringList clientsIn(const QString& file) {
        return firstColumnIn(file, QStringLiteral("SELECT Username FROM Client ORDER BY ID"));
    }

    ChildRun runChild(const QString& mode, const QString& file, long killAt, const QString& countFile = {}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KORVANE_KILLPOINT));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        env.insert(QStringLiteral("KORVANE_KILL_DIR"), m_root.path());
        env.insert(QStringLiteral("KORVANE_KILL_AT"), QString::number(killAt));
        // The restore's private copy is made in the folder too, so its writes count.
        env.insert(QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("tmp")));
        if (!countFile.isEmpty())
            env.insert(QStringLiteral("KORVANE_KILL_COUNT_FILE"), countFile);
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(KORVANE_BACKUP_CHILD), {mode, m_data, file});
        ChildRun run;
        if (!child.waitForStarted() || !child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            run.output = QStringLiteral("<did not finish>");
            return run;
        }
        run.killed = child.exitStatus() == QProcess::CrashExit;
        run.output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        return run;
    }

    /// How many counted calls a whole run of the command makes.
    long countCalls(const QString& mode, const QString& file) {
        const QString countFile = m_root.filePath(QStringLiteral("count"));
        const ChildRun run = runChild(mode, file, 0, countFile);
        EXPECT_FALSE(run.killed);
        EXPECT_TRUE(run.output.contains(QStringLiteral("result 1"))) << run.output.toStdString();
        const long calls = QString::fromUtf8(fileBytes(countFile)).trimmed().toLong();
        QFile::remove(countFile);
        return calls;
    }

    /// What the next start does before it connects, on the data file of the
    /// run; its messages, if any, are answered and recorded.
    void nextStart() {
        MessageRecorder boxes;
        EXPECT_EQ(prepareDataFile(m_data, m_root.filePath(QStringLiteral("korvane.chc"))), 1)
            << boxes.texts().join('|').toStdString();
    }

    /// Every file under the folder, by its path inside it, hidden ones too,
    /// one a line. The data file's journal is SQLite's own: a killed write
    /// can leave it behind without its being hot, and SQLite removes it itself.
    std::string filesInFolder() const {
        QStringList out;
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(m_root.path()).relativeFilePath(it.next());
        out.removeAll(QStringLiteral("dat/korvane.wdf-journal"));
        return lines(out);
    }
    static std::string lines(QStringList files) {
        files.sort();
        return files.join(QLatin1Char('\n')).toStdString();
    }

    std::string where(int run, long killAt, const ChildRun& child) const {
        return QStringLiteral("seed %1, run %2, killed before call %3:\n%4")
            .arg(m_seed)
            .arg(run)
            .arg(killAt)
            .arg(child.output)
            .toStdString();
    }

    QTemporaryDir m_root;
    QString m_data;
    QString m_source;
    QByteArray m_pristine;
    QStringList m_committed;
    QStringList m_restored;
    int m_seed = 0;
    int m_runs = 30;
};

TEST_F(BackupCrash, AKilledBackupLeavesTheDataFileAndAWholeOrNoBackup) {
    const QString target = m_root.filePath(QStringLiteral("backups/copy.wbp"));
    // The copy is made in memory and written in one go: few calls, each a state.
    const long calls = countCalls(QStringLiteral("backup"), target);
    ASSERT_GE(calls, 5);
    ASSERT_EQ(clientsIn(target), m_committed);
    QRandomGenerator random(static_cast<quint32>(m_seed));
    for (int run = 1; run <= m_runs; ++run) {
        // Every other run replaces an older backup, the others write a new file.
        const bool replacing = run % 2 == 0;
        QFile::remove(target);
        if (replacing) {
            ASSERT_TRUE(QFile::copy(m_source, target));
        }
        const QByteArray older = fileBytes(target);
        const long killAt = 1 + random.bounded(static_cast<int>(calls));
        const ChildRun child = runChild(QStringLiteral("backup"), target, killAt);

        EXPECT_EQ(clientsIn(m_data), m_committed) << where(run, killAt, child);
        EXPECT_EQ(databaseProblem(m_data, schemaTables()), QString()) << where(run, killAt, child);
        const bool untouched = replacing ? fileBytes(target) == older : !QFile::exists(target);
        if (!untouched) {
            EXPECT_EQ(databaseProblem(target, schemaTables()), QString()) << where(run, killAt, child);
            EXPECT_EQ(clientsIn(target), m_committed) << where(run, killAt, child);
        }
        nextStart();
        QStringList expected{"backups/source.wbp", "dat/korvane.wdf"};
        if (QFile::exists(target))
            expected << "backups/copy.wbp";
        EXPECT_EQ(filesInFolder(), lines(expected)) << where(run, killAt, child);
    }
}

// A backup killed half way leaves its hidden copy; the next backup, to another
// file, removes it.
TEST_F(BackupCrash, TheNextBackupRemovesWhatAKilledOneLeftBesideAnotherFile) {
    const QString target = m_root.filePath(QStringLiteral("backups/copy.wbp"));
    const QDir backups(m_root.filePath(QStringLiteral("backups")));
    const long calls = countCalls(QStringLiteral("backup"), target);
    QFile::remove(target);
    bool left = false;
    for (long killAt = calls; killAt >= 1 && !left; --killAt) {
        ASSERT_TRUE(runChild(QStringLiteral("backup"), target, killAt).killed);
        left = !backups.entryList({QStringLiteral(".copy.wbp.*")}, QDir::Files | QDir::Hidden).isEmpty();
        QFile::remove(target);
    }
    ASSERT_TRUE(left) << "no kill point left a hidden copy";
    const QString other = m_root.filePath(QStringLiteral("other/copy.wbp"));
    ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("other")));
    const ChildRun next = runChild(QStringLiteral("backup"), other, 0);
    ASSERT_TRUE(next.output.contains(QStringLiteral("result 1"))) << next.output.toStdString();
    EXPECT_EQ(filesInFolder(), lines({"backups/source.wbp", "dat/korvane.wdf", "other/copy.wbp"}));
}

TEST_F(BackupCrash, AKilledRestoreLeavesTheOldOrTheRestoredRows) {
    const long calls = countCalls(QStringLiteral("restore"), m_source);
    ASSERT_GT(calls, 10);
    ASSERT_EQ(clientsIn(m_data), m_restored);
    QRandomGenerator random(static_cast<quint32>(m_seed));
    int restored = 0;
    for (int run = 1; run <= m_runs; ++run) {
        QFile::remove(m_data + QStringLiteral("-journal"));
        {
            QFile data(m_data);
            ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(data.write(m_pristine), m_pristine.size());
        }
        // The first run dies at the last call, after the commit; the others anywhere.
        const long killAt = run == 1 ? calls : 1 + random.bounded(static_cast<int>(calls));
        const ChildRun child = runChild(QStringLiteral("restore"), m_source, killAt);

        const QStringList rows = clientsIn(m_data);
        EXPECT_TRUE(rows == m_committed || rows == m_restored)
            << rows.mid(0, 3).join(' ').toStdString() << "\n"
            << where(run, killAt, child);
        restored += rows == m_restored ? 1 : 0;
        EXPECT_EQ(databaseProblem(m_data, schemaTables()), QString()) << where(run, killAt, child);
        EXPECT_EQ(clientsIn(m_source), m_restored) << "the chosen backup is only read";
        nextStart();
        EXPECT_EQ(filesInFolder(), lines({"backups/source.wbp", "dat/korvane.wdf"}))
            << where(run, killAt, child);
    }
    EXPECT_GE(restored, 1) << "no run got past the commit";
    RecordProperty("restored", restored);
}

} // namespace
