#include "app/datafile.h"

#include "platform/os/clock.h"
#include "platform/os/fileio.h"
#include "platform/os/private_folder.h"
#include "platform/os/profile.h"
#include "platform/sql/transaction.h"
#include "tests/app/ordinary_user.h"
#include "tests/support/database_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"
#include "tests/support/pipe_watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray randomBytes(qsizetype n, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(gen.bounded(256));
    return bytes;
}

/// Bytes laid out as SQLite lays out a database of `pages` pages of `pageSize`
/// bytes: a valid header, then random bytes.
QByteArray databaseImage(int pageSize, int pages, quint32 seed) {
    QByteArray bytes = randomBytes(qsizetype(pageSize) * pages, seed);
    std::memcpy(bytes.data(), "SQLite format 3", 16);
    bytes[16] = static_cast<char>(pageSize == 65536 ? 0 : pageSize >> 8);
    bytes[17] = static_cast<char>(pageSize == 65536 ? 1 : 0);
    const char rest[] = {1, 1, 0, 64, 32, 32};
    std::memcpy(bytes.data() + 18, rest, sizeof rest);
    return bytes;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

/// A start-up directory with its "dat" folder, the data file, state and lock file names.
class DataDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("dat")));
        data = f_datafilepath(m_dir.path() + "/", QStringLiteral("korvane"));
        state = f_statefilepath(m_dir.path() + "/", QStringLiteral("korvane"));
        lock = f_lockfilepath(m_dir.path() + "/", QStringLiteral("korvane"));
    }

    QTemporaryDir m_dir;
    QString data;
    QString state;
    QString lock;
    MessageRecorder messages;
};

TEST(DataFile, ChunkCountsFollowTheChunkSize) {
    const std::pair<qint64, qint64> cases[] = {
        {0, 1}, {1, 1}, {32765, 1}, {32766, 2}, {65530, 2}, {65531, 3}, {32765 * 5, 5}, {32765 * 5 + 1, 6},
    };
    for (const auto& [length, chunks] : cases)
        EXPECT_EQ(f_chunkcount(length), chunks) << length;
}

TEST(DataFile, NamesLieUnderTheStartUpDirectory) {
    EXPECT_EQ(f_datafilepath(u"/srv/k/"_qs, u"korvane"_qs), u"/srv/k/dat/korvane.wdf"_qs);
    EXPECT_EQ(f_statefilepath(u"/srv/k/"_qs, u"korvane"_qs), u"/srv/k/korvane.chc"_qs);
    EXPECT_EQ(f_lockfilepath(u"/srv/k/"_qs, u"korvane"_qs), u"/srv/k/dat/korvane.ldb"_qs);
}

TEST_F(DataDir, WholeFilesRoundTripAtChunkBoundaries) {
    for (const qsizetype n :
         {qsizetype(1), qsizetype(32765), qsizetype(32766), qsizetype(32765 * 3), qsizetype(32765 * 3 + 1)}) {
        const QByteArray bytes = randomBytes(n, static_cast<quint32>(n));
        ASSERT_EQ(f_write_file(data, bytes), 1) << n;
        EXPECT_EQ(QFileInfo(data).size(), n);
        QByteArray back;
        ASSERT_EQ(f_read_file(data, back), 1) << n;
        EXPECT_EQ(back, bytes) << n;
    }
}

TEST_F(DataDir, EmptyFileReadsAsEmptyBuffer) {
    writeRaw(data, {});
    QByteArray back("old");
    EXPECT_EQ(f_read_file(data, back), 1);
    EXPECT_TRUE(back.isEmpty());
}

TEST_F(DataDir, FailedReadLeavesTheBuffer) {
    QByteArray buffer("keep");
    EXPECT_EQ(f_read_file(data, buffer), -1);                  // missing
    EXPECT_EQ(f_read_file(m_dir.path() + "/dat", buffer), -1); // a folder
    EXPECT_EQ(buffer, QByteArray("keep"));
}

TEST_F(DataDir, WritingNoDataLeavesTheFile) {
    writeRaw(data, "database");
    EXPECT_EQ(f_write_file(data, QByteArray()), 0);
    EXPECT_EQ(f_write_file(data, QByteArray("")), 0);
    EXPECT_EQ(readAll(data), QByteArray("database"));
}

TEST_F(DataDir, FailedWriteLeavesTheOldFile) {
    writeRaw(data, "database");
    EXPECT_EQ(f_write_file(m_dir.path() + "/dat", "x"), -1); // a folder stands there
    EXPECT_EQ(f_write_file(data + "/inside", "x"), -1);      // under a plain file
    {
        FileSizeLimit limit(4);
        EXPECT_EQ(f_write_file(data, "much more than four bytes"), -1);
    }
    EXPECT_EQ(readAll(data), QByteArray("database"));
    EXPECT_EQ(QDir(m_dir.path() + "/dat").entryList(QDir::Files | QDir::Hidden),
              QStringList{u"korvane.wdf"_qs});
}

TEST(DataFile, FillerIsAlwaysTwelveThousandThirtyFourBytes) {
    const QByteArray big = randomBytes(20000, 7);
    const QByteArray wrapped = f_wrapbytes(big, 500);
    ASSERT_EQ(wrapped.size(), 20000 + kFillerLength);
    EXPECT_EQ(wrapped.left(kFillerLength), big.mid(499, kFillerLength));
    EXPECT_EQ(wrapped.mid(kFillerLength), big);

    // Shorter than 12533 bytes: the filler reads the plain form round again.
    const QByteArray small("abcdefghij");
    const QByteArray shortWrapped = f_wrapbytes(small, 3);
    ASSERT_EQ(shortWrapped.size(), 10 + kFillerLength);
    EXPECT_EQ(shortWrapped.left(12), QByteArray("cdefghijabcd"));
    EXPECT_EQ(shortWrapped.mid(kFillerLength), small);
}

