/*
 * Fills and saves one purchase record in the form `d_purchase_m`. The constructor routes the
 * form's item changes to this window's rule and then opens the window. `newRow` presets each new
 * row. When a product is chosen, the rule presets the supplier and the unit price from the
 * product's `RecentItem` row. The save resolves the coded fields, writes the `Purchase` row and
 * remembers the supplier and price, all in one `SaveTransaction` that `finishSave` ends.
 */
#include "records/w_purchase.h"

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "platform/text/runtime.h"
#include "platform/ui/message_box.h"
#include "records/window_support.h"

#include <QPushButton>

namespace records {

w_purchase::w_purchase(const QString& parameter, AfterAddListener* mainWindow, QWidget* parent)
    : EntryWindow(parameter, mainWindow, QStringLiteral("进货记录"), QStringLiteral("d_purchase_m"),
                  {QStringLiteral("pname"), QStringLiteral("supplier"), QStringLiteral("remark")}, parent) {
    // The lambda's return value is handed back to the form as the answer to the change.
    dw_1->itemchanged = [this](long row, const QString& column, const QString& text) {
        return dw_1_itemchanged(row, column, text);
    };
    open();
}

void w_purchase::newRow(long row, bool afterSave) {
    // The deal time starts as today at 00:00, whether or not this is the first purchase of the
    // window.
    dw_1->SetItem(row, "dealtime", QDateTime(os::today(), QTime(0, 0)));
    // The first purchase of the window starts with quantity 1 at no price; the
    // ones after a save leave those fields empty.
    if (!afterSave) {
        dw_1->SetItem(row, "qty", 1.0);
        dw_1->SetItem(row, "price", 0.0);
        dw_1->SetItem(row, "amount", 0.0);
    }
    // The save also falls back to "1" when this field has been emptied.
    dw_1->SetItem(row, "ispay", QStringLiteral("1"));
    // This is shown for information only: the save writes `gsopname` itself, not what the field
    // holds.
    dw_1->SetItem(row, "preparedby", gsopname);
    dw_1->SetColumn("pname");
}

long w_purchase::dw_1_itemchanged(long row, const QString& column, const QString& text) {
    // The product's `RecentItem` row supplies `col1` as the supplier and `col2` as the price. A
    // failed query or a product with no row leaves both fields as they were.
    return productFormItemChanged(row, column, text, [&](std::int64_t productId) {
        SqlResult recent;
        if (sqlca.Select(QStringLiteral("SELECT col1, col2 FROM RecentItem WHERE pID = ?"), {productId},
                         recent) == 0 &&
            !recent.rows.empty()) {
            const Value col1 = recent.rows.front()[0];
            // A null supplier is written as an empty value rather than as the text of a null.
            dw_1->SetItem(row, "supplier", col1.isNull() ? Value() : Value(col1.toText()));
            presetLastPrice(row, recent.rows.front()[1]);
        }
    });
}

void w_purchase::cb_save_clicked() {
    // A row of 0 ends the click before any transaction opens, so nothing is written.
    const long row = acceptedRow();
    if (row == 0)
        return;

    QString spname = fieldText(row, "pname");
    const QString sdealtime = fieldDateTime(row, "dealtime");
    QString sispay = fieldText(row, "ispay");
    if (sispay.isEmpty())
        sispay = QStringLiteral("1");
    QString ssupplier = fieldText(row, "supplier");
    const double dqty = fieldAmount(row, "qty");
    const double dprice = fieldAmount(row, "price");
    const double damount = fieldAmount(row, "amount");
    const QString spreparedby = gsopname;
    QString sremark = fieldText(row, "remark");

    // This check comes before the transaction, so an unnamed product never opens one.
    if (spname.isEmpty()) {
        ui::MessageBox(kInfoTitle, QStringLiteral("商品名称不能为空 !"));
        return;
    }

    SaveTransaction tx(sqlca);
    // Each field's text is replaced in place by its code. The `||` chain stops at the first
    // failure, which is reported and rolled back through `saveFailed`.
    if (!resolveCode(tx, row, "pname", spname, &spname) ||
        !resolveCode(tx, row, "supplier", ssupplier, &ssupplier) ||
        !resolveCode(tx, row, "remark", sremark, &sremark)) {
        saveFailed(tx);
        return;
    }
    // After resolving, `spname` holds the product's code as text, and that code is the product ID
    // used by both writes.
    const std::int64_t productId = rt::Long(spname);

    // The nine values follow the column order the two statements share. The ID is not in the list:
    // the insert wants it first and the update wants it last.
    bool ok =
        writeRecord(tx, row, QStringLiteral("Purchase"),
                    QStringLiteral("INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, "
                                   "Supplier, PreparedBy, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QStringLiteral("UPDATE Purchase SET DealTime = ?, PName = ?, Qty = ?, Price = ?, "
                                   "Amount = ?, IsPay = ?, Supplier = ?, PreparedBy = ?, Remark = ? "
                                   "WHERE ID = ?"),
                    {sdealtime, productId, dqty, dprice, damount, sispay, ssupplier, spreparedby, sremark});
    // Remember the supplier and the unit price of the product's last purchase.
    ok = ok && rememberRecent(tx, productId, RecentSide::Purchase, ssupplier, dprice);
    // `ok` is false if either step failed. `rememberRecent` never runs after a failed write,
    // because of the `&&`.
    finishSave(tx, ok);
}

} // namespace records
