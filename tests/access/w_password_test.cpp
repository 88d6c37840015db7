/*
 * Tests the change-password dialog w_password by typing into its three boxes and clicking OK or
 * cancel, then checking the recorded message boxes, the focus, whether the dialog stays open and
 * the stored password of the logged-in operator. The fixture shows one dialog per test, and the
 * operator starts with no stored password. setPassword stores a hash made by gfpassexpress, so the
 * old-password check runs against a real hash. A stored value is checked with gf_passverify
 * instead of being compared as text.
 */
#include "access/w_password.h"

#include "access/gfpass.h"
#include "app/globals.h"
#include "tests/access/window_support.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"
#include "tests/support/window_layout.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace access_test;

namespace {

class PasswordWindow : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        // The dialog is shown before each test, so a successful OK can be seen to hide it and a
        // refusal can be seen to keep it.
        window.show();
    }

    void type(const QString& oldPass, const QString& newPass, const QString& confirm) {
        window.sle_oldpassword->setText(oldPass);
        window.sle_password->setText(newPass);
        window.sle_password1->setText(confirm);
    }
    // Reads the stored password of operator 1 by default, committing at once so no transaction is
    // left open on sqlca.
    QString stored(std::int64_t id = 1) {
        QString s;
        EXPECT_EQ(sqlca.SelectInto(QStringLiteral("SELECT OpPassword FROM Operators WHERE ID = ?"), {id}, s),
                  0);
        sqlca.Commit();
        return s;
    }
    void setPassword(const QString& plain, std::int64_t id = 1) {
        QString hash = plain;
        // gfpassexpress turns the string into its hash in place and returns 1 on success, so the
        // stored value is what the dialog verifies against.
        ASSERT_EQ(gfpassexpress(hash), 1);
        exec(QStringLiteral("UPDATE Operators SET OpPassword = ? WHERE ID = ?"), {hash, id});
    }

    w_password window;
};

struct Refusal {
    const char* name;
    const char* oldPass;
    const char* newPass;
    const char* confirm;
    const char* message;
    const char* focus; // the box that gets the focus
};

class PasswordRefusal : public PasswordWindow, public ::testing::WithParamInterface<Refusal> {};

// The first broken rule is reported in one box, the focus moves to the box named in the case, and
// the stored hash is left exactly as it was.
TEST_P(PasswordRefusal, ShowsTheFirstBrokenRuleAndWritesNothing) {
    const Refusal& c = GetParam();
    setPassword(QStringLiteral("Secret1"));
    const QString before = stored();
    type(QString::fromUtf8(c.oldPass), QString::fromUtf8(c.newPass), QString::fromUtf8(c.confirm));
    window.cb_ok->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示信息"));
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message));
    ASSERT_NE(window.focusWidget(), nullptr);
    EXPECT_EQ(window.focusWidget()->objectName(), QString::fromUtf8(c.focus));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(window.isVisible());
}

// "1a" breaks both the leading-letter rule and the length rule, and the letter rule is reported. A
// wrong old password together with a differing confirmation reports the confirmation, so the
// confirmation is checked first. A confirmation padded with blanks still matches once trimmed,
// which leaves the case of the old password as the only fault.
INSTANTIATE_TEST_SUITE_P(
    Rules, PasswordRefusal,
    ::testing::Values(Refusal{"EmptyNew", "Secret1", "   ", "", "新密码不能为空！", "sle_password"},
                      Refusal{"LeadingDigitBeforeLength", "Secret1", "1a", "1a",
                              "新密码的第一个字符应为字母！", "sle_password"},
                      Refusal{"TooShort", "Secret1", "ab", "ab", "新密码长度不能小于3位！", "sle_password"},
                      Refusal{"ConfirmationDiffers", "wrong", "Abc123", "abc123",
                              "确认密码和新密码不一致，请重新输入！", "sle_password1"},
                      Refusal{"OldPasswordCaseCounts", "secret1", "Abc123", " Abc123 ",
                              "原密码不正确，请重新输入！", "sle_oldpassword"},
                      Refusal{"OldPasswordMissing", "", "Abc123", "Abc123", "原密码不正确，请重新输入！",
                              "sle_oldpassword"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PasswordWindow, ResponseWindowWithACloseBoxHoldsItsWholeLayout) {
    expectCloseBoxOnly(window);
    EXPECT_TRUE(window.isModal());
    expectControlsInside(window);
}

// The '-' passes the dialog's own rules and is refused by the password function, whose box has a
// different title.
TEST_F(PasswordWindow, RulesOfThePasswordFunctionRefuseOddCharacters) {
    type(QString(), QStringLiteral("a-bc"), QStringLiteral("a-bc"));
    window.cb_ok->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("口令中只能包含字母和数字！"));
    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(PasswordWindow, OperatorWithoutPasswordSetsOneAndTheWindowCloses) {
    // Blanks around the old and new passwords are trimmed, so "NewPass1" is what gets hashed.
    type(QStringLiteral("   "), QStringLiteral(" NewPass1 "), QStringLiteral("NewPass1"));
    window.cb_ok->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码修改成功！")});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(gf_passverify(QStringLiteral("NewPass1"), stored()));
    // An empty password no longer verifies against the new hash.
    EXPECT_FALSE(gf_passverify(QString(), stored()));
}

TEST_F(PasswordWindow, OldPasswordVerifiesAgainstTheStoredHash) {
    setPassword(QStringLiteral("Secret1"));
    type(QStringLiteral(" Secret1 "), QStringLiteral("Secret2"), QStringLiteral("Secret2"));
    window.cb_ok->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码修改成功！")});
    EXPECT_TRUE(gf_passverify(QStringLiteral("Secret2"), stored()));
}

TEST_F(PasswordWindow, MissingOperatorRowFails) {
    // No operator has ID 99, so the update changes no row and the change is reported as failed.
    glopid = 99;
    type(QString(), QStringLiteral("Abc123"), QStringLiteral("Abc123"));
    window.cb_ok->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码修改失败！")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(stored(), QString());
}

TEST_F(PasswordWindow, FailedUpdateRollsBackAndKeepsTheWindow) {
    // The trigger makes the password update fail, and the dialog stays open with what was typed.
    exec(QStringLiteral("CREATE TRIGGER no_password BEFORE UPDATE ON Operators BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    type(QString(), QStringLiteral("Abc123"), QStringLiteral("Abc123"));
    window.cb_ok->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码修改失败！")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(stored(), QString());
    EXPECT_EQ(window.sle_password->text(), QStringLiteral("Abc123"));
}

// Cancel rejects the dialog without asking anything and without writing.
TEST_F(PasswordWindow, CancelWritesNothing) {
    type(QString(), QStringLiteral("Abc123"), QStringLiteral("Abc123"));
    window.cb_cancel->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("修改密码"));
    EXPECT_EQ(stored(), QString());
}

} // namespace
