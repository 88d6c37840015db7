#include "platform/os/fileio.h"

#include "tests/support/database_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/pipe_watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

class FileIo : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir m_dir;
};

TEST_F(FileIo, WriteThenReadGivesTheSameBytes) {
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)
        binary.append(static_cast<char>(i * 7));
    for (const QByteArray& data : {QByteArray(), QByteArray("x"), binary}) {
        ASSERT_TRUE(os::writeWholeFile(path("data.bin"), data).ok);
        const os::ReadResult read = os::readWholeFile(path("data.bin"));
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(read.data, data);
        EXPECT_EQ(os::FileLength(path("data.bin")), data.size());
    }
    EXPECT_EQ(entries(), QStringList{"data.bin"}) << "no temporary file is left behind";
}

TEST_F(FileIo, WriteReplacesAndKeepsPermissions) {
    put(path("state.chc"), "old contents that are longer");
    QFile::setPermissions(path("state.chc"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(os::writeWholeFile(path("state.chc"), "new").ok);
    EXPECT_EQ(contents(path("state.chc")), "new");
    const auto ownerGroupOther = QFile::permissions(path("state.chc")) & 0xF0FF;
    EXPECT_EQ(ownerGroupOther, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A write through a link, or a chain of links, replaces the file at its end:
// every link stays, with nothing written beside the links. A link in a loop
// names itself.
TEST_F(FileIo, AWriteThroughLinksReplacesTheFileTheyName) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("shop.wdf");
    put(target, "old");
    ASSERT_TRUE(QFile::link(target, path("middle")));
    // A relative link, resolved against its own folder.
    ASSERT_EQ(::symlink("middle", QFile::encodeName(path("data.wdf")).constData()), 0);
    EXPECT_EQ(os::resolvedPath(path("data.wdf")), target);
    EXPECT_EQ(os::resolvedPath(target), target);

    ASSERT_TRUE(os::writeWholeFile(path("data.wdf"), "new").ok);
    EXPECT_EQ(contents(target), "new");
    EXPECT_TRUE(QFileInfo(path("data.wdf")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("middle")).isSymLink());
    EXPECT_EQ(
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{"data.wdf", "middle"}));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shop.wdf"});

    // Copies a killed write left beside the file a link names are found from the link.
    put(elsewhere.filePath(".shop.wdf.a1B2c3"), "copy");
    EXPECT_EQ(os::removeLeftoverCopies(path("data.wdf")), 1);

    ASSERT_EQ(::symlink("loop", QFile::encodeName(path("loop")).constData()), 0);
    EXPECT_EQ(os::resolvedPath(path("loop")), path("loop"));
}

TEST_F(FileIo, ANewFileIsItsOwnersAlone) {
    ASSERT_TRUE(os::writeWholeFile(path("state.chc"), "new").ok);
    EXPECT_EQ(QFile::permissions(path("state.chc")) & 0xF0FF,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A writer whose hidden copies lie far from the data notes its target there
// first; the cleaning removes those copies (and only those) and the note.
TEST_F(FileIo, NotedCopiesAreRemovedWhereverTheyLie) {
    QTemporaryDir far;
    const QString anchor = path("korvane.wdf");
    put(anchor, "data");
    const QStringList copies = {far.filePath(".a.wbp.Ab12Cd"), far.filePath(".b.wbp.Zz99Yy")};
    const QStringList others = {far.filePath(".c.wbp.Ab12Cd"), far.filePath("a.wbp"),
                                far.filePath(".a.wbp.keep")};
    for (const QString& file : copies + others)
        put(file, "copy");
    ASSERT_TRUE(os::noteCopiesOf(anchor, far.filePath("a.wbp")).ok);
    ASSERT_TRUE(os::noteCopiesOf(anchor, far.filePath("b.wbp")).ok);
    ASSERT_TRUE(os::noteCopiesOf(anchor, far.filePath("a.wbp")).ok);
    EXPECT_EQ(entries(), (QStringList{".korvane.wdf.pending-copies", "korvane.wdf"}));
    EXPECT_EQ(QFile::permissions(path(".korvane.wdf.pending-copies")) & 0xF0FF,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    EXPECT_EQ(os::removeNotedCopies(anchor), 2);
    for (const QString& file : copies)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    for (const QString& file : others)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(entries(), QStringList{"korvane.wdf"});
    EXPECT_EQ(os::removeNotedCopies(anchor), 0) << "nothing noted, nothing removed";
}

TEST_F(FileIo, ShortWriteLeavesTheOldFileAndReports) {
    put(path("data.wdf"), "the old database");
    // A file size limit makes the write come up short, as a full disk would.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit small = oldLimit;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const os::WriteResult r = os::writeWholeFile(path("data.wdf"), QByteArray(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(contents(path("data.wdf")), "the old database");
    EXPECT_EQ(entries(), QStringList{"data.wdf"}) << "the temporary file is removed";
}

/// The room a file takes on the disk, in bytes.
qint64 allocatedBytes(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

/// A new file for a copy, its owner's alone; -1 when it cannot be made.
int newCopy(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// A copy that the disk cannot take whole (here: a file size limit, which
// fails the writes as a full disk does) fails with the reason, whether the
// piece that does not fit is cut short or refused outright.
TEST_F(FileIo, ACopyThatCannotBeWrittenWholeFails) {
    // Data in every piece: nothing of it is skipped as a hole.
    QByteArray data(1 << 20, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(1 + i % 251);
    put(path("source"), data);
    const struct {
        const char* what;
        qint64 offset;
        qint64 length;
        rlim_t room;
    } cases[] = {
        {"to the end, a piece cut short", 0, -1, 100000},
        {"a part, a piece refused", 12034, 600000, 1 << 18},
        // The disk takes all but the end of the last piece: what is written
        // short must still count as short.
        {"to the end, the last piece cut short", 0, -1, (1 << 20) - 1000},
        {"a part, its last piece cut short", 12034, 600000, 600000 - 1000},
    };
    for (const auto& c : cases) {
        QFile::remove(path("copy"));
        const int fd = newCopy(path("copy"));
        ASSERT_GE(fd, 0) << std::strerror(errno);
        QString error;
        bool copied = true;
        {
            FileSizeLimit limit(c.room);
            copied = os::copyFileInto(path("source"), fd, &error, c.offset, c.length);
        }
        ::close(fd);
        EXPECT_FALSE(copied) << c.what;
        EXPECT_EQ(
            error,
            QStringLiteral("文件超出允许的大小（%1）").arg(QString::fromLocal8Bit(std::strerror(EFBIG))))
            << c.what << ": " << error.toStdString();
    }
    // With room the same copies are whole.
    for (const auto& c : cases) {
        QFile::remove(path("copy"));
        const int fd = newCopy(path("copy"));
        ASSERT_GE(fd, 0) << std::strerror(errno);
        QString error;
        EXPECT_TRUE(os::copyFileInto(path("source"), fd, &error, c.offset, c.length)) << error.toStdString();
        ::close(fd);
        EXPECT_EQ(contents(path("copy")), data.mid(c.offset, c.length)) << c.what;
    }
}

// Runs of zeros are left as holes in the copy: a copy of a file that is
// mostly holes takes no more room on the disk than the file, and reads the
// same, a hole at its end included.
TEST_F(FileIo, ACopyLeavesHolesWhereItsSourceHasThem) {
    const qint64 size = 32LL * 1024 * 1024;
    const qint64 little = 1024 * 1024;
    const struct {
        const char* what;
        bool dataAtTheEnd;
    } cases[] = {{"data at both ends", true}, {"a hole at the end", false}};
    for (const auto& c : cases) {
        QFile::remove(path("sparse"));
        QFile::remove(path("copy"));
        {
            QFile f(path("sparse"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write("head"), 4);
            ASSERT_TRUE(f.resize(size));
            if (c.dataAtTheEnd) {
                ASSERT_TRUE(f.seek(size - 4));
                ASSERT_EQ(f.write("tail"), 4);
            }
        }
        if (allocatedBytes(path("sparse")) >= little)
            GTEST_SKIP() << "the temporary folder's file system does not keep holes in files";
        const int fd = newCopy(path("copy"));
        ASSERT_GE(fd, 0) << std::strerror(errno);
        QString error;
        EXPECT_TRUE(os::copyFileInto(path("sparse"), fd, &error)) << c.what << ": " << error.toStdString();
        ::close(fd);
        EXPECT_EQ(digestOf(path("copy")), digestOf(path("sparse"))) << c.what;
        EXPECT_LT(allocatedBytes(path("copy")), little) << c.what;
    }
}

TEST_F(FileIo, WriteInALockedFolderLeavesTheOldFileAndReports) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    const QString sub = path("locked");
    ASSERT_TRUE(QDir().mkdir(sub));
    put(sub + "/data.wdf", "the old database");
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const os::WriteResult r = os::writeWholeFile(sub + "/data.wdf", "new");
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(contents(sub + "/data.wdf"), "the old database");
    EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{"data.wdf"});
}

TEST_F(FileIo, WriteRefusesFoldersAndMissingFolders) {
    EXPECT_FALSE(os::writeWholeFile(m_dir.path(), "x").ok);
    EXPECT_FALSE(os::writeWholeFile(path("no/such/folder/file"), "x").ok);
    EXPECT_FALSE(os::writeWholeFile(QString(), "x").ok);
}

TEST_F(FileIo, ReadFailsOnMissingOrUnreadableFiles) {
    const os::ReadResult missing = os::readWholeFile(path("missing"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error,
              path("missing") +
                  QStringLiteral("：文件不存在（%1）").arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    // What is no regular file is refused as such, a pipe without waiting for
    // a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    for (const QString& other : {m_dir.path(), path("pipe"), QStringLiteral("/dev/zero")}) {
        PipeWatchdog watchdog({path("pipe")});
        const os::ReadResult read = os::readWholeFile(other);
        EXPECT_FALSE(watchdog.stop()) << "the read waited on the pipe";
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error, other + QStringLiteral("：不是普通文件")) << read.error.toStdString();
    }
    if (::geteuid() != 0) {
        put(path("secret"), "x");
        QFile::setPermissions(path("secret"), QFileDevice::WriteOwner);
        EXPECT_FALSE(os::readWholeFile(path("secret")).ok);
    }
}

// A hidden copy that SQLite wrote leaves with its journal, whatever SQLite
// left of it: the folder it lies in is the user's.
TEST_F(FileIo, ATemporaryCopyLeavesWithItsJournal) {
    QString name;
    {
        os::TemporaryCopy copy(path("data.wdf"));
        ASSERT_TRUE(copy.isOpen()) << copy.error().toStdString();
        name = copy.fileName();
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral(".data.wdf.")));
        put(name + QStringLiteral("-journal"), "a journal SQLite left");
    }
    EXPECT_EQ(entries(), QStringList());
    {
        os::TemporaryCopy copy(path("data.wdf"));
        put(copy.fileName() + QStringLiteral("-journal"), "a journal SQLite left");
        copy.remove();
        EXPECT_EQ(entries(), QStringList());
    }
    // One that was moved into place stays there.
    {
        os::TemporaryCopy copy(path("data.wdf"));
        ASSERT_TRUE(copy.write("new", 3));
        ASSERT_TRUE(copy.moveTo(path("data.wdf")).ok);
    }
    EXPECT_EQ(entries(), QStringList{"data.wdf"});
    EXPECT_EQ(contents(path("data.wdf")), "new");
}

TEST_F(FileIo, ExistsLengthAndDelete) {
    EXPECT_FALSE(os::FileExists(path("f")));
    EXPECT_EQ(os::FileLength(path("f")), -1);
    EXPECT_FALSE(os::FileDelete(path("f")));
    put(path("f"), "");
    EXPECT_TRUE(os::FileExists(path("f")));
    EXPECT_EQ(os::FileLength(path("f")), 0);
    put(path("f"), "12345");
    EXPECT_EQ(os::FileLength(path("f")), 5);
    EXPECT_TRUE(os::FileDelete(path("f")));
    EXPECT_FALSE(os::FileExists(path("f")));
    EXPECT_FALSE(os::FileExists(m_dir.path())) << "a folder is no file";
    EXPECT_EQ(os::FileLength(m_dir.path()), -1);
}

} // namespace

TEST_F(FileIo, SameFileSeesOneFileUnderEveryName) {
    put(path("data.wdf"), "db");
    put(path("other.wdf"), "db");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    ASSERT_EQ(::link(QFile::encodeName(path("data.wdf")).constData(),
                     QFile::encodeName(path("hard.wdf")).constData()),
              0);
    ASSERT_TRUE(QFile::link(path("data.wdf"), path("soft.wdf")));
    const struct {
        QString other;
        bool same;
    } cases[] = {
        {path("data.wdf"), true}, {path("sub/../data.wdf"), true}, {path("hard.wdf"), true},
        {path("soft.wdf"), true}, {path("other.wdf"), false},      {path("missing.wdf"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::SameFile(path("data.wdf"), c.other), c.same) << c.other.toStdString();
}
