/*
 * Drives the login window from start-up to hand-over. The fixture copies the delivered database
 * into a temporary start-up directory and points the globals at it. Each test opens the window
 * through `openStep` and acts on its controls. Tests check the recorded message boxes, the
 * globals, the state file and the data file's size. Together they cover a missing, wrapped, broken
 * or unreadable data file, the list of offered operators, the count of three attempts, password
 * checks and the wrap that closing the application leaves for the next start.
 */
#include "access/w_login.h"

#include "access/gfpass.h"
#include "access/login_banner.h"
#include "access/w_password.h"
#include "app/datafile.h"
#include "app/globals.h"
#include "app/korvane.h"
#include "platform/os/clock.h"
#include "tests/access/window_support.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"
#include "tests/support/window_layout.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

using namespace access_test;

namespace {

/// A start-up directory holding the delivered database as dat/korvane.wdf, the
/// application object and a main window factory that counts the hand-overs and
/// closes the login window, as the main window's open step does.
class LoginWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("dat")));
        // `gscurdir` ends with a slash, because the data and state paths are built from it.
        gscurdir = m_dir.path() + QLatin1Char('/');
        datafile = f_datafilepath(gscurdir, QStringLiteral("korvane"));
        statefile = f_statefilepath(gscurdir, QStringLiteral("korvane"));
        ASSERT_TRUE(QFile::copy(m_db.path(), datafile));
        app.create();
        gapp = &app;
        // Stands in for opening the main window: it counts the hand-over, closes the current login
        // window and returns no window.
        setMainWindowFactory([this]() -> QWidget* {
            ++mainWindowsOpened;
            if (w_login* login = w_login::current())
                login->close();
            return nullptr;
        });
    }
    void TearDown() override {
        // The window goes first, then the connection and the globals, so the next test starts
        // disconnected and logged out.
        window.reset();
        setMainWindowFactory(nullptr);
        sqlca.Disconnect();
        gapp = nullptr;
        gbconnect = false;
        glopid = 0;
        gsopname.clear();
        gscurdir.clear();
    }

    w_login& open(bool expectOpen = true) {
        window = std::make_unique<w_login>();
        window->show();
        // The step's result says whether the window stayed open. Callers that expect it to close
        // pass false.
        EXPECT_EQ(window->openStep(), expectOpen);
        return *window;
    }
    QStringList listed() const {
        QStringList items;
        for (int i = 0; i < window->ddlb_login->count(); ++i)
            items << window->ddlb_login->itemText(i);
        return items;
    }
    void login(const QString& name, const QString& password) {
        // An unlisted name gives index -1, which leaves no operator chosen.
        window->ddlb_login->setCurrentIndex(window->ddlb_login->findText(name));
        window->sle_pass->setText(password);
        window->cb_ok->click();
    }
    /// Adds "bob" (offered at login) and "carl" (not offered) before the window connects.
    void addOperators() {
        Transaction t;
        // A separate connection on the data file, so `sqlca` is untouched and the window finds the
        // rows when it connects.
        t.DBParm = QStringLiteral("DATASOURCE='%1'").arg(datafile);
        ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
        ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Operators (OpName, AutoLogin, Flag) VALUES "
                                           "('bob', 0, '0'), ('carl', 0, '1')")),
                  0);
        ASSERT_EQ(t.Commit(), 0);
        t.Disconnect();
    }
    QString state() const { return f_readstate(statefile); }
    static qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

    FreshDatabase m_db;
    QTemporaryDir m_dir;
    QString datafile;
    QString statefile;
    korvane app;
    MessageRecorder boxes;
    std::unique_ptr<w_login> window;
    int mainWindowsOpened = 0;
};

TEST_F(LoginWindow, MissingDataFileNamesThePathAndCloses) {
    // Without the data file, the window closes at once, shows one message naming the path,
    // connects nothing and writes no state file.
    ASSERT_TRUE(QFile::remove(datafile));
    w_login& w = open(false);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("未找到运行时文件") + datafile + QStringLiteral("，请检查。"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(sqlca.isConnected());
    EXPECT_FALSE(gbconnect);
    EXPECT_FALSE(QFileInfo::exists(statefile));
}

TEST_F(LoginWindow, OpenConnectsAndListsTheOperatorsOfferedAtLogin) {
    addOperators();
    w_login& w = open();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(gbconnect);
    // A successful connection writes state "T".
    EXPECT_EQ(state(), QStringLiteral("T"));
    EXPECT_TRUE(w.cb_ok->isEnabled());
    // The list starts with an empty entry and then the offered operators, so "carl" is absent.
    // Nothing is chosen at first, and focus goes to the password field.
    EXPECT_EQ(listed(), (QStringList{QString(), QStringLiteral("Admin"), QStringLiteral("bob")}));
    EXPECT_EQ(w.ddlb_login->currentIndex(), 0);
    EXPECT_EQ(w.focusWidget(), w.sle_pass);
    EXPECT_EQ(w.dw_1->RowCount(), 1);
    EXPECT_TRUE(w.dw_1->hasPicture());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("系统登录"));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    expectControlsInside(w);
}

