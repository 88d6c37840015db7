#pragma once

#include "main/m_main.h"
#include "platform/ui/menu.h"

#include <QMainWindow>

class QAction;
class QMenu;

/// The main window (title "禾曜鹿鸣簿记"), for now a plain window with the main
/// menu `m_main`: the record views, side bar and toolbar strip come later. Its
/// open step closes the login window and prunes the menu for the logged-in
/// operator; closing it is always allowed and, as the last window, ends the run.
/// Its events `ue_select` (the menu's part: the view items' check marks) and
/// `ue_help` are raised by name.
class w_main : public QMainWindow {
    Q_OBJECT
public:
    explicit w_main(QWidget* parent = nullptr);
    ~w_main() override;

    m_main& menu() { return *m_menu; }
    ui::EventTable& events() { return m_events; }

    /// The open step: shows the window, closes the login window when it is
    /// still open and prunes the menu.
    void openStep();

    // Until the record views arrive, new records are entered from this group.
    QMenu* m_entry = nullptr;
    QAction* m_newsale = nullptr;
    QAction* m_newpurchase = nullptr;
    QAction* m_newclient = nullptr;
    QAction* m_import = nullptr;

    // Until the record views arrive, each list opens here in a plain grid with
    // its query window.
    QMenu* m_query = nullptr;
    QAction* m_querysale = nullptr;
    QAction* m_querypurchase = nullptr;
    QAction* m_querystock = nullptr;
    QAction* m_queryanalyse = nullptr;
    QAction* m_queryclient = nullptr;

private:
    ui::EventTable m_events;
    m_main* m_menu = nullptr;
};

/// Makes, shows and opens the main window; the login hands over through this.
QWidget* openMainWindow();
