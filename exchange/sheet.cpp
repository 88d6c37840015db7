#include "exchange/sheet.h"

#include "app/helpers.h"
#include "platform/dw/datastore.h"
#include "platform/text/runtime.h"

#include <memory>
#include <optional>

namespace exchange {

namespace {

/// The text of a value as the list's Evaluate answers it.
QString textOf(const Value& v) {
    if (v.isNull())
        return {};
    return v.type() == Value::Type::DateTime ? rt::canonicalDateTime(v.toDateTime()) : v.toText();
}

/// One exported object and how its cells are read.
struct Source {
    SheetColumn column;
    bool isColumn = true;
    std::shared_ptr<const dw::Expression> expression; ///< computed fields
    bool total = false; ///< of the footer or summary band: one value over all rows
};

} // namespace

Sheet sheetOf(dw::DataStore& list, const QString& title) {
    Sheet sheet;
    sheet.title = title;
    std::optional<Source> rowNumber;
    std::vector<Source> sources;
    QString sumObject;
    QString sumCaption;

    const QString tab = QStringLiteral("\t");
    QString objects = rt::Trim(list.Describe(QStringLiteral("datawindow.objects")));
    while (!objects.isEmpty()) {
        const QString object = get_token(objects, tab);
        const QString type = list.Describe(object + QStringLiteral(".type"));
        const QString band = list.Describe(object + QStringLiteral(".band"));
        const bool isColumn = type == QLatin1String("column");
        if (!isColumn && type != QLatin1String("compute"))
            continue;
        if (band != QLatin1String("detail") && band != QLatin1String("footer") &&
            band != QLatin1String("summary"))
            continue;
        if (object.contains(QLatin1String("_sum"))) {
            sumObject = object;
            sumCaption = list.Describe(rt::Left(object, rt::Len(object) - 4) + QStringLiteral("_t.text"));
        }
        Source s;
        s.isColumn = isColumn;
        s.column.object = object;
        s.column.caption = list.Describe(object + QStringLiteral("_t.text"));
        // A label width that is no number (a missing label) hides the column.
        s.column.width = rt::Dec(list.Describe(object + QStringLiteral("_t.width"))) / 35.0;
        s.column.text =
            rt::Upper(list.Describe(object + QStringLiteral(".coltype"))).contains(QLatin1String("CHAR"));
        if (!isColumn) {
            s.expression = list.compile(list.Describe(object + QStringLiteral(".expression")));
            s.total = band != QLatin1String("detail");
        }
        if (object == QLatin1String("getrow"))
            rowNumber = std::move(s);
        else
            sources.push_back(std::move(s));
    }
    if (rowNumber)
        sources.insert(sources.begin(), std::move(*rowNumber));

    const long rows = list.RowCount();
    if (!sumObject.isEmpty()) {
        // A sum covers every row wherever it is evaluated; the first row serves
        // (no row at all: the empty list's total).
        const Value total =
            list.Evaluate(list.Describe(sumObject + QStringLiteral(".expression")), rows > 0 ? 1 : 0);
        const double amount = total.isNumber() ? total.toReal() : rt::Dec(textOf(total));
        sheet.totals = sumCaption + QStringLiteral("合计：") + rt::String(amount, QStringLiteral("0.00"));
    }

    // A total is the same at every row: it is evaluated once, not once per row
    // over all rows.
    std::vector<QString> totals(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        sheet.columns.push_back(s.column);
        if (s.total && s.expression && rows > 0)
            totals[i] = textOf(list.evaluate(*s.expression, 1));
    }
    sheet.rows.reserve(static_cast<std::size_t>(std::max(0L, rows)));
    for (long row = 1; row <= rows; ++row) {
        QStringList cells;
        cells.reserve(static_cast<qsizetype>(sources.size()));
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const Source& s = sources[i];
            if (s.isColumn)
                cells << list.LookupDisplay(row, s.column.object);
            else if (s.total)
                cells << totals[i];
            else
                cells << (s.expression ? textOf(list.evaluate(*s.expression, row)) : QString());
        }
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

} // namespace exchange
