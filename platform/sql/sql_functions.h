#pragma once

struct sqlite3;

/// Registers the SQL functions of our own that statements rely on:
/// `Format(value, pattern)` writes a date-time text with one of the runtime's
/// display patterns ("yyyy年mm月", "yyyy-mm-dd"); a null argument gives null and
/// a text that is no date comes back unchanged. It takes the place of SQLite's
/// built-in two-argument format(), which means something else. Returns false
/// when SQLite refuses a registration.
bool registerSqlFunctions(sqlite3* db);
