/*
 * Connects the main window's grids to their database reads. `MainGrids` maps view numbers to grids
 * and lets grids registered with `readWhenShown` defer their reads while hidden, recording pending
 * pick-list and record reads in `m_spared` until `catchUp` runs them. `wf_retrieve_dddw` loads
 * each coded column's pick-list on a transaction, and `wf_repare_dddw` filters pick-lists already
 * loaded. `ue_afteradd` chains `readPickLists` and `reread` across the grids a save affects.
 */
#include "main/main_views.h"

#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/message_box.h"

#include <QStringList>

namespace mainwin {

// Charts maps to the period chart `dw_report`; `dw_pie` has no view number and is never returned
// here.
dw::DataWindow* MainGrids::grid(long view) const {
    switch (view) {
    case Sales:
        return dw_sale;
    case Purchases:
        return dw_purchase;
    case Stock:
        return dw_stock;
    case Analyse:
        return dw_analyse;
    case Charts:
        return dw_report;
    case Clients:
        return dw_client;
    default:
        return nullptr;
    }
}

namespace {

/// Runs `act` on the pick-list child of every column of `pdw` named in
/// `names`, in the view's column order. A column whose child cannot be had is
/// reported and passed over.
template <class Act> void forEachPickList(dw::DataWindow* pdw, const QStringList& names, Act act) {
    if (!pdw || pdw->DataObject().isEmpty())
        return;
    // Columns are numbered from 1 up to the count that Describe reports, and each name is asked
    // for by position. `act` therefore runs in the grid's column order, not in the order of
    // `names`.
    const long icolnum = pdw->Describe(QStringLiteral("datawindow.column.count")).toLong();
    for (long i = 1; i <= icolnum; ++i) {
        const QString scol = pdw->Describe(QStringLiteral("#%1.name").arg(i));
        if (!names.contains(scol))
            continue;
        dw::DataStore* dw_child = nullptr;
        // Either a -1 result or an empty child shows one message for that column, and the loop
        // goes on with the next.
        if (pdw->GetChild(scol, dw_child) == -1 || !dw_child) {
            ui::MessageBox(QStringLiteral("提示信息"), QStringLiteral("获取帮助数据错误!"));
            continue;
        }
        act(*dw_child, scol);
    }
}

long readNow(dw::DataWindow* grid) {
    // A grid without its DataWindow object yet has nothing to read.
    if (!grid || grid->DataObject().isEmpty())
        return -1;
    // The busy pointer lasts only while Retrieve runs; Retrieve's result is passed back unchanged.
    ui::BusyPointer busy;
    return grid->Retrieve();
}

} // namespace

void wf_retrieve_dddw(dw::DataWindow* pdw, Transaction& trans) {
    // One busy pointer covers the whole walk, however many pick-lists it reads.
    ui::BusyPointer busy;
    static const QStringList coded{
        QStringLiteral("status"),     QStringLiteral("shippingmethod"), QStringLiteral("deliverycmp"),
        QStringLiteral("accounting"), QStringLiteral("payee"),          QStringLiteral("supplier"),
        QStringLiteral("remark"),     QStringLiteral("pname"),          QStringLiteral("measureunit"),
        QStringLiteral("username"),   QStringLiteral("consignee")};
    forEachPickList(pdw, coded, [&trans](dw::DataStore& dw_child, const QString& scol) {
        // The child is bound to `trans` before it reads. Its Retrieve takes the column name as the
        // class to read, so the pick-list of `status` reads class 'status'.
        dw_child.SetTransObject(trans);
        dw_child.Retrieve(scol);
    });
}

void wf_repare_dddw(dw::DataWindow* pdw) {
    static const QStringList narrowed{QStringLiteral("pname"), QStringLiteral("supplier"),
                                      QStringLiteral("remark"), QStringLiteral("measureunit"),
                                      QStringLiteral("billremark")};
    forEachPickList(pdw, narrowed, [](dw::DataStore& dw_child, const QString& scol) {
        // A list without a class column refuses the filter and keeps its rows.
        dw_child.SetFilter(QStringLiteral(" class = '%1' ").arg(scol));
        dw_child.Filter();
    });
}

MainGrids::Spared* MainGrids::sparedWhileHidden(const dw::DataWindow* grid) {
    // Only a grid that is both registered and hidden now defers its reads; a shown or unregistered
    // grid gets nullptr and reads at once.
    if (!grid || !grid->isHidden())
        return nullptr;
    const auto it = m_spared.find(grid);
    return it == m_spared.end() ? nullptr : &*it;
}

void MainGrids::readPickLists(dw::DataWindow* pdw, Transaction& trans) {
    if (Spared* spared = sparedWhileHidden(pdw)) {
        // The latest transaction replaces the one given at registration, and the pick-list mark
        // stays set until `catchUp` clears it.
        spared->trans = &trans;
        spared->pickLists = true;
        return;
    }
    wf_retrieve_dddw(pdw, trans);
}

long MainGrids::reread(dw::DataWindow* grid) {
    if (Spared* spared = sparedWhileHidden(grid)) {
        spared->read = true;
        // A deferred read returns 0, not a row count, so a caller cannot tell it from an empty
        // read.
        return 0;
    }
    return readNow(grid);
}

void MainGrids::readWhenShown(dw::DataWindow* grid, Transaction& trans) {
    // A grid is registered only once; a second call keeps its first transaction and any pending
    // marks.
    if (grid && !m_spared.contains(grid))
        m_spared.insert(grid, Spared{&trans});
}

void MainGrids::markOutOfDate(dw::DataWindow* grid, bool pickLists) {
    const auto it = m_spared.find(grid);
    if (it == m_spared.end())
        return;
    // Marks only accumulate: `read` is set every time, and `pickLists` is never cleared here, only
    // by `catchUp`.
    it->read = true;
    it->pickLists = it->pickLists || pickLists;
}

bool MainGrids::catchUp(dw::DataWindow* grid) {
    const auto it = m_spared.find(grid);
    if (it == m_spared.end() || !(it->pickLists || it->read))
        return false;
    // The pending marks are copied and cleared before any read runs. A call arriving while the
    // reads run therefore finds nothing pending, and the reads never touch `it` afterwards.
    const Spared spared = *it;
    it->pickLists = it->read = false;
    // Pick-lists load before the grid's rows. The result of the read is not checked, so true means
    // the reads were run, not that they succeeded.
    if (spared.pickLists)
        wf_retrieve_dddw(grid, *spared.trans);
    if (spared.read)
        readNow(grid);
    return true;
}

void ue_afteradd(MainGrids& grids, long ilfuncno, Transaction& trans) {
    auto withPickLists = [&grids, &trans](dw::DataWindow* grid) {
        grids.readPickLists(grid, trans);
        grids.reread(grid);
    };
    const long vlseltab = ilfuncno;
    // Stock, profit and charts have no list of their own, so `vdw` is nullptr there and the first
    // refresh reads nothing.
    dw::DataWindow* vdw = vlseltab == Sales       ? grids.dw_sale
                          : vlseltab == Purchases ? grids.dw_purchase
                          : vlseltab == Clients   ? grids.dw_client
                                                  : nullptr;
    withPickLists(vdw);
    if (vlseltab == Clients)
        return;
    // Only a sale also refreshes purchases; after a purchase, its own list was already refreshed
    // at the top.
    if (vlseltab == Sales)
        withPickLists(grids.dw_purchase);
    withPickLists(grids.dw_stock);
    withPickLists(grids.dw_analyse);
    // The clients list is refreshed here after sales and purchases, or at the top when it is the
    // current view, so each save reads it once.
    withPickLists(grids.dw_client);
    // The period chart is re-read without its pick-lists.
    grids.reread(grids.dw_report);
}

} // namespace mainwin
