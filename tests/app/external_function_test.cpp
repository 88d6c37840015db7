#include "app/u_external_function_win32.h"

#include "app/globals.h"
#include "platform/os/single_instance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ExternalFunction, ModuleUsageReadsSixteenBitsSigned) {
    u_external_function_win32 ext;
    EXPECT_EQ(ext.uf_getmoduleusage(2), 2);
    EXPECT_EQ(ext.uf_getmoduleusage(40000), -25536);
    EXPECT_EQ(ext.uf_getdc(17), 17);
}

TEST(ExternalFunction, CurrentDirectoryMustFitTheBuffer) {
    u_external_function_win32 ext;
    const QByteArray cwd = QFile::encodeName(QDir::currentPath());
    QString dir = QString(250, u' ');
    EXPECT_EQ(ext.uf_getcurrentdirectory(250, dir), static_cast<std::uint32_t>(cwd.size()));
    EXPECT_EQ(dir, QDir::currentPath());

    QString small = u"   "_qs;
    EXPECT_EQ(ext.uf_getcurrentdirectory(static_cast<std::uint32_t>(cwd.size()), small),
              static_cast<std::uint32_t>(cwd.size() + 1));
    EXPECT_EQ(small, u"   "_qs);
}

TEST(ExternalFunction, ArchivesReportTheirCodes) {
    const std::tuple<int, std::int16_t, QString> cases[] = {
        {0, 1, u"before"_qs},         {10, -1, u"文件没有找到"_qs}, {20, -1, u"内存分配错误"_qs},
        {30, -1, u"打开文件错误"_qs}, {40, -1, u"other"_qs},
    };
    for (const auto& [code, answer, text] : cases) {
        QString message = u"before"_qs;
        EXPECT_EQ(u_external_function_win32::archiveAnswer(code, message, u"other"_qs), answer);
        EXPECT_EQ(message, text);
    }
    u_external_function_win32 ext;
    QString message;
    EXPECT_EQ(ext.uf_zip(u"a.zip"_qs, u"b"_qs, message), -1);
    EXPECT_EQ(message, u"调用zip32.dll错误"_qs);
    EXPECT_EQ(ext.uf_unzip(u"a.zip"_qs, u"b"_qs, message), -1);
    EXPECT_EQ(message, u"调用unzip32.dll错误"_qs);
}

TEST(ExternalFunction, FileDateIsSevenNumbersInLocalTime) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f.txt"_qs);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QDateTime when(QDate(2024, 1, 5), QTime(9, 5, 3), Qt::LocalTime);
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    u_external_function_win32 ext;
    QString date;
    EXPECT_EQ(ext.uf_getfiledate(path, date), 1);
    EXPECT_EQ(date, u"2024,1,5,9,5,3,0"_qs);
}

TEST(ExternalFunction, CopyReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString from = dir.filePath(u"a"_qs);
    const QString to = dir.filePath(u"b"_qs);
    for (const auto& [path, bytes] :
         {std::pair{from, QByteArray("new")}, std::pair{to, QByteArray("old!")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    u_external_function_win32 ext;
    EXPECT_TRUE(ext.uf_copyfile(from, to));
    QFile result(to);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("new"));
    EXPECT_FALSE(ext.uf_copyfile(dir.filePath(u"missing"_qs), to));
    EXPECT_EQ(ext.uf_getfreeespace(u""_qs), 4294967295u);
    EXPECT_EQ(ext.uf_getfreeespace(dir.filePath(u"no/such/place"_qs)), 4294967295u);
}

TEST(ExternalFunction, SecondGuardInTheSameFolderFindsTheFirst) {
    QTemporaryDir dir;
    const QString saved = gscurdir;
    gscurdir = dir.path() + u"/"_qs;
    {
        u_external_function_win32 first;
        EXPECT_EQ(first.uf_getmodulehandle(u"korvane.exe"_qs), 0);
        ASSERT_NE(first.mutexhandle(), nullptr);
        EXPECT_TRUE(first.mutexhandle()->isFirst());
        int raised = 0;
        first.mutexhandle()->onRaiseRequested([&] {
            ++raised;
            return true;
        });
        EXPECT_EQ(first.uf_activaterunning(), -1); // it is the running instance

        u_external_function_win32 second;
        EXPECT_EQ(second.uf_getmodulehandle(u"korvane.exe"_qs), 2);
        EXPECT_EQ(second.uf_getmoduleusage(2), 2);
        EXPECT_EQ(second.uf_activaterunning(), 1);
        EXPECT_EQ(raised, 1);
    }
    u_external_function_win32 again; // the first has ended
    EXPECT_EQ(again.uf_getmodulehandle(u"korvane.exe"_qs), 0);
    gscurdir = saved;
}

} // namespace
