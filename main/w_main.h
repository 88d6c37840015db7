#pragma once

#include "access/system_menu.h"

#include <QMainWindow>

class QAction;
class QMenu;

/// The main window's menu `m_main`, as far as it is built: the system group
/// "系统管理(&S) " with the operator window, the code-table dictionary, backup,
/// restore, the password change and exit. The four maintenance items start
/// enabled; only `hide_menu` changes them.
class m_main : public QObject, public SystemMenu {
    Q_OBJECT
public:
    explicit m_main(QMainWindow& window);

    void setOperatorEnabled(bool enabled) override;
    void setDictEnabled(bool enabled) override;
    void setBackupEnabled(bool enabled) override;
    void setRestoreEnabled(bool enabled) override;

    QMenu* m_system = nullptr;
    QAction* m_operator = nullptr;
    QAction* m_dict = nullptr;
    QAction* m_backup = nullptr;
    QAction* m_restore = nullptr;
    QAction* m_password = nullptr;
    QAction* m_exit = nullptr;

    QMenu* m_entry = nullptr;
    QAction* m_newsale = nullptr;
    QAction* m_newpurchase = nullptr;
    QAction* m_newclient = nullptr;
    QAction* m_import = nullptr;

    /// Until the record views arrive, each list opens here in a plain grid with
    /// its query window.
    QMenu* m_query = nullptr;
    QAction* m_querysale = nullptr;
    QAction* m_querypurchase = nullptr;
    QAction* m_querystock = nullptr;
    QAction* m_queryanalyse = nullptr;
    QAction* m_queryclient = nullptr;
};

/// The main window (title "禾曜鹿鸣簿记"), for now a plain window with the menu:
/// the record views, side bar and toolbar strip come later. Its open step closes
/// the login window and prunes the menu for the logged-in operator; closing it
/// is always allowed and, as the last window, ends the run.
class w_main : public QMainWindow {
    Q_OBJECT
public:
    explicit w_main(QWidget* parent = nullptr);
    ~w_main() override;

    m_main& menu() { return *m_menu; }

    /// The open step: shows the window, closes the login window when it is
    /// still open and prunes the menu.
    void openStep();

private:
    m_main* m_menu = nullptr;
};

/// Makes, shows and opens the main window; the login hands over through this.
QWidget* openMainWindow();