TEST_F(DataDir, WrapThenUnwrapGivesThePlainFormBack) {
    // One page shorter than the filler, a file shorter than 12533 bytes, one
    // across chunk boundaries, and the smallest and largest page sizes.
    const std::pair<int, int> layouts[] = {{512, 1}, {512, 24}, {1024, 33}, {4096, 16}, {65536, 2}};
    for (const auto& [pageSize, pages] : layouts) {
        const QByteArray plain = databaseImage(pageSize, pages, static_cast<quint32>(pages));
        const qsizetype n = plain.size();
        writeRaw(data, plain);
        os::RandomOverride rand([](int limit) { return limit; });
        ASSERT_EQ(f_wrapdatafile(data, state, lock), 1) << n;
        EXPECT_EQ(f_readstate(state), u"F"_qs);
        const QByteArray wrapped = readAll(data);
        ASSERT_EQ(wrapped.size(), n + kFillerLength) << n;
        EXPECT_EQ(wrapped.mid(kFillerLength), plain);

        ASSERT_EQ(f_unwrapdatafile(data, state), 1) << n;
        EXPECT_EQ(readAll(data), plain) << n;
        EXPECT_EQ(f_readstate(state), u"T"_qs);
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(DataDir, TwoWrapsDifferOnlyInTheFiller) {
    const QByteArray plain = databaseImage(1024, 40, 3);
    writeRaw(data, plain);
    {
        os::RandomOverride rand([](int) { return 1; });
        ASSERT_EQ(f_wrapdatafile(data, state, lock), 1);
    }
    const QByteArray first = readAll(data);
    writeRaw(data, plain);
    {
        os::RandomOverride rand([](int) { return 250; });
        ASSERT_EQ(f_wrapdatafile(data, state, lock), 1);
    }
    const QByteArray second = readAll(data);
    EXPECT_NE(first.left(kFillerLength), second.left(kFillerLength));
    EXPECT_EQ(first.mid(kFillerLength), second.mid(kFillerLength));
}

TEST_F(DataDir, StateValuesOtherThanFMeanPlain) {
    EXPECT_EQ(f_readstate(state), QString()); // no state file yet
    writeRaw(state, "[CHECK]\n");
    EXPECT_EQ(f_readstate(state), u"T"_qs); // no key: the default
    for (const char* value : {"f", "X", "T", ""}) {
        writeRaw(state, QByteArray("[CHECK]\nCN=") + value + "\n");
        EXPECT_NE(f_readstate(state), u"F"_qs) << value;
    }
    writeRaw(state, "[check]\ncn=F\n");
    EXPECT_EQ(f_readstate(state), u"F"_qs);
}

TEST_F(DataDir, UnwrapRefusesAFileThatHoldsNoDatabase) {
    const QByteArray cases[] = {
        randomBytes(kFillerLength, 9), // a "wrapped" file with nothing behind the filler
        randomBytes(30000, 10),        // no database at all
        f_wrapbytes(databaseImage(1024, 20, 11), 5).chopped(1), // a wrapped database one byte short
    };
    for (const QByteArray& bytes : cases) {
        writeRaw(data, bytes);
        ASSERT_EQ(f_writestate(state, u"F"_qs), 1);
        messages.clear();
        EXPECT_EQ(f_unwrapdatafile(data, state), -1);
        EXPECT_EQ(readAll(data), bytes);
        EXPECT_EQ(f_readstate(state), u"F"_qs);
        EXPECT_EQ(messages.texts(),
                  QStringList{u"数据文件错误："_qs + data + u" 不是数据库文件（file is not a database）"_qs});
    }
}

TEST_F(DataDir, UnwrapKeepsEveryByteOfAPlainDatabase) {
    const QByteArray plain = databaseImage(4096, 5, 12);
    writeRaw(data, plain);
    ASSERT_EQ(f_writestate(state, u"F"_qs), 1);
    EXPECT_EQ(f_unwrapdatafile(data, state), 1);
    EXPECT_EQ(readAll(data), plain);
    EXPECT_EQ(f_readstate(state), u"T"_qs);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(DataDir, UnwrapThatCannotReadShows0010AndChangesNothing) {
    ASSERT_TRUE(QDir().mkpath(data)); // a folder where the data file should be
    ASSERT_EQ(f_writestate(state, u"F"_qs), 1);
    EXPECT_EQ(f_unwrapdatafile(data, state), -1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, u"提示信息"_qs);
    EXPECT_EQ(messages.last().text, u"读取数据文件错误 0010 !"_qs);
    EXPECT_EQ(f_readstate(state), u"F"_qs);
}

TEST_F(DataDir, UnwrapThatCannotWriteShows0020AndChangesNothing) {
    const QByteArray wrapped = f_wrapbytes(databaseImage(1024, 30, 4), 17);
    writeRaw(data, wrapped);
    ASSERT_EQ(f_writestate(state, u"F"_qs), 1);
    {
        FileSizeLimit limit(1000);
        EXPECT_EQ(f_unwrapdatafile(data, state), -1);
    }
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, u"读取数据文件错误 0020 !"_qs);
    EXPECT_EQ(readAll(data), wrapped);
    EXPECT_EQ(f_readstate(state), u"F"_qs);
}

TEST_F(DataDir, UnwrapThatCannotRecordTheStateStillLeavesTheDatabaseWhole) {
    const QByteArray plain = databaseImage(1024, 30, 5);
    writeRaw(data, f_wrapbytes(plain, 17));
    // The state file cannot be written: it names a file in a folder that is not there.
    ASSERT_TRUE(QFile::link(state + u".missing/state"_qs, state));
    EXPECT_EQ(f_unwrapdatafile(data, state), 1);
    EXPECT_EQ(readAll(data), plain);
    // The stale hint costs nothing: the next start reads the form from the file.
    EXPECT_EQ(prepareDataFile(data, state), 1);
    EXPECT_EQ(readAll(data), plain);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(DataDir, WrapThatCannotReadDeletesTheLockFileSilently) {
    ASSERT_TRUE(QDir().mkpath(data));
    writeRaw(lock, "lock");
    ASSERT_EQ(f_writestate(state, u"T"_qs), 1);
    EXPECT_EQ(f_wrapdatafile(data, state, lock), -1);
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_EQ(f_readstate(state), u"T"_qs);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(DataDir, WrapThatCannotWriteShows0040AndKeepsThePlainForm) {
    const QByteArray plain = databaseImage(1024, 30, 6);
    writeRaw(data, plain);
    writeRaw(lock, "lock");
    ASSERT_EQ(f_writestate(state, u"T"_qs), 1);
    {
        FileSizeLimit limit(31000);
        EXPECT_EQ(f_wrapdatafile(data, state, lock), -1);
    }
    EXPECT_FALSE(QFile::exists(lock));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, u"提示信息"_qs);
    EXPECT_EQ(messages.last().text, u"读取数据文件错误 0040 !"_qs);
    EXPECT_EQ(readAll(data), plain);
    EXPECT_EQ(f_readstate(state), u"T"_qs);
}

TEST_F(DataDir, WrapThatCannotRecordTheStateStillLeavesTheNextStartItsDatabase) {
    const QByteArray plain = databaseImage(1024, 30, 8);
    writeRaw(data, plain);
    ASSERT_TRUE(QFile::link(state + u".missing/state"_qs, state));
    EXPECT_EQ(f_wrapdatafile(data, state, lock), 1);
    EXPECT_EQ(readAll(data).mid(kFillerLength), plain);
    EXPECT_EQ(prepareDataFile(data, state), 1);
    EXPECT_EQ(readAll(data), plain);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(DataDir, WrapLeavesAFileWithoutAPlainDatabaseAlone) {
    const QByteArray cases[] = {
        QByteArray(),                           // empty
        randomBytes(30000, 13),                 // no database
        databaseImage(1024, 30, 14).chopped(7), // not a whole number of pages
    };
    for (const QByteArray& bytes : cases) {
        writeRaw(data, bytes);
        ASSERT_EQ(f_writestate(state, u"T"_qs), 1);
        EXPECT_EQ(f_wrapdatafile(data, state, lock), -1);
        EXPECT_EQ(readAll(data), bytes);
        EXPECT_EQ(f_readstate(state), u"T"_qs);
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(DataDir, WrapOfAnAlreadyWrappedFileOnlyRecordsTheState) {
    const QByteArray wrapped = f_wrapbytes(databaseImage(1024, 30, 15), 1);
    writeRaw(data, wrapped);
    ASSERT_EQ(f_writestate(state, u"T"_qs), 1);
    EXPECT_EQ(f_wrapdatafile(data, state, lock), 1);
    EXPECT_EQ(readAll(data), wrapped);
    EXPECT_EQ(f_readstate(state), u"F"_qs);
}

TEST_F(DataDir, TheJournalFileIsNeverTouched) {
    const QString journal = data + "-journal";
    writeRaw(journal, "journal");
    writeRaw(data, databaseImage(1024, 20, 10));
    ASSERT_EQ(f_wrapdatafile(data, state, lock), 1);
    ASSERT_EQ(f_unwrapdatafile(data, state), 1);
    ASSERT_TRUE(QDir().mkpath(data + ".x"));
    EXPECT_EQ(f_wrapdatafile(data + ".x", state, lock), -1); // the failing path deletes only the lock
    ASSERT_EQ(f_wrapdatafile(data, state, lock), 1);
    ASSERT_EQ(prepareDataFile(data, state), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(readAll(journal), QByteArray("journal"));
}

/// The delivered database's bytes, made once.
const QByteArray& deliveredBytes() {
    static const QByteArray bytes = [] {
        FreshDatabase db;
        return db.isValid() ? readAll(db.path()) : QByteArray();
    }();
    return bytes;
}

/// The operator names in a database file, read through a real connection;
/// nothing when it does not connect or cannot be read.
std::optional<QStringList> operatorsIn(const QString& path) {
    Transaction t;
    t.DBParm = QStringLiteral("DATASOURCE='%1'").arg(path);
    if (t.Connect() != 0)
        return std::nullopt;
    SqlResult result;
    if (t.Select(QStringLiteral("SELECT OpName FROM Operators ORDER BY ID"), {}, result) != 0)
        return std::nullopt;
    QStringList names;
    for (const auto& row : result.rows)
        names << row.front().toText();
    t.Disconnect();
    return names;
}

/// Whether the state file exists, and its value.
std::optional<QString> stateOf(const QString& statefile) {
    if (!QFile::exists(statefile))
        return std::nullopt;
    return f_readstate(statefile);
}

void putState(const QString& statefile, const std::optional<QString>& value) {
    QFile::remove(statefile);
    if (value) {
        ASSERT_EQ(f_writestate(statefile, *value), 1);
    }
}

TEST_F(DataDir, FormIsReadFromTheContent) {
    const QByteArray db = deliveredBytes();
    ASSERT_FALSE(db.isEmpty());
    const int pageSize = (static_cast<unsigned char>(db[16]) << 8) | static_cast<unsigned char>(db[17]);
    // A crash in a save may leave more (or fewer) pages than the header counts
    // until SQLite rolls its journal back.
    const QByteArray grown = db + randomBytes(pageSize * 3, 20);
    QByteArray oddPageSize = databaseImage(1024, 12, 21);
    oddPageSize[16] = 0x0C; // 3072 bytes: no power of two
    oddPageSize.append(randomBytes(1024 * 24, 22));
    QByteArray badFraction = databaseImage(1024, 12, 23);
    badFraction[21] = 65;
    QByteArray magicOnly("SQLite format 3");
    magicOnly.append('\0').append(randomBytes(496, 24));

    const struct {
        const char* what;
        QByteArray bytes;
        DataFileForm form;
    } cases[] = {
        {"the delivered database", db, DataFileForm::Plain},
        {"more pages than its header counts", grown, DataFileForm::Plain},
        {"smallest pages", databaseImage(512, 3, 25), DataFileForm::Plain},
        {"largest pages", databaseImage(65536, 1, 26), DataFileForm::Plain},
        {"wrapped", f_wrapbytes(db, 321), DataFileForm::Wrapped},
        {"wrapped, the filler starting with the header", f_wrapbytes(db, 1), DataFileForm::Wrapped},
        {"wrapped, more pages than its header counts", f_wrapbytes(grown, 1), DataFileForm::Wrapped},
        {"wrapped, smallest pages", f_wrapbytes(databaseImage(512, 1, 27), 1), DataFileForm::Wrapped},
        {"wrapped, largest pages", f_wrapbytes(databaseImage(65536, 1, 28), 1), DataFileForm::Wrapped},
        {"a database one byte short", db.chopped(1), DataFileForm::Unknown},
        {"a wrapped database one byte long", f_wrapbytes(db, 7) + 'x', DataFileForm::Unknown},
        {"empty", QByteArray(), DataFileForm::Unknown},
        {"a filler and nothing behind it", randomBytes(kFillerLength, 29), DataFileForm::Unknown},
        {"no database", randomBytes(8192, 30), DataFileForm::Unknown},
        {"a page size that is no power of two", oddPageSize, DataFileForm::Unknown},
        {"a payload fraction SQLite does not write", badFraction, DataFileForm::Unknown},
        {"the magic text alone", magicOnly, DataFileForm::Unknown},
    };
    for (const auto& c : cases) {
        writeRaw(data, c.bytes);
        EXPECT_EQ(f_datafileform(data), c.form) << c.what;
        EXPECT_EQ(f_datafileform(c.bytes), c.form) << c.what;
    }
    EXPECT_EQ(f_datafileform(data + ".missing"), DataFileForm::Unreadable);
    EXPECT_EQ(f_datafileform(m_dir.path() + "/dat"), DataFileForm::Unreadable);
}

TEST_F(DataDir, EveryStartStateIsBroughtToTheWholePlainDatabase) {
    const QByteArray db = deliveredBytes();
    ASSERT_FALSE(db.isEmpty());
    const std::optional<QString> none;
    const struct {
        const char* what;
        QByteArray onDisk;
        std::optional<QString> before;
        std::optional<QString> after;
    } cases[] = {
        {"at rest", f_wrapbytes(db, 9), u"F"_qs, u"T"_qs},
        {"at rest, the filler starting with the header", f_wrapbytes(db, 1), u"F"_qs, u"T"_qs},
        {"crash between the wrap's rename and its state", f_wrapbytes(db, 9), u"T"_qs, u"T"_qs},
        {"wrapped without a state file", f_wrapbytes(db, 9), none, u"T"_qs},
        {"crash between the unwrap's rename and its state", db, u"F"_qs, u"T"_qs},
        {"working", db, u"T"_qs, u"T"_qs},
        {"no state yet", db, none, none},
        {"a state other than F or T", db, u"X"_qs, u"X"_qs},
    };
    for (const auto& c : cases) {
        writeRaw(data, c.onDisk);
        putState(state, c.before);
        messages.clear();
        EXPECT_EQ(prepareDataFile(data, state), 1) << c.what;
        EXPECT_EQ(readAll(data), db) << c.what;
        EXPECT_EQ(stateOf(state), c.after) << c.what;
        EXPECT_EQ(operatorsIn(data), QStringList{u"Admin"_qs}) << c.what;
        EXPECT_EQ(messages.count(), 0) << c.what << ": " << messages.texts().join(u'|').toStdString();
    }
}

TEST_F(DataDir, AFileThatHoldsNoDatabaseIsRefusedUntouched) {
    const QByteArray db = deliveredBytes();
    const QString notADatabase =
        u"数据文件错误："_qs + data + u" 不是数据库文件（file is not a database）"_qs;
    const QByteArray cases[] = {
        QByteArray(),  randomBytes(30000, 31),        randomBytes(kFillerLength, 32),
        db.chopped(1), f_wrapbytes(db, 1).chopped(1),
    };
    for (const QByteArray& bytes : cases) {
        for (const QString& value : {u"F"_qs, u"T"_qs}) {
            writeRaw(data, bytes);
            putState(state, value);
            messages.clear();
            EXPECT_EQ(prepareDataFile(data, state), -1);
            EXPECT_EQ(readAll(data), bytes);
            EXPECT_EQ(f_readstate(state), value);
            EXPECT_EQ(messages.texts(), QStringList{notADatabase});
            EXPECT_EQ(messages.last().title, u"提示信息"_qs);
        }
    }
    // A data file that cannot be read at all.
    ASSERT_TRUE(QFile::remove(data));
    ASSERT_TRUE(QDir().mkpath(data));
    messages.clear();
    EXPECT_EQ(prepareDataFile(data, state), -1);
    EXPECT_EQ(messages.texts(), QStringList{u"读取数据文件错误 0010 !"_qs});
}

TEST_F(DataDir, LeftoverCopiesAreRemovedOnceTheDataFileIsKnownGood) {
    const QString dat = m_dir.path() + "/dat/";
    const QString top = m_dir.path() + "/";
    QTemporaryDir backups;
    const QStringList leftovers = {dat + ".korvane.wdf.a1B2c3", dat + ".korvane.wdf.a1B2c3-journal",
                                   dat + ".korvane.wdf.ZZZZZZ", top + ".korvane.chc.Xy9z0Q",
                                   backups.filePath(".copy.wbp.Q1w2E3")};
    const QStringList others = {dat + "korvane.wdf-journal",  dat + ".korvane.wdf.keep",
                                dat + ".korvane.wdf.abc1234", dat + "korvane.wdf.abcdef",
                                dat + ".other.wdf.abcdef",    top + ".korvane.chc.Xy9z"};
    for (const QString& name : leftovers + others)
        writeRaw(name, "copy");
    // A backup that was killed noted its target beside the data file first.
    ASSERT_TRUE(os::noteCopiesOf(data, backups.filePath("copy.wbp")));
    const auto existing = [](const QStringList& names) {
        QStringList found;
        for (const QString& name : names) {
            if (QFile::exists(name))
                found << name;
        }
        return found;
    };

    // While the data file holds no database, the copies may be all there is.
    writeRaw(data, randomBytes(30000, 33));
    ASSERT_EQ(f_writestate(state, u"F"_qs), 1);
    EXPECT_EQ(prepareDataFile(data, state), -1);
    EXPECT_EQ(existing(leftovers), leftovers);

    writeRaw(data, f_wrapbytes(deliveredBytes(), 4));
    EXPECT_EQ(prepareDataFile(data, state), 1);
    EXPECT_EQ(existing(leftovers), QStringList());
    EXPECT_EQ(existing(others), others);
    EXPECT_EQ(readAll(dat + "korvane.wdf-journal"), QByteArray("copy"));
    EXPECT_FALSE(QFile::exists(dat + ".korvane.wdf.pending-copies")) << "the note goes with the copies";
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The data file holds the clients and the operators' password hashes: the
// first start makes it and the state file its owner's alone. Later starts, the
// unwrap and the wrap keep whatever rights they find.
TEST_F(DataDir, TheFirstStartMakesTheDataFilesOwnerOnlyAndLaterStepsKeepTheMode) {
    const QByteArray wrapped = f_wrapbytes(deliveredBytes(), 9);
    for (const QByteArray& bytes : {deliveredBytes(), wrapped}) {
        writeRaw(data, bytes);
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0644), 0);
        QFile::remove(state);
        ASSERT_EQ(prepareDataFile(data, state), 1);
        EXPECT_EQ(modeOf(data), 0600u);
        ASSERT_EQ(f_writestate(state, u"T"_qs), 1);
        EXPECT_EQ(modeOf(state), 0600u);
    }

    // Rights that the owner chose stay through every later step.
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(state).constData(), 0640), 0);
    ASSERT_EQ(f_wrapdatafile(data, state, lock), 1);
    EXPECT_EQ(modeOf(data), 0640u);
    ASSERT_EQ(prepareDataFile(data, state), 1);
    EXPECT_EQ(readAll(data), deliveredBytes());
    EXPECT_EQ(modeOf(data), 0640u);
    EXPECT_EQ(modeOf(state), 0640u);
}

// Another program's database is refused whatever its form and the state say,
// and stays exactly as it was.
TEST_F(DataDir, AnotherProgramsDatabaseIsRefusedUntouched) {
    const QByteArray plain = databaseFromScript("CREATE TABLE Operators (ID INTEGER, OpName TEXT)");
    for (const QByteArray& bytes : {plain, f_wrapbytes(plain, 77)}) {
        for (const char* value : {"F", "T"}) {
            writeRaw(data, bytes);
            putState(state, QString::fromLatin1(value));
            messages.clear();
            EXPECT_EQ(prepareDataFile(data, state), -1);
            EXPECT_EQ(readAll(data), bytes);
            EXPECT_EQ(f_readstate(state), QString::fromLatin1(value));
            ASSERT_EQ(messages.count(), 1);
            EXPECT_TRUE(
                messages.last().text.startsWith(u"数据文件错误："_qs + data + u" 是其他程序的数据库"_qs))
                << messages.last().text.toStdString();
        }
    }
}

TEST_F(DataDir, ADataFileThatCanOnlyBeOpenedReadOnlyIsReportedBeforeAnyChange) {
    const QString dat = m_dir.path() + "/dat";
    const QByteArray wrapped = f_wrapbytes(deliveredBytes(), 4);
    const struct {
        const char* what;
        mode_t file;
        mode_t folder;
        QString refused;
        const char* text;
    } cases[] = {
        {"read-only file", 0444, 0777, data,
         "%1 不能写入，本系统只能以只读方式打开它，保存数据时会失败：没有写入权限（Permission denied）。"
         "没有打开它，也没有改动它。"},
        {"read-only folder (no journal can be made)", 0666, 0555, dat,
         "数据文件所在的文件夹 %1 不能写入，本系统保存数据时无法在其中建立日志文件："
         "没有写入权限（Permission denied）。没有打开数据文件，也没有改动它。"},
    };
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    for (const auto& c : cases) {
        writeRaw(data, wrapped);
        ASSERT_EQ(f_writestate(state, u"F"_qs), 1);
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), c.file), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dat).constData(), c.folder), 0);
        messages.clear();
        int result = 0;
        {
            AsOrdinaryUser user;
            ASSERT_TRUE(user.ok());
            result = prepareDataFile(data, state);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(dat).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0644), 0);
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(messages.texts(),
                  QStringList{u"数据文件错误："_qs + QString::fromUtf8(c.text).arg(c.refused)})
            << c.what;
        EXPECT_EQ(readAll(data), wrapped) << c.what;
        EXPECT_EQ(f_readstate(state), u"F"_qs) << c.what;
    }
}

