#pragma once

#include "platform/text/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

using SqlParams = QList<Value>;

/// The rows a SELECT produced: column names as the statement named them and the
/// values as SQLite stored them (integers as Long, floating point as Real, text as
/// Text, null as Null, blobs as Blob).
struct SqlResult {
    QStringList columns;
    std::vector<std::vector<Value>> rows;
};

/// The single database connection of a run, with the runtime's transaction contract:
/// automatic commit off (a transaction opens before the first statement after
/// connect, commit or rollback); every call sets SQLCode to 0 (success), 100 (no row)
/// or -1 (error, also "more than one row" for a singleton select), SQLErrText to the
/// database's message and SQLNRows to the rows the statement touched or returned.
/// Every statement is prepared with bound parameters ("?" placeholders); values are
/// never spliced into SQL text.
class Transaction {
public:
    Transaction() = default;
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Connection properties, as the runtime's transaction object has them.
    QString DBMS;
    QString DBParm;
    bool AutoCommit = false;

    // Outcome of the last call.
    long SQLCode = 0;
    long SQLDBCode = 0;
    long SQLNRows = 0;
    QString SQLErrText;

    /// Opens the database file named by DATASOURCE='…' in DBParm. A missing or
    /// unreadable file, or one that is no database, fails (SQLCode -1) and no file
    /// is created; SQLErrText then says why without naming the file, in SQLite's
    /// words with SQLDBCode set when SQLite refused it. Returns SQLCode.
    long Connect();
    /// Commits the open transaction, as the runtime does, then closes the file.
    long Disconnect();
    bool isConnected() const { return m_db != nullptr; }

    long Commit();
    long Rollback();

    /// INSERT, UPDATE, DELETE (or any statement) with bound parameters.
    long Execute(const QString& sql, const SqlParams& params = {});

    /// Singleton select: exactly one row gives 0 and fills `into` with its values;
    /// no row gives 100, several rows or an error -1; on 100 and -1 `into` is
    /// left as it was.
    long SelectInto(const QString& sql, const SqlParams& params, std::vector<Value>& into);

    /// Singleton select into typed host variables (QString, std::int64_t, int,
    /// long, double, QDateTime, Value); each target keeps its value unless 0.
    template <typename... T> long SelectInto(const QString& sql, const SqlParams& params, T&... targets) {
        std::vector<Value> row;
        if (SelectInto(sql, params, row) == 0) {
            // A select list shorter than the targets is an error, not a read past the row.
            if (row.size() < sizeof...(T))
                return fail(QStringLiteral("The select list has %1 columns for %2 targets.")
                                .arg(row.size())
                                .arg(sizeof...(T)));
            std::size_t i = 0;
            (assignHost(targets, row[i++]), ...);
        }
        return SQLCode;
    }

    /// All rows of a SELECT. Returns SQLCode (0 even when no row was found;
    /// SQLNRows holds the row count).
    long Select(const QString& sql, const SqlParams& params, SqlResult& out);

    /// The ID that the last INSERT into a table with a generated key received.
    std::int64_t LastInsertId() const;

    /// The underlying SQLite handle, for the backup API and function registration.
    sqlite3* handle() const { return m_db; }

    /// The file the connection opened (empty when not connected).
    QString fileName() const { return m_fileName; }

    /// Reads DATASOURCE='…' out of a DBParm text; Windows separators become '/'.
    static QString dataSourceOf(const QString& dbparm);

private:
    friend class SqlCursor;
    static void assignHost(Value& t, const Value& v) { t = v; }
    static void assignHost(QString& t, const Value& v) { t = v.toText(); }
    static void assignHost(std::int64_t& t, const Value& v) { t = v.toLong(); }
    // int, long and the other whole-number hosts (long is std::int64_t on this
    // platform, so separate overloads for both would clash).
    template <typename I>
    requires std::is_integral_v<I>
    static void assignHost(I& t, const Value& v) { t = static_cast<I>(v.toLong()); }
    static void assignHost(double& t, const Value& v) { t = v.toReal(); }
    static void assignHost(QDateTime& t, const Value& v) { t = v.toDateTime(); }

    bool ensureTransaction();
    /// A statement ready to step, with `params` bound. Statements are kept by
    /// their text and reused (reset and bound afresh) unless `reuse` is false or
    /// the kept one is still stepping (an open cursor's). `kept` (when given)
    /// tells whether the answer is the statement kept for `sql`.
    sqlite3_stmt* prepare(const QString& sql, const SqlParams& params, bool reuse, bool* kept = nullptr);
    /// Ends a use of `stmt`: a kept statement is reset, any other finalized.
    void release(sqlite3_stmt* stmt, bool kept);
    /// Finalizes every kept statement (before the connection closes).
    void finalizeStatements();
    /// Ends the open transaction with `statement` ("COMMIT" or "ROLLBACK"); a
    /// connection with no open transaction succeeds as it is.
    long endTransaction(const char* statement);
    void setError(long code);
    void setOk(long code, long rows);
    /// Sets SQLCode -1 with our own message (no database error behind it).
    long fail(const QString& text);

    sqlite3* m_db = nullptr;
    bool m_inTransaction = false;
    std::unordered_map<QString, sqlite3_stmt*> m_statements;
    QString m_fileName;
};

/// An embedded-SQL cursor on one transaction: Open, then Fetch until it answers 100,
/// then Close. Each call sets the transaction's SQLCode too.
class SqlCursor {
public:
    SqlCursor(Transaction& trans, QString sql, SqlParams params = {});
    ~SqlCursor();
    SqlCursor(const SqlCursor&) = delete;
    SqlCursor& operator=(const SqlCursor&) = delete;

    long Open();
    /// 0 with the next row in `row`, 100 after the last row, -1 on error.
    long Fetch(std::vector<Value>& row);
    /// Fetch for readers that take the columns themselves (a DataWindow retrieve
    /// reads straight into its rows): 0 with the next row readable through
    /// statement(), 100 after the last row, -1 on error.
    long Step();
    /// The open statement (nullptr before Open and after Close).
    sqlite3_stmt* statement() const { return m_stmt; }
    long Close();

private:
    Transaction& m_trans;
    QString m_sql;
    SqlParams m_params;
    sqlite3_stmt* m_stmt = nullptr;
};
