#pragma once

#include "exchange/sheet.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace exchange {

/// Writes a sheet as a new .xlsx workbook (one worksheet), row by row: each
/// row leaves memory for a scratch file once the next one starts
/// (libxlsxwriter's constant-memory mode), so a list of any length costs the
/// same little memory. The layout: the title merged over all columns at size
/// 24 and centred, the totals line merged at size 11 and right-aligned, the
/// captions, then the rows. Every column is centred, ruled and as wide as its
/// sheet column says (hidden at 0); captions and titles are bold, cells are
/// not. Text columns are written as text cells in the text format, date-times
/// as dates in their column's format; other cells that read as numbers are
/// written as numbers, in their column's number format when it has one.
///
/// Nothing reaches `path` before close(); a writer dropped without close()
/// leaves no file there. Rows must come in order.
class WorkbookWriter {
public:
    /// `scratchFolder` holds the scratch files (removed as they are closed).
    WorkbookWriter(const QString& path, const QString& scratchFolder);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    /// Title, totals line, captions and the column formats.
    void writeHeading(const Sheet& sheet);
    /// `value` in data row `row` (from 1) and sheet column `column` (from 0).
    void writeCell(long row, std::size_t column, const Value& value);
    /// Finishes the file: the empty text, or why it could not be written (in
    /// Chinese, with the system's reason such as a full disk). It touches
    /// nothing but the workbook, so it may run on another thread.
    [[nodiscard]] QString close();

private:
    void keep(int error);
    void writeText(long row, std::size_t column, const QString& text, lxw_format* format);

    QString m_path;
    QByteArray m_scratch;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<const SheetColumn*> m_columns;
    std::vector<lxw_format*> m_formats; ///< each column's cell format
    lxw_format* m_cell = nullptr;
    lxw_format* m_dateTime = nullptr; ///< date-times in a column of no date type
    QByteArray m_utf8;                ///< reused for each text cell
    int m_error = 0;
};

} // namespace exchange