/// The delivered database with `script` run on it.
QByteArray deliveredWith(const char* script) {
    FreshDatabase db;
    EXPECT_TRUE(db.isValid());
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(db.path()).constData(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
    return readAll(db.path());
}

// A data file that carries code of its own (a trigger that empties the sales
// at the next client save, one that blanks every password, a view) is refused
// at the start whatever its form and state, before anything changes: its
// bytes, its state and its rights stay as they were.
TEST_F(DataDir, ADataFileWithCodeOfItsOwnIsRefusedUntouched) {
    const QByteArray wipe =
        deliveredWith("CREATE TRIGGER wipe AFTER INSERT ON Client BEGIN DELETE FROM Sale; END;");
    const QByteArray blank = deliveredWith(
        "CREATE TRIGGER blank AFTER INSERT ON Sale BEGIN UPDATE Operators SET OpPassword = 'x'; END;");
    const QByteArray view =
        deliveredWith("CREATE VIEW Everyone AS SELECT OpName, OpPassword FROM Operators;");
    const QByteArray virtualTable = deliveredWith("CREATE VIRTUAL TABLE spots USING rtree(id, x0, x1);");
    const std::optional<QString> none;
    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<QString> state;
        const char* code;
    } cases[] = {
        {"trigger on Client, plain", wipe, u"T"_qs, "触发器 wipe"},
        {"trigger on Client, wrapped", f_wrapbytes(wipe, 3), u"F"_qs, "触发器 wipe"},
        {"trigger on Sale, plain, first start", blank, none, "触发器 blank"},
        {"trigger on Sale, wrapped, first start", f_wrapbytes(blank, 250), none, "触发器 blank"},
        {"view, wrapped", f_wrapbytes(view, 1), u"F"_qs, "视图 Everyone"},
        {"virtual table, plain", virtualTable, u"T"_qs, "虚拟表 spots"},
        {"virtual table, wrapped", f_wrapbytes(virtualTable, 9), u"F"_qs, "虚拟表 spots"},
    };
    for (const auto& c : cases) {
        writeRaw(data, c.bytes);
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0644), 0);
        putState(state, c.state);
        messages.clear();
        EXPECT_EQ(prepareDataFile(data, state), -1) << c.what;
        EXPECT_EQ(messages.texts(),
                  QStringList{u"数据文件错误："_qs + data + u" 含有会在数据文件中运行的代码（"_qs +
                              QString::fromUtf8(c.code) +
                              u"），本系统的数据文件没有这样的代码。没有打开它，也没有改动它。"_qs})
            << c.what;
        EXPECT_EQ(readAll(data), c.bytes) << c.what;
        EXPECT_EQ(stateOf(state), c.state) << c.what;
        EXPECT_EQ(modeOf(data), 0644u) << c.what;
        EXPECT_EQ(QDir(m_dir.path() + "/dat").entryList(QDir::Files | QDir::Hidden),
                  QStringList{"korvane.wdf"})
            << c.what;
    }
}

