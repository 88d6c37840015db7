// Crash tests of the data file's life. A child process runs the program's real
// start (login: the data file prepared and connected), one committed write and
// the real close step (disconnect and wrap), and is killed part way:
// - before each call that changes a file of its start-up directory in turn,
//   through a preloaded library, which leaves every state a crash can leave;
// - before each call that changes a file of its temporary folder, where a start
//   that finds a journal beside the data file plays it back into a copy;
// - at random moments on a 20 MB database, which also cuts whole-file writes
//   and SQLite's own writes in the middle.
// After each kill the next start must open the database with every committed
// row, with the state file agreeing with the file, and no temporary copy left,
// in the start-up directory or the temporary folder.
//
// KORVANE_CRASH_RUNS sets the number of random kills (8 by default; a few
// hundred make a thorough manual run) and KORVANE_CRASH_SEED repeats a run.
#include "app/datafile.h"
#include "platform/sql/transaction.h"
#include "tests/support/database_file.h"
#include "tests/support/fresh_database.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>
#include <variant>

namespace {

const QString kApp = QStringLiteral("korvane");

/// What one run of the child reported, and how it ended.
struct ChildRun {
    bool killed = false;
    int exitCode = -1;
    QStringList lines;
    QString stderrText;

    /// The fields of the line that starts with `stage`, or nothing.
    std::optional<QMap<QString, QString>> stage(const QString& stage) const {
        for (const QString& line : lines) {
            if (!line.startsWith(stage + QLatin1Char(' ')))
                continue;
            QMap<QString, QString> fields;
            for (const QString& field : line.mid(stage.size() + 1).split(QLatin1Char(' '))) {
                const qsizetype eq = field.indexOf(QLatin1Char('='));
                if (eq > 0)
                    fields.insert(field.left(eq), field.mid(eq + 1));
            }
            return fields;
        }
        return std::nullopt;
    }
    bool committed(const QString& name) const { return lines.contains(QStringLiteral("committed ") + name); }
    QStringList messages() const { return lines.filter(QRegularExpression(QStringLiteral("^message "))); }
    std::string describe() const {
        return QStringLiteral("exit %1%2:\n%3\n%4")
            .arg(exitCode)
            .arg(killed ? QStringLiteral(" (killed)") : QString())
            .arg(lines.join(QLatin1Char('\n')), stderrText.right(2000))
            .toStdString();
    }
};

/// How the child is stopped: before the file-changing call `killAt` (counting
/// from 1; 0 lets it run) among those under the folder `within` (the start-up
/// directory when empty), or `killAfterMs` after it started.
struct Kill {
    long killAt = 0;
    int killAfterMs = -1;
    QString within;
};

/// Runs the child in `startDir`. With `tempDir`, that is its temporary folder,
/// and the folder holding it is its runtime folder, which a desktop session
/// names apart (Qt would otherwise make one in the temporary folder).
ChildRun runChild(const QString& startDir, const QString& tag, const Kill& kill = {},
                  const QString& countFile = QString(), const QString& tempDir = QString()) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KORVANE_KILLPOINT));
    // A sanitizer runtime wants to come first; the preloaded library is ours.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
    env.insert(QStringLiteral("KORVANE_KILL_DIR"), kill.within.isEmpty() ? startDir : kill.within);
    if (!tempDir.isEmpty()) {
        env.insert(QStringLiteral("TMPDIR"), tempDir);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QFileInfo(tempDir).absolutePath());
    }
    env.insert(QStringLiteral("KORVANE_KILL_AT"), QString::number(kill.killAt));
    if (!countFile.isEmpty())
        env.insert(QStringLiteral("KORVANE_KILL_COUNT_FILE"), countFile);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(startDir);
    child.start(QStringLiteral(KORVANE_CRASH_CHILD), {tag});
    ChildRun run;
    if (!child.waitForStarted())
        return run;
    if (kill.killAfterMs >= 0 && !child.waitForFinished(kill.killAfterMs))
        child.kill();
    child.waitForFinished(60000);
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.killed ? -1 : child.exitCode();
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.stderrText = QString::fromUtf8(child.readAllStandardError());
    return run;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Copies the files (hidden ones included) of one folder tree into another.
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

