#include "main/m_main.h"

#include "access/permissions.h"
#include "app/globals.h"
#include "exchange/order_import.h"
#include "exchange/w_import_taobao.h"
#include "main/backup_restore.h"
#include "main/help.h"
#include "main/w_about.h"
#include "main/w_main.h"
#include "platform/dw/views/datawindow.h"
#include "platform/ui/fonts.h"
#include "platform/ui/units.h"
#include "records/w_sale.h"
#include "tests/support/child_processes.h"
#include "tests/support/file_dialog_script.h"
#include "tests/support/fresh_database.h"
#include "tests/support/menu_click.h"
#include "tests/support/message_recorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/// A window carrying `m_main`, its events recorded, over a delivered database.
class MainMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_EQ(m_db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
        m_events.define("ue_select", [this](const ui::EventParms& p) {
            m_raised << QStringLiteral("ue_select %1").arg(p.wordParm);
            m_menu->checkView(p.wordParm);
        });
        m_menu = new m_main(m_window, m_events);
        m_window.resize(500, 300);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    void TearDown() override {
        sqlca.Disconnect();
        glopid = 0;
        gsopname.clear();
    }

    static QStringList shown(const QList<QAction*>& actions) {
        QStringList out;
        for (QAction* a : actions) {
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        return out;
    }
    QStringList marked() const {
        QStringList out;
        for (const char* name : {"m_purchase", "m_sale", "m_stock", "m_analyse", "m_report"}) {
            if (m_menu->at(name).Checked() && m_menu->at(name).action()->isChecked())
                out << QString::fromLatin1(name);
        }
        return out;
    }
    /// Opens the group by clicking its caption, then clicks the item.
    void choose(const char* group, const char* item) {
        chooseMenuItem(m_window, m_menu->at(group), m_menu->at(item));
    }

    FreshDatabase m_db;
    MessageRecorder m_boxes;
    QMainWindow m_window;
    ui::EventTable m_events;
    m_main* m_menu = nullptr;
    QStringList m_raised;
};

TEST_F(MainMenu, TheBarShowsThreeGroupsWithTheirItems) {
    EXPECT_EQ(shown(m_window.menuBar()->actions()),
              (QStringList{"系统管理(&S) ", "常用工具(&T)", " 帮助(&H) "}));
    EXPECT_EQ(shown(m_menu->at("m_system").dropDown()->actions()),
              (QStringList{"通用字典(&D)", "操作员(&U)", "修改密码(&P)", "-", "备份数据(&B)", "恢复备份(R)",
                           "-", "退出(&Q)"}));
    EXPECT_EQ(shown(m_menu->at("m_tool").dropDown()->actions()), (QStringList{"计算器(&C)", "记事本(&N)"}));
    EXPECT_EQ(shown(m_menu->at("m_help").dropDown()->actions()), (QStringList{"帮助(&H)", "关于(&A)"}));
    QStringList groups;
    for (const ui::MenuItem* g : m_menu->Item())
        groups << g->name();
    EXPECT_EQ(groups, (QStringList{"m_file", "m_edit", "m_system", "m_tool", "m_query", "m_help"}));
    EXPECT_EQ(m_menu->Text, "m_mdi");
    EXPECT_EQ(m_menu->at("m_system").dropDown()->font().family(), ui::makeFont("Tahoma", 8).family());

    // Alt+S opens the system group, not the hidden query group with the same key.
    QTest::keyClick(&m_window, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), m_menu->at("m_system").dropDown());
    // Escape closes the drop-down, a second one leaves the menu bar.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(m_window.menuBar(), Qt::Key_Escape);
}

