/*
 * Exercises the toolbar chevron, the button that collects the items a strip has no room for.
 * menuentries turns the registered overflow items into menu lines, and the click tests run the
 * whole path: a hover that captures the mouse, a press and release, the popup menu placed at the
 * chevron's foot, and the strip's ue_buttonclicked signal for a chosen entry. A PopupMenuScript
 * alive during a click records each popup asked for and can pick an entry by its text; one test
 * drives the real QMenu instead. The last tests check the chevron's hover rectangle and the pixels
 * of its glyph.
 */
#include "tests/kit/toolbar/strip_fixture.h"

#include "platform/gdi/window.h"
#include "platform/ui/popup_menu.h"
#include "tests/support/popup_menu_script.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

using namespace toolbar::test;

namespace {

toolbaritem separator() {
    toolbaritem t;
    t.separator = true;
    t.visible = true;
    return t;
}
toolbaritem button(const QString& text, bool enabled = true) {
    toolbaritem t;
    t.text = text;
    t.enabled = enabled;
    t.visible = true;
    return t;
}
toolbaritem control() {
    toolbaritem t;
    t.objecttype = true;
    t.text = "ctl";
    t.visible = true;
    return t;
}

QStringList texts(const QList<m_toolbarstripmenu>& entries) {
    QStringList out;
    for (const m_toolbarstripmenu& e : entries)
        out << e.text;
    return out;
}

TEST(ChevronMenu, EntriesFollowTheOverflowList) {
    struct Case {
        const char* name;
        QList<toolbaritem> items;
        QStringList want;
    };
    // Runs of separators collapse to one line, and controls neither add a line nor break a run; an
    // unlabelled button adds nothing but does keep the separators on either side apart.
    const Case cases[] = {
        {"runs of separators give one line",
         {separator(), button("导出"), separator(), separator(), button("刷新"), separator()},
         {"-", "导出", "-", "刷新", "-"}},
        {"embedded controls give nothing", {separator(), control(), separator()}, {"-"}},
        {"an unlabelled button ends a run", {separator(), button(""), separator()}, {"-", "-"}},
        {"controls only", {control(), control()}, {}},
        {"the main window's last three",
         {button("查询"), button("导出"), button("刷新"), separator()},
         {"查询", "导出", "刷新", "-"}},
    };
    Hosted host;
    u_cst_toolbarchevron& chevron = *host->chevron();
    for (const Case& c : cases) {
        // The same chevron serves every case, so its list is cleared first.
        chevron.of_clearitems();
        for (const toolbaritem& it : c.items)
            chevron.of_registeritem(it);
        EXPECT_EQ(texts(chevron.menuentries()), c.want) << c.name;
    }
}

/// A strip too narrow for the main window's items.
class ChevronClick : public ::testing::Test {
protected:
    // At 700 by 104 the strip is too narrow for the main-window items, so some of them move into
    // the chevron; the spy exists before the items are added.
    ChevronClick() : host(700, 104), clicks(host.strip, &u_cst_toolbarstrip::ue_buttonclicked) {
        addMainWindowItems(*host);
        chevron = host->chevron();
    }
    // Moves onto the chevron before pressing, since a move inside is what makes it hot and
    // captures the mouse, as ChevronHover shows.
    void clickChevron() {
        const QPoint c = chevron->rect().center();
        moveTo(*chevron, c);
        press(*chevron, c);
        release(*chevron, c);
    }
    QStringList clicked() const { return clickedNames(clicks); }

