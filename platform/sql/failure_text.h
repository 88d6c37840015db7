#pragma once

#include <QString>

/// The database's failures in the user's words.
namespace sql {

/// A failure of the database as a user reads it: a Chinese reason, then
/// SQLite's own text in brackets, "磁盘空间不足（database or disk is full）".
/// The reason follows the result code `code` (primary or extended, as
/// Transaction::SQLDBCode keeps it) when there is one; without one it follows
/// `text`, which SQLite words alike for every failure of a kind. A text without
/// a code that is none of SQLite's (one of the program's own, or one already
/// rendered) comes back as it is, so a text is never rendered twice. The text
/// that code reads (constraint names, refused columns) stays SQLite's: render
/// it only where it is shown.
[[nodiscard]] QString failureText(const QString& text, long code = 0);

/// A failure of the database of no more particular kind (SQLite's SQLITE_ERROR),
/// for a text that the caller knows to be the database's without its code.
inline constexpr long kDatabaseFailure = 1;

/// The reason alone, without SQLite's text; empty when neither `code` nor
/// `text` tells one.
[[nodiscard]] QString failureReason(const QString& text, long code = 0);

} // namespace sql