// The hidden view items can only be reached by the program; whatever an item
// marks itself, ue_select leaves exactly the chosen item marked.
TEST_F(MainMenu, TheChosenViewItemIsTheOnlyOneMarked) {
    EXPECT_EQ(marked(), QStringList{"m_purchase"});
    const struct {
        const char* item;
        QStringList marks;
        const char* raised;
    } steps[] = {
        {"m_stock", {"m_stock"}, "ue_select 3"},   {"m_report", {"m_report"}, "ue_select 5"},
        {"m_sale", {"m_sale"}, "ue_select 2"},     {"m_purchase", {"m_purchase"}, "ue_select 1"},
        {"m_report", {"m_report"}, "ue_select 5"}, {"m_analyse", {"m_analyse"}, "ue_select 4"},
    };
    for (const auto& s : steps) {
        m_raised.clear();
        m_menu->at(s.item).action()->trigger();
        EXPECT_EQ(m_raised, QStringList{QString::fromLatin1(s.raised)}) << s.item;
        EXPECT_EQ(marked(), s.marks) << s.item;
    }
    m_menu->checkView(6);
    EXPECT_TRUE(marked().isEmpty());
}

TEST_F(MainMenu, TheEditAndQueryItemsRaiseTheirEventsByName) {
    const char* items[] = {"m_modify", "m_delete", "m_find", "m_filter", "m_statistic", "m_sort", "m_export"};
    // The main window defines none of them: nothing happens.
    for (const char* item : items)
        m_menu->at(item).action()->trigger();
    EXPECT_TRUE(m_raised.isEmpty());
    EXPECT_EQ(m_boxes.count(), 0);
    // A window that defines them, in another letter case, runs them.
    for (const char* event :
         {"UE_Modify", "ue_DELETE", "ue_find", "ue_filter", "ue_statistic", "ue_sort", "ue_export"})
        m_events.define(event,
                        [this, event](const ui::EventParms&) { m_raised << QString::fromLatin1(event); });
    for (const char* item : items)
        m_menu->at(item).action()->trigger();
    EXPECT_EQ(m_raised, (QStringList{"UE_Modify", "ue_DELETE", "ue_find", "ue_filter", "ue_statistic",
                                     "ue_sort", "ue_export"}));
}

// The four maintenance items follow the operator's name and permissions; the
// password change and exit stay enabled for everyone.
TEST_F(MainMenu, PruningEnablesItemsByPermission) {
    const struct {
        const char* name;
        QList<int> functions;
        bool operatorItem, dict, backup, restore;
    } cases[] = {
        {"Admin", {6, 7, 8}, true, true, true, true},  {"Admin", {}, true, false, false, false},
        {"admin", {6, 7, 8}, false, true, true, true}, {"bob", {7}, false, false, true, false},
        {"carol", {6, 8}, false, true, false, true},
    };
    int id = 100;
    for (const auto& c : cases) {
        ++id;
        ASSERT_EQ(sqlca.Execute("INSERT INTO Operators (ID, OpName, AutoLogin) VALUES (?, ?, 0)",
                                {id, QStringLiteral("%1-%2").arg(QString::fromLatin1(c.name)).arg(id)}),
                  0);
        for (int f : c.functions)
            ASSERT_EQ(sqlca.Execute("INSERT INTO Purview (OperID, FuncId, Flag) VALUES (?, ?, 0)", {id, f}),
                      0);
        ASSERT_EQ(sqlca.Commit(), 0);
        m_main menu(m_window, m_events);
        glopid = id;
        gsopname = QString::fromLatin1(c.name);
        hide_menu(menu);
        EXPECT_EQ(menu.at("m_operator").action()->isEnabled(), c.operatorItem) << c.name << id;
        EXPECT_EQ(menu.at("m_dict").action()->isEnabled(), c.dict) << c.name << id;
        EXPECT_EQ(menu.at("m_backup").action()->isEnabled(), c.backup) << c.name << id;
        EXPECT_EQ(menu.at("m_restore").action()->isEnabled(), c.restore) << c.name << id;
        EXPECT_TRUE(menu.at("m_password").action()->isEnabled());
        EXPECT_TRUE(menu.at("m_quit").action()->isEnabled());
        EXPECT_TRUE(menu.at("m_calculator").action()->isEnabled());
    }
}

