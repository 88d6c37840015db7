#pragma once

#include "main/command_dispatcher.h"
#include "main/m_main.h"
#include "main/main_layout.h"
#include "platform/ui/date_mask_edit.h"
#include "platform/ui/menu.h"
#include "records/after_add.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>

class ChartBehaviour;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class u_cst_buttonlistbar;
class u_cst_toolbarstrip;

/// The main window (title "禾曜鹿鸣簿记"): the side bar of the six views, the
/// toolbar strip of the commands, the five record lists stacked in one area
/// with the sales charts, the display range and stock alarm over the strip's
/// right end, and the status strip along the bottom. Its parts live in their
/// own files: the control table (main_composition), the layout formulas
/// (main_layout), the commands (command_dispatcher), the views' reading
/// (main_views), the display range (display_range) and the status strip
/// (status_strip); this class builds the controls from the table and wires
/// them together. Every modal window it opens is an answer dialog. Closing it
/// is always allowed and, as the last window, ends the run.
class w_main : public QMainWindow, public AfterAddListener, private mainwin::CommandWindows {
    Q_OBJECT
public:
    explicit w_main(QWidget* parent = nullptr);
    ~w_main() override;

    m_main& menu() { return *m_menu; }
    /// The events raised by name (`ue_select`, `ue_query`, `ue_help`).
    ui::EventTable& events() { return m_events; }

    /// The open step: shows the window, closes the login window when it is
    /// still open, sets the strip up, prunes the menu, binds every view,
    /// writes the status strip, paints, and reads the view shown; the others
    /// read when they are first shown.
    void openStep();

    /// The toolbar's commands, by label, against the current view.
    void wf_button(const QString& ps_button);
    /// Re-reads the views after a save in an entry or import window.
    void ue_AfterAdd() override;
    /// The view switch: brings view `newindex` (1..6) to the front and sets
    /// the strip's items and the view's own controls.
    void selectionchanged(long oldindex, long newindex);
    /// The menu's view switch: `n` in the menu's numbering (1 purchases, 2
    /// sales, 3 stock, 4 profit analysis, 5 sales charts) switches as the side
    /// bar does and selects its button; any other number only clears the marks.
    void ue_select(long n);
    /// Filters view `ilfuncno`, counted as the menu counts the views (1
    /// purchases, 2 sales, 3 stock, 4 profit analysis), by `filter` and applies
    /// it to the rows the view has read. An empty filter, or any other number,
    /// changes nothing; the filter's outcome is not looked at. Raised by name
    /// with the filter as its text parameter.
    void ue_query(const QString& filter);
    /// Sets the button panel `dw_button` for view `index`, counted as the menu
    /// counts the views: shows the panel and hides the display range, then for
    /// 1 or 2 enables the new, edit and delete buttons and shows the display
    /// range again, for 3 or 4 disables those buttons, and for 5 hides the
    /// panel; any other number leaves the buttons as they are.
    void wf_select(int index);
    /// Opens `lpfile` with verb `lpoperation` as the desktop does (os::ShellExecute):
    /// a program is started with `lpparameters` in `lpdirectory`, a document,
    /// folder or address goes to the desktop's opener; nothing is waited for.
    /// Answers above 32 when it was handed over, else 2 (no such file), 3 (no
    /// such folder) or 31 (no program for it or for the verb). When what was
    /// started cannot run or ends with an error, a message names the file.
    /// The owner `hwnd` and the show state `nshowcmd` are the desktop's affair.
    long shellexecutew(std::uint32_t hwnd, const QString& lpoperation, const QString& lpfile,
                       const QString& lpparameters, const QString& lpdirectory, std::int16_t nshowcmd);
    /// Lays every control out for the work space's current size.
    void layoutControls();
    /// The work space's size in layout units.
    QSize workspaceUnits() const;
    /// The sales charts' own behaviour on this window's chart controls.
    ChartBehaviour& charts() { return *m_charts; }