TEST_F(LoginWindow, WrappedDataFileIsUnwrappedBeforeTheConnection) {
    QFile plain(datafile);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const QByteArray bytes = plain.readAll();
    plain.close();
    // The data file is wrapped and state "F" is recorded, as a closed application leaves them.
    ASSERT_EQ(f_write_file(datafile, f_wrapbytes(bytes, 7)), 1);
    ASSERT_EQ(f_writestate(statefile, QStringLiteral("F")), 1);

    open();
    // Opening the window restores the original size and sets the state back to "T". The list holds
    // only the empty entry and "Admin".
    EXPECT_EQ(sizeOf(datafile), bytes.size());
    EXPECT_EQ(state(), QStringLiteral("T"));
    EXPECT_TRUE(gbconnect);
    EXPECT_EQ(listed().size(), 2);
}

TEST_F(LoginWindow, StateOtherThanFLeavesTheFileAlone) {
    // Only an upper-case "F" triggers the unwrap. Here the file keeps its size, and the connection
    // still writes "T".
    ASSERT_EQ(f_writestate(statefile, QStringLiteral("f")), 1);
    const qint64 size = sizeOf(datafile);
    open();
    EXPECT_EQ(sizeOf(datafile), size);
    EXPECT_TRUE(gbconnect);
    EXPECT_EQ(state(), QStringLiteral("T"));
}

TEST_F(LoginWindow, FailedUnwrapBlocksTheWindow) {
    // A data file that cannot be read as a file: the unwrap's read fails.
    ASSERT_TRUE(QFile::remove(datafile));
    ASSERT_TRUE(QDir().mkpath(datafile));
    ASSERT_EQ(f_writestate(statefile, QStringLiteral("F")), 1);
    w_login& w = open();
    // One message with its code. OK is disabled, the list holds only the empty entry, and the
    // state stays "F".
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("读取数据文件错误 0010 !")});
    EXPECT_FALSE(w.cb_ok->isEnabled());
    EXPECT_EQ(listed(), QStringList{QString()});
    EXPECT_FALSE(gbconnect);
    EXPECT_EQ(state(), QStringLiteral("F"));
    EXPECT_TRUE(w.isVisible());
    // Enter does nothing; Esc closes.
    QTest::keyClick(&w, Qt::Key_Return);
    // Enter on the blocked window raises no second message.
    EXPECT_EQ(boxes.count(), 1);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(LoginWindow, FailedConnectionBlocksTheWindow) {
    QFile broken(datafile);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Bytes that are not a database: the unwrap is skipped because there is no state file, and the
    // connection fails.
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    w_login& w = open();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示信息"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("数据文件错误：")))
        << boxes.last().text.toStdString();
    // After its fixed prefix, the message carries the database's own error text.
    EXPECT_GT(boxes.last().text.size(), QStringLiteral("数据文件错误：").size());
    EXPECT_FALSE(gbconnect);
    EXPECT_FALSE(w.cb_ok->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(statefile));
}

