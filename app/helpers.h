#pragma once

#include <QDate>
#include <QString>

#include <optional>

/// Small shared helpers: list tokens, spreadsheet column letters, month end.
/// None of them touches a file, the database or a window.

/// Cuts the text before the first `p_seperator` off `p_string` and returns it;
/// `p_string` keeps what follows the separator. Without the separator (or with a
/// null or empty separator) the whole text is returned and `p_string` becomes
/// empty. A null `p_string` gives null.
std::optional<QString> get_token(std::optional<QString>& p_string, const std::optional<QString>& p_seperator);
QString get_token(QString& p_string, const QString& p_seperator);

/// Column number to spreadsheet letters: 1 "A", 26 "Z", 27 "AA", 702 "ZZ".
/// Numbers outside 1..702 (and null) give null.
std::optional<QString> f_columname(std::optional<int> i);

/// The last day of the month of `argdate`; null or invalid gives null.
std::optional<QDate> gf_getmonthlastday(std::optional<QDate> argdate);
