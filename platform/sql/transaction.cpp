/*
 * Runs SQL on one SQLite connection per Transaction and reports each outcome through SQLCode,
 * SQLDBCode, SQLNRows and SQLErrText: 0 for success, 100 when a query found no more rows, -1 for
 * failure. Connect opens the file that DATASOURCE in DBParm names and sets the connection up. Each
 * statement call goes through prepare, which opens a transaction when AutoCommit is off, reuses
 * statements kept by their text and binds the parameters. release then resets or finalizes the
 * statement. SqlCursor steps a statement of its own, one row at a time.
 */
#include "platform/sql/transaction.h"

#include "platform/sql/sql_functions.h"
#include "platform/text/runtime.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

namespace {

// How long a statement waits for a lock held by another connection before it fails.
constexpr int kBusyTimeoutMs = 5000;

// Splits "KEY='value',KEY2=value2" into pairs; commas inside quotes belong to the value.
QList<std::pair<QString, QString>> parseParameterText(const QString& text) {
    QList<std::pair<QString, QString>> pairs;
    // Example: "DATASOURCE='d:\a,b.db';X=1" gives (DATASOURCE, d:\a,b.db) and (X, 1). A key
    // without '=' gets an empty value, and an unclosed quote takes the rest of the text.
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n) {
        // Blanks, commas and semicolons between pairs are skipped, so ",,a=1;" yields the single
        // pair (a, 1).
        while (i < n && (text[i].isSpace() || text[i] == u',' || text[i] == u';'))
            ++i;
        const int keyStart = i;
        while (i < n && text[i] != u'=' && text[i] != u',' && text[i] != u';')
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).trimmed();
        QString value;
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && text[i].isSpace())
                ++i;
            if (i < n && (text[i] == u'\'' || text[i] == u'"')) {
                const QChar quote = text[i++];
                const int valueStart = i;
                while (i < n && text[i] != quote)
                    ++i;
                value = text.mid(valueStart, i - valueStart);
                if (i < n)
                    ++i;
            } else {
                const int valueStart = i;
                while (i < n && text[i] != u',' && text[i] != u';')
                    ++i;
                value = text.mid(valueStart, i - valueStart).trimmed();
            }
        }
        // An empty key, as in "=x", is dropped together with its value.
        if (!key.isEmpty())
            pairs.append({key, value});
    }
    return pairs;
}

Value columnValue(sqlite3_stmt* stmt, int col) {
    // Each SQLite storage class maps to one Value type; NULL, and any class not listed, gives an
    // empty Value.
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return Value(QString::fromUtf8(text, sqlite3_column_bytes(stmt, col)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        return Value(QByteArray(data, sqlite3_column_bytes(stmt, col)));
    }
    default:
        return Value();
    }
}

std::vector<Value> rowValues(sqlite3_stmt* stmt) {
    const int count = sqlite3_column_count(stmt);
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(count));
    for (int col = 0; col < count; ++col)
        row.push_back(columnValue(stmt, col));
    return row;
}

int bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
    switch (v.type()) {
    case Value::Type::Null:
        return sqlite3_bind_null(stmt, index);
    case Value::Type::Long:
        return sqlite3_bind_int64(stmt, index, v.toLong());
    case Value::Type::Real:
        return sqlite3_bind_double(stmt, index, v.toReal());
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because each buffer here is a
    // local that dies when this function returns.
    case Value::Type::Text: {
        const QByteArray utf8 = v.toText().toUtf8();
        return sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                                 SQLITE_TRANSIENT);
    }
    case Value::Type::DateTime: {
        const QDateTime dt = v.toDateTime();
        // An invalid date-time is stored as NULL; a valid one is stored as the runtime's canonical
        // text.
        if (!dt.isValid())
            return sqlite3_bind_null(stmt, index);
        const QByteArray utf8 = rt::canonicalDateTime(dt).toUtf8();
        return sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                                 SQLITE_TRANSIENT);
    }
    case Value::Type::Blob: {
        const QByteArray data = v.toBlob();
        return sqlite3_bind_blob(stmt, index, data.constData(), static_cast<int>(data.size()),
                                 SQLITE_TRANSIENT);
    }
    }
    return SQLITE_MISUSE;
}

// How many statement texts a connection keeps prepared. The program's
// statements are fixed texts with bound values, so few are ever kept; the
// limit only guards against a caller that builds many different texts.
constexpr std::size_t kKeptStatements = 128;

} // namespace

Transaction::~Transaction() {
    // Kept statements are finalized before the close; with statements still open, sqlite3_close_v2
    // only closes the connection once they are gone.
    finalizeStatements();
    if (m_db)
        sqlite3_close_v2(m_db);
}