/// The refusal of a data file `data` whose journal or log `carrier` brings in
/// the code `code` at connect, while the file itself holds none.
QString broughtInByJournal(const QString& carrier, const QString& data, const char* code) {
    return u"数据文件错误："_qs + carrier + u" 含有会在数据文件中运行的代码（"_qs + QString::fromUtf8(code) +
           u"），连接时会被带入 "_qs + data + u"；"_qs + data +
           u" 本身没有这样的代码，本系统的数据文件也没有。没有打开它们，也没有改动它们。"_qs;
}

/// Points the temporary folder (TMPDIR) at `path` while it lives.
class TemporaryFolderAt {
public:
    explicit TemporaryFolderAt(const QString& path)
        : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryFolderAt() {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolderAt(const TemporaryFolderAt&) = delete;
    TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// A journal left beside the data file is played back when the connection first
// opens it. One that would bring back a trigger the file alone does not show
// gets the data file refused at the start, in either form, naming the journal,
// with the data file and the journal left as they were and nothing left in the
// temporary folder. A journal padded with zeros to 200 MB is judged the same.
TEST_F(DataDir, ATriggerAJournalWouldBringBackIsRefusedUntouched) {
    const QByteArray plain = deliveredWith("SELECT 1;");
    const QByteArray planted =
        deliveredWith("CREATE TRIGGER wipe AFTER INSERT ON Client BEGIN DELETE FROM Sale; END;");
    const QByteArray journal = hotJournal(plain, planted);
    const qint64 padded = 200LL * 1024 * 1024;
    const std::optional<QString> none;
    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<QString> state;
        qint64 journalSize;
    } cases[] = {
        {"plain", plain, u"T"_qs, 0},
        {"plain, first start", plain, none, 0},
        {"wrapped", f_wrapbytes(plain, 5), u"F"_qs, 0},
        {"plain, journal padded to 200 MB", plain, u"T"_qs, padded},
    };
    const QString beside = data + u"-journal"_qs;
    QTemporaryDir temp;
    const TemporaryFolderAt tmpdir(temp.path());
    for (const auto& c : cases) {
        writeRaw(data, c.bytes);
        writeRaw(beside, journal);
        if (c.journalSize > 0) {
            QFile f(beside);
            // Sparse: the padding takes no room on the disk.
            ASSERT_TRUE(f.resize(c.journalSize));
        }
        const QByteArray journalDigest = digestOf(beside);
        putState(state, c.state);
        messages.clear();
        EXPECT_EQ(prepareDataFile(data, state), -1) << c.what;
        EXPECT_EQ(messages.texts(), QStringList{broughtInByJournal(beside, data, "触发器 wipe")}) << c.what;
        EXPECT_EQ(readAll(data), c.bytes) << c.what;
        EXPECT_EQ(digestOf(beside), journalDigest) << c.what;
        EXPECT_EQ(stateOf(state), c.state) << c.what;
        EXPECT_EQ(contentsOf(temp.path()), QStringList()) << c.what << ": the private copy is removed";
    }
    // Without the journal the same file starts.
    QFile::remove(beside);
    writeRaw(data, plain);
    putState(state, u"T"_qs);
    messages.clear();
    EXPECT_EQ(prepareDataFile(data, state), 1) << messages.texts().join(u'|').toStdString();
}

// The same for a write-ahead log: a database whose header asks for one, with
// a log beside it holding a trigger that the database file alone lacks.
TEST_F(DataDir, ATriggerAWriteAheadLogWouldBringInIsRefusedUntouched) {
    FreshDatabase db;
    ASSERT_TRUE(db.isValid());
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db.path()).constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TRIGGER wipe AFTER INSERT ON Client BEGIN DELETE FROM Sale; END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(h);
    // Taken while the log is still open: closing would fold it in.
    const QByteArray file = readAll(db.path());
    const QByteArray log = readAll(db.path() + u"-wal"_qs);
    sqlite3_close(h);
    ASSERT_FALSE(log.isEmpty());

