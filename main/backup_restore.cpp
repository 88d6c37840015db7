#include "main/backup_restore.h"

#include "app/datafile.h"
#include "app/schema.h"
#include "platform/os/clock.h"
#include "platform/os/fileio.h"
#include "platform/sql/backup.h"
#include "platform/sql/failure_text.h"
#include "platform/sql/transaction.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"

#include <QFileInfo>
#include <QRegularExpression>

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

/// What is wrong with a value that the schema refused, from the database's
/// own text: "超过 n 个字符的文字", "重复的值" and so on.
QString refusedValueText(const QString& error) {
    static const QRegularExpression tooLong(
        QStringLiteral(R"(^CHECK constraint failed: length\s*\(\s*"?\w+"?\s*\)\s*<=\s*(\d+)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression date(
        QStringLiteral(R"(^CHECK constraint failed: .*\b(datetime|julianday)\s*\()"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression range(QStringLiteral(R"(^CHECK constraint failed: .*\bBETWEEN\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression wrongType(QStringLiteral(R"(^cannot store \w+ value in (\w+) column )"));
    if (const auto m = tooLong.match(error); m.hasMatch())
        return QStringLiteral("超过 %1 个字符的文字").arg(m.captured(1));
    if (date.match(error).hasMatch())
        return QStringLiteral("不是有效日期时间的值");
    if (range.match(error).hasMatch())
        return QStringLiteral("超出范围的数值");
    if (error.startsWith(QLatin1String("UNIQUE constraint failed")))
        return QStringLiteral("与其他行重复的值");
    if (const auto m = wrongType.match(error); m.hasMatch())
        return m.captured(1).compare(QLatin1String("REAL"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("不是数字的值")
               : m.captured(1).startsWith(QLatin1String("INT"), Qt::CaseInsensitive)
                   ? QStringLiteral("不是整数的值")
                   : QStringLiteral("类型不符的值");
    // A row ID that is no whole number.
    if (error == QLatin1String("datatype mismatch"))
        return QStringLiteral("不是整数的值");
    return QStringLiteral("数据文件不接受的值");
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
    case sql::Refusal::HoldsCode:
        return QStringLiteral("所选文件含有会在数据文件中运行的代码（%1），不能用来恢复。")
            .arg(codeObjectText(result.column, result.table));
    case sql::Refusal::ValueRefused:
        return result.column.isEmpty()
                   ? QStringLiteral("所选文件的数据表 %1 中有%2，不能用来恢复。")
                         .arg(result.table, refusedValueText(result.error))
                   : QStringLiteral("所选文件的数据表 %1 的字段 %2 中有%3，不能用来恢复。")
                         .arg(result.table, result.column, refusedValueText(result.error));
    case sql::Refusal::Uncheckable:
        return result.column.isEmpty()
                   ? QStringLiteral("所选文件含有本系统无法读取的定义，无法检查它是否完好，不能用来恢复。")
                   : QStringLiteral("所选文件的索引 %1 按本系统没有的排序规则 %2 排序，"
                                    "无法检查它是否完好，不能用来恢复。")
                         .arg(result.table, result.column);
    }
    return QStringLiteral("恢复备份失败，数据没有改变：");
}

/// The cause, and the database's own text on a second line when it has one.
QString withDetail(const QString& cause, const QString& detail) {
    return detail.isEmpty() ? cause : cause + QLatin1Char('\n') + detail;
}

/// The folder of the data file, where the restore makes its hidden copies:
/// the user knows the folder, never the copies' names.
QString dataFolder(const QString& dataFile) {
    return QFileInfo(dataFile).absolutePath();
}

/// The second line of a refused restore: the database's own text, said of the
/// file it is about, the chosen file or the data file's folder.
QString detailText(const sql::RebuildResult& result, const QString& chosen, const QString& dataFile) {
    if (result.error.isEmpty())
        return {};
    switch (result.refusal) {
    case sql::Refusal::Damaged:
        // SQLite's own failure is said in the user's words; the quick check's
        // findings are what they are, after the statement.
        return sql::failureReason(result.error).isEmpty()
                   ? QStringLiteral("检查所选文件 %1 时发现它已损坏：%2").arg(chosen, result.error)
                   : QStringLiteral("检查所选文件 %1 时出错：%2").arg(chosen, sql::failureText(result.error));
    case sql::Refusal::Failed:
        return QStringLiteral("无法在数据文件所在的文件夹 %1 中建立恢复用的数据库：%2")
            .arg(dataFolder(dataFile), sql::failureText(result.error));
    case sql::Refusal::None:
    case sql::Refusal::MissingTable:
    case sql::Refusal::MissingColumn:
    case sql::Refusal::HoldsCode:
    case sql::Refusal::ValueRefused:
    case sql::Refusal::Uncheckable:
        break;
    }
    // A text of SQLite's that names no failure of its own kind (a collation it
    // lacks, say) is still the database's.
    return sql::failureText(result.error, sql::kDatabaseFailure);
}

/// Copies the database the chosen file holds, unwrapped when it is a wrapped
/// data file, into the open file `copy`; false after a refusal or a failure,
/// which has been shown. The file is looked at before it is read: only a file
/// that is exactly the database its header describes is read, and then only
/// that database, a piece at a time: it is never held whole in memory,
/// whatever its header claims.
bool copyCandidate(const QString& chosen, os::TemporaryCopy& copy) {
    const DatabaseClaim claim = databaseClaim(chosen);
    switch (claim.form) {
    case DataFileForm::Plain:
    case DataFileForm::Wrapped:
        break;
    case DataFileForm::Unreadable:
        refuse(QStringLiteral("无法读取所选文件，不能用来恢复。\n%1").arg(chosen));
        return false;
    case DataFileForm::Unknown:
        refuse(claim.marked ? QStringLiteral("所选文件已损坏或不完整，不能用来恢复。\n%1").arg(chosen)
                            : QStringLiteral("所选文件不是数据库，不能用来恢复。\n%1").arg(chosen));
        return false;
    }
    QString error;
    if (!os::copyFileInto(chosen, copy.handle(), &error, claim.offset, claim.length)) {
        // Nothing of the chosen file stays behind while the message is open.
        copy.remove();
        report(QStringLiteral("恢复备份失败，数据没有改变：\n无法复制所选文件 %1：%2").arg(chosen, error));
        return false;
    }
    return true;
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
    // tables are copied into it, from a copy of the chosen database that
    // nobody else can change while it is judged. The hidden copies are removed
    // at the end of the command, or by the next start when the program dies
    // before that.
    os::TemporaryCopy candidate(dataFile);
    os::TemporaryCopy rebuilt(dataFile);
    sql::RebuildResult built;
    {
        ui::BusyPointer busy;
        if (!candidate.isOpen() || !rebuilt.isOpen()) {
            report(QStringLiteral("恢复备份失败，数据没有改变：\n"
                                  "无法在数据文件所在的文件夹 %1 中建立恢复用的临时文件：%2")
                       .arg(dataFolder(dataFile), candidate.isOpen() ? rebuilt.error() : candidate.error()));
            return -1;
        }
        rebuilt.close();
        if (!copyCandidate(path, candidate))
            return -1;
        candidate.close();
        built = sql::rebuildDatabase(candidate.fileName(), deliveredSchemaScript(), rebuilt.fileName());
        candidate.remove();
    }
    if (!built) {
        // Nothing of the chosen file stays behind while the message is open.
        rebuilt.remove();
        const QString text = withDetail(refusalText(built), detailText(built, path, dataFile));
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
        report(QStringLiteral("恢复备份失败，数据没有改变：\n写入数据文件 %1 时出错：%2")
                   .arg(dataFile, sql::failureText(result.error, result.code)));
        return -1;
    }
    // The screen must not go on showing rows the file no longer holds.
    if (reread)
        reread();
    ui::MessageBox(kTitle, QStringLiteral("恢复备份成功！"), ui::Icon::Information);
    return 1;
}
