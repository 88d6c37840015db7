#include "exchange/gf_pb2excel.h"

#include "exchange/export_file.h"
#include "exchange/sheet.h"
#include "exchange/xlsx_writer.h"
#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>

#include <optional>

namespace exchange {

namespace {

WorkbookOpener& opener() {
    static WorkbookOpener current;
    return current;
}

/// xdg-open answers once the handler has taken the file (non-zero when none
/// could); a handler that keeps it waiting has it open.
bool openWithDesktop(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("xdg-open"), {path});
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return true;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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

    /// All rows are written; the file is being finished.
    void finishing() {
        if (!m_dialog.isVisible())
            return;
        m_dialog.setLabelText(QStringLiteral("正在导出“%1”：正在保存文件…").arg(m_title));
        m_dialog.setCancelButton(nullptr);
        m_dialog.setValue(m_dialog.maximum());
    }

private:
    static constexpr long kRowsPerLook = 64;
    static constexpr qint64 kUpdateMsecs = 100;

    QString label(long row) const {
        return QStringLiteral("正在导出“%1”：已写入 %2 / %3 行").arg(m_title).arg(row).arg(m_rows);
    }

    QProgressDialog m_dialog;
    QString m_title;
    long m_rows;
    std::optional<ui::BusyPointer>& m_busy;
    QElapsedTimer m_clock;
    qint64 m_nextUpdate = 0;
};

enum class Outcome { Written, Failed, Cancelled };

/// Writes the list row by row into a draft and publishes it under the
/// title's file name; `path` is the file, `error` why there is none.
Outcome writeList(dw::DataStore& list, const QString& title, QWidget* parent, QString* path, QString* error) {
    std::optional<ui::BusyPointer> busy(std::in_place);
    const QString folder = exportFolder(error);
    if (folder.isEmpty())
        return Outcome::Failed;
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
    *error = writer.close();
    if (!error->isEmpty())
        return Outcome::Failed;
    *path = draft.publish(fileBase(title), error);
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
        ui::MessageBox(
            QStringLiteral("提示信息"),
            QStringLiteral("请检查Excel是否已安装 !\n导出的文件：%1").arg(QDir::toNativeSeparators(path)));
        return 0;
    }
    return 1;
}

} // namespace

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
