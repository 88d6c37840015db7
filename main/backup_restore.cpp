#include "main/backup_restore.h"

#include "app/datafile.h"
#include "app/schema.h"
#include "platform/os/clock.h"
#include "platform/os/fileio.h"
#include "platform/sql/backup.h"
#include "platform/sql/transaction.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"

#include <QFileInfo>
#include <QTemporaryFile>

namespace {

const QString kTitle = QStringLiteral("提示信息");
const QString kFilter = QStringLiteral("数据文件 (*.wbp),*.wbp");
const QString kExtension = QStringLiteral("*.wbp");

void refuse(const QString& text) {
    ui::MessageBox(kTitle, text, ui::Icon::Exclamation);
}

void report(const QString& text) {
    ui::MessageBox(kTitle, text, ui::Icon::StopSign);
}

/// The first line of a refused restore: why the chosen file cannot be restored.
QString refusalText(const sql::RebuildResult& result) {
    switch (result.refusal) {
    case sql::Refusal::None:
    case sql::Refusal::Failed:
        break;
    case sql::Refusal::Damaged:
        return QStringLiteral("所选文件已损坏或不完整，不能用来恢复。");
    case sql::Refusal::MissingTable:
        return QStringLiteral("所选文件不是本系统的数据备份：缺少数据表 %1，不能用来恢复。")
            .arg(result.table);
    case sql::Refusal::MissingColumn:
        return QStringLiteral("所选文件不是本系统的数据备份：数据表 %1 缺少字段 %2，不能用来恢复。")
            .arg(result.table, result.column);
    case sql::Refusal::HoldsCode: {
        const QString kind = result.column == QLatin1String("trigger") ? QStringLiteral("触发器")
                             : result.column == QLatin1String("view")  ? QStringLiteral("视图")
                                                                       : QStringLiteral("虚拟表");
        return QStringLiteral("所选文件含有会在数据文件中运行的代码（%1 %2），不能用来恢复。")
            .arg(kind, result.table);
    }
    case sql::Refusal::ValueRefused:
        return result.column.isEmpty()
                   ? QStringLiteral("所选文件的数据表 %1 中有数据文件不接受的值（类型、长度或日期不符），"
                                    "不能用来恢复。")
                         .arg(result.table)
                   : QStringLiteral(
                         "所选文件的数据表 %1 的字段 %2 中有数据文件不接受的值（类型、长度或日期不符），"
                         "不能用来恢复。")
                         .arg(result.table, result.column);
    }
    return QStringLiteral("恢复备份失败，数据没有改变：");
}

/// The cause, and the database's own text on a second line when it has one.
QString withDetail(const QString& cause, const QString& detail) {
    return detail.isEmpty() ? cause : cause + QLatin1Char('\n') + detail;
}

/// Whether `bytes` begin with the mark of a SQLite database, at the start or
/// behind the data file's filler: a file that only lost its end.
bool startsLikeADatabase(const QByteArray& bytes) {
    static const QByteArray mark("SQLite format 3", 16);
    return bytes.startsWith(mark) || bytes.mid(kFillerLength, mark.size()) == mark;
}

/// The database the chosen file holds, unwrapped when it is a wrapped data
/// file; empty after a refusal, which has been shown. The file is only read.
QByteArray candidateFrom(const QString& chosen) {
    QByteArray bytes;
    if (f_read_file(chosen, bytes) < 0) {
        refuse(QStringLiteral("无法读取所选文件，不能用来恢复。\n%1").arg(chosen));
        return {};
    }
    switch (f_datafileform(bytes)) {
    case DataFileForm::Plain:
        return bytes;
    case DataFileForm::Wrapped:
        return bytes.mid(kFillerLength);
    case DataFileForm::Unknown:
    case DataFileForm::Unreadable:
        break;
    }
    refuse(startsLikeADatabase(bytes)
               ? QStringLiteral("所选文件已损坏或不完整，不能用来恢复。\n%1").arg(chosen)
               : QStringLiteral("所选文件不是数据库，不能用来恢复。\n%1").arg(chosen));
    return {};
}

} // namespace

