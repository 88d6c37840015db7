#include "platform/ui/application_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationShell, CloseStepRunsOnceAfterTheLastWindowCloses) {
    ui::ApplicationShell shell;
    QStringList steps;
    shell.setCloseStep([&] { steps << (QApplication::topLevelWidgets().isEmpty() ? "after" : "closed"); });
    QWidget login;
    QWidget mainWindow;
    login.show();
    mainWindow.show();
    QTimer::singleShot(0, [&] {
        login.close();
        EXPECT_TRUE(steps.isEmpty()) << "another window is still open";
        mainWindow.close();
    });
    EXPECT_EQ(shell.run(), 0);
    EXPECT_EQ(steps.size(), 1);
    EXPECT_TRUE(shell.closeStepRan());
}

TEST(ApplicationShell, QuitAlsoRunsTheCloseStepOnce) {
    ui::ApplicationShell shell;
    int runs = 0;
    shell.setCloseStep([&] { ++runs; });
    QWidget window;
    window.show();
    QTimer::singleShot(0, [] { QApplication::exit(3); });
    EXPECT_EQ(shell.run(), 3);
    EXPECT_EQ(runs, 1);
}

} // namespace

// The standard dialogs speak the program's language once Qt's own texts are
// loaded: a save dialog's buttons read 保存 and 取消, not Save and Cancel.
TEST(ApplicationShell, StandardDialogsSpeakChinese) {
    ASSERT_TRUE(ui::installQtTranslations());
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QStringList texts;
    for (const QAbstractButton* button : box->buttons())
        texts << button->text().remove(u'&');
    EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("保存"))) << texts.join(u' ').toStdString();
    EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("取消"))) << texts.join(u' ').toStdString();
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Under a machine locale that is not Chinese (LANG=C), the program's start
// makes Qt's own dialogs read Chinese: their buttons, the kind of a folder,
// dates as the file dialog shows them and file types. Programs the program
// starts later see the machine's own locale.
TEST(ProgramLocale, QtsDialogsReadChineseUnderAnotherMachineLocale) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.remove(QStringLiteral("LC_TIME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt keeps its file dialog's column widths in the user's settings; a fresh
    // folder shows the dialog as a new user first sees it.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(KORVANE_LOCALE_CHILD), {});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    QMap<QString, QString> shown;
    for (const QString& line :
         QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        shown.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    EXPECT_EQ(shown.value("translations"), "yes");
    EXPECT_EQ(shown.value("file dialog"), QStringLiteral("打开(O) 取消"));
    EXPECT_EQ(shown.value("message box"), QStringLiteral("是(Y) 否(N)"));
    EXPECT_EQ(shown.value("folder"), QStringLiteral("文件夹"));
    EXPECT_EQ(shown.value("date"), QStringLiteral("2026/12/12 10:30"));
    EXPECT_EQ(shown.value("date column"), "fits");
    EXPECT_EQ(shown.value("database"), QStringLiteral("SQLite3 数据库"));
    EXPECT_EQ(shown.value("size"), QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(300 * 1024));
    EXPECT_EQ(shown.value("LANG"), "C");
    EXPECT_EQ(shown.value("LC_ALL"), "(unset)");
}
