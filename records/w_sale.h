#pragma once

#include "records/entry_window.h"

namespace records {

/// The sale entry window: one sale in the form `d_sale_m`. Choosing a product
/// presets its last sale's unit price; quantity and unit price keep the amount
/// equal to their product. The save resolves the coded fields, finds the buyer's
/// client (an edited sale keeps its client while its member name is unchanged;
/// a member name without a client gets one), writes the sale and the product's remembered buyer and price,
/// and commits them as one transaction.
class w_sale : public EntryWindow {
    Q_OBJECT
public:
    explicit w_sale(const QString& parameter, AfterAddListener* mainWindow = nullptr,
                    QWidget* parent = nullptr);

    void cb_save_clicked() override;
    /// The form's item-change rule: 0 accepts the entry, 1 refuses it.
    long dw_1_itemchanged(long row, const QString& column, const QString& text);

protected:
    void newRow(long row, bool afterSave) override;

private:
    /// The member name is the one the form read (an edited sale's buyer stays).
    bool buyerUnchanged(long row) const;
    /// The client with the member name's code `member` (the smallest ID when
    /// several bear it); when none does, a new client with that member name,
    /// written in `tx`. 0 when `member` is no member name of the code table.
    [[nodiscard]] bool findOrMakeClient(SaveTransaction& tx, const QString& member, std::int64_t* clientId);
};

} // namespace records
