/*
 * Runs the purchase query window, which with the parameter "b" becomes the sales query over
 * d_sale_q. The constructor swaps the form before openForm, so the pick-lists are read for the
 * form actually shown. It then fills the period with the current month's first day and today, the
 * coded fields with "全部" and the bounds with 0. The switch f_checkdate locks or frees the two
 * dates as it changes. OK checks the bounds and builds a filter whose time column, price column
 * and party fields depend on the parameter.
 */
#include "queries/w_query_purchase.h"

#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "platform/text/runtime.h"

namespace queries {

w_query_purchase::w_query_purchase(const QString& parameter, QWidget* parent)
    : QueryWindow(parameter, QStringLiteral("查询"), QStringLiteral("d_purchase_q"), QSize(2555, 1712),
                  QRect(46, 48, 2446, 1400), 1480,
                  {QStringLiteral("pname"), QStringLiteral("supplier"), QStringLiteral("username"),
                   QStringLiteral("status"), QStringLiteral("remark")},
                  parent) {
    setWindowTitle(QStringLiteral("进货查询"));
    // isparm keeps the parameter for OK: "b" means sales, "a" sets the supplier default, and any
    // other value gets neither party default.
    isparm = parameter;
    if (isparm == QLatin1String("b")) {
        dw_1->SetDataObject(QStringLiteral("d_sale_q"));
        setWindowTitle(QStringLiteral("卖出查询"));
    }
    const long row = openForm();
    const QDate today = os::today();
    dw_1->SetItem(row, "f_checkdate", QStringLiteral("0"));
    dw_1->SetItem(row, "f_date1", QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    dw_1->SetItem(row, "f_date2", QDateTime(today, QTime(0, 0)));
    dw_1->SetItem(row, "f_pname", QStringLiteral("全部"));
    if (isparm == QLatin1String("b")) {
        dw_1->SetItem(row, "f_username", QStringLiteral("全部"));
        dw_1->SetItem(row, "f_status", QStringLiteral("全部"));
    } else if (isparm == QLatin1String("a")) {
        dw_1->SetItem(row, "f_supplier", QStringLiteral("全部"));
    }
    dw_1->SetItem(row, "f_preparedby", QStringLiteral("全部"));
    dw_1->SetItem(row, "f_remark", QStringLiteral("全部"));
    for (const char* column : {"f_qty1", "f_qty2", "f_price1", "f_price2", "f_amount1", "f_amount2"})
        dw_1->SetItem(row, column, 0.0);
}

long w_query_purchase::itemChanged(long row, const QString& column, const QString& entry) {
    // The base rule runs first: an emptied bound is set to 0 and put back (2) before the switch is
    // looked at.
    if (const long answer = QueryWindow::itemChanged(row, column, entry); answer != 0)
        return answer;
    if (column != QLatin1String("f_checkdate"))
        return 0;
    // The switch still holds its value before the click: ticking it frees both
    // dates, clearing it locks them again.
    const QString vs_check = dw_1->GetItemString(row, "f_checkdate");
    if (vs_check == QLatin1String("1"))
        dw_1->Modify(QStringLiteral("f_date1.protect='1' f_date1.background.color = 67108864 "
                                    "f_date2.protect='1' f_date2.background.color = 67108864 "));
    else
        dw_1->Modify(QStringLiteral("f_date1.protect='0' f_date1.background.color = 16777215 "
                                    "f_date2.protect='0' f_date2.background.color = 16777215 "));
    return 0;
}

void w_query_purchase::cb_ok_clicked() {
    dw_1->AcceptText();
    const long vlrow = dw_1->GetRow();
    const double vdqty1 = bound(vlrow, "f_qty1"), vdqty2 = bound(vlrow, "f_qty2");
    const double vdprice1 = bound(vlrow, "f_price1"), vdprice2 = bound(vlrow, "f_price2");
    const double vdamount1 = bound(vlrow, "f_amount1"), vdamount2 = bound(vlrow, "f_amount2");
    // Example: quantity 5 to 3 passes the sign check and is refused as inverted. The window stays
    // open, since OK returns before closeWithAnswer.
    if (!checkRanges({{vdqty1, vdqty2}, {vdprice1, vdprice2}, {vdamount1, vdamount2}},
                     QStringLiteral("数量、单价、金额应大于等于0 !"),
                     QStringLiteral("数量、单价、金额的起始值应小于截止值 !")))
        return;

    const bool sales = isparm == QLatin1String("b");
    const QString vsallid = allId();
    QString vscon = QStringLiteral("1=1");

    // The period: from its first day at midnight to its last second. An empty
    // date leaves that end open.
    if (text(vlrow, "f_checkdate") == QLatin1String("1")) {
        // Purchases are filtered on DealTime, sales on PayTime; the dates only count while the
        // switch is ticked.
        const QString time = sales ? QStringLiteral("PayTime") : QStringLiteral("DealTime");
        const QString stamp = QStringLiteral(" and string(%1,'yyyy-mm-dd hh:mm:ss') ").arg(time);
        if (!dw_1->IsItemNull(vlrow, "f_date1")) {
            const QString vsdate1 =
                rt::String(dw_1->GetItemDateTime(vlrow, "f_date1"), QStringLiteral("yyyy-mm-dd"));
            // The date keeps only its day: a start day gives a bound at its 00:00:00 and an end
            // day one at its 23:59:59, so both whole days fall in the period.
            vscon += stamp + QStringLiteral(">= '") + vsdate1 + QStringLiteral(" 00:00:00' ");
        }
        if (!dw_1->IsItemNull(vlrow, "f_date2")) {
            const QString vsdate2 =
                rt::String(dw_1->GetItemDateTime(vlrow, "f_date2"), QStringLiteral("yyyy-mm-dd"));
            vscon += stamp + QStringLiteral("<= '") + vsdate2 + QStringLiteral(" 23:59:59' ");
        }
    }

    // The product is a number in both lists, written bare; an ID is digits, and
    // anything else matches no product.
    QString vstmp = text(vlrow, "f_pname");
    if (restricts(vstmp, vsallid))
        vscon +=
            QStringLiteral(" and pname = ") +
            (rt::IsNumber(vstmp) ? vstmp : QStringLiteral("'") + filterText(vstmp) + QStringLiteral("'")) +
            QStringLiteral(" ");

    // Each range adds its two clauses only when its end is above 0. checkRanges has already
    // refused start > end, so an end of 0 means the range is 0 to 0 and restricts nothing. For
    // example, qty 0 to 10 gives " and qty >= 0 and qty <= 10".
    appendRange(vscon, QStringLiteral(" and "), QStringLiteral("qty"), vdqty1, vdqty2);
    // The sales list keeps its unit price in sale_price.
    appendRange(vscon, QStringLiteral(" and "),
                sales ? QStringLiteral("sale_price") : QStringLiteral("price"), vdprice1, vdprice2);
    appendRange(vscon, QStringLiteral(" and "), QStringLiteral("amount"), vdamount1, vdamount2);

    // quoted appends col = 'value' for a coded field that restricts, writing into vscon by
    // reference and using the all-ID read once above.
    auto quoted = [&](const char* column, const char* field) {
        const QString value = text(vlrow, field);
        if (restricts(value, vsallid))
            vscon += QStringLiteral(" and %1 = '").arg(QString::fromLatin1(column)) + filterText(value) +
                     QStringLiteral("' ");
    };
    if (sales) {
        quoted("status", "f_status");
        // The buyer's member name: the sales list holds its code in username.
        quoted("username", "f_username");
    } else {
        // The paid flag stores fixed values; its entry "全部" stores nothing.
        vstmp = text(vlrow, "f_ispay");
        if (!vstmp.isEmpty() && vstmp != QStringLiteral("全部"))
            vscon += QStringLiteral(" and ispay = '") + filterText(vstmp) + QStringLiteral("' ");
        quoted("supplier", "f_supplier");
    }
    quoted("preparedby", "f_preparedby");
    quoted("remark", "f_remark");
    // The answer is the whole expression, starting with "1=1" so that every clause can begin with
    // "and".
    closeWithAnswer(vscon);
}

} // namespace queries
