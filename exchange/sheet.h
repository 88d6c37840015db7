#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace dw {
class DataStore;
}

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
};

struct Sheet {
    QString title;
    QString totals; ///< "支付金额合计：12.50"; empty when the list has no "…_sum" object
    std::vector<SheetColumn> columns;
    std::vector<QStringList> rows; ///< the cell texts of each list row, one per column
};

/// Walks `list`'s object list: every column and computed field of the detail,
/// footer or summary band becomes a sheet column, in list order, the row
/// number "getrow" first. Columns give their values as shown through their
/// code tables (`LookupDisplay`), computed fields their value at the row. The
/// last object whose name contains "_sum" gives the totals line, evaluated
/// over all rows.
Sheet sheetOf(dw::DataStore& list, const QString& title);

} // namespace exchange
