#include "exchange/sheet.h"

#include "app/helpers.h"
#include "platform/dw/datastore.h"
#include "platform/text/runtime.h"

#include <optional>

namespace exchange {

/// One exported object and how its cells are read.
struct ListSheet::Source {
    enum class Kind {
        Column, ///< the item as the list holds it
        Coded,  ///< the text the column's code table shows for the item
        Compute,
        Total, ///< a computed field of the footer or summary band: one value over all rows
    };
    Kind kind = Kind::Column;
    int column = 0; ///< columns: the list's column number (from 1)
    std::shared_ptr<const dw::Expression> expression;
    Value total;
};

namespace {

bool isLabel(dw::DataStore& list, const QString& name) {
    return list.Describe(name + QStringLiteral(".type")) == QLatin1String("text");
}

/// The label that captions `object`: "N_t", or for a column read from a table
/// the label named after the table and the column ("client_username_t" for the
/// column `username` read from Client.Username) when only that one exists.
/// Without either the answer is "N_t" all the same, whose text and width the
/// list answers as unknown: such an object becomes a hidden sheet column.
QString labelOf(dw::DataStore& list, const QString& object) {
    const QString own = object + QStringLiteral("_t");
    if (isLabel(list, own))
        return own;
    const QString dbName = list.Describe(object + QStringLiteral(".dbname"));
    if (dbName.contains(u'.') && dbName != QLatin1String("!")) {
        QString qualified = dbName.toLower();
        qualified.replace(u'.', u'_');
        qualified += QStringLiteral("_t");
        if (qualified != own && isLabel(list, qualified))
            return qualified;
    }
    return own;
}

/// The spreadsheet number format for a list's display format of a date (`date`
/// true) or date-time: "[shortdate]" and "[date]" become "yyyy-mm-dd", "[time]"
/// "hh:mm:ss", "[general]" or no format the program's one form; other patterns
/// read alike in both.
QString spreadsheetDateFormat(const QString& displayFormat, bool date) {
    const QString f = displayFormat.trimmed();
    if (f.isEmpty() || f.compare(QLatin1String("[general]"), Qt::CaseInsensitive) == 0)
        return date ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:mm:ss");
    QString pattern = f;
    pattern.replace(QLatin1String("[shortdate]"), QLatin1String("yyyy-mm-dd"), Qt::CaseInsensitive);
    pattern.replace(QLatin1String("[date]"), QLatin1String("yyyy-mm-dd"), Qt::CaseInsensitive);
    pattern.replace(QLatin1String("[time]"), QLatin1String("hh:mm:ss"), Qt::CaseInsensitive);
    return pattern;
}

/// The spreadsheet number format for a list's display format of a number:
/// the list's number patterns ("#,##0.00", "0.00", "0%", sections split by
/// ";", colours such as "[red]") read alike in spreadsheets. "[general]", no
/// format and the named formats a spreadsheet does not know ("[currency]")
/// give the general format (empty).
QString spreadsheetNumberFormat(const QString& displayFormat) {
    const QString f = displayFormat.trimmed();
    if (f.isEmpty())
        return {};
    static const QStringList colours = {QStringLiteral("[black]"),   QStringLiteral("[blue]"),
                                        QStringLiteral("[cyan]"),    QStringLiteral("[green]"),
                                        QStringLiteral("[magenta]"), QStringLiteral("[red]"),
                                        QStringLiteral("[white]"),   QStringLiteral("[yellow]")};
    for (qsizetype open = f.indexOf(u'['); open >= 0; open = f.indexOf(u'[', open + 1)) {
        const qsizetype close = f.indexOf(u']', open);
        if (close < 0 || !colours.contains(f.mid(open, close - open + 1), Qt::CaseInsensitive))
            return {};
    }
    return f;
}

} // namespace

ListSheet::ListSheet(dw::DataStore& list, const QString& title) : m_list(list) {
    m_sheet.title = title;
    std::optional<std::pair<SheetColumn, Source>> rowNumber;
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
            sumCaption =
                list.Describe(labelOf(list, rt::Left(object, rt::Len(object) - 4)) + QStringLiteral(".text"));
        }
        SheetColumn column;
        column.object = object;
        const QString label = labelOf(list, object);
        column.caption = list.Describe(label + QStringLiteral(".text"));
        // A label width that is no number (a missing label) hides the column.
        column.width = rt::Dec(list.Describe(label + QStringLiteral(".width"))) / 35.0;
        const QString dataType = rt::Upper(list.Describe(object + QStringLiteral(".coltype")));
        column.text = dataType.contains(QLatin1String("CHAR"));
        if (dataType.startsWith(QLatin1String("DATE")))
            column.dateFormat = spreadsheetDateFormat(list.Describe(object + QStringLiteral(".format")),
                                                      dataType == QLatin1String("DATE"));
        else if (!column.text)
            column.numberFormat = spreadsheetNumberFormat(list.Describe(object + QStringLiteral(".format")));
        Source s;
        if (isColumn) {
            s.column = list.columnNumber(object);
            const dw::EditStyle* edit =
                s.column > 0 ? &list.definition().columns[s.column - 1].edit : nullptr;
            s.kind = edit && (edit->kind == dw::EditKind::DropDownDW || !edit->codeTable.isEmpty())
                         ? Source::Kind::Coded
                         : Source::Kind::Column;
        } else {
            s.expression = list.compile(list.Describe(object + QStringLiteral(".expression")));
            s.kind = band == QLatin1String("detail") ? Source::Kind::Compute : Source::Kind::Total;
        }
        if (object == QLatin1String("getrow")) {
            rowNumber.emplace(std::move(column), std::move(s));
        } else {
            m_sheet.columns.push_back(std::move(column));
            m_sources.push_back(std::move(s));
        }
    }
    if (rowNumber) {
        m_sheet.columns.insert(m_sheet.columns.begin(), std::move(rowNumber->first));
        m_sources.insert(m_sources.begin(), std::move(rowNumber->second));
    }

    const long rows = list.RowCount();
    if (!sumObject.isEmpty()) {
        // A sum covers every row wherever it is evaluated; the first row serves
        // (no row at all: the empty list's total).
        const Value total =
            list.Evaluate(list.Describe(sumObject + QStringLiteral(".expression")), rows > 0 ? 1 : 0);
        const double amount = total.isNumber() ? total.toReal() : rt::Dec(total.toText());
        m_sheet.totals = sumCaption + QStringLiteral("合计：") + rt::String(amount, QStringLiteral("0.00"));
    }
    // A total is the same at every row: it is evaluated once, not once per row
    // over all rows.
    for (Source& s : m_sources) {
        if (s.kind == Source::Kind::Total && s.expression && rows > 0)
            s.total = list.evaluate(*s.expression, 1);
    }
}

ListSheet::~ListSheet() = default;

long ListSheet::rowCount() const {
    return m_list.RowCount();
}

Value ListSheet::cell(long row, std::size_t column) const {
    const Source& s = m_sources[column];
    switch (s.kind) {
    case Source::Kind::Column:
        return m_list.item(row, s.column - 1);
    case Source::Kind::Coded:
        return Value(m_list.LookupDisplay(row, s.column));
    case Source::Kind::Compute:
        return s.expression ? m_list.evaluate(*s.expression, row) : Value();
    case Source::Kind::Total:
        return s.total;
    }
    return {};
}

} // namespace exchange
