#pragma once

#include "platform/ui/menu.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

/// Chooses a menu item the way a user does: clicks the group's caption on the
/// window's menu bar, waits for its drop-down, and clicks the item in it.
inline void chooseMenuItem(QMainWindow& window, const ui::MenuItem& group, const ui::MenuItem& item) {
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(group.action()).center());
    QMenu* drop = group.dropDown();
    ASSERT_TRUE(QTest::qWaitFor([drop] { return drop->isVisible(); }));
    QTest::mouseClick(drop, Qt::LeftButton, {}, drop->actionGeometry(item.action()).center());
    QTest::qWait(1);
}