    const QString beside = data + u"-wal"_qs;
    writeRaw(data, file);
    writeRaw(beside, log);
    putState(state, u"T"_qs);
    EXPECT_EQ(prepareDataFile(data, state), -1);
    EXPECT_EQ(messages.texts(), QStringList{broughtInByJournal(beside, data, "触发器 wipe")});
    EXPECT_EQ(readAll(data), file);
    EXPECT_EQ(readAll(beside), log);
}

// SQLite looks for the journal beside the file that a link names, and so does
// the start: a hostile journal there is found and named, one beside the link
// is not SQLite's and changes nothing.
TEST_F(DataDir, AJournalBesideTheFileALinkNamesIsJudged) {
    const QByteArray plain = deliveredWith("SELECT 1;");
    const QByteArray journal = hotJournal(
        plain, deliveredWith("CREATE TRIGGER wipe AFTER INSERT ON Client BEGIN DELETE FROM Sale; END;"));
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("shop.wdf");
    writeRaw(target, plain);
    writeRaw(target + u"-journal"_qs, journal);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(data).constData()), 0);
    putState(state, u"T"_qs);

    EXPECT_EQ(prepareDataFile(data, state), -1);
    EXPECT_EQ(messages.texts(),
              QStringList{broughtInByJournal(target + u"-journal"_qs, data, "触发器 wipe")});
    EXPECT_EQ(readAll(target), plain);
    EXPECT_EQ(readAll(target + u"-journal"_qs), journal);
    EXPECT_TRUE(QFileInfo(data).isSymLink());
}