    Hosted host;
    QSignalSpy clicks;
    u_cst_toolbarchevron* chevron = nullptr;
};

TEST_F(ChevronClick, MenuListsTheItemsThatDidNotFitAtTheChevronsFoot) {
    ASSERT_FALSE(chevron->isHidden());
    PopupMenuScript script;
    clickChevron();
    ASSERT_EQ(script.count(), 1);
    // Builds the expected menu from the strip's own hidden flags, in strip order, with separators
    // as "-".
    QStringList hidden;
    for (const toolbaritem& it : host->toolbaritemsleft)
        if (it.hidden)
            hidden << (it.separator ? QStringLiteral("-") : it.text);
    ASSERT_FALSE(hidden.isEmpty());
    EXPECT_EQ(script.lastTexts(), hidden);
    // The menu opens at the chevron's left edge, 10 units above its bottom, converted to pixels
    // and then to screen coordinates.
    const QPoint corner(0, gdi::UnitsToPixelsY(chevron->Height() - 10));
    EXPECT_EQ(script.menus().back().globalPos, chevron->mapToGlobal(corner));
    EXPECT_TRUE(clicked().isEmpty());
    // With nothing chosen no click fires, and the chevron lets the mouse go.
    EXPECT_FALSE(chevron->of_ismousecaptured());
}

TEST_F(ChevronClick, ChoosingAnEntryClicksItsItemOnce) {
    PopupMenuScript script;
    script.choose("刷新");
    clickChevron();
    EXPECT_EQ(clicked(), QStringList{"刷新"});
}

TEST_F(ChevronClick, DisabledItemIsGreyedAndNeverRun) {
    host->of_setenabled("刷新", false);
    PopupMenuScript script;
    script.choose("刷新");
    clickChevron();
    ASSERT_EQ(script.count(), 1);
    bool greyed = false;
    // The entry is still listed, only disabled, and choosing it runs nothing.
    for (const ui::PopupEntry& e : script.menus().back().entries)
        if (e.text == "刷新")
            greyed = !e.enabled;
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(clicked().isEmpty());
}

TEST_F(ChevronClick, TheRealMenuReportsTheChoiceAfterItHasClosed) {
    bool menuOpenAtClick = true;
    bool chevronHotAtClick = true;
    QFont menuFont;
    // Records, at the moment the click signal fires, whether a popup is still open and whether the
    // chevron still holds the mouse.
    QObject::connect(host.strip, &u_cst_toolbarstrip::ue_buttonclicked, [&] {
        menuOpenAtClick = QApplication::activePopupWidget() != nullptr;
        chevronHotAtClick = chevron->of_ismousecaptured();
    });
    // Queued with a zero delay so it runs inside the menu's own event loop once the popup is open,
    // then clicks the 导出 entry with mouse events.
    QTimer::singleShot(0, [&menuFont] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menuFont = menu->font();
        QAction* wanted = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == "导出")
                wanted = a;
        ASSERT_NE(wanted, nullptr);
        const QPoint local = menu->actionGeometry(wanted).center();
        send(*menu, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
        send(*menu, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
        send(*menu, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
    });
    clickChevron();
    EXPECT_EQ(clicked(), QStringList{"导出"});
    EXPECT_FALSE(menuOpenAtClick);
    EXPECT_FALSE(chevronHotAtClick);
    // The entries are written in Tahoma at 8 points, normal weight.
    EXPECT_EQ(menuFont.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(menuFont.pointSize(), 8);
    EXPECT_EQ(menuFont.weight(), QFont::Normal);
    EXPECT_FALSE(menuFont.bold() || menuFont.italic());
}

TEST_F(ChevronClick, ListHoldsTheTextsOfTheLastLayout) {
    host->of_settext("刷新", "重读"); // no new layout
    PopupMenuScript script;
    clickChevron();
    EXPECT_TRUE(script.lastTexts().contains("刷新"));
    host->of_settext(10 - 1, "重读"); // by number: laid out again
    clickChevron();
    EXPECT_TRUE(script.lastTexts().contains("重读"));
}

TEST(ChevronMenuEmpty, NothingToListShowsNoMenuAndTurnsNormal) {
    Hosted host;
    u_cst_toolbarchevron& chevron = *host->chevron();
    // A control alone gives no menu entries.
    chevron.of_registeritem(control());
    chevron.show();
    PopupMenuScript script;
    // Moving inside makes it hot; clicking with nothing to list shows no popup but still returns
    // it to normal.
    moveTo(chevron, QPoint(2, 2));
    ASSERT_TRUE(chevron.of_ismousecaptured());
    press(chevron, QPoint(2, 2));
    release(chevron, QPoint(2, 2));
    EXPECT_EQ(script.count(), 0);
    EXPECT_FALSE(chevron.of_ismousecaptured());
}

TEST(ChevronHover, HotWithinItsRectangleOnly) {
    Hosted host;
    u_cst_toolbarchevron& chevron = *host->chevron();
    chevron.show();
    // x counts as inside up to Width() inclusive; one pixel past it, or any negative x, releases
    // the mouse.
    chevron.mousewithin(0, 5, 5);
    chevron.mousewithin(0, 6, 5);
    EXPECT_TRUE(chevron.of_ismousecaptured());
    EXPECT_EQ(gdi::GetCapture(), chevron.handle());
    chevron.mousewithin(0, chevron.Width(), 5);
    EXPECT_TRUE(chevron.of_ismousecaptured());
    chevron.mousewithin(0, chevron.Width() + 1, 5);
    EXPECT_FALSE(chevron.of_ismousecaptured());
    chevron.mousewithin(0, 5, 5);
    chevron.mousewithin(0, -1, 5);
    EXPECT_FALSE(chevron.of_ismousecaptured());
}

/// The black pixels of the glyph drawn into a white image.
QList<QPoint> glyphPixels(u_cst_toolbarchevron& chevron) {
    // The PaintDC is scoped so its paint ends before the pixels are scanned; scanning row by row
    // makes first() the topmost, leftmost black pixel and last() the rightmost one of the lowest
    // row.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        gdi::PaintDC dc(&image);
        chevron.of_drawchevron(std::int32_t(dc.handle()));
    }
    QList<QPoint> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0))
                out << QPoint(x, y);
    return out;
}