// A restore replaces the operators and their permissions with the backup's:
// the items follow the restored permissions at once, a permission the backup
// lacks is gone and one it holds is given, and an operator the backup does not
// know holds none.
TEST_F(MainMenu, ARestoreRereadsTheWindowAndPrunesAgain) {
    const struct {
        const char* what;
        const char* name;
        long id;
        QList<int> backedUp; // the operator's permissions in the backup; empty: not in it
        QList<int> current;
        bool operatorItem, dict, backup, restore;
    } cases[] = {
        {"a permission the backup lacks is gone", "Admin", 1, {6, 8}, {6, 7, 8}, true, true, false, true},
        {"a permission the backup holds is given", "Admin", 1, {6, 7, 8}, {7, 8}, true, true, true, true},
        {"an operator the backup lacks holds none", "bob", 50, {}, {6, 7, 8}, false, false, false, false},
    };
    QTemporaryDir dir;
    FileDialogScript dialogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto hold = [&c](const QList<int>& functions) {
            ASSERT_EQ(sqlca.Execute("DELETE FROM Purview WHERE OperID = ?", {c.id}), 0);
            ASSERT_EQ(sqlca.Execute("DELETE FROM Operators WHERE ID = ? AND OpName <> 'Admin'", {c.id}), 0);
            if (c.id != 1 && !functions.isEmpty()) {
                ASSERT_EQ(
                    sqlca.Execute("INSERT INTO Operators (ID, OpName, AutoLogin, Flag) VALUES (?, ?, 0, '0')",
                                  {c.id, QString::fromLatin1(c.name)}),
                    0);
            }
            for (const int f : functions)
                ASSERT_EQ(
                    sqlca.Execute("INSERT INTO Purview (OperID, FuncId, Flag) VALUES (?, ?, 1)", {c.id, f}),
                    0);
            ASSERT_EQ(sqlca.Commit(), 0);
        };
        hold(c.backedUp);
        const QString copy = dir.filePath(QString::fromLatin1(c.what) + ".wbp");
        dialogs.answer(copy);
        ASSERT_EQ(backupCommand(sqlca), 1);
        hold(c.current);
        glopid = c.id;
        gsopname = QString::fromLatin1(c.name);
        hide_menu(*m_menu);
        ASSERT_TRUE(m_menu->at("m_restore").Enabled());

        m_boxes.clear();
        int rereads = 0;
        m_menu->setAfterRestore([&] { ++rereads; });
        dialogs.answer(copy);
        choose("m_system", "m_restore");
        EXPECT_EQ(m_boxes.texts(),
                  (QStringList{"恢复备份，将把数据恢复为之前备份的数据，是否继续？", "恢复备份成功！"}));
        EXPECT_EQ(rereads, 1);
        EXPECT_EQ(m_menu->at("m_operator").Enabled(), c.operatorItem);
        EXPECT_EQ(m_menu->at("m_dict").Enabled(), c.dict);
        EXPECT_EQ(m_menu->at("m_backup").Enabled(), c.backup);
        EXPECT_EQ(m_menu->at("m_restore").Enabled(), c.restore);
        EXPECT_TRUE(m_menu->at("m_password").Enabled());
        EXPECT_TRUE(m_menu->at("m_quit").Enabled());
    }
}

TEST_F(MainMenu, ExitAndQuitCloseTheWindow) {
    for (const auto& [group, item] : {std::pair{"m_system", "m_quit"}, std::pair{"m_file", "m_exit"}}) {
        m_window.show();
        ASSERT_TRUE(m_window.isVisible());
        if (m_menu->at(group).Visible())
            choose(group, item);
        else
            m_menu->at(item).action()->trigger();
        EXPECT_FALSE(m_window.isVisible()) << item;
        EXPECT_EQ(m_boxes.count(), 0) << "no question asked";
    }
}