// A view standing where the schema has a table is called a view, not a
// missing table, whether the file holds it or a journal beside it brings it in.
TEST_F(DataDir, AViewInPlaceOfATableIsCalledOne) {
    const QByteArray plain = deliveredWith("SELECT 1;");
    const QByteArray viewed = deliveredWith("DROP TABLE Sale; CREATE VIEW Sale AS SELECT 1 AS ID;");
    const QString beside = data + u"-journal"_qs;
    const QString inTheFile = u"数据文件错误："_qs + data +
                              u" 不是本系统的数据文件：Sale 在本系统中是数据表，在这个文件中却是视图。"
                              u"没有打开它，也没有改动它。"_qs;
    const struct {
        const char* what;
        QByteArray bytes;
        QByteArray journal;
        QString text;
    } cases[] = {
        {"plain", viewed, {}, inTheFile},
        {"wrapped", f_wrapbytes(viewed, 21), {}, inTheFile},
        {"brought in by a journal", plain, hotJournal(plain, viewed),
         u"数据文件错误："_qs + beside + u" 会在连接时把 "_qs + data +
             u" 中的 Sale 变成视图，而它在本系统中是数据表；"_qs + data +
             u" 本身不是这样。没有打开它们，也没有改动它们。"_qs},
    };
    for (const auto& c : cases) {
        writeRaw(data, c.bytes);
        QFile::remove(beside);
        if (!c.journal.isEmpty())
            writeRaw(beside, c.journal);
        putState(state, u"T"_qs);
        messages.clear();
        EXPECT_EQ(prepareDataFile(data, state), -1) << c.what;
        EXPECT_EQ(messages.texts(), QStringList{c.text}) << c.what;
        EXPECT_EQ(readAll(data), c.bytes) << c.what;
        EXPECT_EQ(readAll(beside), c.journal.isEmpty() ? QByteArray("<unreadable>") : c.journal) << c.what;
    }
}

