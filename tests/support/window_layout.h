#pragma once

#include <QWidget>

#include <gtest/gtest.h>

/// Checks that every visible control of `window` lies inside its client area,
/// so the frame the window asks for cuts none of its layout off.
inline void expectControlsInside(const QWidget& window) {
    for (const QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow() || control->isHidden())
            continue;
        EXPECT_TRUE(window.rect().contains(control->geometry()))
            << window.objectName().toStdString() << " " << window.windowTitle().toStdString() << ": "
            << control->objectName().toStdString() << " at " << control->x() << "," << control->y() << " "
            << control->width() << "x" << control->height() << " in " << window.width() << "x"
            << window.height();
    }
}

/// Checks that `window` asks the window manager for a title bar with a close box
/// only: no minimise, maximise or help box.
inline void expectCloseBoxOnly(const QWidget& window) {
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
}
