#include "main/main_views.h"

#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/message_box.h"

#include <QHash>
#include <QStringList>

namespace mainwin {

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
    const long icolnum = pdw->Describe(QStringLiteral("datawindow.column.count")).toLong();
    for (long i = 1; i <= icolnum; ++i) {
        const QString scol = pdw->Describe(QStringLiteral("#%1.name").arg(i));
        if (!names.contains(scol))
            continue;
        dw::DataStore* dw_child = nullptr;
        if (pdw->GetChild(scol, dw_child) == -1 || !dw_child) {
            ui::MessageBox(QStringLiteral("提示信息"), QStringLiteral("获取帮助数据错误!"));
            continue;
        }
        act(*dw_child, scol);
    }
}

} // namespace

namespace {

/// The reads a grid that reads when shown was spared while it was hidden.
struct Spared {
    Transaction* trans = nullptr;
    bool pickLists = false;
    bool read = false;
};

QHash<const dw::DataWindow*, Spared>& sparedReads() {
    static QHash<const dw::DataWindow*, Spared> spared;
    return spared;
}

/// What a grid that reads when shown, and is hidden now, was spared; nullptr
/// when the grid reads at once.
Spared* sparedWhileHidden(const dw::DataWindow* grid) {
    if (!grid || !grid->isHidden())
        return nullptr;
    const auto it = sparedReads().find(grid);
    return it == sparedReads().end() ? nullptr : &*it;
}

void readPickLists(dw::DataWindow* pdw, Transaction& trans) {
    ui::BusyPointer busy;
    static const QStringList coded{
        QStringLiteral("status"),     QStringLiteral("shippingmethod"), QStringLiteral("deliverycmp"),
        QStringLiteral("accounting"), QStringLiteral("payee"),          QStringLiteral("supplier"),
        QStringLiteral("remark"),     QStringLiteral("pname"),          QStringLiteral("measureunit"),
        QStringLiteral("username"),   QStringLiteral("consignee")};
    forEachPickList(pdw, coded, [&trans](dw::DataStore& dw_child, const QString& scol) {
        dw_child.SetTransObject(trans);
        dw_child.Retrieve(scol);
    });
}

long readNow(dw::DataWindow* grid) {
    // A grid without its DataWindow object yet has nothing to read.
    if (!grid || grid->DataObject().isEmpty())
        return -1;
    ui::BusyPointer busy;
    return grid->Retrieve();
}

} // namespace

void wf_retrieve_dddw(dw::DataWindow* pdw, Transaction& trans) {
    if (Spared* spared = sparedWhileHidden(pdw)) {
        spared->trans = &trans;
        spared->pickLists = true;
        return;
    }
    readPickLists(pdw, trans);
}

long reread(dw::DataWindow* grid) {
    if (Spared* spared = sparedWhileHidden(grid)) {
        spared->read = true;
        return 0;
    }
    return readNow(grid);
}

void readWhenShown(dw::DataWindow* grid, Transaction& trans) {
    if (!grid || sparedReads().contains(grid))
        return;
    sparedReads().insert(grid, Spared{&trans});
    QObject::connect(grid, &QObject::destroyed, [grid] { sparedReads().remove(grid); });
}

void markOutOfDate(dw::DataWindow* grid, bool pickLists) {
    const auto it = sparedReads().find(grid);
    if (it == sparedReads().end())
        return;
    it->read = true;
    it->pickLists = it->pickLists || pickLists;
}

bool catchUp(dw::DataWindow* grid) {
    const auto it = sparedReads().find(grid);
    if (it == sparedReads().end() || !(it->pickLists || it->read))
        return false;
    const Spared spared = *it;
    it->pickLists = it->read = false;
    if (spared.pickLists)
        readPickLists(grid, *spared.trans);
    if (spared.read)
        readNow(grid);
    return true;
}

void ue_afteradd(const MainGrids& grids, long ilfuncno, Transaction& trans) {
    auto withPickLists = [&trans](dw::DataWindow* grid) {
        wf_retrieve_dddw(grid, trans);
        reread(grid);
    };
    const long vlseltab = ilfuncno;
    dw::DataWindow* vdw = vlseltab == Sales       ? grids.dw_sale
                          : vlseltab == Purchases ? grids.dw_purchase
                          : vlseltab == Clients   ? grids.dw_client
                                                  : nullptr;
    withPickLists(vdw);
    if (vlseltab == Clients)
        return;
    if (vlseltab == Sales)
        withPickLists(grids.dw_purchase);
    withPickLists(grids.dw_stock);
    withPickLists(grids.dw_analyse);
    withPickLists(grids.dw_client);
    reread(grids.dw_report);
}

} // namespace mainwin