QString Transaction::dataSourceOf(const QString& dbparm) {
    for (const auto& [key, value] : parseParameterText(dbparm)) {
        // Spaces inside the key are ignored and case does not matter, so "Data Source" matches
        // too. The first match wins, and backslashes in its value become slashes.
        const QString compact = QString(key).remove(u' ');
        if (compact.compare(QLatin1String("DATASOURCE"), Qt::CaseInsensitive) == 0)
            return QString(value).replace(u'\\', u'/');
    }
    return {};
}

long Transaction::Connect() {
    if (m_db)
        return fail(QStringLiteral("已经连接了数据文件 %1").arg(m_fileName));

    const QString path = dataSourceOf(DBParm);
    if (path.isEmpty())
        return fail(QStringLiteral("连接参数中没有指定数据文件（DATASOURCE）"));
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("文件不存在"));
    if (!info.isFile())
        return fail(QStringLiteral("不是普通文件"));
    if (!info.isReadable())
        return fail(QStringLiteral("文件不能读取"));
    // SQLite would take a zero-length file for an empty database; the data file
    // always holds the delivered tables, so an empty one is a broken file.
    if (info.size() == 0)
        return fail(QStringLiteral("文件是空的，不是数据库"));

    sqlite3* db = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    // A connection is used by one thread at a time: SQLite's per-connection mutex,
    // taken on every step and column read, would only cost time.
    const int rc =
        sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString text =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const long code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        fail(text);
        // fail clears SQLDBCode, so SQLite's code is set after it.
        SQLDBCode = code;
        return SQLCode;
    }
    // From here on SQLite gives extended codes, so SQLDBCode can tell a read error from a write
    // error; failureReason reduces them to the primary code.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // Reading the schema proves the file is a database (a wrapped or foreign file
    // fails here); the pragmas keep the data in the file alone, with no links enforced.
    // The page cache may grow to 64 MiB (SQLite's default is 2 MiB): lists read whole
    // tables, and a file that fits stays in memory between reads instead of being read
    // again page by page.
    static const char* const kSetup[] = {
        "SELECT count(*) FROM sqlite_master",
        "PRAGMA journal_mode=DELETE",
        "PRAGMA foreign_keys=OFF",
        "PRAGMA cache_size=-65536",
    };
    // On any setup failure the half set-up handle is closed, so m_db stays null and Connect may be
    // called again.
    for (const char* sql : kSetup) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
            const long code = sqlite3_extended_errcode(db);
            sqlite3_free(message);
            sqlite3_close_v2(db);
            fail(text);
            SQLDBCode = code;
            return SQLCode;
        }
    }
    if (!registerSqlFunctions(db)) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        const long code = sqlite3_extended_errcode(db);
        sqlite3_close_v2(db);
        fail(text);
        SQLDBCode = code;
        return SQLCode;
    }

    m_db = db;
    m_fileName = path;
    m_inTransaction = false;
    setOk(0, 0);
    return SQLCode;
}

