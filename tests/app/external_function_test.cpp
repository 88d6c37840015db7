#include "app/u_external_function_win32.h"

#include "app/globals.h"
#include "platform/os/single_instance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ExternalFunctionBase, AnswersTheNeutralResults) {
    u_external_function base;
    QString text = u"keep"_qs;
    gst_msg msg;
    EXPECT_EQ(base.uf_playsound(u"a.wav"_qs, 0), -1);
    EXPECT_EQ(base.uf_getsyscolor(5), 0u);
    EXPECT_EQ(base.uf_getscreenwidth(), -1);
    EXPECT_EQ(base.uf_getscreenheight(), -1);
    EXPECT_EQ(base.uf_getos_mode(), QString());
    EXPECT_EQ(base.uf_getfreememory(), 0u);
    EXPECT_EQ(base.uf_getmoduleusage(7), 2);
    EXPECT_EQ(base.uf_getdrivetype(2), 0);
    EXPECT_EQ(base.uf_getwindowsdirectory(text, 10), 0);
    EXPECT_EQ(base.uf_getsystemdirectory(text, 10), 0);
    EXPECT_EQ(base.uf_getfreesystemresources(0), 0);
    EXPECT_EQ(base.uf_get_logon_name(text), -1);
    EXPECT_EQ(base.uf_get_logon_time(), 0u);
    EXPECT_FALSE(base.uf_flash_window(1, true));
    EXPECT_FALSE(base.uf_killtimer(1, 1));
    EXPECT_EQ(base.uf_settimer(1, 1, 1), 0);
    EXPECT_EQ(base.uf_getmodulehandle(u"x"_qs), 0);
    EXPECT_EQ(base.uf_getwindow(1, 1), 0);
    EXPECT_EQ(base.uf_getwindowtext(1, text, 10), 0);
    EXPECT_FALSE(base.uf_iswindowvisible(1));
    EXPECT_EQ(base.uf_getcurrentdirectory(250, text), 0u);
    EXPECT_EQ(base.uf_makedir(text), 1);
    EXPECT_EQ(base.uf_executecommand(text, text, text, text), 1);
    EXPECT_EQ(base.uf_renamefile(text, text), 1);
    EXPECT_EQ(base.gfdelfile(u"x"_qs), 1);
    EXPECT_EQ(base.uf_getsystemmetrics(0), 0);
    EXPECT_EQ(base.uf_getdc(3), 0);
    EXPECT_EQ(base.uf_releasedc(std::int16_t(1), std::int16_t(2)), 0);
    EXPECT_EQ(base.uf_getdevicecaps(1, 2), 0);
    EXPECT_EQ(base.uf_peekmessage(msg, 0, 0, 0, 0), 0);
    EXPECT_EQ(base.uf_getfiledate(u"x"_qs, text), 0);
    EXPECT_EQ(base.uf_zip(u"a"_qs, u"b"_qs, text), 0);
    EXPECT_EQ(base.uf_unzip(u"a"_qs, u"b"_qs, text), 0);
    EXPECT_EQ(text, u"keep"_qs);
}

TEST(ExternalFunction, InheritedFunctionsKeepTheBaseAnswers) {
    u_external_function_win32 ext;
    EXPECT_EQ(ext.uf_getos_mode(), QString());
    EXPECT_EQ(ext.uf_getfreesystemresources(0), 0);
    EXPECT_EQ(ext.gfdelfile(u"x"_qs), 1);
    EXPECT_EQ(ext.uf_releasedc(std::int16_t(4), std::int16_t(5)), 0);
    EXPECT_EQ(ext.uf_releasedc(std::int32_t(4), std::int32_t(5)), 4);
}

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
