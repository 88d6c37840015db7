#pragma once

#include <QString>

/// INI profile strings as the runtime reads and writes them. Section and key
/// names compare without case; blanks around names and values are ignored and
/// one pair of surrounding double quotes is taken off a value. Lines starting
/// with ';' or '#' are comments. A write changes only the one line it needs
/// (or adds the section or key), keeps every other line as it was, and replaces
/// the file atomically.
namespace os {

/// The value of `key` in `section`, or `defaultValue` when the file, the section
/// or the key is missing.
QString ProfileString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue);
/// The value read as a whole number, `defaultValue` when missing or no number.
int ProfileInt(const QString& file, const QString& section, const QString& key, int defaultValue);
/// Sets `key` in `section` to `value`, creating the file, the section or the key
/// when missing. 1 on success, -1 on failure (bad names, unreadable or unwritable file).
int SetProfileString(const QString& file, const QString& section, const QString& key, const QString& value);

} // namespace os