QString defaultBackupName() {
    return QStringLiteral("鹿鸣簿记数据") + os::today().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".wbp");
}

int backupCommand(Transaction& trans) {
    const QString path =
        ui::chooseSaveFile(QStringLiteral("备份数据"), kFilter, {}, defaultBackupName(), kExtension);
    if (path.isEmpty())
        return 0;
    const QString dataFile = trans.fileName();
    if (os::SameFile(path, dataFile)) {
        refuse(QStringLiteral("不能备份到正在使用的数据文件本身，请另选一个文件。"));
        return -1;
    }
    if (os::FileExists(path) && ui::MessageBox(kTitle, QStringLiteral("文件已存在，是否覆盖原有文件？"),
                                               ui::Icon::Question, ui::Buttons::RetryCancel, 1) != 1)
        return 0;
    sql::BackupResult result;
    {
        ui::BusyPointer busy;
        result = sql::backupDatabaseFile(dataFile, path);
    }
    if (!result) {
        report(QStringLiteral("备份失败：\n") + result.error);
        return -1;
    }
    ui::MessageBox(kTitle, QStringLiteral("备份成功"), ui::Icon::Information);
    return 1;
}

int restoreCommand(Transaction& trans, const std::function<void()>& reread) {
    const QString path = ui::chooseOpenFile(QStringLiteral("恢复备份"), kFilter);
    if (path.isEmpty())
        return 0;
    const QString dataFile = trans.fileName();
    // A link to the data file is the data file too.
    if (os::SameFile(path, dataFile)) {
        refuse(QStringLiteral("所选文件就是正在使用的数据文件本身，不能用来恢复。\n%1").arg(path));
        return -1;
    }
    if (QFileInfo(path).isDir()) {
        refuse(QStringLiteral("所选的是一个文件夹，不是数据备份文件，不能用来恢复。\n%1").arg(path));
        return -1;
    }
    if (!QFileInfo::exists(path))
        return 0;
    // A pipe or a device would hold the command up waiting for bytes.
    if (!QFileInfo(path).isFile()) {
        refuse(QStringLiteral("所选的不是普通文件，不是数据备份文件，不能用来恢复。\n%1").arg(path));
        return -1;
    }

    // The chosen file's schema is never taken over: a database is built from
    // the program's own schema beside the data file, and only the rows of its
    // tables are copied into it. The hidden copy is removed at the end of the
    // command, or by the next start when the program dies before that.
    QTemporaryFile rebuilt(os::temporaryCopyTemplate(dataFile));
    sql::RebuildResult built;
    {
        ui::BusyPointer busy;
        const QByteArray candidate = candidateFrom(path);
        if (candidate.isEmpty())
            return -1;
        if (!rebuilt.open()) {
            report(QStringLiteral("恢复备份失败，数据没有改变：\n") + rebuilt.errorString());
            return -1;
        }
        rebuilt.close();
        built = sql::rebuildDatabase(candidate, deliveredSchemaScript(), rebuilt.fileName());
    }
    if (!built) {
        // Nothing of the chosen file stays behind while the message is open.
        rebuilt.remove();
        const QString text = withDetail(refusalText(built), built.error);
        built.refusal == sql::Refusal::Failed ? report(text) : refuse(text);
        return -1;
    }
    if (ui::MessageBox(kTitle, QStringLiteral("恢复备份，将把数据恢复为之前备份的数据，是否继续？"),
                       ui::Icon::Question, ui::Buttons::RetryCancel, 1) != 1)
        return 0;
    sql::BackupResult result;
    {
        ui::BusyPointer busy;
        result = sql::restoreDatabase(trans, rebuilt.fileName());
    }
    if (!result) {
        report(QStringLiteral("恢复备份失败，数据没有改变：\n") + result.error);
        return -1;
    }
    // The screen must not go on showing rows the file no longer holds.
    if (reread)
        reread();
    ui::MessageBox(kTitle, QStringLiteral("恢复备份成功！"), ui::Icon::Information);
    return 1;
}
