/*
 * Drives the bar's scroll arrows with a manual tick source: resting the pointer on an arrow
 * captures the mouse and starts scrolling, and each tick moves the items one step, so the tests
 * count ticks instead of waiting. Helpers read the first item's top and the last item's bottom
 * from ast_point and aim at the middle of each arrow.
 */
#include "tests/kit/listbar/listbar_fixture.h"

#include "platform/gdi/units.h"
#include "platform/ui/ticks.h"

namespace {

using listbar::test::ListBarFixture;

class ListBarScroll : public ListBarFixture {
protected:
    int firstTop() const { return bar->items().first().ast_point[0].py; }
    int lastBottom() const { return bar->items().last().ast_point[3].py; }
    // The up arrow's centre uses only its height, so it is taken to sit at the bar's top; the down
    // arrow's centre adds its own y.
    QPoint onDownArrow() const {
        return QPoint(bar->width() / 2, bar->uo_scrolldown->y() + bar->uo_scrolldown->height() / 2);
    }
    QPoint onUpArrow() const { return QPoint(bar->width() / 2, bar->uo_scrollup->height() / 2); }
    /// Ticks until scrolling ends; answers the number of ticks.
    int tickToTheEnd() {
        int n = 0;
        // The 500-tick cap keeps a scroll that never ends from hanging the test, and the count
        // returned then shows the failure.
        while (bar->scrolling() && n < 500) {
            ticks.tick();
            ++n;
        }
        return n;
    }

