/*
 * Checks `gfpassexpress` and `gf_passverify`. Refused passwords return -1, come back trimmed and
 * raise exactly one message naming the first rule broken. Accepted ones return 1 and are replaced
 * by a salted argon2id hash. Verification succeeds only for the exact trimmed text, and an empty
 * stored value matches only an empty password. `MessageRecorder` captures the message boxes that
 * each case raises.
 */
#include "access/gfpass.h"

#include "platform/text/runtime.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

namespace {

struct RuleCase {
    QString typed;
    // The expected message text, or empty for a password that is accepted.
    QString message; // empty: accepted
};

TEST(PasswordRules, RefusedPasswordsGetTheFirstBrokenRule) {
    // The rules are checked in order on the trimmed text. Length 3 to 30 comes first, so "   "
    // trims to "" and is too short. Next, an ASCII letter must come first. Last, only ASCII
    // letters and digits are allowed, so full-width and accented characters fail.
    const RuleCase cases[] = {
        {u""_qs, u"口令长度不能小于3！"_qs},
        {u"   "_qs, u"口令长度不能小于3！"_qs},
        {u"1a"_qs, u"口令长度不能小于3！"_qs}, // length comes before the first letter
        {u" ab "_qs, u"口令长度不能小于3！"_qs},
        {QString(31, u'a'), u"口令长度不能大于30！"_qs},
        {u"1abc"_qs, u"口令首位字符只能是字母！"_qs},
        {u"_abc"_qs, u"口令首位字符只能是字母！"_qs},
        {u"[abc"_qs, u"口令首位字符只能是字母！"_qs},
        {u"中abc"_qs, u"口令首位字符只能是字母！"_qs},
        {u"ａbc"_qs, u"口令首位字符只能是字母！"_qs}, // full-width letter
        {u"ab c"_qs, u"口令中只能包含字母和数字！"_qs},
        {u"ab\tc"_qs, u"口令中只能包含字母和数字！"_qs},
        {u"abc!"_qs, u"口令中只能包含字母和数字！"_qs},
        {u"abé1"_qs, u"口令中只能包含字母和数字！"_qs},
        {u"ab１"_qs, u"口令中只能包含字母和数字！"_qs}, // full-width digit
        {u"ab`c"_qs, u"口令中只能包含字母和数字！"_qs},
        {u"ab@c"_qs, u"口令中只能包含字母和数字！"_qs},
    };
    for (const RuleCase& c : cases) {
        // A fresh recorder for each case, so the count of 1 belongs to this password alone.
        MessageRecorder messages;
        QString pass = c.typed;
        EXPECT_EQ(gfpassexpress(pass), -1) << c.typed.toStdString();
        EXPECT_EQ(pass, rt::Trim(c.typed)); // a refused password comes back trimmed
        ASSERT_EQ(messages.count(), 1) << c.typed.toStdString();
        EXPECT_EQ(messages.last().title, u"提示"_qs);
        EXPECT_EQ(messages.last().text, c.message) << c.typed.toStdString();
    }
}

TEST(PasswordRules, AcceptedPasswordIsStoredAsAnArgon2idHash) {
    MessageRecorder messages;
    // The blanks around the password are trimmed before hashing, so the hash verifies "Abc1" and
    // not the padded text.
    QString pass = u"  Abc1  "_qs;
    ASSERT_EQ(gfpassexpress(pass), 1);
    EXPECT_TRUE((messages.count() == 0));
    EXPECT_TRUE(pass.startsWith(u"$argon2id$"_qs)) << pass.toStdString();
    EXPECT_FALSE(pass.contains(u"Abc1"_qs));
    EXPECT_TRUE(gf_passverify(u"Abc1"_qs, pass));
    EXPECT_FALSE(gf_passverify(u"abc1"_qs, pass)); // letter case counts
    EXPECT_FALSE(gf_passverify(u"Abc"_qs, pass));
    EXPECT_FALSE(gf_passverify(QString(), pass));
}

TEST(PasswordRules, ShortestAndLongestPasswordsAreAccepted) {
    // Tests the inclusive bounds: "aB1" has 3 characters, and "z" followed by 29 nines has 30.
    for (const QString& plain : {u"aB1"_qs, u"z"_qs + QString(29, u'9')}) {
        QString pass = plain;
        ASSERT_EQ(gfpassexpress(pass), 1) << plain.toStdString();
        EXPECT_TRUE(gf_passverify(plain, pass));
    }
}

// Each hash carries its own salt, so equal passwords store different texts that both verify.
TEST(PasswordRules, TheSamePasswordHashesDifferently) {
    QString first = u"Secret9"_qs;
    QString second = u"Secret9"_qs;
    ASSERT_EQ(gfpassexpress(first), 1);
    ASSERT_EQ(gfpassexpress(second), 1);
    EXPECT_NE(first, second);
    EXPECT_TRUE(gf_passverify(u"Secret9"_qs, first));
    EXPECT_TRUE(gf_passverify(u"Secret9"_qs, second));
}

TEST(PasswordVerify, NoStoredPasswordVerifiesOnlyTheEmptyOne) {
    // A null and an empty string both count as no stored password.
    EXPECT_TRUE(gf_passverify(QString(), QString()));
    EXPECT_TRUE(gf_passverify(u""_qs, u""_qs));
    EXPECT_FALSE(gf_passverify(u"abc"_qs, QString()));
    EXPECT_FALSE(gf_passverify(u"abc"_qs, u""_qs));
}

TEST(PasswordVerify, TextThatIsNoHashVerifiesNothing) {
    // Text that is not a valid argon2id hash verifies nothing, not even itself or an empty
    // password.
    for (const QString& stored : {u"Cx?y;zD"_qs, u"abc"_qs, u"$argon2id$broken"_qs}) {
        EXPECT_FALSE(gf_passverify(stored, stored));
        EXPECT_FALSE(gf_passverify(QString(), stored));
    }
}

} // namespace
