/*
 * Sets up the profit analysis query window over the d_analyse_q form. The constructor opens the
 * form with the product "全部" and six zeroed ranges. OK turns the form into a filter through the
 * shared product-and-ranges step. Both steps are driven by the one kRanges table, so its order is
 * also the order of the answer's clauses.
 */
#include "queries/w_query_analyse.h"

namespace queries {

namespace {
// The form's ranges, in the order of the answer's clauses: start, end, list column.
constexpr QueryWindow::RangeField kRanges[] = {
    {"sqty1", "sqty2", "Sqty"},          {"pprice1", "pprice2", "Pprice"},
    {"pamount1", "pamount2", "Pamount"}, {"sprice1", "sprice2", "Sprice"},
    {"samount1", "samount2", "Samount"}, {"sprofit1", "sprofit2", "Sprofit"}};
} // namespace

w_query_analyse::w_query_analyse(const QString& parameter, QWidget* parent)
    : QueryWindow(parameter, QStringLiteral("利润分析查询"), QStringLiteral("d_analyse_q"), QSize(2555, 1436),
                  QRect(46, 40, 2446, 1112), 1200,
                  {QStringLiteral("pname"), QStringLiteral("supplier"), QStringLiteral("client"),
                   QStringLiteral("status"), QStringLiteral("remark")},
                  parent) {
    openProductRanges(kRanges);
}

// Negative bounds are refused before inverted ones, so a range such as -1 to 5 gets the first
// message and not the second.
void w_query_analyse::cb_ok_clicked() {
    answerProductRanges(kRanges, QStringLiteral("数量、均价、金额、利润应大于等于0 !"),
                        QStringLiteral("数量、均价、金额、利润的起始值应小于截止值 !"));
}

} // namespace queries