long Transaction::Disconnect() {
    if (!m_db)
        return fail(QStringLiteral("没有连接数据文件"));
    // The runtime commits the open transaction when it disconnects.
    long result = 0;
    QString error;
    long dbCode = 0;
    // sqlite3_get_autocommit is false exactly while a transaction is open.
    if (!sqlite3_get_autocommit(m_db)) {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            result = -1;
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
            dbCode = sqlite3_extended_errcode(m_db);
            // A failed COMMIT leaves the transaction open. Rolling it back before closing drops
            // its changes, and the COMMIT's error is what the caller sees.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    // The connection is closed whether or not the commit worked, so a failed Disconnect still
    // disconnects and only reports the error afterwards.
    finalizeStatements();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_inTransaction = false;
    m_fileName.clear();
    if (result != 0) {
        fail(error);
        SQLDBCode = dbCode;
        return SQLCode;
    }
    setOk(0, 0);
    return SQLCode;
}

long Transaction::Commit() {
    return endTransaction("COMMIT");
}

long Transaction::Rollback() {
    return endTransaction("ROLLBACK");
}

long Transaction::endTransaction(const char* statement) {
    if (!m_db)
        return fail(QStringLiteral("没有连接数据文件"));
    // With no transaction open there is nothing to end, and the call succeeds. m_inTransaction is
    // read back from SQLite, because a failed statement can leave the transaction open.
    if (!sqlite3_get_autocommit(m_db) &&
        sqlite3_exec(m_db, statement, nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(-1);
        return SQLCode;
    }
    m_inTransaction = !sqlite3_get_autocommit(m_db);
    setOk(0, 0);
    return SQLCode;
}

bool Transaction::ensureTransaction() {
    if (!m_db) {
        fail(QStringLiteral("没有连接数据文件"));
        return false;
    }
    // SQLite may have ended the transaction itself (it rolls back on some I/O
    // errors), so ask it rather than trusting our own flag.
    if (!AutoCommit && sqlite3_get_autocommit(m_db)) {
        if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            setError(-1);
            return false;
        }
    }
    m_inTransaction = !sqlite3_get_autocommit(m_db);
    return true;
}

sqlite3_stmt* Transaction::prepare(const QString& sql, const SqlParams& params, bool reuse, bool* kept) {
    if (!ensureTransaction())
        return nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool isKept = false;
    if (reuse) {
        const auto found = m_statements.find(sql);
        // A kept statement that is still being stepped is not taken over. A fresh one is prepared
        // instead, and because its text is already kept, release finalizes it.
        if (found != m_statements.end() && !sqlite3_stmt_busy(found->second)) {
            stmt = found->second;
            isKept = true;
        }
    }
    if (!stmt) {
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail) !=
            SQLITE_OK) {
            setError(-1);
            return nullptr;
        }
        if (!stmt) {
            fail(QStringLiteral("SQL 语句是空的"));
            return nullptr;
        }
        // One call runs one statement: text after it (other than blanks and comments)
        // is refused rather than silently ignored.
        const char* end = utf8.constData() + utf8.size();
        // Example: "SELECT 1; -- note" prepares nothing from its tail and passes, while "SELECT 1;
        // SELECT 2" prepares a second statement and is refused. A tail that fails to prepare is
        // refused too.
        while (tail && tail < end) {
            sqlite3_stmt* next = nullptr;
            const char* nextTail = nullptr;
            const int rc = sqlite3_prepare_v2(m_db, tail, static_cast<int>(end - tail), &next, &nextTail);
            if (rc != SQLITE_OK || next) {
                sqlite3_finalize(next);
                sqlite3_finalize(stmt);
                fail(QStringLiteral("一次只能执行一条 SQL 语句"));
                return nullptr;
            }
            // A tail that makes no progress would loop forever, so the scan stops there.
            if (nextTail == tail)
                break;
            tail = nextTail;
        }
        if (reuse && !m_statements.contains(sql)) {
            // At the limit every kept statement is finalized at once, and the cache starts over
            // with this one.
            if (m_statements.size() >= kKeptStatements)
                finalizeStatements();
            m_statements.emplace(sql, stmt);
            isKept = true;
        }
    }
    const int expected = sqlite3_bind_parameter_count(stmt);
    // sqlite3_bind_parameter_count gives the largest parameter index, so params holds one value
    // per index, bound in order to ?1, ?2 and on.
    if (expected != params.size()) {
        release(stmt, isKept);
        fail(QStringLiteral("The statement takes %1 parameters but %2 were given.")
                 .arg(expected)
                 .arg(params.size()));
        return nullptr;
    }
    for (int i = 0; i < expected; ++i) {
        if (bindValue(stmt, i + 1, params[i]) != SQLITE_OK) {
            setError(-1);
            release(stmt, isKept);
            return nullptr;
        }
    }
    // Tells the caller whether release must reset the statement (kept) or finalize it.
    if (kept)
        *kept = isKept;
    return stmt;
}

// A kept statement is reset and its bindings cleared, so the next prepare of the same text starts
// from a fresh state; any other statement is finalized.
void Transaction::release(sqlite3_stmt* stmt, bool kept) {
    if (kept) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return;
    }
    sqlite3_finalize(stmt);
}