/// A search path with stand-ins for the desktop's programs: each writes its
/// name and arguments to a file.
class DesktopPrograms : public MainMenu {
protected:
    void SetUp() override {
        MainMenu::SetUp();
        m_oldPath = qgetenv("PATH");
        m_oldDir = gscurdir;
    }
    void TearDown() override {
        qputenv("PATH", m_oldPath);
        gscurdir = m_oldDir;
        MainMenu::TearDown();
    }
    /// A program on the test's PATH that logs its name and arguments, then runs `rest`.
    void install(const QString& program, const QString& rest = {}) {
        const QString script = m_bin.filePath(program);
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n").arg(program, log()) + rest).toUtf8());
        f.close();
        ASSERT_TRUE(
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    /// The test's folder as the start-up directory, holding an empty help file.
    QString useHelpFile() {
        gscurdir = m_bin.path() + QLatin1Char('/');
        const QString path = m_bin.filePath("help_kv.html");
        QFile help(path);
        EXPECT_TRUE(help.open(QIODevice::WriteOnly));
        return path;
    }
    QString log() const { return m_bin.filePath("started.log"); }
    QStringList started(int expected) const {
        (void)QTest::qWaitFor([&] { return startedNow().size() >= expected; }, 30000);
        QTest::qWait(50);
        return startedNow();
    }
    QStringList startedNow() const {
        QFile f(log());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void usePath() { qputenv("PATH", QFile::encodeName(m_bin.path())); }

    QTemporaryDir m_bin;
    QByteArray m_oldPath;
    QString m_oldDir;
};

TEST_F(DesktopPrograms, ToolsStartTheInstalledCalculatorAndEditorEachTime) {
    install("kcalc");
    install("mousepad");
    usePath();
    choose("m_tool", "m_calculator");
    choose("m_tool", "m_calculator");
    choose("m_tool", "m_notepad");
    EXPECT_EQ(started(3), (QStringList{"kcalc ", "kcalc ", "mousepad "}));
    EXPECT_EQ(m_boxes.count(), 0);
}

// A tool that is not installed starts nothing; a message names the programs
// that would do, and the program stays usable.
TEST_F(DesktopPrograms, AToolThatIsNotInstalledIsNamedInAMessage) {
    usePath();
    choose("m_tool", "m_calculator");
    choose("m_tool", "m_notepad");
    QTest::qWait(200);
    EXPECT_TRUE(startedNow().isEmpty());
    EXPECT_EQ(
        m_boxes.texts(),
        (QStringList{"没有找到计算器程序，无法启动。请安装以下程序之一：gnome-calculator、kcalc、galculator、"
                     "mate-calc、qalculate-gtk、xcalc",
                     "没有找到文本编辑器程序，无法启动。请安装以下程序之一：gedit、gnome-text-editor、kate、"
                     "kwrite、mousepad、xed、pluma、leafpad、featherpad"}));
    EXPECT_EQ(m_boxes.last().title, "提示信息");
    EXPECT_EQ(m_boxes.last().icon, ui::Icon::Exclamation);
    EXPECT_TRUE(m_window.isVisible()) << "the program stays usable";
}

// The help item raises ue_help; the main window's ue_help opens the help file
// of the start-up directory with the desktop's handler.
TEST_F(DesktopPrograms, HelpOpensTheHelpFileOfTheStartUpDirectory) {
    install("xdg-open");
    usePath();
    const QString help = useHelpFile();
    w_main window;
    window.show();
    chooseMenuItem(window, window.menu().at("m_help"), window.menu().at("m_contents"));
    chooseMenuItem(window, window.menu().at("m_help"), window.menu().at("m_contents"));
    EXPECT_EQ(started(2), (QStringList{"xdg-open " + help, "xdg-open " + help}));
    EXPECT_EQ(helpFilePath(), help);
    EXPECT_EQ(m_boxes.count(), 0);
}

// Help that cannot be shown says why: no program opens the help file, or the
// help file itself is missing.
TEST_F(DesktopPrograms, HelpThatCannotBeShownSaysWhatIsMissing) {
    usePath();
    const QString help = useHelpFile();
    QFile::remove(help);
    w_main window;
    window.show();
    chooseMenuItem(window, window.menu().at("m_help"), window.menu().at("m_contents"));
    (void)useHelpFile();
    chooseMenuItem(window, window.menu().at("m_help"), window.menu().at("m_contents"));
    QTest::qWait(100);
    EXPECT_TRUE(startedNow().isEmpty());
    EXPECT_EQ(m_boxes.texts(), (QStringList{"没有找到帮助文件 " + help + "，无法显示帮助。",
                                            "没有找到打开帮助文件的程序（xdg-open），无法显示帮助。"}));
}

/// Counts the key presses a widget receives.
struct KeyCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            ++count;
        return false;
    }
};

// The help's opener is not waited for: while it still runs the main window
// answers the keyboard. When it ends with an error (xdg-open finds no program
// that shows HTML) a message names the help file; when it ends well, none.
TEST_F(DesktopPrograms, HelpDoesNotWaitForItsOpenerAndReportsItsFailure) {
    struct Case {
        const char* what;
        int exitCode;
    };
    for (const Case c : {Case{"a browser shows the help", 0}, Case{"no program shows HTML", 3}}) {
        SCOPED_TRACE(c.what);
        m_boxes.clear();
        const QString go = m_bin.filePath("go");
        const QString ended = m_bin.filePath("ended");
        QFile::remove(go);
        QFile::remove(ended);
        QFile::remove(log());
        // Waits for the test's word, then ends as the case says.
        install("xdg-open", QStringLiteral("i=0\n"
                                           "while [ ! -e '%1' ] && [ $i -lt 80 ]; do sleep 0.05; i=$((i+1)); done\n"
                                           "touch '%2'\nexit %3\n")
                                .arg(go, ended)
                                .arg(c.exitCode));
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":/usr/bin:/bin");
        const QString help = useHelpFile();
        w_main window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        KeyCounter pressed;
        window.installEventFilter(&pressed);

        chooseMenuItem(window, window.menu().at("m_help"), window.menu().at("m_contents"));
        EXPECT_EQ(started(1), QStringList{"xdg-open " + help});
        EXPECT_FALSE(QFileInfo::exists(ended)) << "the help waited for its opener";
        QTest::keyClick(&window, Qt::Key_F8);
        EXPECT_EQ(pressed.count, 1) << "the window did not answer the key";
        EXPECT_FALSE(QFileInfo::exists(ended));
        EXPECT_EQ(m_boxes.count(), 0);

        QFile(go).open(QIODevice::WriteOnly);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ended); }, 30000));
        // The window reads the opener's end from its event loop.
        ASSERT_TRUE(QTest::qWaitFor([] { return childProcesses().isEmpty(); }, 30000));
        if (c.exitCode == 0) {
            EXPECT_EQ(m_boxes.count(), 0);
        } else {
            ASSERT_EQ(m_boxes.count(), 1);
            EXPECT_EQ(m_boxes.texts(),
                      QStringList{"无法打开帮助文件 " + help + "：没有能显示网页的程序，或它未能打开该文件。"});
            EXPECT_EQ(m_boxes.last().icon, ui::Icon::Exclamation);
        }
    }
}

