#include "main/backup_restore.h"

#include "app/datafile.h"
#include "app/globals.h"
#include "app/schema.h"
#include "main/m_main.h"
#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "tests/app/ordinary_user.h"
#include "tests/support/database_file.h"
#include "tests/support/file_dialog_script.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fresh_database.h"
#include "tests/support/menu_click.h"
#include "tests/support/message_recorder.h"
#include "tests/support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const QString kTitle = QStringLiteral("提示信息");
const QString kOverwrite = QStringLiteral("文件已存在，是否覆盖原有文件？");
const QString kConfirm = QStringLiteral("恢复备份，将把数据恢复为之前备份的数据，是否继续？");

/// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
qint64 statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ':', 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    }
    return -1;
}

/// How far the process's resident memory rose above where it stood while
/// `run` ran, in kB. The high-water mark is first brought down to the present.
template <typename Run> qint64 residentGrowthKb(Run run) {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5" << std::flush;
    const qint64 before = statusKb("VmRSS");
    // Where the mark cannot be brought down, an earlier test's peak would hide
    // this one's.
    EXPECT_TRUE(reset.good() && statusKb("VmHWM") - before < 1024) << "the high-water mark was not reset";
    run();
    return statusKb("VmHWM") - before;
}

/// A delivered database on `sqlca` with a few clients, a folder for backup
/// files, and a client list on the connection that the restore's re-read
/// step reads again, as the main window's views are read.
class BackupRestore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_EQ(m_db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
        addClients({"alice", "bob"});
        ASSERT_EQ(sqlca.Commit(), 0);

        dw::DataWindowDefinition d;
        d.name = QStringLiteral("d_test_clients");
        d.select = QStringLiteral("SELECT Username FROM Client ORDER BY ID");
        dw::Column c;
        c.name = QStringLiteral("username");
        c.type = dw::ColumnType::Char;
        c.size = 100;
        c.dbName = QStringLiteral("Client.Username");
        c.width = 400;
        d.columns << c;
        d.readOnly = true;
        m_list.setDefinition(d);
        m_list.SetTransObject(sqlca);
        ASSERT_EQ(m_list.Retrieve(), 2);
    }
    void TearDown() override { sqlca.Disconnect(); }

    void addClients(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            ASSERT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO Client (ID, Username) VALUES "
                                                   "((SELECT coalesce(max(ID), 0) + 1 FROM Client), ?)"),
                                    {QString::fromUtf8(name)}),
                      0)
                << sqlca.SQLErrText.toStdString();
        }
    }

    QString path(const QString& name) const { return m_files.filePath(name); }

    /// The clients of a database file, read by a connection of its own.
    static QStringList clientsIn(const QString& file) {
        return firstColumnIn(file, QStringLiteral("SELECT Username FROM Client ORDER BY ID"));
    }
    QStringList listed() const {
        QStringList out;
        for (long row = 1; row <= m_list.RowCount(); ++row)
            out << m_list.GetItemString(row, "username");
        return out;
    }
    /// A backup holding `names` as its clients, made by the program itself.
    void makeBackup(const QString& file, const QStringList& names) {
        FileDialogScript dialogs;
        MessageRecorder boxes;
        ASSERT_EQ(sqlca.Execute(QStringLiteral("DELETE FROM Client")), 0);
        for (const QString& name : names)
            addClients({name.toUtf8().constData()});
        ASSERT_EQ(sqlca.Commit(), 0);
        dialogs.answer(file);
        boxes.answer(1);
        ASSERT_EQ(backupCommand(sqlca), 1);
        ASSERT_EQ(sqlca.Execute(QStringLiteral("DELETE FROM Client")), 0);
        addClients({"alice", "bob"});
        ASSERT_EQ(sqlca.Commit(), 0);
    }
    int restore() {
        return restoreCommand(sqlca, [this] {
            ++m_rereads;
            m_list.Retrieve();
        });
    }

    FreshDatabase m_db;
    QTemporaryDir m_files;
    dw::DataWindow m_list;
    int m_rereads = 0;
};