void Transaction::finalizeStatements() {
    for (const auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    m_statements.clear();
}

long Transaction::Execute(const QString& sql, const SqlParams& params) {
    bool kept = false;
    sqlite3_stmt* stmt = prepare(sql, params, true, &kept);
    if (!stmt)
        return SQLCode;
    // The guard releases the statement on every return path, after the result fields are set.
    const auto guard = qScopeGuard([&] { release(stmt, kept); });
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
    long rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        ++rows;
    if (rc != SQLITE_DONE) {
        setError(-1);
        return SQLCode;
    }
    // For a statement without result columns, SQLNRows is the number of rows changed, from the
    // connection's total before and after: an UPDATE of 3 rows gives 3. For a query it is the
    // number of rows stepped.
    if (sqlite3_column_count(stmt) == 0)
        rows = static_cast<long>(sqlite3_total_changes64(m_db) - changesBefore);
    setOk(0, rows);
    return SQLCode;
}

long Transaction::SelectInto(const QString& sql, const SqlParams& params, std::vector<Value>& into) {
    bool kept = false;
    sqlite3_stmt* stmt = prepare(sql, params, true, &kept);
    if (!stmt)
        return SQLCode;
    const auto guard = qScopeGuard([&] { release(stmt, kept); });
    int rc = sqlite3_step(stmt);
    // No row gives code 100 and leaves `into` as it was.
    if (rc == SQLITE_DONE) {
        setOk(100, 0);
        return SQLCode;
    }
    if (rc != SQLITE_ROW) {
        setError(-1);
        return SQLCode;
    }
    std::vector<Value> row = rowValues(stmt);
    // A second step makes sure the query gave exactly one row. With more than one, `into` is left
    // as it was and the call fails.
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return fail(QStringLiteral("查询返回了多于一行的结果"));
    if (rc != SQLITE_DONE) {
        setError(-1);
        return SQLCode;
    }
    into = std::move(row);
    setOk(0, 1);
    return SQLCode;
}

long Transaction::Select(const QString& sql, const SqlParams& params, SqlResult& out) {
    bool kept = false;
    sqlite3_stmt* stmt = prepare(sql, params, true, &kept);
    if (!stmt)
        return SQLCode;
    const auto guard = qScopeGuard([&] { release(stmt, kept); });
    // Rows are gathered in a local result, so `out` is replaced only when the whole query
    // succeeded.
    SqlResult result;
    const int count = sqlite3_column_count(stmt);
    for (int col = 0; col < count; ++col)
        result.columns.append(QString::fromUtf8(sqlite3_column_name(stmt, col)));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        result.rows.push_back(rowValues(stmt));
    if (rc != SQLITE_DONE) {
        setError(-1);
        return SQLCode;
    }
    const long rows = static_cast<long>(result.rows.size());
    out = std::move(result);
    setOk(0, rows);
    return SQLCode;
}

std::int64_t Transaction::LastInsertId() const {
    // Without a connection this gives 0; otherwise it gives the rowid of the connection's last
    // successful insert.
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Reads SQLite's code and message from the connection, so it must come straight after the failing
// call, before another call on the connection replaces them.
void Transaction::setError(long code) {
    SQLCode = code;
    SQLNRows = 0;
    if (m_db) {
        SQLDBCode = sqlite3_extended_errcode(m_db);
        SQLErrText = QString::fromUtf8(sqlite3_errmsg(m_db));
    } else {
        SQLDBCode = 0;
        SQLErrText = QStringLiteral("没有连接数据文件");
    }
}

void Transaction::setOk(long code, long rows) {
    SQLCode = code;
    SQLDBCode = 0;
    SQLNRows = rows;
    SQLErrText.clear();
}

// For the program's own failures: SQLDBCode 0 marks the text as not SQLite's, and failureText then
// shows it as it stands.
long Transaction::fail(const QString& text) {
    SQLCode = -1;
    SQLDBCode = 0;
    SQLNRows = 0;
    SQLErrText = text;
    return SQLCode;
}

// ---------------------------------------------------------------------------

SqlCursor::SqlCursor(Transaction& trans, QString sql, SqlParams params)
    : m_trans(trans), m_sql(std::move(sql)), m_params(std::move(params)) {}

SqlCursor::~SqlCursor() {
    // sqlite3_finalize accepts null, so a cursor that was never opened, or is already closed,
    // needs no check here.
    sqlite3_finalize(m_stmt);
}

long SqlCursor::Open() {
    if (m_stmt)
        return m_trans.fail(QStringLiteral("游标已经打开"));
    // reuse is false, so the cursor owns its statement and no other call resets it between
    // fetches. prepare also opens a transaction when AutoCommit is off.
    m_stmt = m_trans.prepare(m_sql, m_params, false);
    if (!m_stmt)
        return m_trans.SQLCode;
    m_trans.setOk(0, 0);
    return m_trans.SQLCode;
}

long SqlCursor::Fetch(std::vector<Value>& row) {
    // row is filled only when Step found a row (code 0). At the end (100) or on failure it keeps
    // its old contents.
    if (Step() == 0)
        row = rowValues(m_stmt);
    return m_trans.SQLCode;
}

long SqlCursor::Step() {
    if (!m_stmt)
        return m_trans.fail(QStringLiteral("游标没有打开"));
    // A Transaction that reports no connection refuses the step, and the cursor's statement is
    // left as it is.
    if (!m_trans.isConnected())
        return m_trans.fail(QStringLiteral("没有连接数据文件"));
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_trans.setOk(0, 1);
    } else if (rc == SQLITE_DONE) {
        m_trans.setOk(100, 0);
    } else {
        m_trans.setError(-1);
    }
    return m_trans.SQLCode;
}

long SqlCursor::Close() {
    if (!m_stmt)
        return m_trans.fail(QStringLiteral("游标没有打开"));
    // Finalizing and clearing m_stmt lets the same cursor be opened again with Open.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_trans.setOk(0, 0);
    return m_trans.SQLCode;
}