TEST(ChevronGlyph, TwentyNineBlackPixelsInEitherOrientation) {
    // The two host sizes give the chevron its horizontal and its vertical glyph.
    Hosted horizontal(498, 104);
    Hosted vertical(100, 600);
    const QList<QPoint> h = glyphPixels(*horizontal->chevron());
    const QList<QPoint> v = glyphPixels(*vertical->chevron());
    ASSERT_EQ(h.size(), 29);
    ASSERT_EQ(v.size(), 29);
    // Horizontal: origin at 15 x 25 units, bracket rows then the triangle below.
    const int x0 = gdi::UnitsToPixelsX(15);
    const int y0 = gdi::UnitsToPixelsY(25);
    EXPECT_EQ(h.first(), QPoint(x0, y0));
    EXPECT_TRUE(h.contains(QPoint(x0 + 6, y0 + 2))); // the bracket's tip
    EXPECT_TRUE(h.contains(QPoint(x0 + 1, y0 + 9)));
    EXPECT_TRUE(h.contains(QPoint(x0 + 5, y0 + 9)));
    EXPECT_EQ(h.last(), QPoint(x0 + 3, y0 + 11));
    // Vertical: origin 4, 4, the triangle to the right of the bracket.
    EXPECT_EQ(v.first(), QPoint(4, 4));
    for (QPoint p : {QPoint(16, 5), QPoint(20, 5), QPoint(17, 6), QPoint(19, 6), QPoint(18, 7)})
        EXPECT_TRUE(v.contains(p)) << p.x() << "," << p.y();
    EXPECT_EQ(v.last(), QPoint(8, 8));
}

TEST(ChevronGlyph, NormalChevronShowsTheStripThroughAndHotOneHighlights) {
    Hosted host(700, 104);
    addMainWindowItems(*host);
    u_cst_toolbarchevron& chevron = *host->chevron();
    ASSERT_FALSE(chevron.isHidden());
    const QPoint origin = chevron.pos();
    const QPoint glyph = origin + QPoint(gdi::UnitsToPixelsX(15), gdi::UnitsToPixelsY(25));
    QImage normal = host->grab().toImage();
    EXPECT_EQ(normal.pixel(glyph), qRgb(0, 0, 0));
    // Beside the glyph the strip's own painting shows, as if there were no chevron.
    const QPoint beside = origin + QPoint(1, chevron.height() - 2);
    chevron.hide();
    const QImage without = host->grab().toImage();
    chevron.show();
    EXPECT_EQ(normal.pixel(beside), without.pixel(beside));
    // Hovering makes it hot: the glyph stays black and the pixel at 3,1 takes the strip's
    // HIGHLIGHT1 colour.
    moveTo(chevron, QPoint(2, 2));
    QImage hot = host->grab().toImage();
    EXPECT_EQ(hot.pixel(glyph), qRgb(0, 0, 0));
    EXPECT_EQ(gdi::fromQColor(hot.pixelColor(origin + QPoint(3, 1))),
              std::uint32_t(host->of_getcolor("HIGHLIGHT1")));
}

} // namespace