TEST_F(BackupRestore, BackupOffersTheDatedNameAndCopiesOnlyCommittedRows) {
    os::ClockOverride clock(QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC));
    FileDialogScript dialogs;
    MessageRecorder boxes;
    // An entry window's save that has not committed yet.
    addClients({"pending"});
    dialogs.answer(path("鹿鸣簿记数据2024-03-05.wbp"));
    EXPECT_EQ(backupCommand(sqlca), 1);

    ASSERT_EQ(dialogs.requests().size(), 1u);
    const auto& request = dialogs.requests().front();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, QStringLiteral("备份数据"));
    EXPECT_EQ(request.filter, QStringLiteral("数据文件 (*.wbp)"));
    EXPECT_EQ(request.suggestedName, QStringLiteral("鹿鸣簿记数据2024-03-05.wbp"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("wbp"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, kTitle);
    EXPECT_EQ(boxes.last().text, QStringLiteral("备份成功"));
    EXPECT_EQ(boxes.last().icon, ui::Icon::Information);

    EXPECT_EQ(clientsIn(path("鹿鸣簿记数据2024-03-05.wbp")), (QStringList{"alice", "bob"}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("鹿鸣簿记数据2024-03-05.wbp")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the backup is its owner's alone";
    ASSERT_EQ(sqlca.Commit(), 0) << "the open transaction is untouched";
    EXPECT_EQ(clientsIn(m_db.path()), (QStringList{"alice", "bob", "pending"}));
}

TEST_F(BackupRestore, DefaultNameFollowsTheDate) {
    const struct {
        QDate day;
        const char* name;
    } cases[] = {
        {QDate(2024, 3, 5), "鹿鸣簿记数据2024-03-05.wbp"},
        {QDate(2024, 12, 31), "鹿鸣簿记数据2024-12-31.wbp"},
    };
    for (const auto& c : cases) {
        os::ClockOverride clock(QDateTime(c.day, QTime(23, 59), Qt::UTC));
        EXPECT_EQ(defaultBackupName(), QString::fromUtf8(c.name));
    }
}

TEST_F(BackupRestore, CancellingTheSaveDialogWritesNothing) {
    FileDialogScript dialogs;
    MessageRecorder boxes;
    dialogs.answer({});
    EXPECT_EQ(backupCommand(sqlca), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(QDir(m_files.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Retry replaces the file, Cancel (or a closed box) keeps it as it was.
TEST_F(BackupRestore, AnExistingFileIsReplacedOnlyAfterRetry) {
    const struct {
        int answer;
        int result;
        bool replaced;
    } cases[] = {{1, 1, true}, {2, 0, false}};
    for (const auto& c : cases) {
        putFileBytes(path("old.wbp"), "an older backup");
        FileDialogScript dialogs;
        MessageRecorder boxes;
        dialogs.answer(path("old.wbp"));
        boxes.answer(c.answer);
        EXPECT_EQ(backupCommand(sqlca), c.result);
        ASSERT_GE(boxes.count(), 1);
        const MessageRecorder::Box question = boxes.boxes().front();
        EXPECT_EQ(question.title, kTitle);
        EXPECT_EQ(question.text, kOverwrite);
        EXPECT_EQ(question.icon, ui::Icon::Question);
        EXPECT_EQ(question.buttons, ui::Buttons::RetryCancel);
        EXPECT_EQ(question.defaultButton, 1);
        if (c.replaced) {
            EXPECT_EQ(boxes.texts(), (QStringList{kOverwrite, QStringLiteral("备份成功")}));
            EXPECT_EQ(clientsIn(path("old.wbp")), (QStringList{"alice", "bob"}));
        } else {
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_EQ(fileBytes(path("old.wbp")), "an older backup");
        }
        EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.wbp"});
    }
}

TEST_F(BackupRestore, ABackupOntoTheDataFileIsRefused) {
    const QByteArray before = fileBytes(m_db.path());
    FileDialogScript dialogs;
    MessageRecorder boxes;
    dialogs.answer(m_db.path());
    EXPECT_EQ(backupCommand(sqlca), -1);
    ASSERT_EQ(boxes.count(), 1) << "refused before the overwrite question";
    EXPECT_EQ(boxes.last().text, QStringLiteral("不能备份到正在使用的数据文件本身，请另选一个文件。"));
    EXPECT_EQ(fileBytes(m_db.path()), before);
    EXPECT_EQ(clientsIn(m_db.path()), (QStringList{"alice", "bob"}));
}

TEST_F(BackupRestore, AFailedBackupIsReported) {
    FileDialogScript dialogs;
    MessageRecorder boxes;
    dialogs.answer(path("no such folder/copy.wbp"));
    EXPECT_EQ(backupCommand(sqlca), -1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("备份失败：")))
        << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, ui::Icon::StopSign);
}

/// Damages the database file `file` as a lost write does: its header no
/// longer lists its free pages, so nothing uses them. Answers those pages in
/// order.
QList<quint32> unlistFreePages(const QString& file) {
    QByteArray bytes = fileBytes(file);
    const qsizetype pageSize =
        (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    const auto number = [&bytes](qsizetype at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
    // The first trunk page of the list; each trunk names the next one and
    // its leaf pages.
    QList<quint32> pages;
    for (quint32 trunk = number(32); trunk != 0; trunk = number((trunk - 1) * pageSize)) {
        const qsizetype at = (trunk - 1) * pageSize;
        pages << trunk;
        for (quint32 i = 0; i < number(at + 4); ++i)
            pages << number(at + 8 + 4 * i);
    }
    std::sort(pages.begin(), pages.end());
    bytes.replace(32, 8, QByteArray(8, '\0'));
    putFileBytes(file, bytes);
    return pages;
}

/// The restore as the operator reaches it: the main menu's restore item,
/// clicked on a window that carries the menu, over the fixture's data file.
class HostileBackups : public BackupRestore {
protected:
    void SetUp() override {
        BackupRestore::SetUp();
        m_menu = new m_main(m_window, m_events);
        m_menu->setAfterRestore([this] {
            ++m_rereads;
            m_list.Retrieve();
        });
        glopid = 1;
        gsopname = QStringLiteral("Admin");
        m_window.resize(500, 300);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    void TearDown() override {
        glopid = 0;
        gsopname.clear();
        BackupRestore::TearDown();
    }

    void chooseRestore() { chooseMenuItem(m_window, m_menu->at("m_system"), m_menu->at("m_restore")); }

    /// A backup at `file` holding the data file's committed rows, with `script`
    /// run on it. A loose one has every table made again with the program's
    /// columns but without types, checks or indexes, as an older or another
    /// program would have made it.
    void craft(const QString& file, bool loose, const char* script) {
        ASSERT_TRUE(QFile::copy(m_db.path(), file));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        // A collation of another program, which this one does not have.
        sqlite3_create_collation(db, "pinyin", SQLITE_UTF8, nullptr,
                                 [](void*, int n1, const void* a, int n2, const void* b) {
                                     const int c = std::memcmp(a, b, std::min(n1, n2));
                                     return c != 0 ? c : n1 - n2;
                                 });
        if (loose) {
            for (const QString& table : schemaTables()) {
                const QStringList columns = firstColumnIn(
                    m_db.path(), QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
                const QString list = columns.join(QStringLiteral(", "));
                const QString rebuild =
                    QStringLiteral("CREATE TABLE loose (%2); INSERT INTO loose SELECT %2 FROM %1;"
                                   "DROP TABLE %1; ALTER TABLE loose RENAME TO %1;")
                        .arg(table, list);
                ASSERT_EQ(sqlite3_exec(db, rebuild.toUtf8().constData(), nullptr, nullptr, nullptr),
                          SQLITE_OK)
                    << sqlite3_errmsg(db);
            }
        }
        ASSERT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    /// Every definition of a database file: type, name and text.
    static QStringList definitionsIn(const QString& file) {
        return firstColumnIn(file, QStringLiteral("SELECT type || ' ' || name || ': ' || coalesce(sql, '') "
                                                  "FROM sqlite_master ORDER BY type, name"));
    }
    /// The files beside the data file other than the data file itself.
    QStringList besideTheDataFile() const {
        QStringList out = QDir(m_db.dir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        out.removeAll(QFileInfo(m_db.path()).fileName());
        return out;
    }

    MessageRecorder m_boxes;
    QMainWindow m_window;
    ui::EventTable m_events;
    m_main* m_menu = nullptr;
};

// Each hostile file is refused before the operator is asked to confirm, with
// its cause in Chinese, and leaves the data file, the views and the connection
// exactly as they were; a loose but sound backup is restored into the
// program's own schema.
TEST_F(HostileBackups, TheMenusRestoreRefusesEachWithItsCause) {
    const QByteArray plain = fileBytes(m_db.path());
    const qsizetype pageSize =
        (static_cast<unsigned char>(plain[16]) << 8) | static_cast<unsigned char>(plain[17]);
    craft(path("trigger.wbp"), false,
          "CREATE TRIGGER wipe AFTER INSERT ON Client BEGIN DELETE FROM Sale; END;");
    craft(path("password.wbp"), false,
          "CREATE TRIGGER keep BEFORE UPDATE ON Operators BEGIN SELECT RAISE(IGNORE); END;");
    craft(path("view.wbp"), false,
          "DROP TABLE RecentItem; CREATE VIEW RecentItem AS "
          "SELECT 1 AS pID, '' AS col1, '' AS col2, '' AS col3, '' AS col4;");
    craft(path("wrongtype.wbp"), true, "INSERT INTO Sale (ID, Amount) VALUES (1, 'lots');");
    craft(path("toolong.wbp"), true,
          "UPDATE Client SET Username = printf('%.101c', 'x') WHERE Username = 'bob';");
    craft(path("nodate.wbp"), true, "INSERT INTO Purchase (ID, DealTime) VALUES (1, '2024-02-30 00:00:00');");
    // The program's own tables, with rows their checks refuse, stored while
    // the checks were switched off: the file is sound, its values are not.
    craft(path("checklength.wbp"), false,
          "PRAGMA ignore_check_constraints = ON;"
          "INSERT INTO Sale (ID, OrderNo, Remark) VALUES (1, 'A1', 'eleven char');");
    craft(path("checkdate.wbp"), false,
          "PRAGMA ignore_check_constraints = ON;"
          "INSERT INTO Purchase (ID, DealTime) VALUES (1, '2024-13-01 00:00:00');");
    craft(path("duplicate.wbp"), true, "INSERT INTO Operators (ID, OpName) VALUES (2, 'admin');");
    craft(path("collation.wbp"), false, "CREATE INDEX ClientSorted ON Client (Username COLLATE pinyin);");
    craft(path("nocolumn.wbp"), true, "ALTER TABLE Client DROP COLUMN Email;");
    craft(path("notable.wbp"), true, "DROP TABLE Func;");
    craft(path("virtual.wbp"), false, "CREATE VIRTUAL TABLE spots USING rtree(id, x0, x1);");
    putFileBytes(path("text.wbp"), "鹿鸣簿记数据\n这不是数据库\n" + QByteArray(6000, 'x'));
    putFileBytes(path("truncated.wbp"), plain.left(plain.size() - 2 * pageSize));
    putFileBytes(path("cut.wbp"), plain.left(plain.size() / 2 + 7));
    putFileBytes(path("wrappedcut.wbp"), f_wrapbytes(plain, 3).left(plain.size()));
    // Whole in size, but a table's page is overwritten.
    QByteArray scribbled = plain;
    scribbled.replace(pageSize, pageSize, QByteArray(pageSize, '\x5a'));
    putFileBytes(path("scribbled.wbp"), scribbled);
    ASSERT_EQ(::symlink(QFile::encodeName(m_db.path()).constData(),
                        QFile::encodeName(path("link.wbp")).constData()),
              0);
    ASSERT_TRUE(QDir(m_files.path()).mkdir(QStringLiteral("folder.wbp")));
    // Many pages that nothing uses: the quick check finds each of them.
    craft(path("unlisted.wbp"), false,
          "CREATE TABLE Spare (x);"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
          "INSERT INTO Spare SELECT randomblob(600) FROM n; DROP TABLE Spare;");
    const QList<quint32> unused = unlistFreePages(path("unlisted.wbp"));
    ASSERT_GT(unused.size(), 3);

    // The database's own text follows the cause on the next line.
    const struct {
        const char* file;
        const char* cause;
        QString detail = {};
    } cases[] = {
        {"trigger.wbp", "所选文件含有会在数据文件中运行的代码（触发器 wipe），不能用来恢复。"},
        {"password.wbp", "所选文件含有会在数据文件中运行的代码（触发器 keep），不能用来恢复。"},
        {"view.wbp", "所选文件含有会在数据文件中运行的代码（视图 RecentItem），不能用来恢复。"},
        {"wrongtype.wbp", "所选文件的数据表 Sale 的字段 Amount 中有不是数字的值，不能用来恢复。"},
        {"toolong.wbp", "所选文件的数据表 Client 的字段 Username 中有超过 100 个字符的文字，不能用来恢复。"},
        {"nodate.wbp", "所选文件的数据表 Purchase 的字段 DealTime 中有不是有效日期时间的值，不能用来恢复。"},
        {"checklength.wbp", "所选文件的数据表 Sale 的字段 Remark 中有超过 10 个字符的文字，不能用来恢复。",
         "数据不符合数据文件的规则（CHECK constraint failed: length(Remark) <= 10）"},
        {"checkdate.wbp",
         "所选文件的数据表 Purchase 的字段 DealTime 中有不是有效日期时间的值，不能用来恢复。",
         "数据不符合数据文件的规则（CHECK constraint failed: DealTime IS datetime(julianday(DealTime))）"},
        {"duplicate.wbp", "所选文件的数据表 Operators 的字段 OpName 中有与其他行重复的值，不能用来恢复。",
         "数据不符合数据文件的规则（UNIQUE constraint failed: Operators.OpName）"},
        {"collation.wbp",
         "所选文件的索引 ClientSorted 按本系统没有的排序规则 pinyin 排序，无法检查它是否完好，不能用来恢复。",
         "数据库出错（no such collation sequence: pinyin）"},
        {"nocolumn.wbp", "所选文件不是本系统的数据备份：数据表 Client 缺少字段 Email，不能用来恢复。"},
        {"notable.wbp", "所选文件不是本系统的数据备份：缺少数据表 Func，不能用来恢复。"},
        {"virtual.wbp", "所选文件含有会在数据文件中运行的代码（虚拟表 spots），不能用来恢复。"},
        {"text.wbp", "所选文件不是数据库，不能用来恢复。"},
        {"truncated.wbp", "所选文件已损坏或不完整，不能用来恢复。"},
        {"cut.wbp", "所选文件已损坏或不完整，不能用来恢复。"},
        {"wrappedcut.wbp", "所选文件已损坏或不完整，不能用来恢复。"},
        {"scribbled.wbp", "所选文件已损坏或不完整，不能用来恢复。"},
        // SQLite's first three findings, without its line that names the database.
        {"unlisted.wbp", "所选文件已损坏或不完整，不能用来恢复。",
         QStringLiteral("检查所选文件 %1 时发现它已损坏：Page %2 is never used; Page %3 is never used; "
                        "Page %4 is never used")
             .arg(path("unlisted.wbp"))
             .arg(unused[0])
             .arg(unused[1])
             .arg(unused[2])},
        {"link.wbp", "所选文件就是正在使用的数据文件本身，不能用来恢复。"},
        {"folder.wbp", "所选的是一个文件夹，不是数据备份文件，不能用来恢复。"},
    };
    for (const auto& c : cases) {
        FileDialogScript dialogs;
        m_boxes.clear();
        dialogs.answer(path(QString::fromUtf8(c.file)));
        chooseRestore();
        ASSERT_EQ(m_boxes.count(), 1) << c.file << ": " << m_boxes.texts().join('|').toStdString();
        EXPECT_EQ(m_boxes.last().title, kTitle);
        EXPECT_EQ(m_boxes.last().text.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.cause))
            << c.file << ": " << m_boxes.last().text.toStdString();
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(m_boxes.last().text.section(QLatin1Char('\n'), 1), c.detail)
                << c.file << ": " << m_boxes.last().text.toStdString();
        }
        EXPECT_EQ(m_rereads, 0) << c.file;
        EXPECT_EQ(fileBytes(m_db.path()), plain) << c.file;
        EXPECT_EQ(listed(), (QStringList{"alice", "bob"})) << c.file;
        long n = -1;
        ASSERT_EQ(sqlca.SelectInto(QStringLiteral("SELECT count(*) FROM Client"), {}, n), 0);
        EXPECT_EQ(n, 2) << c.file;
        EXPECT_EQ(besideTheDataFile(), QStringList()) << c.file << ": no copy is left";
    }

    // A backup of an older program: no types, no checks, no indexes, and a
    // table and a column more, but every row sound.
    craft(path("loose.wbp"), true,
          "INSERT INTO Client (ID, Username, Address) VALUES (3, 'carol', '北京');"
          "INSERT INTO Sale (ID, OrderNo, Amount, OrderTime) VALUES (1, 'A1', '12.5', '2024-03-05 09:30:00');"
          "ALTER TABLE Client ADD COLUMN Nickname; CREATE TABLE Notes (x);");
    FileDialogScript dialogs;
    m_boxes.clear();
    m_boxes.answer(1);
    dialogs.answer(path("loose.wbp"));
    chooseRestore();
    EXPECT_EQ(m_boxes.texts(), (QStringList{kConfirm, QStringLiteral("恢复备份成功！")}));
    EXPECT_EQ(m_rereads, 1);
    EXPECT_EQ(listed(), (QStringList{"alice", "bob", "carol"}));
    EXPECT_EQ(firstColumnIn(m_db.path(), QStringLiteral("SELECT typeof(Amount) || ' ' || Amount FROM Sale")),
              QStringList{"real 12.5"});
    FreshDatabase delivered;
    ASSERT_TRUE(delivered.isValid());
    EXPECT_EQ(definitionsIn(m_db.path()), definitionsIn(delivered.path()))
        << "exactly the schema's tables, checks and indexes, and no trigger";
    EXPECT_EQ(besideTheDataFile(), QStringList());
    // The restored file refuses what the schema refuses.
    EXPECT_NE(sqlca.Execute(QStringLiteral("INSERT INTO Sale (ID, Amount) VALUES (2, 'lots')")), 0);
    ASSERT_EQ(sqlca.Rollback(), 0);
}

// A restore that cannot write its copies beside the data file, in a folder
// the user may not write in or on a disk that fills while the database is
// rebuilt, says so naming the data file's folder, with the system's or the
// database's reason after it, never the hidden copy that the user never sees.
// Nothing changes and nothing is left behind.
TEST_F(HostileBackups, ARestoreThatCannotWriteBesideTheDataFileNamesItsFolder) {
    const QByteArray plain = fileBytes(m_db.path());
    // Small pages make a backup far smaller than the database rebuilt from it.
    craft(path("small.wbp"), false, "PRAGMA page_size = 512; VACUUM;");
    const qint64 candidate = QFileInfo(path("small.wbp")).size();
    ASSERT_LT(2 * candidate, plain.size());
    const QString failed =
        QStringLiteral("恢复备份失败，数据没有改变：\n无法在数据文件所在的文件夹 ") + m_db.dir();
    const struct {
        const char* what;
        bool readOnlyFolder;
        rlim_t room; // the largest file the process may write, 0 for no limit
        QString text;
    } cases[] = {
        {"read-only folder", true, 0,
         failed + QStringLiteral(" 中建立恢复用的临时文件：没有写入权限（Permission denied）")},
        {"no room for the rebuilt database", false, static_cast<rlim_t>(candidate + plain.size()) / 2,
         failed + QStringLiteral(" 中建立恢复用的数据库：磁盘读写出错（disk I/O error）")},
    };
    // The user without rights must reach the chosen file.
    ASSERT_EQ(::chmod(QFile::encodeName(m_files.path()).constData(), 0755), 0);
    for (const auto& c : cases) {
        FileDialogScript dialogs;
        m_boxes.clear();
        dialogs.answer(path("small.wbp"));
        if (c.readOnlyFolder) {
            ASSERT_EQ(::chmod(QFile::encodeName(m_db.dir()).constData(), 0555), 0);
            AsOrdinaryUser user;
            ASSERT_TRUE(user.ok());
            chooseRestore();
        } else {
            FileSizeLimit limit(c.room);
            chooseRestore();
        }
        ASSERT_EQ(::chmod(QFile::encodeName(m_db.dir()).constData(), 0700), 0);
        ASSERT_EQ(m_boxes.count(), 1) << c.what << ": " << m_boxes.texts().join('|').toStdString();
        EXPECT_EQ(m_boxes.last().text, c.text) << c.what << ": " << m_boxes.last().text.toStdString();
        EXPECT_EQ(m_boxes.last().icon, ui::Icon::StopSign) << c.what;
        EXPECT_EQ(m_rereads, 0) << c.what;
        EXPECT_EQ(fileBytes(m_db.path()), plain) << c.what;
        EXPECT_EQ(listed(), (QStringList{"alice", "bob"})) << c.what;
        EXPECT_EQ(besideTheDataFile(), QStringList()) << c.what << ": no copy is left";
    }
    // With room and rights the same file is restored.
    FileDialogScript dialogs;
    m_boxes.clear();
    m_boxes.answer(1);
    dialogs.answer(path("small.wbp"));
    chooseRestore();
    EXPECT_EQ(m_boxes.texts(), (QStringList{kConfirm, QStringLiteral("恢复备份成功！")}));
    EXPECT_EQ(m_rereads, 1);
    EXPECT_EQ(listed(), (QStringList{"alice", "bob"}));
    EXPECT_EQ(besideTheDataFile(), QStringList());
}

// A restore on a data disk that fills up while the database is rebuilt is
// refused with the database's reason, and leaves nothing beside the data
// file: neither its copies nor a journal of theirs.
TEST_F(HostileBackups, ARestoreThatFillsTheDataDiskLeavesNothingBesideTheDataFile) {
    craft(path("small.wbp"), false, "PRAGMA page_size = 512; VACUUM;");
    // More rows than the rebuild keeps in memory: the disk fills while they are copied.
    craft(path("large.wbp"), false,
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
          "INSERT INTO Client (ID, Username, Address) SELECT 100 + i, 'buyer' || i, hex(randomblob(120)) "
          "FROM n;");
    const QByteArray plain = fileBytes(m_db.path());
    const QString disk = path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString data = disk + QStringLiteral("/korvane.wdf");
    const QString refused = QStringLiteral("恢复备份失败，数据没有改变：\n无法在数据文件所在的文件夹 %1 "
                                           "中建立恢复用的数据库：磁盘空间不足（database or disk is full）")
                                .arg(disk);
    // What the child answers, one part after another.
    constexpr char kEnd = '\x1e';
    struct Case {
        QString chosen;
        qint64 room;
    };
    QList<Case> cases;
    // Room for the copy of the chosen file, not for the database rebuilt from it.
    const qint64 small = QFileInfo(path("small.wbp")).size();
    for (qint64 room = small + 4096; room < small + plain.size(); room += 8192)
        cases.append({path("small.wbp"), room});
    const qint64 large = QFileInfo(path("large.wbp")).size();
    cases.append({path("large.wbp"), large + 1024 * 1024});
    for (const Case& c : cases) {
        const std::optional<QByteArray> answer = onASmallDisk(disk, 16 * 1024, [&] {
            putFileBytes(data, plain);
            Transaction t;
            t.DBParm = QStringLiteral("DATASOURCE='%1'").arg(data);
            if (t.Connect() != 0)
                return t.SQLErrText.toUtf8();
            if (!fillAllBut(disk, c.room))
                return QByteArray("<cannot fill the disk>");
            FileDialogScript dialogs;
            MessageRecorder boxes;
            dialogs.answer(c.chosen);
            const int result = restoreCommand(t, {});
            t.Disconnect();
            return QByteArray::number(result) + kEnd + boxes.texts().join(u'|').toUtf8() + kEnd +
                   QDir(disk)
                       .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
                       .join(u' ')
                       .toUtf8() +
                   kEnd + (fileBytes(data) == plain ? "same" : "changed");
        });
        if (!answer)
            GTEST_SKIP() << "no file system of the test's own can be mounted here";
        const QList<QByteArray> lines = answer->split(kEnd);
        const std::string what = c.chosen.toStdString() + " with " + std::to_string(c.room) + " bytes free";
        ASSERT_EQ(lines.size(), 4) << what << ": " << answer->toStdString();
        EXPECT_EQ(lines[0], "-1") << what;
        EXPECT_EQ(QString::fromUtf8(lines[1]), refused) << what << ": " << lines[1].toStdString();
        EXPECT_EQ(lines[2], "filler korvane.wdf") << what;
        EXPECT_EQ(lines[3], "same") << what;
    }
}

// A plain backup and a wrapped data file are both restored; the views show the
// restored rows and the connection goes on.
TEST_F(BackupRestore, RestoreReplacesTheDatabaseAndRereadsTheViews) {
    makeBackup(path("plain.wbp"), {"carol", "dave", "erin"});
    QByteArray plainBackup = fileBytes(path("plain.wbp"));
    makeBackup(path("source.wbp"), {"frank"});
    putFileBytes(path("wrapped.wdf"), f_wrapbytes(fileBytes(path("source.wbp")), 37));
    ASSERT_EQ(f_datafileform(path("wrapped.wdf")), DataFileForm::Wrapped);
    ASSERT_EQ(m_list.Retrieve(), 2);

    const struct {
        const char* file;
        QStringList clients;
    } cases[] = {
        {"plain.wbp", {"carol", "dave", "erin"}},
        {"wrapped.wdf", {"frank"}},
    };
    for (const auto& c : cases) {
        const QByteArray chosen = fileBytes(path(QString::fromUtf8(c.file)));
        FileDialogScript dialogs;
        MessageRecorder boxes;
        dialogs.answer(path(QString::fromUtf8(c.file)));
        m_rereads = 0;
        EXPECT_EQ(restore(), 1) << c.file << " " << boxes.texts().join('|').toStdString();
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_FALSE(dialogs.requests().front().save);
        EXPECT_EQ(dialogs.requests().front().title, QStringLiteral("恢复备份"));
        EXPECT_EQ(dialogs.requests().front().filter, QStringLiteral("数据文件 (*.wbp)"));
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.boxes()[0].text, kConfirm);
        EXPECT_EQ(boxes.boxes()[0].icon, ui::Icon::Question);
        EXPECT_EQ(boxes.boxes()[0].buttons, ui::Buttons::RetryCancel);
        EXPECT_EQ(boxes.boxes()[0].defaultButton, 1);
        EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("恢复备份成功！"));
        EXPECT_EQ(boxes.boxes()[1].icon, ui::Icon::Information);

        EXPECT_EQ(m_rereads, 1);
        EXPECT_EQ(listed(), c.clients);
        EXPECT_EQ(clientsIn(m_db.path()), c.clients);
        EXPECT_EQ(fileBytes(path(QString::fromUtf8(c.file))), chosen) << "the chosen file is only read";

        addClients({"after"});
        ASSERT_EQ(sqlca.Commit(), 0) << sqlca.SQLErrText.toStdString();
        EXPECT_EQ(clientsIn(m_db.path()), QStringList(c.clients) << "after");
    }
    EXPECT_EQ(fileBytes(path("plain.wbp")), plainBackup);
}

TEST_F(BackupRestore, RestoreEndsQuietlyWhenThereIsNothingToDo) {
    makeBackup(path("copy.wbp"), {"carol"});
    const QByteArray before = fileBytes(m_db.path());
    const struct {
        QString chosen;
        int answer;
        int questions;
    } cases[] = {
        {QString(), 1, 0},           // the dialog was cancelled
        {path("missing.wbp"), 1, 0}, // a typed name of no file
        {path("copy.wbp"), 2, 1},    // Cancel at the question
    };
    for (const auto& c : cases) {
        FileDialogScript dialogs;
        MessageRecorder boxes;
        dialogs.answer(c.chosen);
        boxes.answer(c.answer);
        EXPECT_EQ(restore(), 0) << c.chosen.toStdString();
        EXPECT_EQ(boxes.count(), c.questions) << c.chosen.toStdString();
        EXPECT_EQ(m_rereads, 0);
        EXPECT_EQ(fileBytes(m_db.path()), before);
        EXPECT_EQ(listed(), (QStringList{"alice", "bob"}));
    }
}

// An AUTOINCREMENT counter that only damage or a planted file can have put at
// the end of the range would refuse every later new row: it is restored as
// the table's largest ID. A counter the program can have reached is kept, so
// no ID handed out before is handed out again.
TEST_F(BackupRestore, ACounterNoUseCanReachIsRestoredAsTheTablesLargestId) {
    makeBackup(path("counter.wbp"), {"carol"});
    const struct {
        qint64 counter;
        qint64 nextId;
    } cases[] = {
        {9223372036854775807LL, 2},
        {2147483648LL, 2},
        {2147483647LL, 2147483648LL},
        {500, 501},
    };
    for (const auto& c : cases) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path("counter.wbp")).constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE sqlite_sequence SET seq = ?1 WHERE name = 'DictDetail'", -1,
                                     &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int64(st, 1, c.counter);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_finalize(st);
        sqlite3_close(db);

        FileDialogScript dialogs;
        MessageRecorder boxes;
        dialogs.answer(path("counter.wbp"));
        boxes.answer(1);
        ASSERT_EQ(restore(), 1) << c.counter << ": " << boxes.texts().join('|').toStdString();
        EXPECT_EQ(boxes.last().text, QStringLiteral("恢复备份成功！"));
        // A later save of a new code works and takes the next ID.
        ASSERT_EQ(
            sqlca.Execute(QStringLiteral("INSERT INTO DictDetail (Class, DCode, DName) VALUES (?, ?, ?)"),
                          {QStringLiteral("Product"), 2, QStringLiteral("新品")}),
            0)
            << c.counter << ": " << sqlca.SQLErrText.toStdString();
        ASSERT_EQ(sqlca.Commit(), 0) << sqlca.SQLErrText.toStdString();
        EXPECT_EQ(
            firstColumnIn(m_db.path(), QStringLiteral("SELECT ID FROM DictDetail WHERE DName = '新品'")),
            QStringList{QString::number(c.nextId)})
            << c.counter;
    }
}

/// `plain`, a database, with the page count in its header set to `pages`.
QByteArray claimingPages(QByteArray plain, quint32 pages) {
    for (int i = 0; i < 4; ++i)
        plain[28 + i] = static_cast<char>((pages >> (24 - 8 * i)) & 0xff);
    return plain;
}

// A file of any size is looked at before it is read: one that does not hold
// exactly the database its header describes is refused, and the restore takes
// no memory for it. One whose header claims its whole size is judged without
// being held in memory either, and is refused as damaged.
TEST_F(HostileBackups, AHugeFileIsRefusedWithoutBeingRead) {
    const QByteArray plain = fileBytes(m_db.path());
    const qsizetype pageSize =
        (static_cast<unsigned char>(plain[16]) << 8) | static_cast<unsigned char>(plain[17]);
    const qint64 huge = 4LL * 1024 * 1024 * 1024;
    const qint64 claimed = 1536LL * 1024 * 1024;
    const quint32 claimedPages = static_cast<quint32>(claimed / pageSize);
    ASSERT_EQ(claimed % pageSize, 0);
    const struct {
        const char* file;
        QByteArray head;
        qint64 size;
        const char* cause;
    } cases[] = {
        {"zeros.wbp", QByteArray(), huge, "所选文件不是数据库，不能用来恢复。"},
        {"header.wbp", plain.left(4096), huge, "所选文件已损坏或不完整，不能用来恢复。"},
        {"wrapped.wbp", f_wrapbytes(plain, 5).left(kFillerLength + 4096), huge,
         "所选文件已损坏或不完整，不能用来恢复。"},
        {"claimed.wbp", claimingPages(plain, claimedPages), claimed,
         "所选文件已损坏或不完整，不能用来恢复。"},
        {"claimedwrapped.wbp", f_wrapbytes(claimingPages(plain, claimedPages), 5), kFillerLength + claimed,
         "所选文件已损坏或不完整，不能用来恢复。"},
    };
    // What refusing a small text file takes, for comparison.
    putFileBytes(path("small.wbp"), "鹿鸣簿记数据\n这不是数据库\n");
    FileDialogScript small;
    small.answer(path("small.wbp"));
    const qint64 baselineKb = residentGrowthKb([this] { chooseRestore(); });
    for (const auto& c : cases) {
        {
            QFile f(path(QString::fromUtf8(c.file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.head), c.head.size());
            // Sparse: the file takes no room on the disk.
            ASSERT_TRUE(f.resize(c.size));
        }
        FileDialogScript dialogs;
        m_boxes.clear();
        dialogs.answer(path(QString::fromUtf8(c.file)));
        const qint64 grownKb = residentGrowthKb([this] { chooseRestore(); });
        ASSERT_EQ(m_boxes.count(), 1) << c.file << ": " << m_boxes.texts().join('|').toStdString();
        EXPECT_EQ(m_boxes.last().text.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.cause)) << c.file;
        // The cause and one line of detail: a box taller than the screen
        // would hide its button.
        EXPECT_LE(m_boxes.last().text.count(QLatin1Char('\n')), 1)
            << c.file << ": " << m_boxes.last().text.left(300).toStdString();
        EXPECT_LT(grownKb - baselineKb, 64 * 1024) << c.file;
        EXPECT_EQ(fileBytes(m_db.path()), plain) << c.file;
        EXPECT_EQ(listed(), (QStringList{"alice", "bob"})) << c.file;
        EXPECT_EQ(besideTheDataFile(), QStringList()) << c.file << ": no copy is left";
        QFile::remove(path(QString::fromUtf8(c.file)));
    }
}

} // namespace
