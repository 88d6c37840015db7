/*
 * Drives the Qt pop-up menu service through real menus. Each test queues an action that runs
 * inside the menu's own event loop, then calls the service and checks the index it answers, which
 * is -1 when nothing was chosen. The last two tests use PopupMenuScript, which answers by entry
 * text and records each menu instead of showing one, to check how answers map back to indices.
 */
#include "platform/ui/popup_menu.h"

#include "tests/support/popup_menu_script.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ui::PopupEntry;

/// Acts on the next pop-up menu from inside its event loop.
void onNextMenu(std::function<void(QMenu*)> act) {
    // A zero-delay timer fires only when the event loop runs again, which is inside the menu's
    // loop, so the active pop-up is the menu under test.
    QTimer::singleShot(0, [act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        act(menu);
    });
}

/// Presses and releases the left button on an action, as a user clicks it.
void clickAction(QMenu* menu, QAction* action) {
    const QPoint local = menu->actionGeometry(action).center();
    const QPoint global = menu->mapToGlobal(local);
    // The move makes the action the menu's active one, as hovering would, before the press and
    // release.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(menu, &release);
}

void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Separators stand at indices 0, 2, 3 and 5, so the two entries sit at 1 and 4.
const QList<PopupEntry> exportList{{{}, true}, {"导出"}, {{}, true}, {{}, true}, {"刷新"}, {{}, true}};

TEST(QtPopupMenu, ShowsEverySeparatorWhereItStands) {
    ui::QtPopupMenuService service;
    QStringList shown;
    onNextMenu([&shown](QMenu* menu) {
        for (QAction* a : menu->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        menu->close();
    });
    EXPECT_EQ(service.popup(exportList, QPoint(50, 50), nullptr, std::nullopt), -1);
    // Leading, trailing and back-to-back separators all stay, one menu action per list entry.
    EXPECT_EQ(shown, (QStringList{"-", "导出", "-", "-", "刷新", "-"}));
}

TEST(QtPopupMenu, ClickingAnEntryAnswersItsIndexAfterTheMenuClosed) {
    ui::QtPopupMenuService service;
    onNextMenu([](QMenu* menu) { clickAction(menu, menu->actions().at(4)); });
    // The answer is the entry's place in the whole list with separators counted, so the second
    // entry answers 4.
    EXPECT_EQ(ui::PopupMenu(exportList, QPoint(50, 50)), 4);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(QtPopupMenu, DisabledEntryIsGreyAndCannotBeChosen) {
    const QList<PopupEntry> entries{{"修改", false, false}, {"删除"}};
    ui::QtPopupMenuService service;
    bool greyed = false;
    bool stayedOpen = false;
    onNextMenu([&](QMenu* menu) {
        QAction* disabled = menu->actions().at(0);
        greyed = !disabled->isEnabled();
        clickAction(menu, disabled);
        // A click on a disabled entry must leave the menu open rather than close it with no
        // choice.
        stayedOpen = menu->isVisible();
        menu->close();
    });
    EXPECT_EQ(service.popup(entries, QPoint(50, 50), nullptr, std::nullopt), -1);
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(stayedOpen);

    // The keys pass over it: the first step down lands on the enabled entry.
    onNextMenu([](QMenu* menu) {
        key(menu, Qt::Key_Down);
        key(menu, Qt::Key_Return);
    });
    EXPECT_EQ(service.popup(entries, QPoint(50, 50), nullptr, std::nullopt), 1);
}

TEST(QtPopupMenu, EscapeChoosesNothing) {
    ui::QtPopupMenuService service;
    onNextMenu([](QMenu* menu) { key(menu, Qt::Key_Escape); });
    EXPECT_EQ(service.popup(exportList, QPoint(50, 50), nullptr, std::nullopt), -1);
}

TEST(PopupMenu, AnswerNamingASeparatorOrDisabledEntryIsNoChoice) {
    const QList<PopupEntry> entries{{"导出", false, false}, {{}, true}, {"刷新"}};
    PopupMenuScript script;
    script.choose("导出");
    EXPECT_EQ(ui::PopupMenu(entries, QPoint(1, 2)), -1);
    script.choose("刷新");
    EXPECT_EQ(ui::PopupMenu(entries, QPoint(1, 2)), 2);
    // Both calls showed a scripted menu, even the one whose answer was refused.
    EXPECT_EQ(script.count(), 2);
    EXPECT_EQ(script.menus().back().globalPos, QPoint(1, 2));
}

TEST(PopupMenu, EmptyListShowsNoMenu) {
    PopupMenuScript script;
    // An empty list answers -1 without showing a menu at all.
    EXPECT_EQ(ui::PopupMenu({}, QPoint(1, 2)), -1);
    EXPECT_EQ(script.count(), 0);
}

} // namespace