// The main window's shell opener hands a document, a folder or an address to
// the desktop's opener and starts a program itself, with its parameters, in
// the folder given; what it cannot open is answered with the reason, and an
// opener that fails once started is named in a message.
TEST_F(DesktopPrograms, ShellOpenHandsFilesToTheDesktopAndStartsPrograms) {
    install("xdg-open");
    install("tool", QStringLiteral("echo \"args $#\" >> '%1'\necho \"in $PWD\" >> '%1'\n").arg(log()));
    usePath();
    const QString dir = m_bin.path();
    ASSERT_TRUE(QDir(dir).mkdir("box"));
    for (const char* name : {"doc.txt", "box/inner.txt"}) {
        QFile f(m_bin.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    w_main window;
    const struct {
        const char* verb;
        QString file, parameters, directory;
        long answer;
        QStringList started;
    } cases[] = {
        {"open", "doc.txt", "", dir, 42, {"xdg-open " + dir + "/doc.txt"}},
        {"", "box\\inner.txt", "", dir, 42, {"xdg-open " + dir + "/box/inner.txt"}},
        {"explore", dir + "/box", "", "", 42, {"xdg-open " + dir + "/box"}},
        {"OPEN", "https://example.org/a?b=1", "", "", 42, {"xdg-open https://example.org/a?b=1"}},
        {"open", "tool", "-a \"b c\"", dir, 42, {"tool -a b c", "args 2", "in " + dir}},
        {"open", "missing.txt", "", dir, 2, {}},
        {"open", "nofolder/x.txt", "", dir, 3, {}},
        {"print", "doc.txt", "", dir, 31, {}},
        {"explore", "doc.txt", "", dir, 31, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " " + c.verb);
        QFile::remove(log());
        EXPECT_EQ(window.shellexecutew(0, QString::fromLatin1(c.verb), c.file, c.parameters, c.directory, 1),
                  c.answer);
        if (c.started.isEmpty()) {
            QTest::qWait(50);
            EXPECT_TRUE(startedNow().isEmpty());
        } else {
            EXPECT_EQ(started(int(c.started.size())), c.started);
        }
    }
    EXPECT_EQ(m_boxes.count(), 0);

    // Without the desktop's opener a document has no program; a program
    // still starts.
    QFile::remove(m_bin.filePath("xdg-open"));
    QFile::remove(log());
    EXPECT_EQ(window.shellexecutew(0, "open", "doc.txt", "", dir, 1), 31);
    EXPECT_EQ(window.shellexecutew(0, "open", "tool", "", dir, 1), 42);
    EXPECT_EQ(started(3), (QStringList{"tool ", "args 0", "in " + dir}));

    // An opener that ends with an error is named once it has ended.
    install("xdg-open", "exit 4\n");
    EXPECT_EQ(window.shellexecutew(0, "open", "doc.txt", "", dir, 1), 42);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.count() > 0; }, 30000));
    // Every program started here has ended, and the window has read its end,
    // while the test's folder is still there.
    ASSERT_TRUE(QTest::qWaitFor([] { return childProcesses().isEmpty(); }, 30000));
    EXPECT_EQ(m_boxes.texts(), QStringList{"无法打开 doc.txt：没有能打开它的程序，或它未能正常运行。"});
    EXPECT_EQ(m_boxes.last().icon, ui::Icon::Exclamation);
}

