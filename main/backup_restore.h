#pragma once

#include <QString>

#include <functional>

class Transaction;

/// The system menu's backup and restore commands. Both speak to the operator
/// through the platform's file dialogs and message boxes and copy only through
/// SQLite's backup API (platform/sql/backup.h), never byte by byte, so neither
/// can catch the data file half way through a write.
///
/// Results: 1 done (and reported), 0 ended by the operator or with nothing to
/// do, -1 refused or failed (reported with a message).

/// "鹿鸣簿记数据" + today as "yyyy-mm-dd" + ".wbp": the name the backup offers.
QString defaultBackupName();

/// The backup command: asks for a file (default name, ".wbp"), asks before it
/// replaces an existing one (Retry replaces, Cancel keeps it), refuses the data
/// file itself, and writes the committed state of the database that `trans`
/// holds open into it. The file is created readable by its owner only; an
/// existing backup stays as it was until the new one is whole.
int backupCommand(Transaction& trans);

/// The restore command: asks for a file and checks it before anything else.
/// The chosen file (a backup, or a wrapped data file of this program) is only
/// read, after its header and size have been looked at, and a piece at a time
/// into a private copy: never whole into memory, whatever its header claims.
/// Its schema is never taken over: a database is built from the
/// program's own schema beside the data file and the rows of the file's tables
/// are copied into it by the schema's column names. A file that is no
/// database, is damaged, lacks a table or column, holds a trigger or a view,
/// or holds a row the schema refuses is refused with a message naming the
/// cause, and so are the data file itself (also through a link) and a folder.
/// After the operator confirms, the database of `trans` is replaced through
/// the backup API, in one transaction, and `reread` runs so that every view
/// and pick-list shows the restored rows and the menu is pruned again.
int restoreCommand(Transaction& trans, const std::function<void()>& reread);
