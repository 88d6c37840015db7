/*
 * Drives the strip with direct mouse moves, presses, releases, leaves and enters, then checks
 * which item is hot, the strip's capture flag, which owner signals fire and which tooltip is set.
 * The fixture builds a wide strip with five buttons, b1 to b5, and spies on the button-click and
 * mouse-enter signals. at() turns a one-based button number into the pixel centre of its outline,
 * so the numbers in these tests match il_index and the numbers taken by of_setenabled and
 * of_setvisible. Cases cover where a press must end to count as a click, items that cannot be hit,
 * the chevron, embedded controls, and a press that outlives removed items.
 */
#include "tests/kit/toolbar/strip_fixture.h"

#include "platform/gdi/tooltip.h"
#include "platform/gdi/window.h"
#include "tests/support/shown_tip.h"

#include <QCursor>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace toolbar::test;

namespace {

/// A wide strip with five buttons (numbers 1..5) and their tips "tip1".."tip5";
/// records the owner events.
class StripPointer : public ::testing::Test {
protected:
    // The spies are attached in the initializer list, before any item is added, so every signal
    // the tests provoke is recorded.
    StripPointer()
        : host(1385, 104), clicks(host.strip, &u_cst_toolbarstrip::ue_buttonclicked),
          enters(host.strip, &u_cst_toolbarstrip::ue_mouseenter) {
        host->of_setsize(24);
        for (int i = 1; i <= 5; ++i)
            host->of_additem(QStringLiteral("b%1").arg(i), "x.png", QStringLiteral("tip%1").arg(i));
    }
    QPoint at(int index) const { return centreOf(host->toolbaritemsleft[index - 1]); }
    // 20 pixels right of b5's outline: on no button, yet still inside the wide strip.
    QPoint emptySpace() const { return {boxOf(host->toolbaritemsleft[4]).right + 20, 10}; }
    // x = -5 is left of the strip, outside it.
    QPoint outside() const { return {-5, 10}; }
    QStringList clicked() const { return clickedNames(clicks); }

