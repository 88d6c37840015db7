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

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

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

/// A plain database made from the operator's chosen file in `work`: a copy of
/// a plain one, the unwrapped copy of a wrapped one. The chosen file itself is
/// only read. Empty after a refusal, which has been shown.
QString plainCopyOf(const QString& chosen, const QTemporaryDir& work) {
    const QString refused = QStringLiteral("所选文件不是本系统的数据备份，没有恢复：\n");
    const DataFileForm form = f_datafileform(chosen);
    if (form == DataFileForm::Unreadable) {
        refuse(refused + QStringLiteral("%1: cannot be read").arg(chosen));
        return {};
    }
    if (form == DataFileForm::Unknown) {
        refuse(refused + QStringLiteral("%1: file is not a database").arg(chosen));
        return {};
    }
    const QString copy = work.filePath(QStringLiteral("restore.wdf"));
    if (!QFile::copy(chosen, copy)) {
        report(QStringLiteral("恢复备份失败：\n%1: cannot be copied").arg(chosen));
        return {};
    }
    // The data file's own unwrap step, on the private copy; it reports its failures.
    if (form == DataFileForm::Wrapped &&
        f_unwrapdatafile(copy, work.filePath(QStringLiteral("restore.chc"))) != 1)
        return {};
    if (const sql::BackupResult checked = sql::checkDatabaseFile(copy, programTables()); !checked) {
        refuse(refused + QString(checked.error).replace(copy, chosen));
        return {};
    }
    return copy;
}

} // namespace

QString defaultBackupName() {
    return QStringLiteral("鹿鸣簿记数据") + os::today().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".wbp");
}

QStringList programTables() {
    static const QStringList tables = [] {
        static const QRegularExpression create(
            QStringLiteral(R"(\bCREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?["\[`]?(\w+))"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList names;
        for (auto it = create.globalMatch(deliveredSchemaScript()); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }();
    return tables;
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
    if (path.isEmpty() || !os::FileExists(path))
        return 0;
    // Restoring the data file onto itself would change nothing.
    if (os::SameFile(path, trans.fileName()))
        return 0;
    QTemporaryDir work;
    if (!work.isValid()) {
        report(QStringLiteral("恢复备份失败：\n") + work.errorString());
        return -1;
    }
    const QString source = plainCopyOf(path, work);
    if (source.isEmpty())
        return -1;
    if (ui::MessageBox(kTitle, QStringLiteral("恢复备份，将把数据恢复为之前备份的数据，是否继续？"),
                       ui::Icon::Question, ui::Buttons::RetryCancel, 1) != 1)
        return 0;
    sql::BackupResult result;
    {
        ui::BusyPointer busy;
        result = sql::restoreDatabase(trans, source);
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
