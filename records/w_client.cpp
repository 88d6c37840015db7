/*
 * Shows one client in the d_client_m form and saves it. The member name and the consignee, whether
 * typed or picked, become code-table IDs, and the client is written with them inside one
 * SaveTransaction, which either commits or is rolled back.
 */
#include "records/w_client.h"

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/text/runtime.h"
#include "platform/ui/message_box.h"
#include "records/window_support.h"

namespace records {

w_client::w_client(const QString& parameter, AfterAddListener* mainWindow, QWidget* parent)
    : EntryWindow(parameter, mainWindow, QStringLiteral("买家客户"), QStringLiteral("d_client_m"),
                  {QStringLiteral("username"), QStringLiteral("consignee")}, parent) {
    open();
}

void w_client::newRow(long /*row*/, bool /*afterSave*/) {
    // Clients have no presets.
    dw_1->SetColumn("username");
}

void w_client::cb_save_clicked() {
    const long row = acceptedRow();
    if (row == 0)
        return;

    const QString susername = fieldText(row, "username");
    const QString sconsignee = fieldText(row, "consignee");
    const QString sqq = fieldText(row, "qq");
    const QString saddress = fieldText(row, "address");
    const QString stel = fieldText(row, "tel");
    const QString sphone = fieldText(row, "phone");
    const QString salipay = fieldText(row, "alipay");
    const QString semail = fieldText(row, "email");
    const QString sclientremark = fieldText(row, "clientremark");

    // This check runs before the transaction opens, so an empty name costs no statement.
    if (susername.isEmpty()) {
        ui::MessageBox(kInfoTitle, QStringLiteral("买家会员名不能为空 !"));
        return;
    }

    SaveTransaction tx(sqlca);
    const CodeValue userKind = codeKind(row, "username");
    const CodeValue consigneeKind = codeKind(row, "consignee");
    const QString susernamenew =
        gf_checkvalue(&dw_1->store(), QStringLiteral("username"), susername, userKind);
    // Each reason is read right after its own lookup, because the next statement on sqlca replaces
    // SQLCode and SQLErrText.
    const QString userReason = codeFailureReason(QStringLiteral("username"), susername);
    const QString sconsigneenew =
        gf_checkvalue(&dw_1->store(), QStringLiteral("consignee"), sconsignee, consigneeKind);
    const QString consigneeReason = codeFailureReason(QStringLiteral("consignee"), sconsignee);

    // A refusal takes back the code rows the lookups just added.
    auto refuse = [&](const QString& text) {
        // The rollback removes the code rows the lookups added, but those rows were already put
        // into the pick-lists, so the pick-lists are read again.
        tx.rollback();
        wf_retrieve_dddw(dw_1);
        ui::MessageBox(kInfoTitle, text);
    };
    // A picked number that matches no row of the class gets its own message; any other refusal
    // shows the database's reason.
    const bool idNotFound = userKind == CodeValue::Picked && rt::IsNumber(susername);
    if (susernamenew.isEmpty()) {
        refuse(idNotFound ? QStringLiteral("买家会员名不能为数字 !")
                          : kSaveFailed + readableCodeError("username", userReason));
        return;
    }
    // An empty consignee is allowed: the lookup returns empty for it without reading, and the
    // empty text is stored.
    if (!sconsignee.isEmpty() && sconsigneenew.isEmpty()) {
        const bool consigneeIdNotFound = consigneeKind == CodeValue::Picked && rt::IsNumber(sconsignee);
        refuse(consigneeIdNotFound ? QStringLiteral("收货人不能为数字 !")
                                   : kSaveFailed + readableCodeError("consignee", consigneeReason));
        return;
    }

    // The values follow the update's SET order. The record's ID is not in this list; the insert
    // takes it first and the update takes it last.
    const bool ok = writeRecord(
        tx, row, QStringLiteral("Client"),
        QStringLiteral("INSERT INTO Client (ID, Username, Consignee, QQ, Address, Tel, Phone, "
                       "Alipay, Email, ClientRemark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        QStringLiteral("UPDATE Client SET Username = ?, Consignee = ?, QQ = ?, Address = ?, "
                       "Tel = ?, Phone = ?, Alipay = ?, Email = ?, ClientRemark = ? WHERE ID = ?"),
        {susernamenew, sconsigneenew, sqq, saddress, stel, sphone, salipay, semail, sclientremark});
    finishSave(tx, ok, QStringLiteral("ok"));
}

} // namespace records
