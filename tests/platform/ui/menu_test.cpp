/*
 * Checks ui::Menu, which builds a window's menu bar from a flat table. In that table, rows name
 * their parent group, "-" makes a separator, and visible=false hides a group or item. The fixture
 * builds the menu on a shown, active window, because access keys and mouse clicks need real focus.
 * The tests look at items by name, ignoring case, then drive them with keys and the mouse. They
 * also check that events named through the menu reach the window's EventTable.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// A window with a small menu: a hidden group and two shown ones, whose
/// captions keep their blanks and share the access key S.
class MenuTest : public ::testing::Test {
protected:
    // m_file and m_query are hidden groups. m_query shares the access key S with m_system, and
    // m_help has a blank on each side.
    void SetUp() override {
        const QList<ui::MenuItemDefinition> table = {
            {.name = "m_file", .text = "功能(&F) ", .visible = false},
            {.name = "m_one", .parent = "m_file", .text = "一", .checked = true},
            {.name = "m_two", .parent = "m_file", .text = "二"},
            {.name = "m_system", .text = "系统(&S) "},
            {.name = "m_open", .parent = "m_system", .text = "打开(&O)"},
            {.name = "m_line", .parent = "m_system", .text = "-"},
            {.name = "m_hidden", .parent = "m_system", .text = "隐藏(&H)", .visible = false},
            {.name = "m_quit", .parent = "m_system", .text = "退出(&Q)"},
            {.name = "m_query", .text = "查询(&S)", .visible = false},
            {.name = "m_find", .parent = "m_query", .text = "查找(&F)"},
            {.name = "m_help", .text = " 帮助(&H) "},
            {.name = "m_about", .parent = "m_help", .text = "关于(&A)"},
        };
        // The window's event table is passed in, so TriggerParentEvent can find handlers defined
        // on it.
        m_menu = new ui::Menu(m_window, table, &m_events);
        m_window.resize(400, 200);
        m_window.show();
        m_window.activateWindow();
        // Alt shortcuts and popups only work in the active window, so the tests wait until it is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    // Only visible bar actions are listed, so hidden groups are left out. Captions keep their &
    // and their blanks.
    QStringList shownCaptions() const {
        QStringList out;
        for (QAction* a : m_window.menuBar()->actions()) {
            if (a->isVisible())
                out << a->text();
        }
        return out;
    }
    /// Opens the group's drop-down by clicking its caption in the menu bar,
    /// then clicks the item in it, as the user does.
    void chooseWithMouse(const QString& group, const QString& item) {
        QMenuBar* bar = m_window.menuBar();
        ui::MenuItem* g = m_menu->item(group);
        ASSERT_NE(g, nullptr);
        // Clicks the centre of the group's caption in the bar, then waits, because the drop-down
        // opens asynchronously.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(g->action()).center());
        QMenu* drop = g->dropDown();
        ASSERT_TRUE(QTest::qWaitFor([drop] { return drop->isVisible(); }));
        QAction* a = m_menu->item(item)->action();
        QTest::mouseClick(drop, Qt::LeftButton, {}, drop->actionGeometry(a).center());
        // Lets pending events run so that the item's handler has fired before the caller checks
        // it.
        QTest::qWait(1);
    }

    QMainWindow m_window;
    ui::EventTable m_events;
    ui::Menu* m_menu = nullptr;
};

TEST_F(MenuTest, TheBarShowsTheShownGroupsWithTheirBlanks) {
    EXPECT_EQ(shownCaptions(), (QStringList{"系统(&S) ", " 帮助(&H) "}));
    // The count of four includes both hidden groups. m_system's four items likewise include the
    // separator and the hidden item.
    EXPECT_EQ(m_menu->Item().size(), 4);
    EXPECT_EQ(m_menu->item("M_SYSTEM")->Item().size(), 4) << "names ignore case";
    EXPECT_EQ(m_menu->item("m_find")->parentItem(), m_menu->item("m_query"));
    // Visible reports the item's own setting, not whether it can be seen through a hidden parent.
    EXPECT_TRUE(m_menu->item("m_find")->Visible()) << "an item keeps its own value in a hidden group";
    EXPECT_EQ(m_menu->item("nothing"), nullptr);
}

TEST_F(MenuTest, AnAccessKeyOpensOnlyAShownGroup) {
    // Both m_system and m_query use S. Since m_query is hidden, Alt+S must open m_system.
    QTest::keyClick(&m_window, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), m_menu->item("m_system")->dropDown());
    QStringList shown;
    for (QAction* a : m_menu->item("m_system")->dropDown()->actions()) {
        if (a->isVisible())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    // The hidden item is not shown, but the separator is.
    EXPECT_EQ(shown, (QStringList{"打开(&O)", "-", "退出(&Q)"}));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(&m_window, Qt::Key_F, Qt::AltModifier);
    // Gives a wrongly opened popup time to appear before the check.
    QTest::qWait(20);
    EXPECT_FALSE(m_menu->item("m_file")->dropDown()->isVisible()) << "the hidden group's key reaches nothing";
}

// Choosing an item calls its clicked step each time. Its check mark changes only through
// setChecked, never by the choice itself.
TEST_F(MenuTest, ChoosingAnItemRunsItsStepAndKeepsItsMark) {
    int opened = 0;
    m_menu->item("m_open")->clicked = [&] { ++opened; };
    chooseWithMouse("m_system", "m_open");
    EXPECT_EQ(opened, 1);

    // A chosen item's check mark is its own property: the choice leaves it.
    m_menu->item("m_open")->setChecked(true);
    chooseWithMouse("m_system", "m_open");
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(m_menu->item("m_open")->Checked());
    EXPECT_TRUE(m_menu->item("m_open")->action()->isChecked());
    m_menu->item("m_open")->setChecked(false);
    EXPECT_FALSE(m_menu->item("m_open")->action()->isChecked());
    // m_one took its mark from the checked field of the table.
    EXPECT_TRUE(m_menu->item("m_one")->action()->isChecked()) << "checked as created";
    EXPECT_FALSE(m_menu->item("m_two")->action()->isChecked());
}

TEST_F(MenuTest, ADisabledItemCannotBeChosen) {
    int opened = 0;
    m_menu->item("m_open")->clicked = [&] { ++opened; };
    // The flag reaches the QAction, so Qt itself ignores the click.
    m_menu->item("m_open")->setEnabled(false);
    EXPECT_FALSE(m_menu->item("m_open")->action()->isEnabled());
    chooseWithMouse("m_system", "m_open");
    EXPECT_EQ(opened, 0);
    m_menu->item("m_open")->setEnabled(true);
    // Clicking a disabled item can leave the drop-down open. It is closed so the next click on the
    // bar opens it afresh.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    chooseWithMouse("m_system", "m_open");
    EXPECT_EQ(opened, 1);
}

TEST_F(MenuTest, EventsAreRaisedOnTheParentByNameIgnoringCase) {
    QList<ui::EventParms> seen;
    m_events.define("ue_select", [&](const ui::EventParms& p) { seen << p; });
    // Returns 1 when the window has a handler of that name, with names matched ignoring case, and
    // -1 when it has none. The parameters reach the handler, for example wordParm 2.
    EXPECT_EQ(m_menu->TriggerParentEvent("UE_Select", {2, 0, {}}), 1);
    EXPECT_EQ(m_menu->TriggerParentEvent("ue_modify"), -1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.front().wordParm, 2);

    // A Menu made without an event table has nowhere to raise events, so every trigger returns -1.
    ui::Menu orphan(m_window, {{.name = "m_x", .text = "x"}});
    EXPECT_EQ(orphan.TriggerParentEvent("ue_select"), -1) << "a window without events";
}

TEST_F(MenuTest, DestroyingTheMenuTakesItsGroupsOffTheBar) {
    // Deleting the menu must take its groups off the window's bar as well.
    delete m_menu;
    m_menu = nullptr;
    EXPECT_TRUE(shownCaptions().isEmpty());
}

} // namespace
