/*
 * Declares the stock query window's four range fields once and hands the same table to the base
 * class when the form opens and when OK is answered, so the form's fields and the answer's clauses
 * stay in the same order.
 */
#include "queries/w_query_stock.h"

namespace queries {

namespace {
// The form's ranges, in the order of the answer's clauses: start, end, list column.
constexpr QueryWindow::RangeField kRanges[] = {{"pqty1", "pqty2", "Pqty"},
                                               {"sqty1", "sqty2", "Sqty"},
                                               {"stock1", "stock2", "Stock"},
                                               {"amount1", "amount2", "Amount"}};
} // namespace

w_query_stock::w_query_stock(const QString& parameter, QWidget* parent)
    : QueryWindow(parameter, QStringLiteral("库存余量查询"), QStringLiteral("d_stock_q"), QSize(2555, 1140),
                  QRect(46, 40, 2446, 812), 904,
                  {QStringLiteral("pname"), QStringLiteral("supplier"), QStringLiteral("client"),
                   QStringLiteral("status"), QStringLiteral("remark")},
                  parent) {
    openProductRanges(kRanges);
}

void w_query_stock::cb_ok_clicked() {
    // The first message is for a bound below 0, the second for a start value that is not below its
    // end value.
    answerProductRanges(kRanges, QStringLiteral("进货数量、销售数量、库存余量、库存金额应大于等于0 !"),
                        QStringLiteral("进货数量、销售数量、库存余量、库存金额的起始值应小于截止值 !"));
}

} // namespace queries
