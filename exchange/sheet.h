#pragma once

#include "platform/text/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace dw {
class DataStore;
class Expression;
} // namespace dw

/// The spreadsheet picture of a list: what the export writes, built from the
/// list's own property language so that it serves every list that follows the
/// naming rules (each exported object N captioned by its label "N_t", the row
/// number named "getrow", the total named "…_sum").
namespace exchange {

struct SheetColumn {
    QString object;    ///< the list's column or computed field
    QString caption;   ///< its label's text
    double width = 0;  ///< in spreadsheet character widths (label width / 35); 0 hides the column
    bool text = false; ///< char data: written as text, so that digits keep their leading zeros
    /// The spreadsheet number format of a date or date-time object, built from
    /// its display format; empty for other objects.
    QString dateFormat;
    /// The spreadsheet number format of any other object, its display format
    /// ("#,##0.00"); empty for the general format.
    QString numberFormat;
};

/// The heading of the sheet: title, totals line and the columns.
struct Sheet {
    QString title;
    QString totals; ///< "支付金额合计：12.50"; empty when the list has no "…_sum" object
    std::vector<SheetColumn> columns;
};

/// Reads a list as the export writes it: the heading at once, the cells row by
/// row on demand, so that nothing but the list itself holds the rows.
///
/// The walk of the list's object list: every column and computed field of the
/// detail, footer or summary band becomes a sheet column, in list order, the
/// row number "getrow" first. A column's caption is its label "N_t"; a column
/// read from another table whose label carries the table's name
/// ("client_username_t" for `username`, read from Client.Username) is found
/// by that name too. The last object whose name contains "_sum" gives the
/// totals line, evaluated over all rows.
class ListSheet {
public:
    ListSheet(dw::DataStore& list, const QString& title);
    ~ListSheet();
    ListSheet(const ListSheet&) = delete;
    ListSheet& operator=(const ListSheet&) = delete;

    const Sheet& sheet() const { return m_sheet; }
    long rowCount() const;
    /// The value of sheet column `column` (from 0) at list row `row` (from 1):
    /// a column with a code table as the text it shows (`LookupDisplay`), any
    /// other column as it holds it, a computed field as its value at the row (a
    /// total as its one value over all rows).
    Value cell(long row, std::size_t column) const;

private:
    struct Source;

    dw::DataStore& m_list;
    Sheet m_sheet;
    std::vector<Source> m_sources; ///< parallel to m_sheet.columns
};

} // namespace exchange
