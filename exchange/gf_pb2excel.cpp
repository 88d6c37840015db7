#include "exchange/gf_pb2excel.h"

#include "exchange/sheet.h"
#include "exchange/xlsx_writer.h"
#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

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

} // namespace

WorkbookOpener setWorkbookOpener(WorkbookOpener replacement) {
    WorkbookOpener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}

QString exportFileName(const QString& title) {
    QString base = title;
    for (QChar& c : base) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    base += u'_' + os::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // Without a temporary folder (TMPDIR names none) there is nowhere to write.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QDir dir(folder);
    QString name = dir.filePath(base + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = dir.filePath(QStringLiteral("%1_%2.xlsx").arg(base).arg(n));
    return name;
}

int gf_pb2excel(dw::DataStore& adw, const QString& reptitle) {
    QString path;
    QString error;
    {
        ui::BusyPointer busy;
        const Sheet sheet = sheetOf(adw, reptitle);
        path = exportFileName(reptitle);
        error = path.isEmpty() ? QStringLiteral("no temporary folder") : writeWorkbook(sheet, path);
    }
    const bool opened = error.isEmpty() && (opener() ? opener()(path) : openWithDesktop(path));
    if (!opened) {
        ui::MessageBox(QStringLiteral("提示信息"), QStringLiteral("请检查Excel是否已安装 !"));
        return 0;
    }
    return 1;
}

int gf_pb2excel(dw::DataWindow& adw, const QString& reptitle) {
    return gf_pb2excel(adw.store(), reptitle);
}

} // namespace exchange
