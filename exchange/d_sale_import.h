#pragma once

#include "platform/dw/definition.h"

/// The grid object of the order import window: one row per line of the
/// marketplace's order export file, its 32 fields in file order.
namespace exchange {

/// The 32 columns in file order (field n of a line goes to column n).
inline constexpr int kOrderFileColumns = 32;

/// `d_sale_import`: an external list of the 32 order-file columns under their
/// captions, the row number first, alternating row colours and a rectangle
/// that marks the current row. Never retrieved, never updated.
dw::DataWindowDefinition d_sale_import();

/// The columns that the import reads and that `header` (the file's first line,
/// split into fields) does not name at their place, each as "<caption>（第 n 列）",
/// in file order. A header field names a column when it holds the column's key
/// word ("会员名", "实际支付金额", ...), so the marketplace's captions and the
/// grid's own both pass.
QStringList missingOrderColumns(const QStringList& header);

/// Registers `d_sale_import` under its name (once per run is enough; repeats
/// replace it with the same definition).
void registerImportDefinitions();

} // namespace exchange
