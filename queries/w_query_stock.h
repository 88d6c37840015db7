#pragma once

#include "queries/query_window.h"

namespace queries {

/// The stock query window (`d_stock_q`, "库存余量查询"). OK answers the product
/// and the ranges of bought, sold and on-hand quantity and stock value as a
/// filter over `d_stock`.
class w_query_stock : public QueryWindow {
    Q_OBJECT
public:
    explicit w_query_stock(const QString& parameter = {}, QWidget* parent = nullptr);

    void cb_ok_clicked() override;
};

} // namespace queries
