#pragma once

#include "exchange/sheet.h"

#include <QString>

namespace exchange {

/// Writes `sheet` as a new .xlsx workbook at `path` (one worksheet): the title
/// merged over all columns at size 24 and centred, the totals line merged at
/// size 11 and right-aligned, the captions, then the rows. Every column is
/// centred, ruled and as wide as its sheet column says (hidden at 0); captions
/// and titles are bold, cells are not. Text columns are written as text cells
/// in the text format; other cells that read as numbers are written as numbers.
/// Answers the empty text, or why the file could not be written.
[[nodiscard]] QString writeWorkbook(const Sheet& sheet, const QString& path);

} // namespace exchange
