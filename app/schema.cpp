/*
 * Gives the built-in schema script as text, lists the table names it creates, and writes a new
 * SQLite database from it. The table list is parsed once by a regular expression and kept for the
 * rest of the run.
 */
#include "app/schema.h"

#include "app/schema_script.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

QString deliveredSchemaScript() {
    return QString::fromUtf8(kDeliveredSchemaScript);
}

QStringList schemaTables() {
    static const QStringList tables = [] {
        // Matches CREATE TABLE, an optional IF NOT EXISTS and an optional opening quote, bracket
        // or backtick, then captures the word characters of the name; a name with other characters
        // is cut short there.
        static const QRegularExpression create(
            QStringLiteral(R"(\bCREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?["\[`]?(\w+))"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList names;
        for (auto it = create.globalMatch(deliveredSchemaScript()); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }();
    return tables;
}

bool createDeliveredDatabase(const QString& path, QString* error) {
    const auto failWith = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // An existing file is refused, so no database on disk is ever overwritten by the script.
    if (QFileInfo::exists(path))
        return failWith(
            QStringLiteral("%1 already exists; the delivered database is only written to a new file.")
                .arg(path));

    sqlite3* db = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    int rc =
        sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still give a handle carrying its own message; sqlite3_close accepts a
        // null handle.
        const QString text =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return failWith(QStringLiteral("Cannot create %1: %2").arg(path, text));
    }
    // The script is a constant of the program, not built from data.
    char* message = nullptr;
    rc = sqlite3_exec(db, kDeliveredSchemaScript, nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        // Removes the partly written file and any rollback journal the failed script left beside
        // it.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        return failWith(QStringLiteral("Cannot create %1: %2").arg(path, text));
    }
    if (sqlite3_close(db) != SQLITE_OK) {
        QFile::remove(path);
        return failWith(QStringLiteral("Cannot create %1: the file could not be closed.").arg(path));
    }
    return true;
}
