#include "platform/ui/window_frame.h"

#include <QDialog>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(WindowFrame, ResponseWindowAsksForATitleBarWithACloseBoxOnly) {
    QDialog dialog;
    ui::setupResponseWindow(&dialog, 2555, 1632);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // What the window manager is asked for is what the native window carries.
    const Qt::WindowFlags asked = dialog.windowHandle()->flags();
    EXPECT_TRUE(asked.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(asked.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(asked.testFlag(Qt::CustomizeWindowHint));
    for (const Qt::WindowType unwanted :
         {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(asked.testFlag(unwanted)) << unwanted;
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_TRUE(dialog.isModal());
}

TEST(WindowFrame, ClientAreaIsTheLayoutSizeLessFrameAndTitleBar) {
    // Outer sizes in units as the layout gives them, and the fixed client area
    // the window then has: one pixel of frame on each side, 23 of title bar.
    struct Case {
        int widthUnits, heightUnits;
        QSize client;
    } cases[] = {
        {2555, 1632, {557, 383}}, // an entry window
        {2825, 1704, {616, 401}}, // the dictionary
        {2322, 1704, {506, 401}}, // the operator window
        {1655, 744, {360, 161}},  // the password window
        {2263, 1304, {493, 301}}, // the login window
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::windowClientSize(c.widthUnits, c.heightUnits), c.client) << c.widthUnits;
        QDialog dialog;
        ui::setupResponseWindow(&dialog, c.widthUnits, c.heightUnits);
        dialog.show();
        EXPECT_EQ(dialog.size(), c.client) << c.widthUnits;
        // Fixed: the user cannot drag it to another size.
        EXPECT_EQ(dialog.minimumSize(), c.client);
        EXPECT_EQ(dialog.maximumSize(), c.client);
    }
}

} // namespace