/// Where the data file and the state file of a start-up directory stand.
struct DiskState {
    DataFileForm form;
    QString state;
    bool journal;
    int leftovers;
};

DiskState diskState(const QString& startDir) {
    const QString curdir = startDir + QLatin1Char('/');
    const QString data = f_datafilepath(curdir, kApp);
    int leftovers = 0;
    for (const QString& folder : {startDir, startDir + QStringLiteral("/dat")})
        leftovers +=
            QDir(folder).entryList({QStringLiteral(".korvane.*")}, QDir::Files | QDir::Hidden).size();
    return {f_datafileform(data), f_readstate(f_statefilepath(curdir, kApp)),
            QFile::exists(data + "-journal"), leftovers};
}

/// The rows of the wrapped data file, read from a plain copy of it after an
/// integrity check; an error text instead when it is no sound database.
std::variant<QSet<QString>, QString> rowsOfWrappedFile(const QString& startDir) {
    const QByteArray bytes = readAll(f_datafilepath(startDir + QLatin1Char('/'), kApp));
    if (f_datafileform(bytes) != DataFileForm::Wrapped)
        return QStringLiteral("the data file is not wrapped");
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("copy.wdf"));
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bytes.mid(kFillerLength)) != bytes.size() - kFillerLength)
        return QStringLiteral("cannot write a copy");
    out.close();
    Transaction t;
    t.DBParm = QStringLiteral("DATASOURCE='%1'").arg(copy);
    if (t.Connect() != 0)
        return t.SQLErrText;
    QString integrity;
    if (t.SelectInto(QStringLiteral("PRAGMA integrity_check"), {}, integrity) != 0 || integrity != "ok")
        return QStringLiteral("integrity: ") + integrity + t.SQLErrText;
    SqlResult result;
    if (t.Select(QStringLiteral("SELECT OpName FROM Operators WHERE OpName LIKE 'crash-%'"), {}, result) != 0)
        return t.SQLErrText;
    QSet<QString> names;
    for (const auto& row : result.rows)
        names.insert(row.front().toText());
    t.Disconnect();
    return names;
}

