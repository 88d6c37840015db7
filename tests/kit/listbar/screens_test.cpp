/*
 * Drives the fixture's bar through its themes, its button and list styles and a window too short
 * for its items, calling save after each change; save paints first, so each picture and bounds
 * check sees the current layout.
 */
#include "tests/kit/listbar/listbar_fixture.h"

#include <QDir>

namespace {

using listbar::test::ListBarFixture;

/// Grabs the bar in its looks into PNGs under the build tree, for a look, and
/// checks that every item lies inside the bar's width.
class ListBarScreens : public ListBarFixture {
protected:
    // Each item's left edge comes from corner 0 of ast_point and its right edge from corner 2.
    void save(const QString& name) {
        paint();
        const QString dir = qEnvironmentVariable("KORVANE_BINARY_DIR") + QStringLiteral("/screens");
        QDir().mkpath(dir);
        EXPECT_TRUE(bar->grab().save(dir + QStringLiteral("/listbar-") + name + QStringLiteral(".png")));
        for (const buttons& item : bar->items()) {
            ASSERT_EQ(item.ast_point.size(), 4);
            EXPECT_GE(item.ast_point[0].px, 0);
            EXPECT_LE(item.ast_point[2].px, bar->width());
        }
    }
};

TEST_F(ListBarScreens, ButtonAndListLayoutsInTwoThemes) {
    for (const char* theme : {"blue", "silver", "olive", "classic"}) {
        u_cst_buttonlistbar& b = open(150, 540);
        b.of_settheme(QString::fromLatin1(theme));
        b.of_selectbutton(QStringLiteral("卖出记录"));
        b.of_mouseover(3);
        save(QStringLiteral("button-") + QString::fromLatin1(theme));
        b.of_setstyle(u_cst_buttonlistbar::list);
        // This paint lays the items out again in list style before item 3 is hovered for the list
        // shot.
        paint();
        b.of_mouseover(3);
        save(QStringLiteral("list-") + QString::fromLatin1(theme));
    }
}

TEST_F(ListBarScreens, ShortBarShowsItsArrows) {
    u_cst_buttonlistbar& b = open(150, 300);
    b.of_selectbutton(QStringLiteral("进货记录"));
    save(QStringLiteral("short-home"));
    EXPECT_TRUE(b.uo_scrolldown->isVisible());
    // Two moves a pixel apart put the pointer low on the 300-pixel bar, and the 400 ms wait lets
    // the scrolling run before the second shot.
    moveTo(75, 296);
    moveTo(75, 297);
    QTest::qWait(400);
    paint();
    save(QStringLiteral("short-scrolled"));
}

} // namespace
