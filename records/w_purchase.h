#pragma once

#include "records/entry_window.h"

namespace records {

/// The purchase entry window: one purchase in the form `d_purchase_m`. Choosing a
/// product presets its last purchase's supplier and unit price; quantity and unit
/// price keep the amount equal to their product. The save resolves the product,
/// supplier and remark codes, writes the purchase and the product's remembered
/// supplier and price, and commits them as one transaction.
class w_purchase : public EntryWindow {
    Q_OBJECT
public:
    explicit w_purchase(const QString& parameter, AfterAddListener* mainWindow = nullptr,
                        QWidget* parent = nullptr);

    void cb_save_clicked() override;
    /// The form's item-change rule: 0 accepts the entry, 1 refuses it.
    long dw_1_itemchanged(long row, const QString& column, const QString& text);

protected:
    void newRow(long row, bool afterSave) override;
};

} // namespace records
