/*
 * The change-password dialog lays out its controls on the window's unit grid and, on 确认, runs the
 * change in order. First it checks the new password's shape without touching the database. Then it
 * reads the logged-in operator's stored password and verifies the old one against it. Next it
 * passes the new password through gfpassexpress, and finally it updates one row and commits. Every
 * refusal after the read rolls back first, so no transaction is left open.
 */
#include "access/w_password.h"

#include "access/gfpass.h"
#include "app/globals.h"
#include "platform/text/runtime.h"
#include "platform/ui/fonts.h"
#include "platform/ui/message_box.h"
#include "platform/ui/units.h"
#include "platform/ui/window_frame.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("提示信息");

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(ui::unitRect(x, y, w, h));
    return l;
}

// The three password boxes share column 384 and size 667×88 and differ only in y; input is masked
// and capped at 30 characters, the same upper limit change enforces.
QLineEdit* passwordBox(QWidget* parent, const char* name, int y) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(ui::unitRect(384, y, 667, 88));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(30);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int y) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(ui::unitRect(1230, y, 343, 92));
    return b;
}

} // namespace

w_password::w_password(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("w_password"));
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowIcon(QApplication::windowIcon());
    ui::setupResponseWindow(this, 1655, 744);
    setFont(ui::makeFont(QStringLiteral("宋体"), 9));

    gb_1 = new QGroupBox(this);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    gb_1->setGeometry(ui::unitRect(37, 12, 1129, 612));
    st_2 = label(this, "st_2", QStringLiteral("原密码："), 78, 144, 421, 68);
    sle_oldpassword = passwordBox(this, "sle_oldpassword", 120);
    st_1 = label(this, "st_1", QStringLiteral("新密码："), 78, 268, 411, 68);
    sle_password = passwordBox(this, "sle_password", 256);
    st_3 = label(this, "st_3", QStringLiteral("确认密码："), 78, 396, 398, 68);
    sle_password1 = passwordBox(this, "sle_password1", 384);
    cb_ok = button(this, "cb_ok", QStringLiteral("确认"), 64);
    // 确认 is the default button, so Enter in any box runs change; 取消 is kept from becoming default
    // when it has focus.
    cb_ok->setDefault(true);
    cb_cancel = button(this, "cb_cancel", QStringLiteral("取消"), 208);
    cb_cancel->setAutoDefault(false);

    // Tab runs through the three boxes, then 取消, and only then 确认.
    setTabOrder(sle_oldpassword, sle_password);
    setTabOrder(sle_password, sle_password1);
    setTabOrder(sle_password1, cb_cancel);
    setTabOrder(cb_cancel, cb_ok);

    connect(cb_ok, &QPushButton::clicked, this, &w_password::change);
    connect(cb_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

w_password::~w_password() = default;

void w_password::showEvent(QShowEvent* event) {
    // The base showEvent runs first, and focus is then set so each showing starts in the
    // old-password box.
    QDialog::showEvent(event);
    sle_oldpassword->setFocus();
}

void w_password::change() {
    const QString vsoldpass = rt::Trim(sle_oldpassword->text());
    QString vsnewpass = rt::Trim(sle_password->text());
    // Each shape refusal shows its message and puts the cursor back in the new-password box for
    // retyping.
    const auto refuseNew = [this](const QString& text) {
        ui::MessageBox(kTitle, text);
        sle_password->setFocus();
    };
    if (vsnewpass.isEmpty())
        return refuseNew(QStringLiteral("新密码不能为空！"));
    // Only the first character is tested, so "1abc" is refused while "a123" passes.
    if (rt::IsNumber(rt::Left(vsnewpass, 1)))
        return refuseNew(QStringLiteral("新密码的第一个字符应为字母！"));
    // Lengths count the trimmed text, so "  ab " (length 2) is refused.
    if (rt::Len(vsnewpass) < 3)
        return refuseNew(QStringLiteral("新密码长度不能小于3位！"));
    if (rt::Len(vsnewpass) > 30)
        return refuseNew(QStringLiteral("新密码长度不能大于30位！"));
    // The confirmation is trimmed too, so "abc " matches "abc".
    if (rt::Trim(sle_password1->text()) != vsnewpass) {
        ui::MessageBox(kTitle, QStringLiteral("确认密码和新密码不一致，请重新输入！"));
        sle_password1->setFocus();
        return;
    }

    const auto failed = [] {
        sqlca.Rollback();
        ui::MessageBox(kTitle, QStringLiteral("密码修改失败！"));
    };
    // The operator's own row must be there: without it nothing can be changed.
    QString sselpass;
    if (sqlca.SelectInto(QStringLiteral("SELECT OpPassword FROM Operators WHERE ID = ?"),
                         {static_cast<std::int64_t>(glopid)}, sselpass) != 0)
        return failed();
    // A stored password of only blanks is verified as an empty one.
    if (rt::Trim(sselpass).isEmpty())
        sselpass.clear();
    if (!gf_passverify(vsoldpass, sselpass)) {
        sqlca.Rollback();
        ui::MessageBox(kTitle, QStringLiteral("原密码不正确，请重新输入！"));
        sle_oldpassword->setFocus();
        return;
    }
    // A negative answer aborts with no message of its own here; only the focus moves.
    if (gfpassexpress(vsnewpass) < 0) {
        sqlca.Rollback();
        sle_password->setFocus();
        return;
    }
    // The update must touch exactly one row before the commit, otherwise the change is rolled back
    // as failed.
    if (sqlca.Execute(QStringLiteral("UPDATE Operators SET OpPassword = ? WHERE ID = ?"),
                      {vsnewpass, static_cast<std::int64_t>(glopid)}) != 0 ||
        sqlca.SQLNRows != 1 || sqlca.Commit() != 0)
        return failed();
    ui::MessageBox(kTitle, QStringLiteral("密码修改成功！"));
    accept();
}