    // The controls, in the order of the controls list.
    QLabel* st_5 = nullptr;
    QLabel* st_border = nullptr;
    dw::DataWindow* dw_client = nullptr;
    u_cst_buttonlistbar* uo_listbar = nullptr;
    QLineEdit* sle_alarm = nullptr;
    QLabel* st_alarm2 = nullptr;
    QLabel* st_alarm1 = nullptr;
    QLabel* st_1 = nullptr;
    QComboBox* ddlb_graph = nullptr;
    QLabel* st_2 = nullptr;
    ui::DateMaskEdit* em_1 = nullptr;
    QLabel* st_3 = nullptr;
    ui::DateMaskEdit* em_2 = nullptr;
    QPushButton* cb_report = nullptr;
    QPushButton* cb_print = nullptr;
    QLabel* st_help = nullptr;
    dw::DataWindow* dw_analyse = nullptr;
    dw::DataWindow* dw_stock = nullptr;
    dw::DataWindow* dw_status_bar = nullptr;
    QFrame* ln_1 = nullptr;
    QComboBox* ddlb_show = nullptr;
    QLabel* st_mess = nullptr;
    u_cst_toolbarstrip* uo_toolbar = nullptr;
    QGroupBox* gb_graph = nullptr;
    dw::DataWindow* dw_purchase = nullptr;
    dw::DataWindow* dw_module = nullptr;
    dw::DataWindow* dw_sale = nullptr;
    dw::DataWindow* dw_button = nullptr;
    dw::DataWindow* dw_pie = nullptr;
    dw::DataWindow* dw_report = nullptr;
    QLabel* st_4 = nullptr;
    /// The 31 controls in the order they were made.
    QList<QWidget*> control;

    long ilfuncno = 1;
    /// The row the module list keeps; the list never holds a row, so it stays 0.
    long ilprefuncrow = 0;
    long il_sep1 = 0, il_import = 0, il_new = 0, il_edit = 0, il_del = 0, il_sep2 = 0, il_query = 0,
         il_export = 0, il_refresh = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString openImport() override;
    QString openEntry(long view, const QString& parameter) override;
    QString openQuery(long view) override;
    void exportGrid(dw::DataWindow& grid, const QString& title) override;

    void createControls();
    /// Sets the order in which Tab moves through the controls: by their tab numbers.
    void applyTabOrder();
    void setUpListBar();
    void setUpToolbar();
    void connectControls();
    void bringToTop(QWidget* w);

    void periodKindChanged();
    /// The status strip's first text follows whether the current list shows
    /// only the rows of a query: a note while it does, the welcome once it
    /// shows all again.
    void showFilterState();
    /// Writes the first text for the state noted: the welcome, or the filter
    /// note in the form that fits the panel, whole in its tip.
    void writeFilterNote();
    /// Every view read again, after a restore has replaced the database (the
    /// views not shown when they are next shown).
    void rereadAll();
    /// Reads what the view shown was spared while it was hidden.
    void readShownView();
    /// Fits the notes under the charts to their charts' widths, wrapped
    /// where one line has no room.
    void fitChartNotes();
    /// Paints the window at once, as soon as the window manager has mapped it.
    void paintNow();

    ui::EventTable m_events;
    m_main* m_menu = nullptr;
    QWidget* m_space = nullptr;
    /// The views, with the reads that those hidden now wait for until shown.
    mainwin::MainGrids m_grids;
    std::unique_ptr<mainwin::CommandDispatcher> m_dispatcher;
    /// The sales charts' value label, month pie and period kind, on this
    /// window's chart controls.
    std::unique_ptr<ChartBehaviour> m_charts;
    /// The place of every control in layout units, as the layout last set it.
    mainwin::Boxes m_boxes;
    /// Whether the status strip notes a query filter on the current list.
    bool m_filterNoted = false;
};

/// Makes, shows and opens the main window; the login hands over through this.
QWidget* openMainWindow();