QSet<QString> rowsOf(const QMap<QString, QString>& started) {
    const QStringList names =
        started.value(QStringLiteral("rows")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(names.begin(), names.end());
}

/// A start-up directory at rest: the delivered database, grown by `ballastMb`
/// megabytes of other data, wrapped by the real close step's wrap, state "F".
class AtRest {
public:
    explicit AtRest(int ballastMb) {
        ok = m_delivered.isValid() && QDir(m_dir.path()).mkpath(QStringLiteral("dat"));
        const QString data = f_datafilepath(dir(), kApp);
        ok = ok && QFile::copy(m_delivered.path(), data);
        if (ok && ballastMb > 0) {
            Transaction t;
            t.DBParm = QStringLiteral("DATASOURCE='%1'").arg(data);
            ok = t.Connect() == 0 && t.Execute(QStringLiteral("CREATE TABLE Ballast (Data BLOB)")) == 0;
            for (int i = 0; ok && i < ballastMb; ++i)
                ok = t.Execute(QStringLiteral("INSERT INTO Ballast VALUES (randomblob(1048576))")) == 0;
            ok = ok && t.Commit() == 0 && t.Disconnect() == 0;
        }
        ok = ok && f_wrapdatafile(data, f_statefilepath(dir(), kApp), f_lockfilepath(dir(), kApp)) == 1;
    }
    QString dir() const { return m_dir.path() + QLatin1Char('/'); }
    QString path() const { return m_dir.path(); }
    bool ok = false;

private:
    FreshDatabase m_delivered;
    QTemporaryDir m_dir;
};

/// A start-up directory that a crash in the middle of a commit left: the
/// delivered database, plain, holding the committed row "crash-committed", with
/// the hot journal of a transaction that SQLite had begun to write into the
/// file beside it; state "T". The journal rolls that transaction back.
class MidCommit {
public:
    MidCommit() {
        const QString source = m_delivered.path();
        sqlite3* h = nullptr;
        ok = m_delivered.isValid() && QDir(m_dir.path()).mkpath(QStringLiteral("dat")) &&
             sqlite3_open(QFile::encodeName(source).constData(), &h) == SQLITE_OK &&
             // A cache too small for the transaction makes SQLite write pages
             // into the file before the commit, with their old content journaled.
             sqlite3_exec(
                 h,
                 "INSERT INTO Operators (OpName, AutoLogin, Flag) VALUES ('crash-committed', 0, '1');"
                 "PRAGMA cache_size = 1; BEGIN;"
                 "INSERT INTO Operators (OpName, AutoLogin, Flag) VALUES ('crash-uncommitted', 0, '1');"
                 "CREATE TABLE Ballast (Data BLOB);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
                 " INSERT INTO Ballast SELECT randomblob(3000) FROM n;",
                 nullptr, nullptr, nullptr) == SQLITE_OK;
        // Taken while the transaction is open: closing rolls it back.
        const QByteArray file = readAll(source);
        const QByteArray journal = readAll(source + QStringLiteral("-journal"));
        sqlite3_close(h);
        ok = ok && !journal.isEmpty() && file != readAll(source);
        const QString data = f_datafilepath(dir(), kApp);
        ok = ok && writeBytes(data, file) && writeBytes(data + QStringLiteral("-journal"), journal) &&
             f_writestate(f_statefilepath(dir(), kApp), QStringLiteral("T")) == 1;
    }
    QString dir() const { return m_dir.path() + QLatin1Char('/'); }
    QString path() const { return m_dir.path(); }
    bool ok = false;

private:
    static bool writeBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    FreshDatabase m_delivered;
    QTemporaryDir m_dir;
};

/// What a folder tree holds, one name a line, as a failure prints it: empty
/// for an empty folder.
std::string listing(const QString& folder) {
    return contentsOf(folder).join(QLatin1Char('\n')).toStdString();
}

/// The next start after a kill: it must open the database with every committed
/// row and leave the state file agreeing with the file, both after its start
/// and after its close.
void expectTheNextStartRecovers(const QString& startDir, const QSet<QString>& committed, const QString& tag,
                                const std::string& context, const QString& tempDir = QString()) {
    const ChildRun next = runChild(startDir, tag, {}, {}, tempDir);
    ASSERT_FALSE(next.killed) << context << next.describe();
    EXPECT_EQ(next.exitCode, 0) << context << next.describe();
    EXPECT_TRUE(next.messages().isEmpty()) << context << next.describe();
    const auto started = next.stage(QStringLiteral("started"));
    ASSERT_TRUE(started) << context << next.describe();
    EXPECT_EQ(started->value("state"), "T") << context;
    EXPECT_EQ(started->value("form"), "plain") << context;
    EXPECT_EQ(started->value("leftovers"), "0") << context;
    EXPECT_TRUE(rowsOf(*started).contains(committed)) << context << next.describe();
    const auto closed = next.stage(QStringLiteral("closed"));
    ASSERT_TRUE(closed) << context << next.describe();
    EXPECT_EQ(closed->value("state"), "F") << context;
    EXPECT_EQ(closed->value("form"), "wrapped") << context;

    const DiskState after = diskState(startDir);
    EXPECT_EQ(after.form, DataFileForm::Wrapped) << context;
    EXPECT_EQ(after.state, "F") << context;
    EXPECT_FALSE(after.journal) << context;
    EXPECT_EQ(after.leftovers, 0) << context;
    const auto rows = rowsOfWrappedFile(startDir);
    ASSERT_TRUE(std::holds_alternative<QSet<QString>>(rows))
        << context << std::get<QString>(rows).toStdString();
    QSet<QString> expected = committed;
    expected.insert(QStringLiteral("crash-") + tag);
    EXPECT_TRUE(std::get<QSet<QString>>(rows).contains(expected)) << context;
}

TEST(DataFileCrash, AKillBeforeAnyFileChangeOfStartOrCloseLosesNoCommittedRow) {
    const AtRest atRest(0);
    ASSERT_TRUE(atRest.ok);
    QTemporaryDir work;

    // A run that is not killed tells how many calls there are to kill before.
    const QString counting = work.filePath(QStringLiteral("count"));
    ASSERT_TRUE(copyTree(atRest.path(), counting));
    const QString countFile = work.filePath(QStringLiteral("calls"));
    const ChildRun whole = runChild(counting, QStringLiteral("whole"), {}, countFile);
    ASSERT_EQ(whole.exitCode, 0) << whole.describe();
    ASSERT_TRUE(whole.stage(QStringLiteral("closed"))) << whole.describe();
    const long calls = readAll(countFile).trimmed().toLong();
    ASSERT_GT(calls, 10) << "the preloaded library saw too few calls to be in effect";

    // The crash states that make the data file's form and the state file disagree
    // must be among those the kills leave, or the test tests less than it says.
    bool plainUnderF = false;
    bool wrappedUnderT = false;
    bool leftoverCopy = false;
    bool hotJournal = false;
    for (long k = 1; k <= calls; ++k) {
        const QString startDir = work.filePath(QStringLiteral("k%1").arg(k));
        ASSERT_TRUE(copyTree(atRest.path(), startDir));
        const ChildRun crashed = runChild(startDir, QString::number(k), {k, -1, QString()});
        const std::string context = "killed before call " + std::to_string(k) + ": ";
        ASSERT_TRUE(crashed.killed) << context << crashed.describe();

        const DiskState left = diskState(startDir);
        plainUnderF |= left.form == DataFileForm::Plain && left.state == "F";
        wrappedUnderT |= left.form == DataFileForm::Wrapped && left.state == "T";
        leftoverCopy |= left.leftovers > 0;
        hotJournal |= left.journal;

        QSet<QString> committed;
        if (crashed.committed(QStringLiteral("crash-%1").arg(k)))
            committed.insert(QStringLiteral("crash-%1").arg(k));
        expectTheNextStartRecovers(startDir, committed, QStringLiteral("after-%1").arg(k), context);
        if (HasFatalFailure())
            return;
        QDir(startDir).removeRecursively();
    }
    EXPECT_TRUE(plainUnderF);
    EXPECT_TRUE(wrappedUnderT);
    EXPECT_TRUE(leftoverCopy);
    EXPECT_TRUE(hotJournal);
}

// A start that finds a journal beside the data file plays it back into a
// private copy in the temporary folder first, to judge what the connection
// would find. A start killed before any call that changes a file there leaves
// that copy (the operators' password hashes in it) behind: the next start
// removes it, and still opens the database with every committed row.
TEST(DataFileCrash, AStartKilledWhilePlayingAJournalBackPrivatelyLeavesNoCopyBehind) {
    const MidCommit midCommit;
    ASSERT_TRUE(midCommit.ok);
    QTemporaryDir work;
    const QSet<QString> committed{QStringLiteral("crash-committed")};

    // A start that is not killed tells how many calls change a file in the
    // temporary folder; only the private playback, and the removal of its
    // folder, write there.
    const QString counting = work.filePath(QStringLiteral("count"));
    const QString countingTemp = work.filePath(QStringLiteral("count-tmp"));
    ASSERT_TRUE(copyTree(midCommit.path(), counting) && QDir().mkpath(countingTemp));
    const QString countFile = work.filePath(QStringLiteral("calls"));
    const ChildRun whole =
        runChild(counting, QStringLiteral("whole"), {0, -1, countingTemp}, countFile, countingTemp);
    ASSERT_EQ(whole.exitCode, 0) << whole.describe();
    EXPECT_TRUE(whole.messages().isEmpty()) << whole.describe();
    EXPECT_EQ(listing(countingTemp), "");
    const long calls = readAll(countFile).trimmed().toLong();
    ASSERT_GT(calls, 3) << "the start made no private copy, or the preloaded library is not in effect";

    int copiesLeft = 0;
    for (long k = 1; k <= calls; ++k) {
        const QString startDir = work.filePath(QStringLiteral("k%1").arg(k));
        const QString temp = work.filePath(QStringLiteral("k%1-tmp").arg(k));
        ASSERT_TRUE(copyTree(midCommit.path(), startDir) && QDir().mkpath(temp));
        const ChildRun crashed = runChild(startDir, QString::number(k), {k, -1, temp}, {}, temp);
        const std::string context = "killed before call " + std::to_string(k) + " in the temporary folder: ";
        ASSERT_TRUE(crashed.killed) << context << crashed.describe();
        ASSERT_FALSE(crashed.stage(QStringLiteral("started"))) << context << crashed.describe();
        copiesLeft += listing(temp).empty() ? 0 : 1;

        expectTheNextStartRecovers(startDir, committed, QStringLiteral("after-%1").arg(k), context, temp);
        EXPECT_EQ(listing(temp), "") << context << "the next start leaves nothing there";
        if (HasFatalFailure())
            return;
        QDir(startDir).removeRecursively();
        QDir(temp).removeRecursively();
    }
    // Each kill before a call in the temporary folder leaves the private folder.
    EXPECT_EQ(copiesLeft, calls);

    // The temporary folder is the user's, shared by every start-up directory:
    // the start of another one, with no journal to judge, removes what a start
    // killed in the middle of the playback left there too.
    const QString temp = work.filePath(QStringLiteral("shared-tmp"));
    const QString killedDir = work.filePath(QStringLiteral("killed"));
    ASSERT_TRUE(copyTree(midCommit.path(), killedDir) && QDir().mkpath(temp));
    const long middle = (calls + 1) / 2;
    const ChildRun crashed = runChild(killedDir, QStringLiteral("killed"), {middle, -1, temp}, {}, temp);
    ASSERT_TRUE(crashed.killed) << crashed.describe();
    ASSERT_NE(listing(temp), "");
    const AtRest other(0);
    ASSERT_TRUE(other.ok);
    const std::string context = "another start-up directory after a kill before call " +
                                std::to_string(middle) + " in the temporary folder: ";
    expectTheNextStartRecovers(other.path(), {}, QStringLiteral("other"), context, temp);
    EXPECT_EQ(listing(temp), "") << context << "its start leaves nothing there";
}

TEST(DataFileCrash, RandomKillsOnA20MegabyteDatabaseLoseNoCommittedRow) {
    const AtRest atRest(20);
    ASSERT_TRUE(atRest.ok);
    const quint32 seed = qEnvironmentVariableIsSet("KORVANE_CRASH_SEED")
                             ? qEnvironmentVariableIntValue("KORVANE_CRASH_SEED")
                             : QRandomGenerator::global()->generate();
    const int runs = qEnvironmentVariableIsSet("KORVANE_CRASH_RUNS")
                         ? qEnvironmentVariableIntValue("KORVANE_CRASH_RUNS")
                         : 8;
    SCOPED_TRACE("KORVANE_CRASH_SEED=" + std::to_string(seed));
    QRandomGenerator random(seed);

    // One whole run measures how long a start and a close take here.
    QElapsedTimer timer;
    timer.start();
    const ChildRun whole = runChild(atRest.path(), QStringLiteral("whole"));
    const int wholeMs = static_cast<int>(timer.elapsed());
    ASSERT_EQ(whole.exitCode, 0) << whole.describe();
    QSet<QString> committed{QStringLiteral("crash-whole")};

    // Each kill strikes the state the previous one left, so crashes during a
    // recovering start are among them.
    for (int i = 1; i <= runs; ++i) {
        const QString tag = QStringLiteral("random-%1").arg(i);
        const int afterMs = static_cast<int>(random.bounded(wholeMs + 1));
        const ChildRun run = runChild(atRest.path(), tag, {0, afterMs, QString()});
        const std::string context =
            "run " + std::to_string(i) + " killed after " + std::to_string(afterMs) + " ms: ";
        EXPECT_TRUE(run.messages().isEmpty()) << context << run.describe();
        if (const auto started = run.stage(QStringLiteral("started"))) {
            EXPECT_TRUE(rowsOf(*started).contains(committed)) << context << run.describe();
            EXPECT_EQ(started->value("state"), "T") << context;
            EXPECT_EQ(started->value("form"), "plain") << context;
            EXPECT_EQ(started->value("leftovers"), "0") << context;
        }
        if (run.committed(QStringLiteral("crash-") + tag))
            committed.insert(QStringLiteral("crash-") + tag);
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << context << run.describe();
        }
    }
    expectTheNextStartRecovers(atRest.path(), committed, QStringLiteral("last"), "after the random kills: ");
}

} // namespace
