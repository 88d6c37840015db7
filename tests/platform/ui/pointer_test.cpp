/*
 * Checks that the pointer position read for a control is measured from that control's top-left
 * corner and given in layout units. It is negative when the pointer is outside the control and
 * zero for a null control.
 */
#include "platform/ui/pointer.h"
#include "platform/ui/units.h"

#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Pointer, PositionIsRelativeToTheControlInLayoutUnits) {
    QWidget window;
    window.resize(300, 200);
    QWidget child(&window);
    child.setGeometry(40, 30, 100, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint inChild(21, 10);
    QCursor::setPos(child.mapToGlobal(inChild));
    EXPECT_EQ(ui::PointerX(&child), ui::pixelsToUnitsX(21));
    EXPECT_EQ(ui::PointerY(&child), ui::pixelsToUnitsY(10));
    // The same pointer seen from the window: the child's x offset of 40 plus 21 gives 61 pixels.
    EXPECT_EQ(ui::PointerX(&window), ui::pixelsToUnitsX(61));
    QCursor::setPos(child.mapToGlobal(QPoint(-5, -7)));
    EXPECT_EQ(ui::PointerX(&child), ui::pixelsToUnitsX(-5));
    EXPECT_EQ(ui::PointerY(&child), ui::pixelsToUnitsY(-7));
    EXPECT_EQ(ui::PointerX(nullptr), 0);
    EXPECT_EQ(ui::PointerY(nullptr), 0);
}

} // namespace
