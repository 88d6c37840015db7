#pragma once

#include "queries/query_window.h"

namespace queries {

/// The purchase and sale query window. Opened with "a" it asks about purchases
/// (`d_purchase_q`, "进货查询"), with "b" about sales (`d_sale_q`, "卖出查询");
/// any other parameter gives the purchase form without its supplier and paid
/// defaults. OK answers the conditions as a filter over `d_purchase` or
/// `d_sale`: the period (from its first day at 00:00:00 to its last at
/// 23:59:59), product, quantity, unit-price and amount ranges, paid flag or
/// order status, supplier or buyer, operator and remark.
class w_query_purchase : public QueryWindow {
    Q_OBJECT
public:
    explicit w_query_purchase(const QString& parameter, QWidget* parent = nullptr);

    /// The parameter the window was opened with.
    QString isparm;

    void cb_ok_clicked() override;

protected:
    long itemChanged(long row, const QString& column, const QString& entry) override;
};

} // namespace queries
