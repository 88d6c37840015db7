#include "queries/w_query_stock.h"

#include "platform/dw/views/datawindow.h"

namespace queries {

namespace {
// The form's ranges, in the order of the answer's clauses: start, end, list column.
const struct {
    const char* start;
    const char* end;
    const char* column;
} kRanges[] = {{"pqty1", "pqty2", "Pqty"},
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
    const long row = openForm();
    dw_1->SetItem(row, "f_pname", QStringLiteral("全部"));
    for (const auto& r : kRanges) {
        dw_1->SetItem(row, r.start, 0.0);
        dw_1->SetItem(row, r.end, 0.0);
    }
}

void w_query_stock::cb_ok_clicked() {
    dw_1->AcceptText();
    const long vlrow = dw_1->GetRow();
    std::vector<std::pair<double, double>> bounds;
    for (const auto& r : kRanges)
        bounds.emplace_back(bound(vlrow, r.start), bound(vlrow, r.end));
    if (!checkRanges(bounds, QStringLiteral("进货数量、销售数量、库存余量、库存金额应大于等于0 !"),
                     QStringLiteral("进货数量、销售数量、库存余量、库存金额的起始值应小于截止值 !")))
        return;

    QString vscon = QStringLiteral("1=1");
    const QString vsallid = allId();
    const QString vstmp = text(vlrow, "f_pname");
    if (restricts(vstmp, vsallid))
        vscon += QStringLiteral(" AND Pname = '") + filterText(vstmp) + QStringLiteral("' ");
    for (size_t i = 0; i < std::size(kRanges); ++i)
        appendRange(vscon, QStringLiteral(" AND "), QString::fromLatin1(kRanges[i].column), bounds[i].first,
                    bounds[i].second);
    closeWithAnswer(vscon);
}

} // namespace queries
