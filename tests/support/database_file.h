#pragma once

#include "platform/sql/transaction.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>

/// The whole of a file; empty when it cannot be read.
inline QByteArray fileBytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// A digest of a file's whole content and its size, read a piece at a time:
/// files of any size are compared without holding them.
inline QByteArray digestOf(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QByteArray("<unreadable>");
    return hash.result().toHex() + ' ' + QByteArray::number(f.size());
}

/// Everything in a folder tree, hidden files included, relative to it and
/// sorted: empty for an empty folder.
inline QStringList contentsOf(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(folder.size() + 1);
    out.sort();
    return out;
}

/// Replaces the contents of a file with `data`.
inline void putFileBytes(const QString& file, const QByteArray& data) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    ASSERT_EQ(f.write(data), data.size()) << file.toStdString();
}

/// The first column of the rows `select` answers in the database file `file`,
/// read by a connection of its own (so it sees only what was committed or
/// copied there); "<error text>" when the file cannot be opened or read.
inline QStringList firstColumnIn(const QString& file, const QString& select) {
    Transaction other;
    other.DBParm = QStringLiteral("DATASOURCE='%1'").arg(file);
    if (other.Connect() != 0)
        return {QStringLiteral("<%1>").arg(other.SQLErrText)};
    SqlResult result;
    if (other.Select(select, {}, result) != 0)
        return {QStringLiteral("<%1>").arg(other.SQLErrText)};
    other.Disconnect();
    QStringList out;
    for (const auto& row : result.rows)
        out << row.front().toText();
    return out;
}

/// Empty when `file` holds a sound database (it passes SQLite's quick check)
/// with every table of `tables`; otherwise what is wrong.
inline QString databaseProblem(const QString& file, const QStringList& tables) {
    const QStringList check = firstColumnIn(file, QStringLiteral("PRAGMA quick_check"));
    if (check != QStringList{QStringLiteral("ok")})
        return check.join(QLatin1Char(' '));
    const QStringList present =
        firstColumnIn(file, QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'"));
    for (const QString& table : tables) {
        if (!present.contains(table.toLower()))
            return QStringLiteral("no such table: ") + table;
    }
    return {};
}

/// The bytes of a database that `script` builds from nothing: a file of
/// another program, or one crafted for a test.
inline QByteArray databaseFromScript(const char* script) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    QByteArray image(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    sqlite3_free(bytes);
    sqlite3_close(db);
    return image;
}

/// A rollback journal that, played back into the database `now`, makes it the
/// database `before` again: what a crash in the middle of a commit leaves, or
/// what someone can plant beside a data file. Written as SQLite's journal
/// format defines it: a header padded to the sector, then each page that
/// differs, with its number and checksum.
inline QByteArray hotJournal(const QByteArray& now, const QByteArray& before) {
    const auto big = [](QByteArray& out, quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    };
    const int field = (uchar(before[16]) << 8) | uchar(before[17]);
    const qsizetype pageSize = field == 1 ? 65536 : field;
    const quint32 nonce = 0x5eed1234;
    QByteArray records;
    quint32 count = 0;
    for (qsizetype at = 0; at < before.size(); at += pageSize) {
        const QByteArray page = before.mid(at, pageSize);
        if (now.mid(at, pageSize) == page)
            continue;
        big(records, quint32(at / pageSize + 1));
        records.append(page);
        quint32 sum = nonce;
        for (qsizetype i = pageSize - 200; i > 0; i -= 200)
            sum += uchar(page[i]);
        big(records, sum);
        ++count;
    }
    QByteArray journal = QByteArray::fromHex("d9d505f920a163d7");
    big(journal, count);
    big(journal, nonce);
    big(journal, quint32(before.size() / pageSize));
    big(journal, 512);
    big(journal, quint32(pageSize));
    journal.resize(512, '\0');
    return journal + records;
}
