#pragma once

#include "queries/query_window.h"

namespace queries {

/// The profit analysis query window (`d_analyse_q`, "利润分析查询"). OK answers
/// the product and the ranges of sold quantity, average prices, cost, revenue
/// and profit as a filter over `d_analyse`.
class w_query_analyse : public QueryWindow {
    Q_OBJECT
public:
    explicit w_query_analyse(const QString& parameter = {}, QWidget* parent = nullptr);

    void cb_ok_clicked() override;
};

} // namespace queries
