/*
 * Checks that cancelling the placeholder login window ends the shell's event loop with exit code 0
 * and runs the close step exactly once. It also checks that the run leaves no connection and that
 * destroying the app clears the external-function object. The test works in a temporary directory
 * and restores the factory, the globals and the working directory at the end.
 */
#include "app/globals.h"
#include "app/korvane.h"
#include "app/placeholder_login.h"
#include "platform/ui/application_shell.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(PlaceholderLogin, ClosingItEndsTheRunAndRunsTheCloseStep) {
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The factory is installed before open() so that the app shows the placeholder window instead
    // of the real login.
    setLoginWindowFactory(&makePlaceholderLoginWindow);

    korvane app;
    app.create();
    ui::ApplicationShell shell;
    int closeSteps = 0;
    shell.setCloseStep([&] {
        ++closeSteps;
        app.close();
    });
    ASSERT_TRUE(app.open());
    QWidget* login = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == u"系统登录"_qs)
            login = w;
    }
    ASSERT_NE(login, nullptr);
    auto* cancel = login->findChild<QPushButton*>(u"cb_cancel"_qs);
    ASSERT_NE(cancel, nullptr);
    // The click is queued with zero delay, so it happens only after run() has started the event
    // loop.
    QTimer::singleShot(0, cancel, &QPushButton::click);
    EXPECT_EQ(shell.run(), 0);
    EXPECT_EQ(closeSteps, 1);
    EXPECT_FALSE(gbconnect);
    app.destroy();
    EXPECT_EQ(guextfunset, nullptr);

    // These are process-wide globals, so they are reset by hand for the tests that follow.
    setLoginWindowFactory({});
    gapp = nullptr;
    gscurdir.clear();
    QDir::setCurrent(saved);
}

} // namespace