    ui::ManualTicks ticks; // made before the bar, which takes its tick source when it is made
};

TEST_F(ListBarScroll, RestingOnTheDownArrowMovesTheItemsOneStepPerTickToTheEnd) {
    u_cst_buttonlistbar& b = open(150, 300);
    ASSERT_TRUE(b.uo_scrolldown->isVisible());
    ASSERT_TRUE(b.uo_scrollup->isHidden());
    const int home = firstTop();
    EXPECT_EQ(home, gdi::UnitsToPixelsY(20));
    moveTo(onDownArrow());
    EXPECT_TRUE(b.uo_scrolldown->of_ismousecaptured());
    EXPECT_TRUE(b.scrolling());
    EXPECT_EQ(firstTop(), home); // nothing moves before the first tick: no loop runs here
    EXPECT_EQ(ticks.tick(), 1);
    EXPECT_EQ(firstTop(), home - 10);
    EXPECT_TRUE(b.uo_scrollup->isVisible()); // the first item's top went above row 10
    EXPECT_FALSE(b.layoutpending());
    // The tick above already took one step, so steps counts every step from home; at 10 pixels a
    // step the final top is home minus 10 times steps.
    const int steps = 1 + tickToTheEnd();
    EXPECT_FALSE(b.scrolling());
    EXPECT_TRUE(b.uo_scrolldown->isHidden());
    EXPECT_EQ(firstTop(), home - 10 * steps);
    EXPECT_LE(gdi::PixelsToUnitsY(lastBottom()), b.unitheight());
    EXPECT_GT(lastBottom() + 10, b.height()); // it stops on the step that brings the end into view
    paint();
    EXPECT_EQ(firstTop(), home - 10 * steps); // a paint draws the items where they are
}

TEST_F(ListBarScroll, RestingOnTheUpArrowBringsTheListHome) {
    u_cst_buttonlistbar& b = open(150, 300);
    const int home = firstTop();
    // At speed 7 each tick moves 7 pixels, so three ticks leave the first item 21 pixels above
    // home.
    b.of_setscrollspeed(7);
    moveTo(onDownArrow());
    ticks.tick();
    ticks.tick();
    ticks.tick();
    EXPECT_EQ(firstTop(), home - 21);
    // One arrow height above the down arrow's centre is off the arrow, so the capture ends and the
    // next tick finds nothing to run.
    moveTo(onDownArrow() + QPoint(0, -b.uo_scrolldown->height())); // off the arrow: the scrolling stops
    EXPECT_FALSE(b.uo_scrolldown->of_ismousecaptured());
    EXPECT_EQ(ticks.tick(), 0);
    EXPECT_EQ(firstTop(), home - 21);
    ASSERT_TRUE(b.uo_scrollup->isVisible());
    moveTo(onUpArrow());
    EXPECT_TRUE(b.uo_scrollup->of_ismousecaptured());
    EXPECT_TRUE(b.scrolling());
    // Going back 21 pixels at 7 a tick takes exactly three ticks, stopping at home rather than
    // past it.
    EXPECT_EQ(tickToTheEnd(), 3);
    EXPECT_EQ(firstTop(), home);
    EXPECT_EQ(b.homeoffset(), 20);
    EXPECT_TRUE(b.uo_scrollup->isHidden());
    EXPECT_TRUE(b.uo_scrolldown->isVisible());
}

TEST_F(ListBarScroll, AnArrowHiddenAtTheEndScrollsAgainWhenItIsBack) {
    u_cst_buttonlistbar& b = open(150, 300);
    moveTo(onDownArrow());
    tickToTheEnd();
    ASSERT_TRUE(b.uo_scrolldown->isHidden());
    EXPECT_FALSE(b.uo_scrolldown->of_ismousecaptured()); // hidden under the pointer, it lets go
    moveTo(onUpArrow());
    tickToTheEnd();
    ASSERT_TRUE(b.uo_scrolldown->isVisible());
    // The face, sampled two pixels in from the lower-left corner, is back in the plain scroll bar
    // colour after the arrow hid while hovered.
    const QImage idle = b.uo_scrolldown->grab().toImage();
    EXPECT_EQ(gdi::fromQColor(idle.pixelColor(2, idle.height() - 2)),
              gdi::COLORREF(b.of_getcolor("SCROLLBAR")));
    const int home = firstTop();
    moveTo(onDownArrow());
    EXPECT_TRUE(b.scrolling());
    ticks.tick();
    EXPECT_EQ(firstTop(), home - 10);
}

TEST_F(ListBarScroll, EnteringAnArrowEndsTheBarsHover) {
    u_cst_buttonlistbar& b = open(150, 300);
    // A point 5 pixels inside the second item; the one-pixel nudge gives the bar a second move
    // over it, and hoveredindex counts from 1, so it reads 2.
    const QPoint item(b.width() / 2, b.items().at(1).ast_point[0].py + 5);
    moveTo(item);
    moveTo(item + QPoint(1, 0));
    ASSERT_EQ(b.hoveredindex(), 2);
    moveTo(onDownArrow());
    EXPECT_FALSE(b.of_ismousecaptured());
    EXPECT_EQ(b.hoveredindex(), 0);
    EXPECT_FALSE(b.items().at(1).ab_mouseover);
    EXPECT_TRUE(b.uo_scrolldown->of_ismousecaptured());
    EXPECT_TRUE(b.scrolling());
}

TEST_F(ListBarScroll, EmptyingTheListWhileScrollingEndsTheScrolling) {
    u_cst_buttonlistbar& b = open(150, 300);
    moveTo(onDownArrow());
    ticks.tick();
    b.of_reset();
    // The tick already due still runs once and then ends the scroll; later ticks find nothing
    // active.
    EXPECT_EQ(ticks.tick(), 1); // the step finds no items and ends
    EXPECT_FALSE(b.scrolling());
    EXPECT_EQ(ticks.tick(), 0);
    paint();
}

TEST_F(ListBarScroll, NoTickReachesABarThatIsGone) {
    open(150, 300);
    moveTo(onDownArrow());
    // While scrolling the bar holds one active tick client; destroying the window, which owns the
    // bar, removes it.
    ASSERT_EQ(ticks.activeCount(), 1);
    window.reset();
    EXPECT_EQ(ticks.activeCount(), 0);
    EXPECT_EQ(ticks.tick(), 0);
}

TEST_F(ListBarScroll, ANewItemBringsTheListHome) {
    u_cst_buttonlistbar& b = open(150, 300);
    const int home = firstTop();
    moveTo(onDownArrow());
    ticks.tick();
    ticks.tick();
    b.of_additem("新的", "src\\stock.png");
    paint();
    EXPECT_EQ(firstTop(), home);
    EXPECT_TRUE(b.uo_scrollup->isHidden());
}

TEST_F(ListBarScroll, ReorganizeShowsArrowsByTheOffset) {
    u_cst_buttonlistbar& b = open(150, 300);
    // An offset one unit past the unit height returns 1, shows the down arrow and leaves the
    // layout for the next paint; 19, one under the home offset of 20, shows the up arrow, and 20
    // hides it.
    EXPECT_EQ(b.of_reorganize(b.unitheight() + 1), 1);
    EXPECT_TRUE(b.uo_scrolldown->isVisible());
    EXPECT_TRUE(b.layoutpending());
    b.of_reorganize(19);
    EXPECT_TRUE(b.uo_scrollup->isVisible());
    EXPECT_TRUE(b.uo_scrolldown->isHidden());
    b.of_reorganize(20);
    EXPECT_TRUE(b.uo_scrollup->isHidden());
}

TEST_F(ListBarScroll, ArrowGlyphsSitAboutTheMiddle) {
    u_cst_buttonlistbarscroll arrow;
    arrow.resize(100, 9);
    // At 100 pixels wide, half the unit width maps to pixel 50, the column the glyphs are measured
    // around.
    ASSERT_EQ(gdi::UnitsToPixelsX(int(arrow.unitwidth() * 0.5)), 50);
    for (bool up : {true, false}) {
        arrow.of_setarrow(up ? "up" : "down");
        QImage image(100, 9, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            gdi::PaintDC dc(&image);
            EXPECT_EQ(arrow.of_drawarrow(dc), 1);
        }
        // Ink is the box around every non-white pixel: the up glyph spans columns 46 to 52 with
        // its tip at 49 on row 2, the down glyph 48 to 54 with its tip at 51 on row 5.
        QRect ink;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    ink |= QRect(x, y, 1, 1);
        if (up) {
            EXPECT_EQ(ink, QRect(QPoint(46, 2), QPoint(52, 5)));
            EXPECT_EQ(image.pixelColor(49, 2), QColor(Qt::black));
            EXPECT_EQ(image.pixelColor(48, 2), QColor(Qt::white));
        } else {
            EXPECT_EQ(ink, QRect(QPoint(48, 2), QPoint(54, 5)));
            EXPECT_EQ(image.pixelColor(51, 5), QColor(Qt::black));
            EXPECT_EQ(image.pixelColor(50, 5), QColor(Qt::white));
        }
    }
    arrow.of_setarrow("left");
    EXPECT_FALSE(arrow.arrowup());
    // Capture and release answer 1 when they change the state and -1 when it already holds,
    // starting released.
    EXPECT_EQ(arrow.of_releasemouse(), -1);
    EXPECT_EQ(arrow.of_capturemouse(), 1);
    EXPECT_EQ(arrow.of_capturemouse(), -1);
    EXPECT_EQ(arrow.of_releasemouse(), 1);
}

TEST_F(ListBarScroll, AHoveredArrowIsPaintedInTheHighlightColours) {
    u_cst_buttonlistbar& b = open(150, 300);
    // The face is sampled two pixels in from the lower-left corner and the border at the top-left
    // pixel, each from a fresh grab so a change of state shows.
    const auto faceOf = [&] {
        const QImage shot = b.uo_scrolldown->grab().toImage();
        return gdi::fromQColor(shot.pixelColor(2, shot.height() - 2));
    };
    const auto borderOf = [&] { return gdi::fromQColor(b.uo_scrolldown->grab().toImage().pixelColor(0, 0)); };
    EXPECT_EQ(faceOf(), gdi::COLORREF(b.of_getcolor("SCROLLBAR")));
    EXPECT_EQ(borderOf(), gdi::COLORREF(b.of_getcolor("SCROLLBARBORDER")));
    moveTo(onDownArrow());
    EXPECT_EQ(faceOf(), gdi::COLORREF(b.of_getcolor("SCROLLBARSELECTED")));
    EXPECT_EQ(borderOf(), gdi::COLORREF(b.of_getcolor("SCROLLBARSELECTEDBORDER")));
}

} // namespace
