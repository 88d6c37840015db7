#include "exchange/gf_pb2excel.h"

#include "exchange/export_file.h"
#include "exchange/sheet.h"
#include "exchange/xlsx_writer.h"
#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "platform/os/launcher.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

namespace exchange {

namespace {

WorkbookOpener& opener() {
    static WorkbookOpener current;
    return current;
}

std::function<void()>& finalWriteProbe() {
    static std::function<void()> probe;
    return probe;
}

/// The message when nothing opened the workbook.
void reportNotOpened(const QString& path) {
    ui::MessageBox(
        QStringLiteral("提示信息"),
        QStringLiteral("请检查Excel是否已安装 !\n导出的文件：%1").arg(QDir::toNativeSeparators(path)));
}

/// Hands the workbook to xdg-open without waiting for it: false when there is
/// no xdg-open. When xdg-open cannot start or answers that no handler took the
/// file, the message comes once it has ended; a handler that keeps xdg-open
/// waiting has the file open and is left to run.
bool openWithDesktop(const QString& path) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return false;
    os::startWatched(program, {path}, [path] { reportNotOpened(path); });
    return true;
}

/// "<title>_<yyyyMMdd_HHmmss>", with what cannot stand in a file name replaced.
QString fileBase(const QString& title) {
    QString base = title;
    for (QChar& c : base) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return base + u'_' + os::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

/// The progress of an export: a modal dialog with the rows written and a
/// cancel button. The dialog shows itself once the export has run for about
/// half a second (sooner when it can tell that the whole will take longer);
/// from then on it is brought up to date a few times a second, which is also
/// when the user's clicks and keys are served. Over the dialog the pointer is
/// the ordinary one.
class ExportProgress {
public:
    ExportProgress(QWidget* parent, const QString& title, long rows, std::optional<ui::BusyPointer>& busy)
        : m_dialog(parent), m_title(title), m_rows(rows), m_busy(busy) {
        m_dialog.setWindowTitle(QStringLiteral("导出Excel"));
        m_dialog.setCancelButtonText(QStringLiteral("取消"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setRange(0, static_cast<int>(std::min<long>(rows, INT_MAX)));
        // As wide as the longest text it will show, so that the text never
        // outgrows the dialog.
        m_dialog.setLabelText(label(rows));
        m_dialog.setMinimumWidth(m_dialog.sizeHint().width());
        m_dialog.setLabelText(label(0));
        // Esc closes the dialog without its cancel button: that cancels too.
        QObject::connect(&m_dialog, &QDialog::rejected, &m_dialog, &QProgressDialog::cancel);
        m_dialog.setValue(0);
        m_clock.start();
    }

    /// Reports `row` rows written; false once the user has cancelled.
    bool written(long row) {
        if (row % kRowsPerLook != 0 || m_clock.elapsed() < m_nextUpdate)
            return true;
        m_nextUpdate = m_clock.elapsed() + kUpdateMsecs;
        m_dialog.setLabelText(label(row));
        m_dialog.setValue(static_cast<int>(std::min<long>(row, INT_MAX)));
        if (m_busy && m_dialog.isVisible())
            m_busy.reset();
        return !m_dialog.wasCanceled();
    }

    /// All rows are written; the file is being finished. The dialog, without
    /// its cancel button now, shows itself when the export has run for half a
    /// second by then or does so while the file is finished.
    void finishing() {
        m_dialog.setLabelText(QStringLiteral("正在导出“%1”：正在保存文件…").arg(m_title));
        m_dialog.setCancelButton(nullptr);
        m_dialog.setValue(m_dialog.maximum());
        if (m_dialog.isVisible())
            return;
        m_show.setSingleShot(true);
        QObject::connect(&m_show, &QTimer::timeout, &m_dialog, [this] {
            m_dialog.show();
            m_busy.reset();
        });
        m_show.start(static_cast<int>(std::max<qint64>(0, kShowAfterMsecs - m_clock.elapsed())));
    }

private:
    static constexpr long kRowsPerLook = 64;
    static constexpr qint64 kUpdateMsecs = 100;
    static constexpr qint64 kShowAfterMsecs = 500;

    QString label(long row) const {
        return QStringLiteral("正在导出“%1”：已写入 %2 / %3 行").arg(m_title).arg(row).arg(m_rows);
    }

    QProgressDialog m_dialog;
    QString m_title;
    long m_rows;
    std::optional<ui::BusyPointer>& m_busy;
    QElapsedTimer m_clock;
    qint64 m_nextUpdate = 0;
    QTimer m_show;
};

/// Finishes the workbook on a worker thread (assembling a large one takes a
/// while) and meanwhile serves the event loop, so that the progress dialog
/// shows and paints; the user's input waits until the file is finished. The
/// empty text, or why the file could not be written.
QString finishInBackground(WorkbookWriter& writer) {
    QString error;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&writer, &error] {
        if (const std::function<void()>& probe = finalWriteProbe())
            probe();
        error = writer.close();
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return error;
}

enum class Outcome { Written, Failed, Cancelled };

/// Writes the list row by row into a draft and publishes it under the
/// title's file name; `path` is the file, `error` why there is none.
Outcome writeList(dw::DataStore& list, const QString& title, QWidget* parent, QString* path, QString* error) {
    std::optional<ui::BusyPointer> busy(std::in_place);
    const QString folder = exportFolder(error);
    if (folder.isEmpty())
        return Outcome::Failed;
    const QString base = fileBase(title);
    // What the messages name: the file the user will look for.
    const QString target = QDir::toNativeSeparators(QDir(folder).filePath(base + QStringLiteral(".xlsx")));
    ExportDraft draft(folder);
    if (!draft.error().isEmpty()) {
        *error = draft.error();
        return Outcome::Failed;
    }
    const ListSheet source(list, title);
    WorkbookWriter writer(draft.draftPath(), draft.scratchFolder());
    writer.writeHeading(source.sheet());
    const std::size_t columns = source.sheet().columns.size();
    const long rows = source.rowCount();
    ExportProgress progress(parent, title, rows, busy);
    for (long row = 1; row <= rows; ++row) {
        for (std::size_t c = 0; c < columns; ++c)
            writer.writeCell(row, c, source.cell(row, c));
        if (!progress.written(row))
            return Outcome::Cancelled;
    }
    progress.finishing();
    const QString closeError = finishInBackground(writer);
    if (!closeError.isEmpty()) {
        *error = QStringLiteral("%1：%2").arg(target, closeError);
        return Outcome::Failed;
    }
    *path = draft.publish(base, error);
    return path->isEmpty() ? Outcome::Failed : Outcome::Written;
}

int exportList(dw::DataStore& list, const QString& title, QWidget* parent) {
    QString path;
    QString error;
    switch (writeList(list, title, parent, &path, &error)) {
    case Outcome::Cancelled:
        return 0;
    case Outcome::Failed:
        ui::MessageBox(QStringLiteral("提示信息"), QStringLiteral("无法写入导出文件 !\n%1").arg(error));
        return 0;
    case Outcome::Written:
        break;
    }
    if (!(opener() ? opener()(path) : openWithDesktop(path))) {
        reportNotOpened(path);
        return 0;
    }
    return 1;
}

} // namespace

std::function<void()> setFinalWriteProbe(std::function<void()> probe) {
    std::function<void()> previous = std::move(finalWriteProbe());
    finalWriteProbe() = std::move(probe);
    return previous;
}

WorkbookOpener setWorkbookOpener(WorkbookOpener replacement) {
    WorkbookOpener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}

int gf_pb2excel(dw::DataStore& adw, const QString& reptitle) {
    return exportList(adw, reptitle, QApplication::activeWindow());
}

int gf_pb2excel(dw::DataWindow& adw, const QString& reptitle) {
    return exportList(adw.store(), reptitle, adw.window());
}

} // namespace exchange
