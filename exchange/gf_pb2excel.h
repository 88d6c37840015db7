#pragma once

#include <QString>

#include <functional>

namespace dw {
class DataStore;
class DataWindow;
} // namespace dw

/// The spreadsheet export of a list: the list's title, totals line, captions
/// and rows written into a new .xlsx workbook in the user's temporary folder,
/// which the desktop's handler for the file type then opens.
namespace exchange {

/// Opens a written workbook; false when nothing could open it.
using WorkbookOpener = std::function<bool(const QString& path)>;

/// Replaces the opener (empty: the desktop's, through xdg-open) and answers the
/// previous replacement.
WorkbookOpener setWorkbookOpener(WorkbookOpener opener);

/// The new file for a title: "<title>_<yyyyMMdd_hhmmss>.xlsx" in the temporary
/// folder, with a number added when that name is taken; empty when there is
/// no temporary folder.
QString exportFileName(const QString& title);

/// Exports `adw` under the title `reptitle`. 1 when the workbook was written
/// and handed to the opener; 0 after the message "请检查Excel是否已安装 !"
/// when it could not be written or nothing opened it.
int gf_pb2excel(dw::DataStore& adw, const QString& reptitle);
int gf_pb2excel(dw::DataWindow& adw, const QString& reptitle);

} // namespace exchange
