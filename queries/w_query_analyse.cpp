#include "queries/w_query_analyse.h"

#include "platform/dw/views/datawindow.h"

namespace queries {

namespace {
// The form's ranges, in the order of the answer's clauses: start, end, list column.
const struct {
    const char* start;
    const char* end;
    const char* column;
} kRanges[] = {{"sqty1", "sqty2", "Sqty"},          {"pprice1", "pprice2", "Pprice"},
               {"pamount1", "pamount2", "Pamount"}, {"sprice1", "sprice2", "Sprice"},
               {"samount1", "samount2", "Samount"}, {"sprofit1", "sprofit2", "Sprofit"}};
} // namespace

w_query_analyse::w_query_analyse(const QString& parameter, QWidget* parent)
    : QueryWindow(parameter, QStringLiteral("利润分析查询"), QStringLiteral("d_analyse_q"), QSize(2555, 1436),
                  QRect(46, 40, 2446, 1112), 1200,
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

void w_query_analyse::cb_ok_clicked() {
    dw_1->AcceptText();
    const long vlrow = dw_1->GetRow();
    std::vector<std::pair<double, double>> bounds;
    for (const auto& r : kRanges)
        bounds.emplace_back(bound(vlrow, r.start), bound(vlrow, r.end));
    if (!checkRanges(bounds, QStringLiteral("数量、均价、金额、利润应大于等于0 !"),
                     QStringLiteral("数量、均价、金额、利润的起始值应小于截止值 !")))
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
