/*
 * Builds and runs the login window. makeLoginWindow creates the window; openStep locates and
 * prepares the data file, connects the shared `sqlca` and fills the operator list. okStep looks up
 * the chosen operator, verifies the password with gf_passverify and calls the registered
 * main-window factory. The factory and the open window pointer live in function-local statics, so
 * setMainWindowFactory must run before a login succeeds. cb_ok stays disabled until the connection
 * works, which also keeps okStep and the Enter key inert.
 */
#include "access/w_login.h"

#include "access/gfpass.h"
#include "access/login_banner.h"
#include "app/datafile.h"
#include "app/globals.h"
#include "app/korvane.h"
#include "platform/os/clock.h"
#include "platform/text/runtime.h"
#include "platform/ui/fonts.h"
#include "platform/ui/message_box.h"
#include "platform/ui/units.h"
#include "platform/ui/window_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kInfoTitle = QStringLiteral("提示信息");

// A function-local static, so the factory exists before any caller sets or reads it, whatever the
// order of static initialisation.
MainWindowFactory& mainWindowFactory() {
    static MainWindowFactory factory;
    return factory;
}

// QPointer clears itself when the window is destroyed, so current() returns null after the
// window's close deletes it.
QPointer<w_login>& openLogin() {
    static QPointer<w_login> login;
    return login;
}

QString appName() {
    return gapp ? gapp->appname : QStringLiteral("korvane");
}

QLabel* staticText(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                   int points) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(ui::unitRect(x, y, w, h));
    label->setFont(ui::makeFont(QStringLiteral("微软雅黑"), points));
    label->setEnabled(false);
    // Disabled texts keep the normal text colour: they only take no input.
    QPalette p = label->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
    label->setPalette(p);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(ui::unitRect(x, y, w, h));
    b->setFont(ui::makeFont(QStringLiteral("微软雅黑"), 10));
    return b;
}

} // namespace

void setMainWindowFactory(MainWindowFactory factory) {
    mainWindowFactory() = std::move(factory);
}

w_login::w_login(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("w_login"));
    setWindowTitle(kLoginWindowTitle);
    setWindowIcon(QApplication::windowIcon());
    ui::setWindowSize(this, 2263, 1304);

    // Controls in the order the window creates them.
    st_4 = staticText(this, "st_4", QStringLiteral("Admin初始密码为空"), 123, 1088, 672, 80, 10);
    sle_pass = new QLineEdit(this);
    sle_pass->setObjectName(QStringLiteral("sle_pass"));
    sle_pass->setEchoMode(QLineEdit::Password);
    sle_pass->setGeometry(ui::unitRect(891, 908, 805, 96));
    sle_pass->setFont(ui::makeFont(QStringLiteral("宋体"), 9));
    ddlb_login = new QComboBox(this);
    ddlb_login->setObjectName(QStringLiteral("ddlb_login"));
    ddlb_login->setEditable(false);
    ddlb_login->setFrame(false);
    // The runtime's height counts the dropped-down list; the box itself is one line.
    ddlb_login->setGeometry(ui::unitRect(891, 768, 809, 96));
    ddlb_login->setFont(ui::makeFont(QStringLiteral("微软雅黑"), 9));
    // A blank first item, so index 0 is an empty choice; okStep refuses that choice with 请选择用户名！.
    ddlb_login->addItem(QString());
    st_3 = staticText(this, "st_3", QStringLiteral("密   码："), 576, 928, 311, 80, 10);
    st_2 = staticText(this, "st_2", QStringLiteral("用户名："), 576, 784, 306, 80, 10);
    st_1 = staticText(this, "st_1", QStringLiteral("系统登录"), 37, 8, 366, 76, 11);
    cb_ok = button(this, "cb_ok", QStringLiteral("确定"), 891, 1064, 375, 104);
    // Stays off until openStep connects; both okStep and the Enter key check this flag.
    cb_ok->setEnabled(false);
    cb_cancel = button(this, "cb_cancel", QStringLiteral("取消"), 1326, 1064, 375, 104);
    dw_1 = new accessctl::LoginBanner(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->setGeometry(ui::unitRect(0, 120, 2254, 576));
    dw_1->raise();

    // Tab order: the list, then the password box, then the buttons.
    setTabOrder(ddlb_login, sle_pass);
    setTabOrder(sle_pass, cb_ok);
    setTabOrder(cb_ok, cb_cancel);

    connect(cb_ok, &QPushButton::clicked, this, &w_login::okStep);
    connect(cb_cancel, &QPushButton::clicked, this, &QWidget::close);

    // Centres the window on the primary screen's available area; with no screen, it stays where Qt
    // places it.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Registered at construction, so current() already finds the window before openStep runs.
    openLogin() = this;
}

w_login::~w_login() = default;

w_login* w_login::current() {
    return openLogin().data();
}