TEST_F(LoginWindow, ChoosingNoOperatorIsNeverCounted) {
    w_login& w = open();
    // Each Enter with no operator chosen shows the same message. None of them counts as an
    // attempt, and focus goes back to the list.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("请选择用户名！"));
    EXPECT_EQ(w.attempts(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.focusWidget(), w.ddlb_login);
}

TEST_F(LoginWindow, ThirdWrongPasswordClosesTheWindow) {
    w_login& w = open();
    login(QStringLiteral("Admin"), QStringLiteral("guess"));
    login(QStringLiteral("Admin"), QStringLiteral("guess2"));
    // Each wrong password shows a message and keeps the typed text for correction.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("密码错误! "), QStringLiteral("密码错误! ")}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.sle_pass->text(), QStringLiteral("guess2"));
    login(QStringLiteral("Admin"), QStringLiteral("guess3"));
    // The third wrong password shows the limit message instead of the wrong-password one and
    // closes without a hand-over.
    EXPECT_EQ(boxes.last().text, QStringLiteral("已尝试登录3次，禁止登录! "));
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(mainWindowsOpened, 0);
    EXPECT_EQ(glopid, 0);
}

TEST_F(LoginWindow, TwoWrongPasswordsThenTheRightOneLogIn) {
    // The clock is fixed so that the expected welcome text has a known date.
    os::ClockOverride clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    w_login& w = open();
    login(QStringLiteral("Admin"), QStringLiteral("x"));
    login(QStringLiteral("Admin"), QStringLiteral("y"));
    // Admin has no stored password in the delivered database, so blanks trimmed to empty match.
    // The two earlier failures do not block the third try.
    login(QStringLiteral("Admin"), QStringLiteral("   ")); // blanks only count as empty
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(mainWindowsOpened, 1);
    EXPECT_EQ(glopid, 1);
    EXPECT_EQ(gsopname, QStringLiteral("Admin"));
    EXPECT_EQ(app.MicroHelpDefault, w_login::welcomeText(QStringLiteral("Admin"), QDate(2024, 3, 5)));
    EXPECT_FALSE(w.isVisible());
}

TEST(LoginWelcome, TextJoinsWordsOperatorAndDate) {
    const QString blanks(40, QLatin1Char(' '));
    // 2024-03-05 is written as 2024年03月05日, with 40 blanks between the three parts.
    EXPECT_EQ(w_login::welcomeText(QStringLiteral("Admin"), QDate(2024, 3, 5)),
              QStringLiteral(" 欢迎使用 禾曜软件") + blanks + QStringLiteral("操作员:Admin") + blanks +
                  QStringLiteral(" 日期:2024年03月05日 "));
}

// The characters of a long's bytes, low byte first, one character per byte
// (codes 0 to 255) until what remains of the value is below 1: a zero byte
// below a higher one is a character of its own, a negative value gives none.
TEST(LoginBytes, ALongGivesTheCharactersOfItsBytesLowestFirst) {
    const struct {
        std::int32_t value;
        std::vector<char16_t> codes;
    } cases[] = {
        {0, {}},
        {-1, {}},
        {-0x4142, {}},
        {INT32_MIN, {}},
        {1, {1}},
        {0x41, {0x41}},
        {0xFF, {0xFF}},
        {0x100, {0, 1}},
        {0x4100, {0, 0x41}},
        {0x410042, {0x42, 0, 0x41}},
        {0x41424344, {0x44, 0x43, 0x42, 0x41}},
        {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x01000000, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        QString expected;
        for (const char16_t code : c.codes)
            expected += QChar(code);
        // The expected text is built one `QChar` per code, so a zero code stays a character of its
        // own.
        EXPECT_EQ(w_login::f_toc(c.value), expected) << c.value;
    }
}

TEST_F(LoginWindow, StoredHashIsComparedExactlyAfterTrimmingTheTypedPassword) {
    w_login& w = open();
    QString hash = QStringLiteral("Secret1");
    // `hash` becomes the argon2id hash of "Secret1", which is stored as Admin's password.
    ASSERT_EQ(gfpassexpress(hash), 1);
    exec(QStringLiteral("UPDATE Operators SET OpPassword = ? WHERE ID = 1"), {hash});
    login(QStringLiteral("Admin"), QString());
    login(QStringLiteral("Admin"), QStringLiteral("secret1"));
    // An empty password and a change of letter case each count as an attempt.
    EXPECT_EQ(w.attempts(), 2);
    // The blanks are trimmed before verifying, so " Secret1 " logs in.
    login(QStringLiteral("Admin"), QStringLiteral(" Secret1 "));
    EXPECT_EQ(mainWindowsOpened, 1);
}

TEST_F(LoginWindow, AListedNameWithoutItsRowNeverLogsIn) {
    // The row vanished (or left the login list) after the list was filled: the
    // look-up finds no row, which is a wrong password, never operator 0.
    addOperators();
    w_login& w = open();
    exec(QStringLiteral("DELETE FROM Operators WHERE OpName = 'bob'"));
    login(QStringLiteral("bob"), QString());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码错误! ")});
    EXPECT_EQ(w.attempts(), 1);
    EXPECT_EQ(mainWindowsOpened, 0);
    EXPECT_EQ(glopid, 0);
    EXPECT_TRUE(gsopname.isEmpty());

    // Flag '1' takes Admin out of the login list, so even the right empty password fails.
    exec(QStringLiteral("UPDATE Operators SET Flag = '1' WHERE ID = 1"));
    login(QStringLiteral("Admin"), QString());
    EXPECT_EQ(w.attempts(), 2);
    EXPECT_EQ(mainWindowsOpened, 0);
}

TEST_F(LoginWindow, LookupMatchesTheNameExactly) {
    // Names compare without case in the database; the login takes only the
    // operator whose name is exactly the listed text.
    w_login& w = open();
    // "ADMIN" is added only to the list. The exact-name look-up finds no row, so the try counts as
    // a wrong password.
    w.ddlb_login->addItem(QStringLiteral("ADMIN"));
    login(QStringLiteral("ADMIN"), QString());
    EXPECT_EQ(w.attempts(), 1);
    EXPECT_EQ(mainWindowsOpened, 0);
}

TEST_F(LoginWindow, NameStoredWithBlanksLogsInByItsListText) {
    // Names are stored trimmed today; an operator stored earlier with blanks
    // around its name is still found by the exact text the list shows.
    {
        Transaction t;
        t.DBParm = QStringLiteral("DATASOURCE='%1'").arg(datafile);
        ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
        // Inserted directly with blanks kept, before the window connects.
        ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Operators (OpName, AutoLogin, Flag) VALUES "
                                           "(' dave ', 0, '0')")),
                  0);
        ASSERT_EQ(t.Commit(), 0);
        t.Disconnect();
    }
    w_login& w = open();
    ASSERT_EQ(listed(), (QStringList{QString(), QStringLiteral("Admin"), QStringLiteral(" dave ")}));
    // Down twice in the list, as the user walks it with the keyboard.
    w.ddlb_login->setFocus();
    // Two presses of Down move from the empty entry past "Admin" to " dave ".
    QTest::keyClick(w.ddlb_login, Qt::Key_Down);
    QTest::keyClick(w.ddlb_login, Qt::Key_Down);
    ASSERT_EQ(w.ddlb_login->currentText(), QStringLiteral(" dave "));
    QTest::mouseClick(w.cb_ok, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
    EXPECT_EQ(mainWindowsOpened, 1);
    // The operator name keeps its blanks, and the new operator's ID is above Admin's 1.
    EXPECT_EQ(gsopname, QStringLiteral(" dave "));
    EXPECT_GT(glopid, 1);
}

