#pragma once

#include <QHash>
#include <QString>

class Transaction;

namespace dw {
class DataWindow;
}

/// The main window's record views as the commands and the refresh reach them,
/// with the pick-list loading and the re-read after a change.
namespace mainwin {

/// The views by number, as the side bar numbers them.
enum View : long { Sales = 1, Purchases = 2, Stock = 3, Analyse = 4, Charts = 5, Clients = 6 };

/// The grids of the main window, and the reads that those of them which read
/// when shown were spared while they were hidden. A grid not yet placed is
/// nullptr, and every operation here passes over it, as over a grid without a
/// DataWindow object.
struct MainGrids {
    dw::DataWindow* dw_sale = nullptr;
    dw::DataWindow* dw_purchase = nullptr;
    dw::DataWindow* dw_stock = nullptr;
    dw::DataWindow* dw_analyse = nullptr;
    dw::DataWindow* dw_report = nullptr;
    dw::DataWindow* dw_pie = nullptr;
    dw::DataWindow* dw_client = nullptr;

    /// The grid of view 1..6 (the period chart for 5); nullptr for any other.
    dw::DataWindow* grid(long view) const;

    /// Lets `grid`'s reads wait while the grid is hidden: `readPickLists` and
    /// `reread` then mark it out of date instead of reading, and `catchUp`,
    /// called when the grid is shown again, runs what they left, its
    /// pick-lists first. The user therefore always sees what an immediate read
    /// would show. `trans` is the connection the grid and its pick-lists read on.
    void readWhenShown(dw::DataWindow* grid, Transaction& trans);
    /// Marks a grid that reads when shown as out of date, with its pick-lists
    /// when `pickLists`, whether it is shown or not; nothing for another grid.
    void markOutOfDate(dw::DataWindow* grid, bool pickLists);
    /// Runs the reads a grid was spared (pick-lists, then the grid), under the
    /// busy pointer; false when there was nothing to read.
    bool catchUp(dw::DataWindow* grid);

    /// wf_retrieve_dddw for `pdw`, or only a mark when `pdw` reads when shown
    /// and is hidden now.
    void readPickLists(dw::DataWindow* pdw, Transaction& trans);
    /// Reads the grid again with the statement it holds (a filter stays in
    /// force), under the busy pointer; -1 for a null grid or a failed read. A
    /// grid that reads when shown and is hidden now is only marked (0).
    long reread(dw::DataWindow* grid);

private:
    /// The reads a grid that reads when shown was spared while it was hidden.
    struct Spared {
        Transaction* trans = nullptr;
        bool pickLists = false;
        bool read = false;
    };
    /// What a grid that reads when shown, and is hidden now, was spared;
    /// nullptr when the grid reads at once.
    Spared* sparedWhileHidden(const dw::DataWindow* grid);

    /// Every grid that reads when shown, with what it waits for.
    QHash<const dw::DataWindow*, Spared> m_spared;
};

/// Reads the pick-list of every coded column of `pdw` (status, shipping
/// method, delivery company, supplier, remark, product, member name, consignee
/// and the like) with the column's name as its class, one after the other in
/// the view's column order, under the busy pointer. A coded column whose
/// pick-list cannot be had is reported ("获取帮助数据错误!") and passed over.
/// Nothing for a null grid.
void wf_retrieve_dddw(dw::DataWindow* pdw, Transaction& trans);

/// Narrows the pick-lists of `pdw`'s product, supplier, remark, unit and bill
/// remark columns, as they hold their rows now, to the rows of their own
/// column's class by the filter " class = '<column>' "; it reads nothing.
/// Only a pick-list whose rows carry a `class` column is narrowed: the code
/// lists of the views are read one class each and carry none, so they keep
/// their rows. A column whose pick-list cannot be had is reported as by
/// wf_retrieve_dddw and passed over. Nothing for a null grid.
void wf_repare_dddw(dw::DataWindow* pdw);

/// The refresh after a save in the view `ilfuncno`: the current list with
/// its pick-lists; unless it is the clients list, then the purchases (when the
/// sales list is current), stock, profit and clients lists with their
/// pick-lists, and the period chart. A view without a list of its own (stock,
/// profit, charts) re-reads only what derives from the records. Lists that
/// read when shown and are hidden are marked, and read when next shown.
void ue_afteradd(MainGrids& grids, long ilfuncno, Transaction& trans);

} // namespace mainwin
