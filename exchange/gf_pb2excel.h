#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace dw {
class DataStore;
class DataWindow;
} // namespace dw

/// The spreadsheet export of a list: the list's title, totals line, captions
/// and rows written into a new .xlsx workbook in the user's documents folder,
/// which the desktop's handler for the file type then opens.
///
/// The rows go to the workbook as they are read from the list; an export
/// that runs longer than about half a second shows a progress dialog with the
/// rows written, whose cancel button ends the export without leaving a file.
/// The workbook's final write runs on a worker thread while the dialog keeps
/// painting; a failure names the file and the reason (a full disk, say).
/// The workbook is named "<title>_<yyyyMMdd_HHmmss>.xlsx" (with "_2", "_3", …
/// when the name is taken), made by the program alone and readable by the
/// user alone.
namespace exchange {

/// Opens a written workbook without waiting for the program that shows it;
/// false when nothing could open it.
using WorkbookOpener = std::function<bool(const QString& path)>;

/// Replaces the opener (empty: the desktop's, through xdg-open) and answers the
/// previous replacement. The desktop's opener answers false only when there
/// is no xdg-open; when xdg-open then fails, the message naming the file comes
/// once it has ended, from the event loop.
WorkbookOpener setWorkbookOpener(WorkbookOpener opener);

/// Sets what runs on the worker thread just before the workbook's final write
/// (empty: nothing), answering the previous one; where a diagnosis watches the
/// export while the file is being finished.
std::function<void()> setFinalWriteProbe(std::function<void()> probe);

/// Exports `adw` under the title `reptitle`. 1 when the workbook was written
/// and handed to the opener, which is not waited for: when it then fails, the
/// message "请检查Excel是否已安装 !" naming the file comes from the event loop.
/// 0 when nothing could take it (no xdg-open; after that message), when it
/// could not be written (after a message saying why), or when the user
/// cancelled it.
int gf_pb2excel(dw::DataStore& adw, const QString& reptitle);
/// The same for a list on screen, the progress dialog over its window.
int gf_pb2excel(dw::DataWindow& adw, const QString& reptitle);

} // namespace exchange
