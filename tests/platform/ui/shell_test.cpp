#include "platform/ui/application_shell.h"

#include <QApplication>
#include <QTimer>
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