// What cannot be judged is not opened: when the private copy that a journal
// is judged in cannot be made (the temporary folder is missing, is a file, or
// has no room for the copy) or cannot be played back (the journal grows the
// database past the room left), the start refuses with the reason and changes
// nothing, since the connection would play the journal back unjudged.
TEST_F(DataDir, AJournalThatCannotBeJudgedIsRefusedUntouched) {
    const QByteArray plain = deliveredWith("SELECT 1;");
    const QByteArray journal = hotJournal(
        plain, deliveredWith("CREATE TRIGGER wipe AFTER INSERT ON Client BEGIN DELETE FROM Sale; END;"));
    // The same journal, saying the database was 32 MB before: played back, it
    // grows the database to that size first.
    QByteArray growing = journal;
    const int pageSize = (uchar(plain[16]) << 8) | uchar(plain[17]);
    const quint32 pages = 32 * 1024 * 1024 / pageSize;
    for (int i = 0; i < 4; ++i)
        growing[16 + i] = char((pages >> (24 - 8 * i)) & 0xff);
    const QString beside = data + u"-journal"_qs;
    QTemporaryDir scratch;
    const QString aFile = scratch.filePath("a-file");
    writeRaw(aFile, "not a folder");
    const QString missing = scratch.filePath("missing");
    const QString roomy = scratch.filePath("roomy");
    ASSERT_TRUE(QDir().mkpath(roomy));
    const struct {
        const char* what;
        QString temp;
        QByteArray journal;
        qint64 journalSize; // padded with zeros
        rlim_t room;        // the largest file the process may write, 0 for no limit
        QString why;        // how the reason begins
    } cases[] = {
        {"temporary folder is a file", aFile, journal, 0, 0,
         u"检查用的副本无法在临时文件夹中建立，"_qs + aFile + u"：路径中有一项不是文件夹（"_qs +
             QString::fromLocal8Bit(std::strerror(ENOTDIR)) + u"）"_qs},
        {"temporary folder is missing", missing, journal, 0, 0,
         u"检查用的副本无法在临时文件夹中建立，"_qs + missing + u"：文件夹不存在（"_qs +
             QString::fromLocal8Bit(std::strerror(ENOENT)) + u"）"_qs},
        {"journal larger than the room left", roomy, journal, 200LL * 1024 * 1024, 16 * 1024 * 1024,
         u"检查用的副本无法在临时文件夹中建立，"_qs + roomy + u"：文件超出允许的大小（"_qs +
             QString::fromLocal8Bit(std::strerror(EFBIG)) + u"）"_qs},
        // Bytes past its records, which the copy writes, unlike zeros.
        {"journal of data larger than the room left", roomy, journal + QByteArray(20 * 1024 * 1024, 'j'), 0,
         16 * 1024 * 1024,
         u"检查用的副本无法在临时文件夹中建立，"_qs + roomy + u"：文件超出允许的大小（"_qs +
             QString::fromLocal8Bit(std::strerror(EFBIG)) + u"）"_qs},
        {"database played back past the room left", roomy, growing, 0, 16 * 1024 * 1024,
         u"在副本中放回日志时出错：磁盘读写出错（disk I/O error）"_qs},
    };
    for (const auto& c : cases) {
        writeRaw(data, plain);
        writeRaw(beside, c.journal);
        if (c.journalSize > 0) {
            QFile f(beside);
            ASSERT_TRUE(f.resize(c.journalSize));
        }
        const QByteArray journalDigest = digestOf(beside);
        putState(state, u"T"_qs);
        messages.clear();
        int result = 0;
        {
            const TemporaryFolderAt tmpdir(c.temp);
            std::optional<FileSizeLimit> limit;
            if (c.room > 0)
                limit.emplace(c.room);
            result = prepareDataFile(data, state);
        }
        EXPECT_EQ(result, -1) << c.what;
        ASSERT_EQ(messages.count(), 1) << c.what;
        const QString text = messages.last().text;
        EXPECT_TRUE(text.startsWith(u"数据文件错误：无法检查 "_qs + beside + u"（连接 "_qs + data +
                                    u" 时会放回其中的日志）："_qs + c.why))
            << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.endsWith(u"。没有打开它们，也没有改动它们。"_qs))
            << c.what << ": " << text.toStdString();
        // The private copy is gone by the time the message shows: it is not named.
        EXPECT_FALSE(text.contains(u"korvane-start-"_qs)) << c.what << ": " << text.toStdString();
        EXPECT_EQ(readAll(data), plain) << c.what;
        EXPECT_EQ(digestOf(beside), journalDigest) << c.what;
        EXPECT_EQ(f_readstate(state), u"T"_qs) << c.what;
        EXPECT_EQ(contentsOf(roomy), QStringList()) << c.what << ": the private copy is removed";
    }
}

// A journal or log that is no regular file (a named pipe, a folder, or a link
// to a pipe) has no size to go by and cannot be copied, and SQLite would wait
// on a pipe for good at connect: the start refuses at once, naming it, with
// the data file, that file and the temporary folder left as they were.
TEST_F(DataDir, AJournalOrLogThatIsNoFileIsRefusedAtOnce) {
    const QByteArray plain = deliveredBytes();
    const QByteArray wrapped = f_wrapbytes(plain, 12);
    QTemporaryDir elsewhere;
    const QString farPipe = elsewhere.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(farPipe).constData(), 0600), 0);
    // SQLite never follows a link to a journal or log: whatever it names, the
    // connection would find no journal, or fail to open the file at all.
    const QString farJournal = elsewhere.filePath("journal");
    const QByteArray firstPage = plain.left(4096);
    writeRaw(farJournal, hotJournal(firstPage, plain));
    const QString farEmpty = elsewhere.filePath("empty");
    writeRaw(farEmpty, {});
    enum class Kind { Pipe, Folder, Link };
    const struct {
        const char* what;
        const char* suffix;
        Kind kind;
        QByteArray bytes;
        const char* state;
        QString linkTo = {};
    } cases[] = {
        {"pipe as the journal", "-journal", Kind::Pipe, plain, "T"},
        {"pipe as the log", "-wal", Kind::Pipe, plain, "T"},
        {"pipe as the journal of a wrapped file", "-journal", Kind::Pipe, wrapped, "F"},
        {"folder as the journal", "-journal", Kind::Folder, plain, "T"},
        {"link to a pipe as the journal", "-journal", Kind::Link, plain, "T", farPipe},
        {"link to a pipe as the log", "-wal", Kind::Link, plain, "T", farPipe},
        {"link to a crash journal", "-journal", Kind::Link, firstPage, "T", farJournal},
        {"link to an empty file as the journal", "-journal", Kind::Link, plain, "T", farEmpty},
        {"link to nothing as the journal", "-journal", Kind::Link, plain, "T", elsewhere.filePath("none")},
        {"link to nothing as the log", "-wal", Kind::Link, plain, "T", elsewhere.filePath("none")},
    };
    // What lies at `path`, not following a link: its type, and where a link points.
    const auto entryAt = [](const QString& path) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return QString();
        return QString::number(st.st_mode & S_IFMT, 8) + u' ' + QFileInfo(path).symLinkTarget();
    };
    QTemporaryDir temp;
    const TemporaryFolderAt tmpdir(temp.path());
    for (const auto& c : cases) {
        const QString carrier = data + QString::fromLatin1(c.suffix);
        const QByteArray name = QFile::encodeName(carrier);
        switch (c.kind) {
        case Kind::Pipe:
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0) << c.what;
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(carrier)) << c.what;
            writeRaw(carrier + u"/inside"_qs, "kept");
            break;
        case Kind::Link:
            ASSERT_EQ(::symlink(QFile::encodeName(c.linkTo).constData(), name.constData()), 0) << c.what;
            break;
        }
        const QString before = entryAt(carrier);
        writeRaw(data, c.bytes);
        putState(state, QString::fromLatin1(c.state));
        messages.clear();
        int result = 0;
        bool woken = false;
        {
            PipeWatchdog watchdog({carrier});
            result = prepareDataFile(data, state);
            woken = watchdog.stop();
        }
        const char* why = woken ? ": waited on the pipe until the test opened it" : "";
        EXPECT_EQ(result, -1) << c.what << why;
        EXPECT_EQ(messages.texts(), QStringList{u"数据文件错误：无法检查 "_qs + carrier + u"（连接 "_qs +
                                                data + u" 时会放回其中的日志）："_qs + carrier +
                                                u" 不是普通文件。没有打开它们，也没有改动它们。"_qs})
            << c.what << why;
        EXPECT_EQ(readAll(data), c.bytes) << c.what;
        EXPECT_EQ(f_readstate(state), QString::fromLatin1(c.state)) << c.what;
        EXPECT_EQ(entryAt(carrier), before) << c.what;
        EXPECT_EQ(contentsOf(temp.path()), QStringList()) << c.what;
        if (c.kind == Kind::Folder) {
            EXPECT_EQ(readAll(carrier + u"/inside"_qs), QByteArray("kept")) << c.what;
            ASSERT_TRUE(QDir(carrier).removeRecursively());
        } else {
            ASSERT_TRUE(QFile::remove(carrier)) << c.what;
        }
    }
    EXPECT_EQ(entryAt(farPipe).section(u' ', 0, 0), QString::number(S_IFIFO, 8));
    EXPECT_EQ(readAll(farJournal), hotJournal(firstPage, plain));
    EXPECT_EQ(readAll(farEmpty), QByteArray());
}

