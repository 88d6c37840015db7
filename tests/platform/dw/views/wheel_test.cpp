/*
 * Checks that a wheel turn over a data window's grid is offered first to the control's `other`
 * hook, and that the grid scrolls only when no hook swallows it. The fixture shows a short control
 * filled with retrieved rows. turnWheelDown sends one downward notch straight to the grid's
 * viewport.
 */
#include "tests/platform/dw/views/views_fixture.h"

#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

using dw::DataWindow;

namespace {

/// A grid too low for its rows, shown, so that the wheel can scroll it.
class Wheel : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        // 70 pixels is meant to be too low for the three retrieved rows, and the assert below
        // requires a scroll range to prove it.
        control.resize(400, 70);
        control.setDefinition(saleList());
        control.SetTransObject(trans);
        ASSERT_EQ(control.Retrieve(), 3);
        control.show();
        QApplication::processEvents();
        ASSERT_GT(scrollBar()->maximum(), 0);
    }
    QScrollBar* scrollBar() const { return control.gridTable()->verticalScrollBar(); }
    void turnWheelDown() {
        QWidget* viewport = control.gridTable()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        // A y angle delta of -120 is one notch toward the user, which scrolls the grid down.
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
    }
    DataWindow control;
};

TEST_F(Wheel, TheWheelScrollsUnlessTheControlSwallowsIt) {
    std::vector<std::uint32_t> messages;
    // The hook logs each message and returns 1 only for the wheel message; the scroll bar staying
    // at 0 shows that this nonzero return swallows the turn.
    control.other = [&messages](std::uint32_t message) -> long {
        messages.push_back(message);
        return message == DataWindow::WM_MOUSEWHEEL ? 1 : 0;
    };
    turnWheelDown();
    EXPECT_EQ(scrollBar()->value(), 0);
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{522}));

    control.other = nullptr;
    turnWheelDown();
    EXPECT_GT(scrollBar()->value(), 0);
}

} // namespace
