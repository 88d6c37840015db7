#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

namespace dw {
class DataStore;
}

/// The marketplace order import: turns the rows of the import grid
/// (`d_sale_import`) into buyers, sales, code-table rows and placeholder
/// purchases, all in one transaction. Talks to no user: the window shows the
/// outcome.
namespace exchange {

/// The two order statuses that are imported (the second with a full-width comma).
inline const QString kStatusCompleted = QStringLiteral("交易成功");
inline const QString kStatusShipped = QStringLiteral("卖家已发货，等待买家确认");

/// Where a grid row came from, and the file's own text of the fields that the
/// grid holds as numbers or dates (the grid holds null for a text that does
/// not read as one, which must not pass for an empty field).
struct OrderSource {
    QString fileName;
    long order = 0; ///< the order's number in its file, counted from 1 after the header line
    QString amountText;
    QString quantityText;
    QString payTimeText;
};

struct OrderImportOptions {
    /// "存在相同记录时覆盖": a stored order or buyer is written again in place;
    /// cleared, it is left as it is.
    bool overwrite = true;
    /// "无进货记录时，自动生成单价为 0 的进货记录".
    bool placeholderPurchases = true;
    QString operatorName;
    QDate today;
};

struct OrderImportResult {
    bool ok = false;
    long imported = 0;  ///< sales written (new or written again)
    long updated = 0;   ///< of those, stored orders written again in place
    long failedRow = 0; ///< grid row of the failure; 0 for the commit
    QString error;      ///< the database's text, or what was wrong with the row's values
    /// The caption of the grid column whose text the code table refused (too
    /// long for a code's name); empty for any other failure.
    QString codeField;
};

/// The order number as stored: a field the marketplace wrapped as ="…" (to keep
/// a spreadsheet from reading it as a number) loses the wrapping; any other
/// text stays as it is.
QString orderNumberOf(const QString& field);
/// A telephone number as stored: a leading character that is not a digit (the
/// marketplace's quote that keeps it text) is dropped; digits stay.
QString phoneNumberOf(const QString& field);

/// Imports every grid row with an accepted status, in grid order, on `sqlca`.
/// `sources[r - 1]` describes grid row r (rows without one are taken from the
/// grid alone). Every lookup and statement is tested: the first failure rolls
/// everything back, the code-table rows included, and answers the row and the
/// reason; success is answered only after the commit.
[[nodiscard]] OrderImportResult importOrders(dw::DataStore& grid, const std::vector<OrderSource>& sources,
                                             const OrderImportOptions& options);

} // namespace exchange
