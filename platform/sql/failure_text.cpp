/*
 * Turns a SQLite failure, given as a result code, SQLite's message text or both, into a Chinese
 * reason a user can read. failureReason takes the primary code from `code` when that code is
 * specific. Otherwise it takes it from the message's wording through codeOfText. reasonOfCode then
 * words that primary code. failureText puts SQLite's text in brackets after the reason, or returns
 * the text alone when no reason is found.
 */
#include "platform/sql/failure_text.h"

#include <sqlite3.h>

// The header gives kDatabaseFailure as a plain number, so its users need not include sqlite3.h;
// this check keeps that number equal to SQLite's generic code.
static_assert(sql::kDatabaseFailure == SQLITE_ERROR);

namespace sql {

namespace {

/// The reason for a primary result code; empty for codes that carry no
/// failure a user can meet.
QString reasonOfCode(int primary) {
    switch (primary) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足");
    case SQLITE_READONLY:
        return QStringLiteral("文件只能读取，不能写入");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_NOTADB:
        return QStringLiteral("不是数据库文件");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据文件正被占用");
    case SQLITE_IOERR:
        return QStringLiteral("磁盘读写出错");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据不符合数据文件的规则");
    case SQLITE_MISMATCH:
        return QStringLiteral("数据类型不符");
    case SQLITE_TOOBIG:
        return QStringLiteral("数据太大");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有访问权限");
    case SQLITE_NOLFS:
        return QStringLiteral("文件超出允许的大小");
    case SQLITE_INTERRUPT:
        return QStringLiteral("操作被中断");
    case SQLITE_PROTOCOL:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:
    case SQLITE_RANGE:
    case SQLITE_MISUSE:
    case SQLITE_INTERNAL:
        return QStringLiteral("数据库出错");
    default:
        return {};
    }
}

/// The primary code that SQLite's `text` is worded for, or 0 when it is none
/// of SQLite's texts. SQLite words the failures of one kind alike; a text that
/// only starts so (a rendered one starts with its reason) is not SQLite's.
int codeOfText(const QString& text) {
    struct Wording {
        const char* start;
        int code;
    };
    // Matched by prefix, so messages that go on with a table, column or constraint name still
    // match. Both "no such" wordings map to SQLITE_ERROR, which failureReason words as a missing
    // table or field.
    static const Wording wordings[] = {
        {"database or disk is full", SQLITE_FULL},
        {"attempt to write a readonly database", SQLITE_READONLY},
        {"database disk image is malformed", SQLITE_CORRUPT},
        {"malformed database schema", SQLITE_CORRUPT},
        {"file is not a database", SQLITE_NOTADB},
        {"unable to open database file", SQLITE_CANTOPEN},
        {"database is locked", SQLITE_BUSY},
        {"database table is locked", SQLITE_LOCKED},
        {"database schema is locked", SQLITE_LOCKED},
        {"disk I/O error", SQLITE_IOERR},
        {"UNIQUE constraint failed", SQLITE_CONSTRAINT},
        {"CHECK constraint failed", SQLITE_CONSTRAINT},
        {"NOT NULL constraint failed", SQLITE_CONSTRAINT},
        {"FOREIGN KEY constraint failed", SQLITE_CONSTRAINT},
        {"PRIMARY KEY constraint failed", SQLITE_CONSTRAINT},
        {"constraint failed", SQLITE_CONSTRAINT},
        {"datatype mismatch", SQLITE_MISMATCH},
        {"cannot store ", SQLITE_MISMATCH},
        {"string or blob too big", SQLITE_TOOBIG},
        {"out of memory", SQLITE_NOMEM},
        {"access permission denied", SQLITE_PERM},
        {"large file support is disabled", SQLITE_NOLFS},
        {"interrupted", SQLITE_INTERRUPT},
        {"no such table: ", SQLITE_ERROR},
        {"no such column: ", SQLITE_ERROR},
    };
    for (const Wording& w : wordings) {
        if (text.startsWith(QLatin1String(w.start)))
            return w.code;
    }
    return 0;
}

} // namespace

QString failureReason(const QString& text, long code) {
    // Extended codes keep the primary code in their low byte: SQLITE_IOERR_READ (266) gives 10,
    // which is SQLITE_IOERR.
    const int primary = static_cast<int>(code & 0xff);
    // SQLITE_ERROR stands for many failures; its text may tell which.
    if (code != 0 && primary != SQLITE_ERROR) {
        // A specific code whose primary has no reason here falls through and is judged by its
        // text.
        if (const QString reason = reasonOfCode(primary); !reason.isEmpty())
            return reason;
    }
    // Example: code 0 with "UNIQUE constraint failed: t.c" gives SQLITE_CONSTRAINT and its reason;
    // code 1 with "no such column: x" gives the missing-table-or-field reason.
    const int worded = codeOfText(text);
    if (worded == SQLITE_ERROR)
        return QStringLiteral("数据文件缺少本系统需要的数据表或字段");
    if (worded != 0)
        return reasonOfCode(worded);
    // A code with primary SQLITE_ERROR whose text tells nothing gets the general database reason
    // here. With no code the reason is empty, so failureText keeps the text as it is.
    return code != 0 ? reasonOfCode(primary) : QString();
}

QString failureText(const QString& text, long code) {
    const QString reason = failureReason(text, code);
    // An already rendered text starts with a Chinese reason and matches no wording, so, given
    // without a code, it comes back unchanged.
    if (reason.isEmpty())
        return text;
    if (text.isEmpty())
        return reason;
    return QStringLiteral("%1（%2）").arg(reason, text);
}

} // namespace sql
