#include "exchange/xlsx_writer.h"

#include "platform/os/fileio.h"
#include "platform/text/runtime.h"

#include <QDate>
#include <QFile>

#include <cerrno>
#include <cstdio>

#include <xlsxwriter.h>

namespace exchange {

namespace {

constexpr int kBorder = LXW_BORDER_THIN;
/// Rows 1 to 3 hold the title, the totals line and the captions.
constexpr lxw_row_t kHeadingRows = 3;
/// The day that spreadsheets count their date serial numbers from, as a
/// Julian day: 1899-12-30 is serial 0.
constexpr std::int64_t kSerialZero = 2415019;
constexpr std::int64_t kMsecsPerDay = 86400000;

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

/// A date-time's serial number: whole days since 1899-12-30 and the time of
/// day as a fraction. Spreadsheets count a 29 February 1900 that never was, so
/// the first two months of 1900 are one lower; dates before 1900 have no serial.
std::optional<double> serialOf(const Value& v) {
    const std::optional<std::int64_t> msecs = v.wallClock();
    if (!msecs)
        return std::nullopt;
    const double days = static_cast<double>(*msecs - kSerialZero * kMsecsPerDay) / kMsecsPerDay;
    if (days < 2) // before 1900-01-01
        return std::nullopt;
    return days < 61 ? days - 1 : days;
}

} // namespace

WorkbookWriter::WorkbookWriter(const QString& path, const QString& scratchFolder)
    : m_path(path), m_scratch(QFile::encodeName(scratchFolder)) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_scratch.isEmpty() ? nullptr : m_scratch.data();
    const QByteArray file = QFile::encodeName(path);
    m_book = workbook_new_opt(file.constData(), &options);
    if (!m_book) {
        m_error = LXW_ERROR_CREATING_TMPFILE;
        return;
    }
    m_sheet = workbook_add_worksheet(m_book, nullptr);
    if (!m_sheet)
        m_error = LXW_ERROR_MEMORY_MALLOC_FAILED;
}

WorkbookWriter::~WorkbookWriter() {
    // Dropped before close(): nothing is written to the file. libxlsxwriter
    // closes a worksheet's scratch file only while it assembles the workbook,
    // so a dropped workbook's is closed here; else it would stay open, and its
    // rows on disk, until the program ends.
    if (!m_book)
        return;
    if (m_sheet && m_sheet->optimize_tmpfile) {
        std::fclose(m_sheet->optimize_tmpfile);
        m_sheet->optimize_tmpfile = nullptr;
        m_sheet->file = nullptr;
    }
    lxw_workbook_free(m_book);
}

void WorkbookWriter::keep(int error) {
    if (m_error == LXW_NO_ERROR)
        m_error = error;
}

void WorkbookWriter::writeHeading(const Sheet& sheet) {
    if (!m_sheet)
        return;
    lxw_format* title = makeFormat(m_book, LXW_ALIGN_CENTER, true, 24);
    lxw_format* totals = makeFormat(m_book, LXW_ALIGN_RIGHT, true, 11);
    lxw_format* caption = makeFormat(m_book, LXW_ALIGN_CENTER, true);
    lxw_format* column = makeFormat(m_book, LXW_ALIGN_CENTER, true);
    m_cell = makeFormat(m_book, LXW_ALIGN_CENTER, false);
    lxw_format* textCell = makeFormat(m_book, LXW_ALIGN_CENTER, false);
    format_set_num_format_index(textCell, 49); // the built-in text format "@"
    m_dateTime = makeFormat(m_book, LXW_ALIGN_CENTER, false);
    format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");

    const auto columns = static_cast<lxw_col_t>(sheet.columns.size());
    const lxw_col_t last = columns > 0 ? columns - 1 : 0;
    keep(writeAcross(m_sheet, 0, last, sheet.title.toUtf8(), title));
    keep(writeAcross(m_sheet, 1, last, sheet.totals.toUtf8(), totals));

    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    m_columns.clear();
    m_formats.clear();
    for (lxw_col_t c = 0; c < columns; ++c) {
        const SheetColumn& col = sheet.columns[c];
        const bool hide = col.width <= 0;
        keep(worksheet_set_column_opt(m_sheet, c, c, hide ? 0 : col.width, column, hide ? &hidden : nullptr));
        keep(worksheet_write_string(m_sheet, 2, c, col.caption.toUtf8().constData(), caption));
        lxw_format* cell = col.text ? textCell : m_cell;
        // Dates and numbers keep the list's display format, their cells
        // staying dates and numbers.
        const QString& shown = !col.dateFormat.isEmpty() ? col.dateFormat : col.numberFormat;
        if (!col.text && !shown.isEmpty()) {
            cell = makeFormat(m_book, LXW_ALIGN_CENTER, false);
            format_set_num_format(cell, shown.toUtf8().constData());
        }
        m_columns.push_back(&col);
        m_formats.push_back(cell);
    }
}