    Hosted host;
    QSignalSpy clicks;
    QSignalSpy enters;
};

TEST_F(StripPointer, ClickOnlyWhenReleasedOnThePressedItem) {
    struct Case {
        const char* name;
        // Upper-case 'R' releases outside the strip, while lower-case 'r' releases on the step's
        // item.
        std::vector<std::pair<char, int>>
            steps; // m(ove) p(ress) r(elease) o(utside move), item or 0 for empty
        QStringList want;
    };
    const Case cases[] = {
        {"press and release on 3", {{'m', 3}, {'p', 3}, {'r', 3}}, {"b3"}},
        {"press on 3, release on 5", {{'m', 3}, {'p', 3}, {'m', 5}, {'r', 5}}, {}},
        {"press on 3, via 5 back to 3", {{'m', 3}, {'p', 3}, {'m', 5}, {'m', 3}, {'r', 3}}, {"b3"}},
        {"press on 3, leave, release outside", {{'m', 3}, {'p', 3}, {'o', 0}, {'R', 0}}, {}},
        {"press on 3, leave, come back, release", {{'m', 3}, {'p', 3}, {'o', 0}, {'m', 3}, {'r', 3}}, {"b3"}},
        {"press on empty space, release on 2", {{'m', 0}, {'p', 0}, {'m', 2}, {'r', 2}}, {}},
        {"press without a move first", {{'p', 4}, {'r', 4}}, {"b4"}},
    };
    for (const Case& c : cases) {
        // All cases share one strip and one spy, so each case clears the spy before it starts.
        clicks.clear();
        for (const auto& [kind, index] : c.steps) {
            // Index 0 maps to empty space; the 'o' and 'R' steps ignore p and use outside().
            const QPoint p = index > 0 ? at(index) : emptySpace();
            // Moves report the left button as held whenever the strip still records a press, so
            // drags look like real ones.
            const bool held = host->ib_mousedown;
            switch (kind) {
            case 'm':
                moveTo(*host, p, held);
                break;
            case 'o':
                moveTo(*host, outside(), held);
                break;
            case 'p':
                press(*host, p);
                break;
            case 'r':
                release(*host, p);
                break;
            case 'R':
                release(*host, outside());
                break;
            }
        }
        EXPECT_EQ(clicked(), c.want) << c.name;
        // No case may leave the strip both holding the capture and believing the button is down.
        EXPECT_FALSE(host->of_ismousecaptured() && host->ib_mousedown) << c.name;
        // Clears the hot item so the next case starts from nothing hot.
        leave(*host);
    }
}

// backcolor1 is the item's fill: SELECTED1 while pressed with the pointer on it, and HIGHLIGHT1
// once the pointer is dragged off, even though the capture remains.
TEST_F(StripPointer, PressedItemLooksPressedOnlyWhileThePointerIsOnIt) {
    moveTo(*host, at(2));
    press(*host, at(2));
    const auto& b2 = host->toolbaritemsleft[1];
    EXPECT_EQ(b2.backcolor1, host->of_getcolor("SELECTED1"));
    moveTo(*host, outside(), true);
    EXPECT_TRUE(host->ib_mouseleave);
    EXPECT_TRUE(host->of_ismousecaptured()); // the press keeps the capture
    EXPECT_EQ(b2.backcolor1, host->of_getcolor("HIGHLIGHT1"));
    moveTo(*host, at(2), true);
    EXPECT_EQ(b2.backcolor1, host->of_getcolor("SELECTED1"));
    release(*host, at(2));
    EXPECT_FALSE(host->of_ismousecaptured());
    EXPECT_EQ(b2.backcolor1, host->of_getcolor("HIGHLIGHT1")); // hot again after the click
}

TEST_F(StripPointer, ClickArrivesAfterTheRepaintWithTheReleaseItemHot) {
    // The handler must overwrite both starting values, so if the signal never fires, both
    // expectations fail.
    std::int32_t hotAtClick = -99;
    bool capturedAtClick = true;
    QObject::connect(host.strip, &u_cst_toolbarstrip::ue_buttonclicked, [&] {
        hotAtClick = host->il_index;
        capturedAtClick = host->of_ismousecaptured();
    });
    moveTo(*host, at(1));
    press(*host, at(1));
    release(*host, at(1));
    EXPECT_EQ(hotAtClick, 1);
    EXPECT_FALSE(capturedAtClick);
}

TEST_F(StripPointer, ItemsThatCannotBeHitAreNeverHotNorClicked) {
    host->of_setenabled(2, false);
    host->of_setvisible(5, false);
    host->of_toggle(4); // a latched button can still be clicked
    const QPoint disabled = at(2);
    const QPoint invisible = at(5); // its outline stays; nothing else moved there
    for (QPoint p : {disabled, invisible}) {
        moveTo(*host, p);
        // Below 1 means no item is hot: 0 after a leave and -1 over empty space.
        EXPECT_LT(host->il_index, 1);
        press(*host, p);
        release(*host, p);
    }
    EXPECT_TRUE(clicked().isEmpty());
    // Neither the disabled nor the invisible item ever became hot, so no entry was reported.
    EXPECT_TRUE(enters.isEmpty());
    moveTo(*host, at(4));
    press(*host, at(4));
    release(*host, at(4));
    EXPECT_EQ(clicked(), QStringList{"b4"});
    // Clicking a latched button leaves it latched.
    EXPECT_TRUE(host->of_istoggleon("b4"));
}

TEST_F(StripPointer, SeparatorsAndOverflowedButtonsAreNeverHot) {
    // Twenty extra items overflow a 498-unit strip, so the last one is marked hidden.
    Hosted narrow(498, 104);
    narrow->of_addseparator();
    narrow->of_additem("a", "x.png");
    for (int i = 0; i < 20; ++i)
        narrow->of_additem(QStringLiteral("o%1").arg(i), "x.png");
    const toolbaritem& sep = narrow->toolbaritemsleft[0];
    // The separator is item 0, and the probe uses its left x at pixel row 10.
    moveTo(*narrow, QPoint(sep.paintregion[0].px, 10));
    EXPECT_LT(narrow->il_index, 1);
    const toolbaritem& last = narrow->toolbaritemsleft.last();
    ASSERT_TRUE(last.hidden);
    // Overflowed outlines lie past the item area; ask the hit test directly.
    const QPoint c = centreOf(last);
    // of_indexfrompoint takes units, so the pixel centre is converted first; -1 means no item.
    EXPECT_EQ(narrow->of_indexfrompoint(gdi::PixelsToUnitsX(c.x()), gdi::PixelsToUnitsY(c.y())), -1);
}

// Small moves within one item send no second entry. Each entry carries the item's tip text as its
// first argument. Empty space sends nothing and sets il_index to -1.
TEST_F(StripPointer, MouseEnterFiresOncePerChangeOfTheHotItem) {
    moveTo(*host, at(2));
    moveTo(*host, at(2) + QPoint(1, 1));
    moveTo(*host, at(4));
    moveTo(*host, at(4) + QPoint(2, 0));
    moveTo(*host, emptySpace());
    ASSERT_EQ(enters.size(), 2);
    EXPECT_EQ(enters[0].at(0).toString(), "tip2");
    EXPECT_EQ(enters[1].at(0).toString(), "tip4");
    EXPECT_EQ(host->il_index, -1);
}

// Hover, press, a drag onto another item and leaving the strip tell the owner
// only of the hot item's entry: neither a move over an item nor a leave.
TEST_F(StripPointer, PointerOverAndOffTheStripTellsTheOwnerOnlyOfEntries) {
    QSignalSpy moves(host.strip, &u_cst_toolbarstrip::ue_mousemove);
    QSignalSpy leaves(host.strip, &u_cst_toolbarstrip::ue_mouseleave);
    // isValid fails if the strip has no such signal, which would make the zero counts below
    // meaningless.
    ASSERT_TRUE(moves.isValid());
    ASSERT_TRUE(leaves.isValid());
    moveTo(*host, at(2));
    moveTo(*host, at(2) + QPoint(1, 1));
    press(*host, at(2));
    moveTo(*host, at(3), true);
    release(*host, at(3));
    moveTo(*host, emptySpace());
    leave(*host);
    ASSERT_GE(enters.size(), 1); // the moves arrived
    EXPECT_EQ(moves.size(), 0);
    EXPECT_EQ(leaves.size(), 0);
}

TEST_F(StripPointer, LeavingClearsTheHotItemAndEnteringAgainReportsIt) {
    moveTo(*host, at(3));
    ASSERT_EQ(host->il_index, 3);
    leave(*host);
    EXPECT_EQ(host->il_index, 0);
    EXPECT_FALSE(host->of_ismousecaptured());
    // Item 3's fill (toolbaritemsleft[2]) returns to -1 once it is no longer hot.
    EXPECT_EQ(host->toolbaritemsleft[2].backcolor1, -1);
    moveTo(*host, at(3));
    // Returning to the same item after a leave counts as a new change of hot item, so a second
    // entry fires.
    EXPECT_EQ(enters.size(), 2);
}

TEST_F(StripPointer, LeavingDuringAPressKeepsThePressedItem) {
    moveTo(*host, at(3));
    press(*host, at(3));
    leave(*host);
    // The leave clears neither the hot item nor the press; the later release outside still sends
    // no click.
    EXPECT_EQ(host->il_index, 3);
    EXPECT_TRUE(host->ib_mousedown);
    release(*host, outside());
    EXPECT_TRUE(clicked().isEmpty());
}

// Hovering sets the strip's own capture, visible through gdi::GetCapture, while Qt's mouse grabber
// stays empty through the press; the release drops the capture to handle 0.
TEST_F(StripPointer, HoverUsesTheCaptureFlagNeverAGrab) {
    moveTo(*host, at(1));
    EXPECT_TRUE(host->of_ismousecaptured());
    EXPECT_EQ(gdi::GetCapture(), host->handle());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    press(*host, at(1));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    release(*host, at(1));
    EXPECT_EQ(gdi::GetCapture(), gdi::Handle(0));
}

TEST_F(StripPointer, EnteringTheChevronLeavesTheStrip) {
    Hosted narrow(498, 104);
    for (int i = 0; i < 20; ++i)
        narrow->of_additem(QStringLiteral("o%1").arg(i), "x.png");
    ASSERT_FALSE(narrow->chevron()->isHidden());
    moveTo(*narrow, centreOf(narrow->toolbaritemsleft[0]));
    ASSERT_EQ(narrow->il_index, 1);
    // Entering the chevron clears the hot item to 0 and drops the capture, as leaving the strip
    // does.
    enter(*narrow->chevron());
    EXPECT_EQ(narrow->il_index, 0);
    EXPECT_FALSE(narrow->of_ismousecaptured());
}

TEST_F(StripPointer, MovingOntoAnEmbeddedControlIsLeavingTheStrip) {
    auto* edit = new QLineEdit;
    edit->resize(60, 20);
    host->of_addobject("", edit);
    moveTo(*host, at(5));
    const QPoint onControl = edit->geometry().center();
    moveTo(*host, onControl);
    EXPECT_FALSE(host->of_ismousecaptured());
    // Strictly inside only: the control's left edge is still the strip.
    const int ux = gdi::PixelsToUnitsX(edit->x());
    // The probe is four units below the control's top edge; x is taken at the left edge and then
    // one unit right of it.
    const int uy = gdi::PixelsToUnitsY(edit->y()) + 4;
    EXPECT_FALSE(host->of_isinobject(ux, uy));
    EXPECT_TRUE(host->of_isinobject(ux + 1, uy));
    // A hidden control no longer claims its area.
    edit->hide();
    EXPECT_FALSE(host->of_isinobject(ux + 1, uy));
}

TEST_F(StripPointer, ItemAreaEndsWhereTheChevronBegins) {
    const int w = host->of_getwidth();
    // of_getwidth is in units: the strip's width minus the chevron's width.
    EXPECT_EQ(w, host->Width() - host->chevron()->Width());
    // Straight through the pointer events: the last unit inside, one more outside.
    host->mousemove(0, w, 10);
    EXPECT_TRUE(host->of_ismousecaptured());
    host->mousemove(0, w + 1, 10);
    EXPECT_FALSE(host->of_ismousecaptured());
}

TEST_F(StripPointer, TipFollowsTheHotItemAndEmptiesForABlankOrNoItem) {
    // A tip of spaces only counts as blank for item 2.
    host->of_settiptext(2, "   ");
    const gdi::Handle tipWindow = host->tooltip().tipwindow();
    // Looks up the tool the strip registered under il_id in its tip window; its text and rectangle
    // follow the hot item.
    const auto tool = [&] {
        return gdi::ToolTip_Tool(tipWindow, host->handle(), std::uint32_t(host->il_id));
    };
    moveTo(*host, at(1));
    ASSERT_TRUE(tool().has_value());
    EXPECT_EQ(tool()->text, "tip1");
    // A non-blank tip covers the whole strip in pixels, while a blank tip or no hot item leaves an
    // empty rectangle.
    EXPECT_EQ(tool()->rect, (gdi::RECT{0, 0, host->width(), host->height()}));
    moveTo(*host, at(2));
    EXPECT_EQ(tool()->rect, gdi::RECT{});
    moveTo(*host, at(3));
    EXPECT_EQ(tool()->text, "tip3");
    moveTo(*host, emptySpace());
    EXPECT_EQ(tool()->rect, gdi::RECT{});

    // The pointer resting on a button shows that button's tip, and off the
    // buttons the tip goes.
    QApplication::setActiveWindow(&host.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    const auto away = qScopeGuard([] { QCursor::setPos(3000, 3000); });
    QTest::mouseMove(host.strip, at(3));
    // Waits up to 10 seconds for the tip to show.
    ASSERT_TRUE(QTest::qWaitFor([] { return shownTip() != nullptr; }, 10000));
    EXPECT_EQ(shownTip()->text(), "tip3");
    QTest::mouseMove(host.strip, emptySpace());
    EXPECT_TRUE(QTest::qWaitFor([] { return shownTip() == nullptr; }, 10000));
}

TEST_F(StripPointer, StalePressedIndexSendsNoClick) {
    // The owner removes an item while the button is held on b2: b3 moves into
    // b2's place and number, yet the user never pressed it.
    const QPoint second = at(2);
    moveTo(*host, second);
    press(*host, second);
    host->of_removeitem("b1");
    ASSERT_EQ(host->toolbaritemsleft[1].text, "b3");
    // The press point now hits number 2, which is b3, yet the release there must send nothing.
    ASSERT_EQ(host->of_indexfrompoint(gdi::PixelsToUnitsX(second.x()), gdi::PixelsToUnitsY(second.y())), 2);
    release(*host, second);
    EXPECT_TRUE(clicked().isEmpty());
    leave(*host);

    // Pressed on the last item, which the removal leaves past the item count.
    const QPoint last = at(4);
    moveTo(*host, last);
    press(*host, last);
    host->of_removeitem("b2");
    release(*host, last);
    // of_reset empties the strip; a press on n1 followed by another reset leaves a pressed number
    // with no item at all.
    host->of_reset();
    host->of_additem("n1", "x.png");
    moveTo(*host, at(1));
    press(*host, at(1));
    host->of_reset();
    release(*host, QPoint(5, 10));
    EXPECT_TRUE(clicked().isEmpty());
    // A fresh press after the change clicks as usual.
    host->of_additem("n2", "x.png");
    moveTo(*host, at(1));
    press(*host, at(1));
    release(*host, at(1));
    EXPECT_EQ(clicked(), QStringList{"n2"});
}

TEST(StripEmpty, NoItemNoHitNoEvent) {
    Hosted host;
    QSignalSpy enters(host.strip, &u_cst_toolbarstrip::ue_mouseenter);
    for (int x : {0, 10, 100})
        EXPECT_EQ(host->of_indexfrompoint(x, 20), -1);
    EXPECT_FALSE(host->of_isinobject(10, 20));
    moveTo(*host, QPoint(20, 10));
    press(*host, QPoint(20, 10));
    release(*host, QPoint(20, 10));
    EXPECT_TRUE(enters.isEmpty());
}

TEST(StripHitTest, LowestNumberWinsWhereOutlinesOverlap) {
    Hosted host;
    host->of_additem("a", "x.png");
    host->of_additem("b", "x.png");
    // Copying the outline makes both items cover exactly the same area.
    host->toolbaritemsleft[1].paintregion = host->toolbaritemsleft[0].paintregion;
    const QPoint c = centreOf(host->toolbaritemsleft[0]);
    // Both items contain the point, and the hit test answers 1, the first.
    EXPECT_EQ(host->of_indexfrompoint(gdi::PixelsToUnitsX(c.x()), gdi::PixelsToUnitsY(c.y())), 1);
}

} // namespace
