#include "platform/ui/application_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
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
