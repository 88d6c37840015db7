#pragma once

#include "access/system_menu.h"
#include "platform/ui/menu.h"

#include <QList>

#include <functional>

class QMainWindow;

/// The main window's menu. Six groups, three of them shown ("系统管理(&S) ",
/// "常用工具(&T)", " 帮助(&H) "): the hidden view group raises `ue_select` on
/// the window, the hidden edit and query groups raise events the window may
/// not define (which then do nothing), the system group opens the maintenance
/// windows and runs backup and restore, the tools start the desktop's
/// calculator and text editor, and the help group raises `ue_help` and opens
/// the about box. Only `hide_menu` changes which items are enabled; a restore
/// re-reads the window (`setAfterRestore`) and prunes the menu again.
class m_main : public ui::Menu, public SystemMenu {
    Q_OBJECT
public:
    /// The items of the menu, in menu order, with the properties they are
    /// created with.
    static const QList<ui::MenuItemDefinition>& table();
    /// The appearance every object of the menu sets.
    static ui::MenuAppearance appearanceBlock();

    m_main(QMainWindow& window, ui::EventTable& events);

    void setOperatorEnabled(bool enabled) override;
    void setDictEnabled(bool enabled) override;
    void setBackupEnabled(bool enabled) override;
    void setRestoreEnabled(bool enabled) override;

    /// What the window re-reads after a restore (its views and pick-lists).
    void setAfterRestore(std::function<void()> reread) { m_afterRestore = std::move(reread); }

    /// The menu's part of `ue_select`: clears the marks of the five view items,
    /// then checks the item of view `n` (1 purchases, 2 sales, 3 stock, 4 profit
    /// analysis, 5 sales chart); other numbers check none.
    void checkView(long n);

    /// The item `name`; it must exist.
    ui::MenuItem& at(const QString& name) const;

private:
    void viewChosen(long n);

    std::function<void()> m_afterRestore;
};
