/*
 * Fills and saves one sale record in the form `d_sale_m`. `newRow` presets every new row in the
 * same way. When a product is chosen, the item-change rule presets its last sale price from
 * `RecentItem`. The save resolves the coded fields and settles the buyer's client. It then writes
 * the `Sale` row and remembers the buyer and price in one `SaveTransaction`. Any failed step goes
 * to `saveFailed` before anything further is written.
 */
#include "records/w_sale.h"

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "platform/text/runtime.h"
#include "platform/ui/message_box.h"
#include "records/window_support.h"

#include <QPushButton>

namespace records {

w_sale::w_sale(const QString& parameter, AfterAddListener* mainWindow, QWidget* parent)
    : EntryWindow(parameter, mainWindow, QStringLiteral("卖出记录"), QStringLiteral("d_sale_m"),
                  {QStringLiteral("pname"), QStringLiteral("username"), QStringLiteral("remark"),
                   QStringLiteral("status"), QStringLiteral("shippingmethod"), QStringLiteral("deliverycmp")},
                  parent) {
    dw_1->itemchanged = [this](long row, const QString& column, const QString& text) {
        return dw_1_itemchanged(row, column, text);
    };
    open();
}

// `afterSave` is ignored: a row added after a save gets the same presets as the first one, unlike
// in the purchase window.
void w_sale::newRow(long row, bool /*afterSave*/) {
    // A new sale starts with a fixed order-number text, which the user can overwrite.
    dw_1->SetItem(row, "orderno", QStringLiteral("手工录入"));
    dw_1->SetItem(row, "qty", 1.0);
    dw_1->SetItem(row, "price", 0.0);
    dw_1->SetItem(row, "amount", 0.0);
    dw_1->SetItem(row, "paytime", QDateTime(os::today(), QTime(0, 0)));
    // The status is preset by its name; the save turns it into its code.
    dw_1->SetItem(row, "status", QStringLiteral("交易成功"));
    markProgramName("status");
    dw_1->SetItem(row, "preparedby", gsopname);
    dw_1->SetColumn("pname");
}

long w_sale::dw_1_itemchanged(long row, const QString& column, const QString& text) {
    return productFormItemChanged(row, column, text, [&](std::int64_t productId) {
        SqlResult recent;
        // Only `col4` is read here. A failed query or a product without a `RecentItem` row leaves
        // the price as it was.
        if (sqlca.Select(QStringLiteral("SELECT col4 FROM RecentItem WHERE pID = ?"), {productId}, recent) ==
                0 &&
            !recent.rows.empty())
            presetLastPrice(row, recent.rows.front().front());
    });
}

// Compares the member name now in the row with the value the form read from the database. Two
// nulls count as unchanged, and exactly one null counts as changed. For example, read null and now
// "12" gives false.
bool w_sale::buyerUnchanged(long row) const {
    const Value now = dw_1->GetItemValue(row, "username");
    const Value read = dw_1->GetItemValue(row, "username", dw::Buffer::Primary, true);
    if (now.isNull() || read.isNull())
        return now.isNull() && read.isNull();
    return now.toText() == read.toText();
}

bool w_sale::findOrMakeClient(SaveTransaction& tx, const QString& member, std::int64_t* clientId) {
    Value found;
    // `ORDER BY ID LIMIT 1` picks the smallest ID when several clients share the member name.
    if (!tx.select(QStringLiteral("SELECT ID FROM Client WHERE Username = ? ORDER BY ID LIMIT 1"), {member},
                   &found))
        return false;
    if (!found.isNull()) {
        *clientId = found.toLong();
        return true;
    }
    // Only a member name of the code table makes a client; the pick-list
    // offers nothing else.
    Value code;
    // `member` is the text of a code, so it is turned into its number for the `DictDetail`
    // look-up.
    if (!tx.select(QStringLiteral("SELECT ID FROM DictDetail WHERE ID = ? AND Class = 'username'"),
                   {rt::Long(member)}, &code))
        return false;
    // Success with `*clientId` untouched: the caller's 0 stays, and the sale is written with no
    // client.
    if (code.isNull())
        return true;
    std::int64_t id = 0;
    // The new client takes its ID from `nextId` inside the same transaction. Every other column
    // starts as an empty string, so a rollback of the sale also drops the client.
    if (!nextId(tx, QStringLiteral("Client"), &id) ||
        !tx.execute(
            QStringLiteral("INSERT INTO Client (ID, Username, Consignee, QQ, Address, Tel, Phone, "
                           "Alipay, Email, ClientRemark) VALUES (?, ?, '', '', '', '', '', '', '', '')"),
            {id, member}))
        return false;
    *clientId = id;
    return true;
}

void w_sale::cb_save_clicked() {
    const long row = acceptedRow();
    if (row == 0)
        return;

    QString spname = fieldText(row, "pname");
    const QString sorderno = fieldText(row, "orderno");
    // The member name is not passed through `resolveCode`. It is settled further down as the
    // buyer's client.
    const QString susername = fieldText(row, "username");
    const double dqty = fieldAmount(row, "qty");
    const double dprice = fieldAmount(row, "price");
    const double damount = fieldAmount(row, "amount");
    QString sstatus = fieldText(row, "status");
    const QString spaytime = fieldDateTime(row, "paytime");
    // The preparer is always the logged-in operator, whatever the form shows.
    const QString spreparedby = gsopname;
    QString sshippingmethod = fieldText(row, "shippingmethod");
    QString sdeliverycmp = fieldText(row, "deliverycmp");
    const QString sdeliveryno = fieldText(row, "deliveryno");
    const QString scomments = fieldText(row, "comments");
    QString sremark = fieldText(row, "remark");

    // This check runs before the transaction, so an unnamed product opens none.
    if (spname.isEmpty()) {
        ui::MessageBox(kInfoTitle, QStringLiteral("商品名称不能为空 !"));
        return;
    }

    SaveTransaction tx(sqlca);
    // Each coded field is replaced by its code in place. The `||` chain stops at the first
    // failure.
    if (!resolveCode(tx, row, "pname", spname, &spname) ||
        !resolveCode(tx, row, "status", sstatus, &sstatus) ||
        !resolveCode(tx, row, "shippingmethod", sshippingmethod, &sshippingmethod) ||
        !resolveCode(tx, row, "deliverycmp", sdeliverycmp, &sdeliverycmp) ||
        !resolveCode(tx, row, "remark", sremark, &sremark)) {
        saveFailed(tx);
        return;
    }

    // The buyer: an edited sale whose member name is unchanged keeps its client,
    // even where several clients share that name. Otherwise the client with the
    // chosen member name (the smallest ID when several share it); a member name
    // that no client bears yet gets its client now, so the sale keeps its buyer.
    // No member name: 0.
    std::int64_t clientId = 0;
    // Any `isupdate` other than "insert" is an edit. The stored `ClientID` is read by the row's
    // `id`, and a null one becomes 0.
    if (isupdate != QLatin1String("insert") && buyerUnchanged(row)) {
        Value stored;
        if (!tx.select(QStringLiteral("SELECT ClientID FROM Sale WHERE ID = ?"),
                       {dw_1->GetItemValue(row, "id")}, &stored)) {
            saveFailed(tx);
            return;
        }
        clientId = stored.isNull() ? 0 : stored.toLong();
    } else if (!susername.isEmpty()) {
        // The member code goes through its number back to text before the client look-up.
        if (!findOrMakeClient(tx, rt::String(rt::Long(susername)), &clientId)) {
            saveFailed(tx);
            return;
        }
    }
    // The client as text, "0" when there is no buyer, is what `rememberRecent` stores as the
    // remembered buyer.
    const QString sclientid = rt::String(clientId);
    const std::int64_t productId = rt::Long(spname);

    // The fourteen values follow the column order the two statements share. The ID is left out,
    // because the insert takes it first and the update last.
    bool ok = writeRecord(
        tx, row, QStringLiteral("Sale"),
        QStringLiteral("INSERT INTO Sale (ID, PName, OrderNo, ClientID, Qty, Price, Amount, "
                       "Status, PayTime, PreparedBy, ShippingMethod, DeliveryCmp, DeliveryNo, "
                       "Comments, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        QStringLiteral("UPDATE Sale SET PName = ?, OrderNo = ?, ClientID = ?, Qty = ?, Price = ?, "
                       "Amount = ?, Status = ?, PayTime = ?, PreparedBy = ?, ShippingMethod = ?, "
                       "DeliveryCmp = ?, DeliveryNo = ?, Comments = ?, Remark = ? WHERE ID = ?"),
        {productId, sorderno, clientId, dqty, dprice, damount, sstatus, spaytime, spreparedby,
         sshippingmethod, sdeliverycmp, sdeliveryno, scomments, sremark});
    // Remember the buyer and the unit price of the product's last sale.
    ok = ok && rememberRecent(tx, productId, RecentSide::Sale, sclientid, dprice);
    // `ok` carries any failure of the write or of `rememberRecent` into `finishSave`.
    finishSave(tx, ok);
}

} // namespace records