void WorkbookWriter::writeText(long row, std::size_t column, const QString& text, lxw_format* format) {
    m_utf8 = text.toUtf8();
    keep(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row) + kHeadingRows - 1,
                                static_cast<lxw_col_t>(column), m_utf8.constData(), format));
}

void WorkbookWriter::writeCell(long row, std::size_t column, const Value& value) {
    if (!m_sheet || column >= m_columns.size())
        return;
    const lxw_row_t r = static_cast<lxw_row_t>(row) + kHeadingRows - 1;
    const auto c = static_cast<lxw_col_t>(column);
    lxw_format* format = m_formats[column];
    if (m_columns[column]->text) {
        if (value.isNull())
            keep(worksheet_write_blank(m_sheet, r, c, format));
        else
            writeText(row, column,
                      value.type() == Value::Type::DateTime ? rt::canonicalDateTime(value.toDateTime())
                                                            : value.toText(),
                      format);
        return;
    }
    switch (value.type()) {
    case Value::Type::Null:
        keep(worksheet_write_blank(m_sheet, r, c, format));
        return;
    case Value::Type::Long:
    case Value::Type::Real:
        keep(worksheet_write_number(m_sheet, r, c, value.toReal(), format));
        return;
    case Value::Type::DateTime:
        if (const std::optional<double> serial = serialOf(value)) {
            keep(worksheet_write_number(m_sheet, r, c, *serial,
                                        m_columns[column]->dateFormat.isEmpty() ? m_dateTime : format));
        } else {
            writeText(row, column, rt::canonicalDateTime(value.toDateTime()), format);
        }
        return;
    default: {
        const QString text = value.toText();
        if (text.isEmpty())
            keep(worksheet_write_blank(m_sheet, r, c, format));
        else if (rt::IsNumber(text))
            keep(worksheet_write_number(m_sheet, r, c, rt::Dec(text), format));
        else
            writeText(row, column, text, format);
        return;
    }
    }
}

QString WorkbookWriter::close() {
    if (!m_book)
        return QStringLiteral("无法建立工作簿（%1）")
            .arg(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(m_error))));
    // The rows went to the scratch file as they were written; a write that
    // failed there (a full disk) is found before the workbook is assembled.
    int systemError = 0;
    if (m_sheet && m_sheet->optimize_tmpfile &&
        (std::fflush(m_sheet->optimize_tmpfile) != 0 || std::ferror(m_sheet->optimize_tmpfile)))
        systemError = errno != 0 ? errno : EIO;
    lxw_workbook* book = m_book;
    m_book = nullptr;
    m_sheet = nullptr;
    // workbook_close frees the workbook whatever it answers; a file error
    // leaves the system's reason in errno.
    errno = 0;
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR && systemError == 0)
        systemError = errno;
    keep(closed);
    if (systemError != 0)
        return os::failureReason(systemError);
    if (m_error != LXW_NO_ERROR)
        return QStringLiteral("写入工作簿出错（%1）")
            .arg(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(m_error))));
    return {};
}

} // namespace exchange