TEST(HelpFile, TheShippedHelpCoversTheProgramsTasks) {
    QFile f(QStringLiteral(KORVANE_SOURCE_DIR "/main/") + QString::fromLatin1(kHelpFileName));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    for (const char* topic : {"登录", "卖出记录", "进货记录", "库存余量", "利润分析", "销售图表", "买家客户",
                              "新增", "导入", "查询", "导出", "备份数据", "恢复备份"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(topic))) << topic;
}

/// The help's section `id` (from its heading to the next heading of its level).
QString helpSection(const QString& html, const QString& id) {
    const qsizetype start = html.indexOf(QStringLiteral("<h2 id=\"%1\">").arg(id));
    if (start < 0)
        return {};
    const qsizetype end = html.indexOf(QStringLiteral("<h2 "), start + 1);
    return html.mid(start, end < 0 ? -1 : end - start);
}

QString caption(const QAbstractButton* button) {
    QString text = button->text();
    return text.remove(QLatin1Char('&')).section(QLatin1Char('('), 0, 0);
}

// A new shop owner follows the help with the windows in front of them: the
// entry and import sections name the buttons and options those windows really
// show, the buyer of a sale that the sale window only offers from its list, and
// the order statuses that the import takes.
TEST_F(MainMenu, TheHelpNamesWhatTheEntryAndImportWindowsShow) {
    QFile f(QStringLiteral(KORVANE_SOURCE_DIR "/main/") + QString::fromLatin1(kHelpFileName));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    const QString entry = helpSection(html, QStringLiteral("entry"));
    const QString import = helpSection(html, QStringLiteral("import"));
    ASSERT_FALSE(entry.isEmpty());
    ASSERT_FALSE(import.isEmpty());

    records::w_sale added(QStringLiteral("new"));
    for (const QAbstractButton* b : {added.cb_save, added.cb_quit})
        EXPECT_TRUE(entry.contains(QStringLiteral("“%1”").arg(caption(b)))) << caption(b).toStdString();
    // A record opened for a change saves with 保存.
    EXPECT_TRUE(entry.contains(QStringLiteral("“保存”")));
    // No button of that name: the window closes with 取消.
    EXPECT_FALSE(entry.contains(QStringLiteral("“退出”")));
    // The sale's buyer cannot be typed; the help says where a new buyer is added.
    const dw::Column* buyer = added.dw_1->store().definition().column(QStringLiteral("username"));
    ASSERT_NE(buyer, nullptr);
    EXPECT_FALSE(buyer->edit.allowEdit);
    EXPECT_TRUE(entry.contains(QStringLiteral("买家会员名"))) << "the buyer field";
    EXPECT_TRUE(entry.contains(QStringLiteral("通用字典"))) << "where a new buyer is added";

    exchange::w_import_taobao importer(nullptr);
    const QList<const QAbstractButton*> importControls{importer.cb_open, importer.cb_import, importer.cbx_1,
                                                       importer.cbx_2};
    for (const QAbstractButton* b : importControls)
        EXPECT_TRUE(import.contains(QStringLiteral("“%1”").arg(caption(b)))) << caption(b).toStdString();
    for (const QString& status : {exchange::kStatusCompleted, exchange::kStatusShipped})
        EXPECT_TRUE(import.contains(status)) << status.toStdString();
}

