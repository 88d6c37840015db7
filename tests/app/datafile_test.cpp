#include "app/datafile.h"

#include "platform/os/clock.h"
#include "platform/os/profile.h"
#include "tests/support/message_recorder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray randomBytes(qsizetype n, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(gen.bounded(256));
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

/// Limits the size of every file this process writes, so a whole-file write of
/// more than `bytes` fails the way a full disk makes it fail (root included).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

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
    for (const qsizetype n :
         {qsizetype(10), qsizetype(12532), qsizetype(32765 * 2), qsizetype(32765 * 2 + 1)}) {
        const QByteArray plain = randomBytes(n, static_cast<quint32>(n) + 1);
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
    const QByteArray plain = randomBytes(40000, 3);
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

TEST_F(DataDir, UnwrapOfAShortWrappedFileKeepsFileAndState) {
    const QByteArray shortFile = randomBytes(kFillerLength, 9);
    writeRaw(data, shortFile);
    ASSERT_EQ(f_writestate(state, u"F"_qs), 1);
    EXPECT_EQ(f_unwrapdatafile(data, state), 1);
    EXPECT_EQ(readAll(data), shortFile);
    EXPECT_EQ(f_readstate(state), u"F"_qs);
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
    const QByteArray wrapped = f_wrapbytes(randomBytes(30000, 4), 17);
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

TEST_F(DataDir, UnwrapThatCannotRecordTheStateRestoresTheWrappedForm) {
    const QByteArray wrapped = f_wrapbytes(randomBytes(30000, 5), 17);
    writeRaw(data, wrapped);
    ASSERT_TRUE(QDir().mkpath(state)); // the state file cannot be written
    EXPECT_EQ(f_unwrapdatafile(data, state), -1);
    EXPECT_EQ(readAll(data), wrapped);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, u"读取数据文件错误 0020 !"_qs);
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
    const QByteArray plain = randomBytes(30000, 6);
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

TEST_F(DataDir, WrapThatCannotRecordTheStatePutsThePlainFormBack) {
    const QByteArray plain = randomBytes(30000, 8);
    writeRaw(data, plain);
    ASSERT_TRUE(QDir().mkpath(state));
    EXPECT_EQ(f_wrapdatafile(data, state, lock), -1);
    EXPECT_EQ(readAll(data), plain);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, u"读取数据文件错误 0040 !"_qs);
}

TEST_F(DataDir, AnEmptyDataFileIsNotWrapped) {
    writeRaw(data, {});
    ASSERT_EQ(f_writestate(state, u"T"_qs), 1);
    EXPECT_EQ(f_wrapdatafile(data, state, lock), -1);
    EXPECT_EQ(QFileInfo(data).size(), 0);
    EXPECT_EQ(f_readstate(state), u"T"_qs);
}

TEST_F(DataDir, TheJournalFileIsNeverTouched) {
    const QString journal = data + "-journal";
    writeRaw(journal, "journal");
    writeRaw(data, randomBytes(20000, 10));
    ASSERT_EQ(f_wrapdatafile(data, state, lock), 1);
    ASSERT_EQ(f_unwrapdatafile(data, state), 1);
    ASSERT_TRUE(QDir().mkpath(data + ".x"));
    EXPECT_EQ(f_wrapdatafile(data + ".x", state, lock), -1); // the failing path deletes only the lock
    EXPECT_EQ(readAll(journal), QByteArray("journal"));
}

} // namespace
