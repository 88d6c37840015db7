#pragma once

#include <QString>
#include <QStringList>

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

/// The restore command: asks for a file and checks it before anything else:
/// it must be a database with every table of this program that passes
/// SQLite's quick check, or a wrapped data file of this program, which is
/// unwrapped into a private copy first; anything else is refused with a
/// message. The data file itself is left alone. After the operator confirms,
/// the database of `trans` is replaced through the backup API, in one
/// transaction, and `reread` runs so that every view and pick-list shows the
/// restored rows and the menu is pruned again.
int restoreCommand(Transaction& trans, const std::function<void()>& reread);

/// The tables the delivered schema creates: what a restore source must hold.
QStringList programTables();
