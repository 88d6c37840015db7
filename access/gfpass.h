#pragma once

#include <QString>

/// Operator passwords.
///
/// An accepted password is stored as a salted, deliberately slow hash (libsodium
/// crypto_pwhash_str, argon2id, interactive limits); the plain password cannot be
/// recovered from it. The empty stored text (or null) means "no password".

/// Applies the password rules to `pspass`, in this order: trimmed of blanks,
/// 3 to 30 characters, a letter first, letters and digits only. A refused password
/// gets its message (title "提示") and -1, and `pspass` holds the trimmed text.
/// An accepted one gets 1 and `pspass` holds its stored hash text; -1 without a
/// message only if hashing itself fails (out of memory).
int gfpassexpress(QString& pspass);

/// True when `plain` is the password that `stored` was made from. An empty (or
/// null) `stored` text verifies only the empty password; a stored text that is no
/// hash verifies nothing. Callers trim the typed password first.
bool gf_passverify(const QString& plain, const QString& stored);