TEST_F(LoginWindow, CancelClosesWithoutLogin) {
    w_login& w = open();
    // Cancel closes the window with no hand-over.
    w.cb_cancel->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(mainWindowsOpened, 0);
}

TEST_F(LoginWindow, ChangedPasswordIsTheOnlyOneThatLogsInAfterwards) {
    open();
    // `w_password` changes the password of the operator in `glopid`, here Admin. The old password
    // is empty.
    glopid = 1;
    {
        w_password change;
        change.show();
        change.sle_oldpassword->setText(QString());
        change.sle_password->setText(QStringLiteral("Secret9"));
        change.sle_password1->setText(QStringLiteral("Secret9"));
        change.cb_ok->click();
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("密码修改成功！")});
    }
    // `glopid` is cleared so that only the later login can set it again.
    glopid = 0;
    boxes.clear();
    login(QStringLiteral("Admin"), QString());
    // Neither the old empty password nor a near miss logs in any more.
    login(QStringLiteral("Admin"), QStringLiteral("Secret8"));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("密码错误! "), QStringLiteral("密码错误! ")}));
    EXPECT_EQ(mainWindowsOpened, 0);
    login(QStringLiteral("Admin"), QStringLiteral("Secret9"));
    EXPECT_EQ(mainWindowsOpened, 1);
    EXPECT_EQ(glopid, 1);
}

TEST_F(LoginWindow, LoginAndCloseWrapTheDataFileAndTheNextStartUnwrapsIt) {
    const qint64 plain = sizeOf(datafile);
    open();
    login(QStringLiteral("Admin"), QString());
    ASSERT_EQ(mainWindowsOpened, 1);
    // Closing the application disconnects, wraps the data file, which the test expects to grow by
    // exactly 12034 bytes, and writes state "F".
    app.close();
    EXPECT_FALSE(sqlca.isConnected());
    EXPECT_EQ(sizeOf(datafile), plain + 12034);
    EXPECT_EQ(state(), QStringLiteral("F"));

    // `gbconnect` is cleared by hand, as a fresh start would have it, before the second open
    // unwraps the file.
    gbconnect = false;
    open();
    EXPECT_TRUE(gbconnect);
    EXPECT_EQ(sizeOf(datafile), plain);
    EXPECT_EQ(state(), QStringLiteral("T"));
    EXPECT_EQ(listed(), (QStringList{QString(), QStringLiteral("Admin")}));
}

} // namespace