bool w_login::openStep() {
    // Gives the banner's external object its row; its text colours are evaluated on row 1.
    dw_1->InsertRow(0);
    const QString app = appName();
    const QString datafile = f_datafilepath(gscurdir, app);
    // A missing file is the only case that closes the window and returns false. The later failures
    // return true and leave the window open with OK disabled.
    if (!QFileInfo::exists(datafile)) {
        ui::MessageBox(kTitle, QStringLiteral("未找到运行时文件") + datafile + QStringLiteral("，请检查。"));
        close();
        return false;
    }
    const QString statefile = f_statefilepath(gscurdir, app);
    // A negative result stops here with no message from this step, and OK stays disabled.
    if (prepareDataFile(datafile, statefile) < 0)
        return true;

    sqlca.DBMS = QStringLiteral("OLE DB");
    // With AutoCommit off, every read and write runs inside a transaction, which is why the code
    // commits after plain reads.
    sqlca.AutoCommit = false;
    sqlca.DBParm =
        QStringLiteral("PROVIDER='Microsoft.Jet.OLEDB.4.0',DATASOURCE='") + datafile + QLatin1Char('\'');
    if (sqlca.Connect() != 0) {
        ui::MessageBox(kInfoTitle, QStringLiteral("数据文件错误：") +
                                       dataFileFailure(datafile, sqlca.SQLErrText, sqlca.SQLDBCode));
        return true;
    }
    // Set only after a successful connect; the state file receives "T" at the same point.
    gbconnect = true;
    f_writestate(statefile, QStringLiteral("T"));
    cb_ok->setEnabled(true);
    cb_ok->setDefault(true);
    fillOperators();
    // Selects the blank first entry, so the user must pick an operator.
    ddlb_login->setCurrentIndex(0);
    sle_pass->setFocus();
    return true;
}

void w_login::fillOperators() {
    SqlCursor mycur(sqlca, QStringLiteral("SELECT OpName FROM Operators WHERE Flag = '0'"));
    if (mycur.Open() != 0)
        return;
    std::vector<Value> row;
    // Each fetched row's first value is the name, and an empty row adds a blank entry. A non-zero
    // Fetch result ends the loop.
    while (mycur.Fetch(row) == 0)
        ddlb_login->addItem(row.empty() ? QString() : row.front().toText());
    mycur.Close();
    // The list is read only: end the read's transaction so that nothing stays open.
    sqlca.Commit();
}

// Example: 0x00414243 gives 0x43, then 0x42, then 0x41, after which the remainder 0 ends the loop,
// so the result is "CBA".
QString w_login::f_toc(std::int32_t al_1) {
    QString text;
    for (std::int32_t rest = al_1; rest >= 1; rest /= 256)
        text += QChar(char16_t(rest % 256));
    return text;
}

QString w_login::welcomeText(const QString& opname, const QDate& day) {
    const QString blanks(40, QLatin1Char(' '));
    return QStringLiteral(" 欢迎使用 禾曜软件") + blanks + QStringLiteral("操作员:") + opname + blanks +
           QStringLiteral(" 日期:") + day.toString(QStringLiteral("yyyy年MM月dd日 "));
}

void w_login::okStep() {
    // Guards direct calls of this public slot before openStep has connected.
    if (!cb_ok->isEnabled())
        return;
    // The list holds the names exactly as stored; an operator stored with
    // blanks around its name is found by that exact text.
    const QString vsname = ddlb_login->currentText();
    // A blank choice, including the initial empty item, beeps and returns focus to the list
    // without counting as an attempt.
    if (rt::Trim(vsname).isEmpty()) {
        QApplication::beep();
        ui::MessageBox(kTitle, QStringLiteral("请选择用户名！"));
        ddlb_login->setFocus();
        return;
    }
    const QString vsinputpass = rt::Trim(sle_pass->text());

    // The operator is the one row offered at login under exactly this name; no
    // row, several rows or a failed look-up refuse the login like a wrong password.
    std::int64_t vlid = 0;
    QString vspass;
    // COLLATE BINARY compares the name byte for byte, so a name differing only in letter case
    // finds no row.
    const long found = sqlca.SelectInto(
        QStringLiteral("SELECT ID, OpPassword FROM Operators WHERE OpName = ? COLLATE BINARY AND Flag = '0'"),
        {vsname}, vlid, vspass);
    // Ends the read's transaction before any other window opens, whether the password is right or
    // not.
    sqlca.Commit();
    // The id must be positive, so a zero or negative id refuses the login even with the right
    // password.
    const bool right = found == 0 && vlid > 0 && gf_passverify(vsinputpass, vspass);

    if (right) {
        glopid = static_cast<long>(vlid);
        gsopname = vsname;
        if (gapp)
            gapp->MicroHelpDefault = welcomeText(gsopname, os::today());
        // An empty factory does nothing, and the login window then stays as it is after a
        // successful login.
        if (const MainWindowFactory& factory = mainWindowFactory())
            factory();
        return;
    }
    // Only refused logins count. Attempts 1 and 2 show 密码错误, and attempt 3 shows the lock message
    // and closes the window.
    ++iitimes;
    if (iitimes >= 3) {
        ui::MessageBox(kTitle, QStringLiteral("已尝试登录3次，禁止登录! "));
        close();
        return;
    }
    ui::MessageBox(kTitle, QStringLiteral("密码错误! "));
}

void w_login::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While OK is disabled, Enter is swallowed rather than passed to the default handling.
        if (cb_ok->isEnabled())
            cb_ok->click();
        return;
    case Qt::Key_Escape:
        // Esc clicks 取消, which closes the window.
        cb_cancel->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

QWidget* makeLoginWindow() {
    auto* login = new w_login;
    // WA_DeleteOnClose makes every close delete the window, including the close inside openStep;
    // the caller must not touch the window after a nullptr result.
    login->setAttribute(Qt::WA_DeleteOnClose);
    if (!login->openStep())
        return nullptr; // closed itself; deleted by its close
    return login;
}
