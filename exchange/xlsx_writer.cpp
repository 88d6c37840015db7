#include "exchange/xlsx_writer.h"

#include "platform/text/runtime.h"

#include <QFile>

#include <xlsxwriter.h>

namespace exchange {

namespace {

constexpr int kBorder = LXW_BORDER_THIN;

lxw_format* makeFormat(lxw_workbook* book, uint8_t align, bool bold, int size = 0) {
    lxw_format* f = workbook_add_format(book);
    format_set_align(f, align);
    format_set_border(f, kBorder);
    if (bold)
        format_set_bold(f);
    if (size > 0)
        format_set_font_size(f, size);
    return f;
}

/// Writes `text` over the whole first-to-last column range of `row`, merged
/// when there is more than one column.
lxw_error writeAcross(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t last, const QByteArray& text,
                      lxw_format* format) {
    if (last == 0)
        return worksheet_write_string(sheet, row, 0, text.constData(), format);
    return worksheet_merge_range(sheet, row, 0, row, last, text.constData(), format);
}

} // namespace

QString writeWorkbook(const Sheet& sheet, const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book)
        return QStringLiteral("cannot create %1").arg(path);
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);

    lxw_format* title = makeFormat(book, LXW_ALIGN_CENTER, true, 24);
    lxw_format* totals = makeFormat(book, LXW_ALIGN_RIGHT, true, 11);
    lxw_format* caption = makeFormat(book, LXW_ALIGN_CENTER, true);
    lxw_format* cell = makeFormat(book, LXW_ALIGN_CENTER, false);
    lxw_format* textCell = makeFormat(book, LXW_ALIGN_CENTER, false);
    format_set_num_format_index(textCell, 49); // the built-in text format "@"
    lxw_format* column = makeFormat(book, LXW_ALIGN_CENTER, true);

    lxw_error error = LXW_NO_ERROR;
    auto keep = [&error](lxw_error e) {
        if (error == LXW_NO_ERROR)
            error = e;
    };
    const auto columns = static_cast<lxw_col_t>(sheet.columns.size());
    const lxw_col_t last = columns > 0 ? columns - 1 : 0;
    keep(writeAcross(ws, 0, last, sheet.title.toUtf8(), title));
    keep(writeAcross(ws, 1, last, sheet.totals.toUtf8(), totals));

    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    for (lxw_col_t c = 0; c < columns; ++c) {
        const SheetColumn& col = sheet.columns[c];
        const bool hide = col.width <= 0;
        keep(worksheet_set_column_opt(ws, c, c, hide ? 0 : col.width, column, hide ? &hidden : nullptr));
        keep(worksheet_write_string(ws, 2, c, col.caption.toUtf8().constData(), caption));
    }

    lxw_row_t row = 3;
    for (const QStringList& cells : sheet.rows) {
        for (lxw_col_t c = 0; c < columns && c < static_cast<lxw_col_t>(cells.size()); ++c) {
            const QString& text = cells[static_cast<qsizetype>(c)];
            if (sheet.columns[c].text)
                keep(worksheet_write_string(ws, row, c, text.toUtf8().constData(), textCell));
            else if (text.isEmpty())
                keep(worksheet_write_blank(ws, row, c, cell));
            else if (rt::IsNumber(text))
                keep(worksheet_write_number(ws, row, c, rt::Dec(text), cell));
            else
                keep(worksheet_write_string(ws, row, c, text.toUtf8().constData(), cell));
        }
        ++row;
    }

    keep(workbook_close(book));
    if (error != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(error));
    return {};
}

} // namespace exchange
