/*
 * Narrows a list's statement to a display range. The base select is wrapped as a subquery, and its
 * last 20 rows by time, this month, or today are picked by matching the entry against
 * displayRangeEntries. Any other entry leaves the base unchanged. The statement is escaped for the
 * data window's Modify syntax, installed and read. The stock alarm text is parsed into one clamped
 * whole number written into every stock row.
 */
#include "main/display_range.h"

#include "platform/dw/definition.h"
#include "platform/dw/views/datawindow.h"
#include "platform/text/runtime.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace mainwin {

namespace {

QString literal(const QDate& day, const char* time) {
    return QStringLiteral("'%1 %2'").arg(day.toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(time));
}

// Inclusive bounds on text literals. May 1 to May 31 gives ">= '2024-05-01 00:00:00' AND <=
// '2024-05-31 23:59:59'".
QString between(const QString& column, const QDate& from, const QDate& to) {
    return QStringLiteral(" WHERE %1 >= %2 AND %1 <= %3")
        .arg(column, literal(from, "00:00:00"), literal(to, "23:59:59"));
}

} // namespace

QString displayRangeSelect(const QString& baseSelect, const QString& timeColumn, const QString& entry,
                           const QDate& today) {
    const QStringList& entries = displayRangeEntries();
    // Wrapping the base lets the added WHERE or ORDER BY apply to its result even when it already
    // has its own.
    const QString rows = QStringLiteral("SELECT * FROM (%1) AS shown").arg(baseSelect);
    if (entry == entries[1])
        return rows + QStringLiteral(" ORDER BY %1 DESC, ID DESC LIMIT 20").arg(timeColumn);
    if (entry == entries[2]) {
        const QDate first(today.year(), today.month(), 1);
        // For example, today 2024-02-10 gives first 2024-02-01. One month on is 2024-03-01, and
        // one day back is 2024-02-29.
        return rows + between(timeColumn, first, first.addMonths(1).addDays(-1));
    }
    if (entry == entries[3])
        return rows + between(timeColumn, today, today);
    return baseSelect;
}

long applyDisplayRange(dw::DataWindow& list, const QString& timeColumn, const QString& entry,
                       const QDate& today) {
    // Every range starts again from the statement the list was defined with.
    const dw::DataWindowDefinition* defined = dw::DefinitionRegistry::instance().find(list.DataObject());
    const QString base = defined ? defined->select : list.store().definition().select;
    QString select = displayRangeSelect(base, timeColumn, entry, today);
    // Tildes are doubled first. Done the other way round, the tilde added before each quote would
    // be doubled too.
    select.replace(u'~', QStringLiteral("~~")).replace(u'"', QStringLiteral("~\""));
    // A non-empty answer from Modify is a refused statement; -1 is returned and nothing is read.
    if (!list.Modify(QStringLiteral("datawindow.table.select=\"%1\" ").arg(select)).isEmpty())
        return -1;
    return list.Retrieve();
}

long alarmThreshold(const QString& text) {
    if (!rt::IsNumber(text))
        return 0;
    // Truncates toward zero, so "12.9" gives 12 and "-3.7" gives -3.
    const double value = std::trunc(rt::Dec(text));
    if (!std::isfinite(value))
        return 0;
    const double limit = double(std::numeric_limits<std::int32_t>::max());
    // Clamped to the 32-bit range, so "99999999999" gives 2147483647.
    return long(std::clamp(value, -limit, limit));
}

// Every row gets the same value, 0 when the text is not a number. A list with no rows is left as
// it is.
void applyStockAlarm(dw::DataWindow& stock, const QString& text) {
    const long threshold = alarmThreshold(text);
    for (long row = 1; row <= stock.RowCount(); ++row)
        stock.SetItem(row, QStringLiteral("alarmqty"), Value(threshold));
}

} // namespace mainwin