TEST_F(MainMenu, AboutOpensAFreshBoxThatOkCloses) {
    for (int round = 0; round < 2; ++round) {
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<w_about*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            EXPECT_EQ(about->windowTitle(), "关于");
            EXPECT_EQ(about->st_1->text(), "鹿鸣簿记软件    V 1.2");
            EXPECT_EQ(about->st_2->text(),
                      "       鹿鸣簿记软件 是一款便捷、高效、易用的淘宝店铺、实体店铺记账软件！");
            EXPECT_EQ(about->st_6->text(), "       欢迎提出您的建议，我们会不断优化、改进");
            EXPECT_FALSE(about->cb_1->isVisible()) << "系统信息 stays hidden";
            EXPECT_TRUE(about->cb_ok->isVisible());
            EXPECT_EQ(about->dw_1->RowCount(), 1);
            EXPECT_TRUE(about->dw_1->hasPicture());
            checked = true;
            QTest::mouseClick(about->cb_ok, Qt::LeftButton);
        });
        choose("m_help", "m_about");
        EXPECT_TRUE(checked);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(AboutBox, TheWelcomeTextRunsDownOneCharacterPerLine) {
    EXPECT_EQ(AboutBanner::verticalLines("欢迎使用   禾曜软件"),
              (QStringList{"欢", "迎", "使", "用", "", "禾", "曜", "软", "件"}));
    EXPECT_EQ(AboutBanner::verticalLines("一 二"), (QStringList{"一", "", "二"}));

    // Drawn: dark blue pixels in the text's column, none beside it.
    w_about about;
    const QImage banner = about.dw_1->grab().toImage();
    const QRect column = ui::unitRect(311, 108, 178, 1308).intersected(banner.rect());
    auto blueIn = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = banner.pixelColor(x, y);
                n += c.blue() > 90 && c.red() < 60 && c.green() < 60 ? 1 : 0;
            }
        }
        return n;
    };
    const int inColumn = blueIn(column);
    EXPECT_GT(inColumn, 200);
    // Characters stack: ink in the column's upper and lower halves alike.
    EXPECT_GT(blueIn(QRect(column.left(), column.top(), column.width(), column.height() / 2)), 50);
    EXPECT_GT(blueIn(QRect(column.left(), column.center().y(), column.width(), column.height() / 2)), 50);
    EXPECT_EQ(blueIn(QRect(0, 0, column.left() - 2, banner.height())), 0);
}

} // namespace