// A start killed while it judged a journal leaves its private copy of the
// database, password hashes and all, in the temporary folder, in a folder
// "korvane-start-" and six letters or digits. The next start removes it; a
// copy that a running start still works in stays, and so does everything else
// in the folder: the user's own folders whose names only begin the same way
// keep their content.
TEST_F(DataDir, PrivateCopiesThatAKilledStartLeftAreRemovedByTheNextStart) {
    QTemporaryDir temp;
    const TemporaryFolderAt tmpdir(temp.path());
    const os::PrivateFolder running(temp.path(), u"korvane-start-"_qs);
    ASSERT_EQ(running.error(), QString());
    writeRaw(running.filePath(u"judged.db"_qs), deliveredBytes());
    const QString runningName = QFileInfo(running.path()).fileName();
    for (const char* name : {"korvane-start-k1LLed", "korvane-start-AZaz09"}) {
        const QString abandoned = temp.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkpath(abandoned));
        writeRaw(abandoned + u"/judged.db"_qs, deliveredBytes());
        writeRaw(abandoned + u"/judged.db-journal"_qs, "journal");
    }
    ASSERT_TRUE(QDir().mkpath(temp.filePath("korvane-export-other")));
    writeRaw(temp.filePath("korvane-start.txt"), "a file of the same prefix");
    const QString usersOwn[] = {
        u"korvane-start-my-notes"_qs, // a word
        u"korvane-start-k1LLe"_qs,    // one character short
        u"korvane-start-k1LLed7"_qs,  // one too many
        u"korvane-start-"_qs,         // nothing after the prefix
        u"korvane-start-k1L.ed"_qs,   // six characters, not all letters or digits
        u"korvane-start-k1L ed"_qs,
        u"korvane-start-k1LLeé"_qs, // a letter outside the plain alphabet
        u"Korvane-start-k1LLed"_qs, // the prefix in another case
        u"KORVANE-START-k1LLed"_qs,
    };
    QStringList kept{u"korvane-export-other"_qs, u"korvane-start.txt"_qs, runningName,
                     runningName + u"/judged.db"_qs};
    for (const QString& name : usersOwn) {
        ASSERT_TRUE(QDir().mkpath(temp.filePath(name))) << name.toStdString();
        writeRaw(temp.filePath(name + u"/notes.txt"_qs), name.toUtf8());
        kept << name << name + u"/notes.txt"_qs;
    }

    writeRaw(data, deliveredBytes());
    putState(state, u"T"_qs);
    ASSERT_EQ(prepareDataFile(data, state), 1) << messages.texts().join(u'|').toStdString();
    kept.sort();
    EXPECT_EQ(contentsOf(temp.path()), kept);
    for (const QString& name : usersOwn)
        EXPECT_EQ(readAll(temp.filePath(name + u"/notes.txt"_qs)), name.toUtf8()) << name.toStdString();
}

// A data file that is a symbolic link stays one through the start, the work
// and the close: the file it names is unwrapped, worked on and wrapped, with
// every temporary copy beside that file, and nothing takes the link's place.
TEST_F(DataDir, ADataFileThatIsALinkIsWorkedOnWhereItPoints) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("shop.wdf");
    writeRaw(target, f_wrapbytes(deliveredBytes(), 8));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(data).constData()), 0);
    ASSERT_EQ(f_writestate(state, u"F"_qs), 1);
    // What a crash of an earlier whole-file write left beside the target.
    writeRaw(elsewhere.filePath(".shop.wdf.Q1w2E3"), "copy");

    ASSERT_EQ(prepareDataFile(data, state), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo(data).isSymLink());
    EXPECT_EQ(readAll(target), deliveredBytes());
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(".shop.wdf.Q1w2E3")));

    Transaction t;
    t.DBParm = QStringLiteral("DATASOURCE='%1'").arg(data);
    ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
    ASSERT_EQ(t.Execute(u"INSERT INTO Client (ID, Username) VALUES (1, 'carol')"_qs), 0);
    ASSERT_EQ(t.Commit(), 0);
    t.Disconnect();
    ASSERT_EQ(f_wrapdatafile(data, state, lock), 1);

    EXPECT_TRUE(QFileInfo(data).isSymLink());
    EXPECT_EQ(QFileInfo(data).symLinkTarget(), target);
    EXPECT_EQ(f_datafileform(target), DataFileForm::Wrapped);
    EXPECT_EQ(QDir(m_dir.path() + "/dat").entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"korvane.wdf"});
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shop.wdf"});
    ASSERT_EQ(prepareDataFile(data, state), 1);
    EXPECT_TRUE(QFileInfo(data).isSymLink());
    Transaction again;
    again.DBParm = QStringLiteral("DATASOURCE='%1'").arg(target);
    ASSERT_EQ(again.Connect(), 0) << again.SQLErrText.toStdString();
    QString name;
    EXPECT_EQ(again.SelectInto(u"SELECT Username FROM Client WHERE ID = 1"_qs, {}, name), 0);
    EXPECT_EQ(name, u"carol"_qs);
    again.Disconnect();
}

} // namespace
