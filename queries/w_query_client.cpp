/*
 * Builds the client query window over d_client_q and its OK filter. The constructor opens the form
 * with both coded fields at "全部" and the focus on the member name. OK reads the row and reads the
 * all-ID once. It then adds a clause for each coded field that restricts, then one like clause per
 * non-blank text, and answers the whole expression.
 */
#include "queries/w_query_client.h"

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/text/runtime.h"

namespace queries {

w_query_client::w_query_client(const QString& parameter, QWidget* parent)
    : QueryWindow(parameter, QStringLiteral("买家客户查询"), QStringLiteral("d_client_q"), QSize(2555, 1632),
                  QRect(46, 40, 2446, 1280), 1392, {QStringLiteral("username"), QStringLiteral("consignee")},
                  parent) {
    // openForm must come first: it creates the row that the SetItem calls below write to.
    const long row = openForm();
    dw_1->SetColumn("f_username");
    dw_1->SetItem(row, "f_username", QStringLiteral("全部"));
    dw_1->SetItem(row, "f_consignee", QStringLiteral("全部"));
}

QString w_query_client::codedClause(long row, const char* field, const char* cls, const char* column,
                                    const QString& allid) const {
    QString value = text(row, field);
    if (!restricts(value, allid))
        return {};
    // A picked value is used as the form holds it; only a typed one goes through the code-table
    // lookup.
    if (dw_1->valueOrigin(row, field) == dw::ValueOrigin::Typed) {
        // A typed name stands for its code; a name that no code bears matches
        // no client, and no code is made for it.
        SqlResult found;
        if (sqlca.Select(
                QStringLiteral("SELECT ID FROM DictDetail WHERE Class = ? AND DName = ? ORDER BY ID"),
                {QString::fromLatin1(cls), value}, found) != 0 ||
            found.rows.empty() || found.rows.front().front().isNull())
            return QStringLiteral(" AND 1=0 ");
        // With ORDER BY ID, a name borne by several codes of the class gives the lowest ID.
        value = found.rows.front().front().toText();
    }
    return QStringLiteral(" AND %1 = '").arg(QString::fromLatin1(column)) + filterText(value) +
           QStringLiteral("' ");
}

void w_query_client::cb_ok_clicked() {
    dw_1->AcceptText();
    const long vlrow = dw_1->GetRow();
    QString vscon = QStringLiteral("1=1");
    const QString vsallid = allId();
    vscon += codedClause(vlrow, "f_username", "username", "UserName", vsallid);
    vscon += codedClause(vlrow, "f_consignee", "consignee", "Consignee", vsallid);
    const struct {
        const char* field;
        const char* column;
    } texts[] = {{"f_qq", "QQ"},
                 {"f_address", "Address"},
                 {"f_tel", "Tel"},
                 {"f_phone", "Phone"},
                 {"f_alipay", "Alipay"},
                 {"f_email", "Email"},
                 {"f_clientremark", "ClientRemark"}};
    for (const auto& t : texts) {
        const QString vstmp = text(vlrow, t.field);
        // Blank or whitespace-only text adds nothing; a non-blank one goes into the pattern
        // untrimmed, so its spaces must match too.
        if (vstmp.isNull() || rt::Trim(vstmp).isEmpty())
            continue;
        vscon += QStringLiteral(" AND %1 like '%").arg(QString::fromLatin1(t.column)) + filterText(vstmp) +
                 QStringLiteral("%' ");
    }
    closeWithAnswer(vscon);
}

} // namespace queries
