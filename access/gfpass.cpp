/*
 * Checks operator passwords against fixed rules, turns an accepted one into a libsodium
 * crypto_pwhash_str hash text, and verifies a typed password against such a text. Both entry
 * points call sodiumReady first, which initialises the library once per run. brokenRule supplies
 * the message that gfpassexpress shows for a refused password.
 */
#include "access/gfpass.h"

#include "platform/text/runtime.h"
#include "platform/ui/message_box.h"

#include <sodium.h>

namespace {

// sodium_init returns 0 on first success and 1 when already initialised, and both count as ready.
// A negative result makes every later hash and verify fail.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Only ASCII letters count, so accented or other scripts' letters break the rules.
bool isLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

/// The message of the first rule that `pass` breaks, empty when it keeps them all.
QString brokenRule(const QString& pass) {
    // The caller has already trimmed the text. Examples: "ab" gets the too-short message, "1abc"
    // the letter-first one, and "ab_c" the letters-and-digits one.
    const long length = rt::Len(pass);
    if (length < 3)
        return QStringLiteral("口令长度不能小于3！");
    if (length > 30)
        return QStringLiteral("口令长度不能大于30！");
    if (!isLetter(pass.front().unicode()))
        return QStringLiteral("口令首位字符只能是字母！");
    for (const QChar c : pass) {
        if (!isLetter(c.unicode()) && !isDigit(c.unicode()))
            return QStringLiteral("口令中只能包含字母和数字！");
    }
    return {};
}

} // namespace

int gfpassexpress(QString& pspass) {
    pspass = rt::Trim(pspass);
    const QString rule = brokenRule(pspass);
    if (!rule.isEmpty()) {
        ui::MessageBox(QStringLiteral("提示"), rule);
        return -1;
    }
    if (!sodiumReady())
        return -1;
    const QByteArray plain = pspass.toUtf8();
    // crypto_pwhash_STRBYTES holds the whole zero-terminated hash text, which is plain ASCII, so
    // fromLatin1 and toLatin1 carry it unchanged.
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return -1;
    pspass = QString::fromLatin1(stored);
    return 1;
}

bool gf_passverify(const QString& plain, const QString& stored) {
    // An empty stored text is compared without hashing, so only an empty typed password matches
    // it.
    if (stored.isEmpty())
        return plain.isEmpty();
    if (!sodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray typed = plain.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), typed.constData(),
                                    static_cast<unsigned long long>(typed.size())) == 0;
}
