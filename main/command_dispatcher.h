#pragma once

#include "main/main_views.h"

#include <QString>

/// The main window's commands: the toolbar's seven labels run against the
/// current view, and a double-click on a list opens its record.
namespace mainwin {

/// The modal windows the commands open, each answering its answer text
/// (empty when the window handed none back). The main window opens the real
/// windows; tests script them.
class CommandWindows {
public:
    virtual ~CommandWindows() = default;
    /// The marketplace order import.
    virtual QString openImport() = 0;
    /// The entry window of a sale (view 1), purchase (2) or client (6) with
    /// "new" or the record's ID as decimal text.
    virtual QString openEntry(long view, const QString& parameter) = 0;
    /// The query form of views 1, 2, 3, 4 and 6.
    virtual QString openQuery(long view) = 0;
    /// Exports the grid to a new workbook under the title.
    virtual void exportGrid(dw::DataWindow& grid, const QString& title) = 0;
};

/// Runs the commands. It keeps nothing between calls: each call takes the
/// current view as it is at its start. Deletion asks first ("提示信息", Cancel
/// preselected), runs its statements and commits; the first failure rolls
/// back and is reported with the database's text. A client that sales still
/// name is not deleted: a message says so, with the number of its sales. A query's answer "cancel" or
/// no answer changes nothing; a filter the list refuses is reported and the
/// list keeps its filter.
class CommandDispatcher {
public:
    CommandDispatcher(MainGrids& grids, CommandWindows& windows, Transaction& trans)
        : m_grids(grids), m_windows(windows), m_trans(trans) {}

    /// The command named by the toolbar label `ps_button` in view `ilfuncno`;
    /// any other text does nothing.
    void wf_button(const QString& ps_button, long ilfuncno);

    /// A double-click on the list of view 1, 2 or 6: opens its current record
    /// and, when the window answers "ok", re-reads the list (and for sales and
    /// purchases the views derived from them). Nothing without a current row.
    void editFromList(long view);

private:
    void edit(long view);
    void remove(long view);
    void query(long view);
    /// The current row's ID in the grid, or 0 when there is no current row.
    long currentId(dw::DataWindow* grid) const;
    void rereadDerived();

    MainGrids& m_grids;
    CommandWindows& m_windows;
    Transaction& m_trans;
};

} // namespace mainwin
