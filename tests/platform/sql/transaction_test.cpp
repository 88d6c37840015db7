/*
 * Tests Transaction against the temporary SQLite file that SqlTestFile builds for each test, which
 * holds two rows: pen with ID 1 and ink with ID 2. The tests cover reading the data source from
 * the parameter text, connecting and refusing files that are not databases, and singleton and
 * multi-row selects with their SQLCode, SQLNRows and SQLErrText results. They also cover when
 * transactions open and close, binding each Value type, the Format SQL function checked against
 * rt::String, and running one statement text many times. Calls return 0 on success, 100 when a
 * singleton select finds no row, and -1 on any error.
 */
#include "platform/sql/transaction.h"
#include "platform/text/runtime.h"
#include "tests/platform/sql/sql_test_file.h"

#include <QFile>

using TransactionTest = SqlTestFile;

// dataSourceOf is static, so it needs no file. The key is found whatever its case and with blanks
// around '=' and ','. Backslashes become slashes, a comma inside quotes stays in the path, and
// single, double or no quotes all work. Text without DATASOURCE, or empty text, gives an empty
// path.
TEST(TransactionParameters, DataSourceIsReadFromParameterText) {
    struct Case {
        const char* dbparm;
        const char* path;
    };
    const Case cases[] = {
        {"PROVIDER='Microsoft.Jet.OLEDB.4.0',DATASOURCE='C:\\shop\\dat\\korvane.wdf'",
         "C:/shop/dat/korvane.wdf"},
        {"PROVIDER='Microsoft.Jet.OLEDB.4.0',DATASOURCE='/tmp/a,b.wdf'", "/tmp/a,b.wdf"},
        {"datasource = '/tmp/x.wdf' , PROVIDER='p'", "/tmp/x.wdf"},
        {"DATASOURCE=/tmp/plain.wdf", "/tmp/plain.wdf"},
        {"DATASOURCE=\"/tmp/quoted.wdf\"", "/tmp/quoted.wdf"},
        {"PROVIDER='Microsoft.Jet.OLEDB.4.0'", ""},
        {"", ""},
    };
    // The parameter text is streamed on failure so the failing case is named.
    for (const Case& c : cases)
        EXPECT_EQ(Transaction::dataSourceOf(QString::fromUtf8(c.dbparm)), QString::fromUtf8(c.path))
            << c.dbparm;
}

// Every slash in the path becomes a backslash, and fileName() must still equal m_path, so Connect
// turns the path back into slash form. DBMS is left unset here, unlike in the fixture's connect
// helper, and Connect still succeeds.
TEST_F(TransactionTest, ConnectOpensFileWithBackslashPath) {
    Transaction t;
    t.DBParm = dbparm(QString(m_path).replace(u'/', u'\\'));
    ASSERT_EQ(t.Connect(), 0) << t.SQLErrText.toStdString();
    EXPECT_TRUE(t.isConnected());
    EXPECT_EQ(t.fileName(), m_path);
    EXPECT_EQ(t.Disconnect(), 0);
    EXPECT_FALSE(t.isConnected());
}

// Each file fails in a different way: it is absent, 4096 bytes of text, zero bytes, a real
// database behind filler bytes, the temporary directory itself, or there is no DATASOURCE at all.
TEST_F(TransactionTest, ConnectFailsOnFilesThatAreNoDatabase) {
    const QString missing = m_dir.filePath(QStringLiteral("missing.wdf"));
    const QString text = m_dir.filePath(QStringLiteral("text.wdf"));
    const QString empty = m_dir.filePath(QStringLiteral("empty.wdf"));
    const QString wrapped = m_dir.filePath(QStringLiteral("wrapped.wdf"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        // A database with filler bytes in front of it is no database.
        QFile src(m_path);
        ASSERT_TRUE(src.open(QIODevice::ReadOnly));
        QFile f(wrapped);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The filler moves the SQLite header away from the start of the file, so SQLite itself
        // refuses the file.
        f.write(QByteArray(12034, '\x5a') + src.readAll());
    }
    struct Case {
        QString path;
        const char* expected; // part of SQLErrText
    };
    // SQLErrText must equal the expected text exactly. Only the two messages that begin with
    // "file" come from SQLite, and the loop uses that prefix to know which cases keep an
    // SQLDBCode.
    const Case cases[] = {
        {missing, "文件不存在"},           {text, "file is not a database"},
        {empty, "文件是空的，不是数据库"}, {wrapped, "file is not a database"},
        {m_dir.path(), "不是普通文件"},    {QString(), "连接参数中没有指定数据文件（DATASOURCE）"},
    };
    for (const Case& c : cases) {
        Transaction t;
        // An empty path selects parameter text that names a provider but has no DATASOURCE key.
        t.DBParm = c.path.isEmpty() ? QStringLiteral("PROVIDER='Microsoft.Jet.OLEDB.4.0'") : dbparm(c.path);
        EXPECT_EQ(t.Connect(), -1) << c.path.toStdString();
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_EQ(t.SQLErrText, QString::fromUtf8(c.expected));
        // SQLite's own refusal keeps its code, for the window to say it.
        EXPECT_EQ(t.SQLDBCode != 0, QByteArray(c.expected).startsWith("file")) << c.expected;
        EXPECT_FALSE(t.isConnected());
    }
    // These checks show that a failed Connect writes nothing: the missing file is not created and
    // the empty file stays at zero bytes.
    EXPECT_FALSE(QFile::exists(missing)) << "a failed connect must not create the file";
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

// A separate raw connection first puts the file in WAL mode. After Connect, the journal mode must
// read back as "delete" and foreign key enforcement as 0.
TEST_F(TransactionTest, ConnectSetsJournalAndForeignKeys) {
    {
        // A file left in WAL mode comes back to a rollback journal.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(m_path).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    Transaction t;
    connect(t);
    std::vector<Value> row;
    ASSERT_EQ(t.SelectInto(QStringLiteral("PRAGMA journal_mode"), {}, row), 0) << t.SQLErrText.toStdString();
    EXPECT_EQ(row.at(0).toText(), QStringLiteral("delete"));
    ASSERT_EQ(t.SelectInto(QStringLiteral("PRAGMA foreign_keys"), {}, row), 0);
    EXPECT_EQ(row.at(0).toLong(), 0);
}

// A Transaction that has never connected refuses every call with -1, sets an error text and leaves
// the target untouched. LastInsertId gives 0 instead of failing.
TEST_F(TransactionTest, StatementsBeforeConnectFail) {
    Transaction t;
    QString name = QStringLiteral("kept");
    EXPECT_EQ(t.Execute(QStringLiteral("DELETE FROM Item")), -1);
    EXPECT_EQ(t.SelectInto(QStringLiteral("SELECT Name FROM Item"), {}, name), -1);
    EXPECT_FALSE(t.SQLErrText.isEmpty());
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_EQ(t.Commit(), -1);
    EXPECT_EQ(t.Rollback(), -1);
    EXPECT_EQ(t.Disconnect(), -1);
    EXPECT_EQ(t.LastInsertId(), 0);
}

// Only the one-row case returns 0 and fills both targets. No row gives 100. Several rows, a
// missing table, and fewer columns than targets each give -1. In every case except the one-row
// case, SQLNRows is 0 and the targets keep their start values.
TEST_F(TransactionTest, SingletonSelectTargetsChangeOnlyOnOneRow) {
    Transaction t;
    connect(t);
    struct Case {
        const char* sql;
        long code;
        long rows;
        const char* name; // the target afterwards
    };
    const Case cases[] = {
        {"SELECT Name, Qty FROM Item WHERE ID = 99", 100, 0, "start"},
        {"SELECT Name, Qty FROM Item WHERE ID = 1", 0, 1, "pen"},
        {"SELECT Name, Qty FROM Item", -1, 0, "start"},
        {"SELECT Name, Qty FROM NoSuchTable", -1, 0, "start"},
        {"SELECT Name FROM Item WHERE ID = 1", -1, 0, "start"}, // two targets, one column
    };
    for (const Case& c : cases) {
        QString name = QStringLiteral("start");
        double qty = -7;
        EXPECT_EQ(t.SelectInto(QString::fromUtf8(c.sql), {}, name, qty), c.code) << c.sql;
        EXPECT_EQ(t.SQLCode, c.code);
        EXPECT_EQ(t.SQLNRows, c.rows) << c.sql;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.sql;
        EXPECT_EQ(qty, c.code == 0 ? 2.0 : -7.0) << c.sql;
        // SQLErrText stays empty for both 0 and 100, so finding no row is not reported as an
        // error.
        EXPECT_EQ(t.SQLErrText.isEmpty(), c.code != -1) << c.sql;
    }
}

// The many-rows message is Transaction's own text, compared whole. The missing-table and CHECK
// messages come from SQLite. A placeholder with no value, text holding two statements, and text
// that is only blanks are each refused with -1.
TEST_F(TransactionTest, ErrorTextsNameTheCause) {
    Transaction t;
    connect(t);
    QString name;
    t.SelectInto(QStringLiteral("SELECT Name FROM Item"), {}, name);
    EXPECT_EQ(t.SQLErrText, QStringLiteral("查询返回了多于一行的结果"));
    t.SelectInto(QStringLiteral("SELECT Name FROM NoSuchTable"), {}, name);
    EXPECT_EQ(t.SQLErrText, QStringLiteral("no such table: NoSuchTable"));
    // Thirty-one characters is one more than the CHECK(length(Name) <= 30) limit in the fixture's
    // table.
    EXPECT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES(?)"), {QString(31, u'x')}), -1);
    EXPECT_TRUE(t.SQLErrText.contains(QLatin1String("CHECK constraint failed")))
        << t.SQLErrText.toStdString();
    EXPECT_NE(t.SQLDBCode, 0);
    // The empty value list leaves the placeholder without a value, so the error text mentions
    // parameters.
    EXPECT_EQ(t.Execute(QStringLiteral("DELETE FROM Item WHERE ID = ?"), {}), -1);
    EXPECT_TRUE(t.SQLErrText.contains(QLatin1String("parameters"))) << t.SQLErrText.toStdString();
    EXPECT_EQ(t.Execute(QStringLiteral("DELETE FROM Item; DELETE FROM Item")), -1);
    EXPECT_EQ(t.Execute(QStringLiteral("   ")), -1);
    // None of the refused statements touched the table; a trailing ';' and comment are fine.
    long n = 0;
    EXPECT_EQ(t.SelectInto(QStringLiteral("SELECT count(*) FROM Item; -- all"), {}, n), 0);
    EXPECT_EQ(n, 2);
}

// SQLNRows counts the rows Execute changed (2 for the UPDATE, 0 when nothing matches) and the rows
// Select returned. SqlResult holds the column names and the rows in order. An empty Select still
// returns 0, not 100.
TEST_F(TransactionTest, RowsTouchedAreCounted) {
    Transaction t;
    connect(t);
    EXPECT_EQ(t.Execute(QStringLiteral("UPDATE Item SET Qty = Qty + 1")), 0);
    EXPECT_EQ(t.SQLNRows, 2);
    EXPECT_EQ(t.Execute(QStringLiteral("DELETE FROM Item WHERE ID = ?"), {99}), 0);
    EXPECT_EQ(t.SQLNRows, 0);
    SqlResult result;
    EXPECT_EQ(t.Select(QStringLiteral("SELECT ID, Name FROM Item WHERE ID > ? ORDER BY ID"), {0}, result), 0);
    EXPECT_EQ(t.SQLNRows, 2);
    EXPECT_EQ(result.columns, QStringList({QStringLiteral("ID"), QStringLiteral("Name")}));
    ASSERT_EQ(result.rows.size(), 2u);
    // ORDER BY ID puts ink (ID 2) second, and column 1 is Name.
    EXPECT_EQ(result.rows[1][1].toText(), QStringLiteral("ink"));
    EXPECT_EQ(t.Select(QStringLiteral("SELECT ID FROM Item WHERE ID > 99"), {}, result), 0);
    EXPECT_EQ(t.SQLNRows, 0);
    EXPECT_TRUE(result.rows.empty());
}

// handle() exposes the sqlite3 connection, and sqlite3_get_autocommit is true when no transaction
// is open. A transaction opens at the first statement, ends at Commit, and opens again at the next
// statement.
TEST_F(TransactionTest, TransactionOpensBeforeFirstStatement) {
    Transaction t;
    connect(t);
    EXPECT_TRUE(sqlite3_get_autocommit(t.handle())) << "connect alone opens no transaction";
    ASSERT_EQ(t.Execute(QStringLiteral("DELETE FROM Item WHERE ID = 1")), 0);
    EXPECT_FALSE(sqlite3_get_autocommit(t.handle()));
    // committedCount reads through a second Transaction, so it sees only committed rows. It still
    // gives 2 here because the delete is not yet committed.
    EXPECT_EQ(committedCount(), 2) << "nothing is visible before commit";
    ASSERT_EQ(t.Commit(), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(t.handle()));
    EXPECT_EQ(committedCount(), 1);
    ASSERT_EQ(t.Execute(QStringLiteral("DELETE FROM Item")), 0);
    EXPECT_FALSE(sqlite3_get_autocommit(t.handle())) << "a new transaction opens after commit";
}

// The inner block rolls back, commits, and then leaves one insert for Disconnect. A second
// connection then reads the file to see which rows persisted.
TEST_F(TransactionTest, RollbackUndoesAndCommitPersists) {
    {
        Transaction t;
        connect(t);
        ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES(?)"), {QStringLiteral("lost")}), 0);
        ASSERT_EQ(t.Execute(QStringLiteral("DELETE FROM Item WHERE ID = 1")), 0);
        ASSERT_EQ(t.Rollback(), 0);
        long n = 0;
        ASSERT_EQ(
            t.SelectInto(QStringLiteral("SELECT count(*) FROM Item WHERE Name IN ('pen', 'ink')"), {}, n), 0);
        // Rollback brought back the deleted pen row.
        EXPECT_EQ(n, 2);
        ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES(?)"), {QStringLiteral("kept")}), 0);
        ASSERT_EQ(t.Commit(), 0);
        ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES(?)"), {QStringLiteral("at close")}),
                  0);
        ASSERT_EQ(t.Disconnect(), 0) << "disconnect commits, as the runtime does";
    }
    Transaction again;
    connect(again);
    SqlResult result;
    ASSERT_EQ(again.Select(QStringLiteral("SELECT Name FROM Item ORDER BY ID"), {}, result), 0);
    QStringList names;
    for (const auto& row : result.rows)
        names << row[0].toText();
    // "lost" is gone and "at close" is present, so Disconnect committed the open transaction. No
    // -journal or -wal file is left beside the database.
    EXPECT_EQ(names, QStringList({"pen", "ink", "kept", "at close"}));
    EXPECT_FALSE(QFile::exists(m_path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(m_path + QStringLiteral("-wal")));
}

// The duplicate ID 1 fails, but the transaction is not rolled back. The earlier insert stays
// visible, so the count is 3, until the caller's Rollback brings the count back to 2.
TEST_F(TransactionTest, FailedStatementLeavesEarlierWorkForCallerToRollBack) {
    Transaction t;
    connect(t);
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES(?)"), {QStringLiteral("first")}), 0);
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(ID, Name) VALUES(1, 'dup')")), -1);
    long n = 0;
    ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT count(*) FROM Item"), {}, n), 0);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(t.Rollback(), 0);
    ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT count(*) FROM Item"), {}, n), 0);
    EXPECT_EQ(n, 2);
}

// Each text is bound as a parameter: quotes, SQL text, non-ASCII letters, LIKE wildcards, a
// question mark, padding blanks and a null QString. Each must be written by the UPDATE and found
// again through Name = ?.
TEST_F(TransactionTest, TextIsBoundAsTyped) {
    Transaction t;
    connect(t);
    const QString texts[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("'; DROP TABLE Item; --"),
        QStringLiteral("全部"),
        QStringLiteral("50%_\\x"),
        QStringLiteral("?"),
        QStringLiteral(" pad "),
        QString(),
    };
    for (const QString& text : texts) {
        ASSERT_EQ(t.Execute(QStringLiteral("UPDATE Item SET Name = ? WHERE ID = ?"), {text, 1}), 0)
            << t.SQLErrText.toStdString();
        QString back = QStringLiteral("unset");
        ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT Name FROM Item WHERE Name = ?"), {text}, back), 0)
            << text.toStdString();
        EXPECT_EQ(back, text);
    }
    long n = 0;
    // The count only has to succeed. If the bound SQL text had run, the table would be gone and
    // this select would fail.
    EXPECT_EQ(t.SelectInto(QStringLiteral("SELECT count(*) FROM Item"), {}, n), 0) << "the table survived";
}

// Each Value is bound with its own type. The QDateTime is stored as the text "yyyy-mm-dd
// hh:mm:ss", the blob keeps its zero and high bytes, and the NULL literal reads back as null.
TEST_F(TransactionTest, ValuesRoundTripWithTheirTypes) {
    Transaction t;
    connect(t);
    const QDateTime born(QDate(2024, 2, 29), QTime(7, 8, 9));
    const QByteArray data("\x00\x01\xff", 3);
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name, Qty, Born, Data) VALUES(?, ?, ?, ?)"),
                        {Value(std::int64_t{42}), Value(2.25), Value(born), Value(data)}),
              0)
        << t.SQLErrText.toStdString();
    const std::int64_t id = t.LastInsertId();
    // The fixture inserted IDs 1 and 2, so AUTOINCREMENT gives 3.
    EXPECT_EQ(id, 3);
    std::vector<Value> row;
    ASSERT_EQ(
        t.SelectInto(QStringLiteral("SELECT Name, Qty, Born, Data, NULL FROM Item WHERE ID = ?"), {id}, row),
        0);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0], Value(QStringLiteral("42"))) << "text affinity stores the number as text";
    EXPECT_EQ(row[1], Value(2.25));
    EXPECT_EQ(row[2], Value(QStringLiteral("2024-02-29 07:08:09")));
    EXPECT_EQ(row[3], Value(data));
    EXPECT_TRUE(row[4].isNull());

    // Typed targets convert what they read. The stored Born text parses back to the same
    // QDateTime, ID fills the int64, and a bound null Value replaces the Value target's 1 with
    // null.
    QDateTime when;
    std::int64_t key = 0;
    Value nothing = Value(1);
    ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT Born, ID, ? FROM Item WHERE ID = ?"), {Value(), id}, when,
                           key, nothing),
              0);
    EXPECT_EQ(when, born);
    EXPECT_EQ(key, id);
    EXPECT_TRUE(nothing.isNull());

    ASSERT_EQ(t.Execute(QStringLiteral("UPDATE Item SET Born = ? WHERE ID = ?"), {Value(QDateTime()), id}),
              0);
    ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT Born FROM Item WHERE ID = ?"), {id}, row), 0);
    EXPECT_TRUE(row[0].isNull()) << "an invalid date-time is stored as null";
}

// Format in SQL text applies the runtime's date patterns, and its name is accepted in any case. A
// null input gives null, text that is not a date comes back unchanged, and Format can be used in
// GROUP BY. In "yyyy年mm月" mm is the month.
TEST_F(TransactionTest, FormatWritesDateTimeWithRuntimePattern) {
    Transaction t;
    connect(t);
    struct Case {
        const char* value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"2023-04-05 13:14:15", "yyyy年mm月", "2023年04月"},
        {"2023-04-05 13:14:15", "yyyy-mm-dd hh:mm:ss", "2023-04-05 13:14:15"},
        {"2023-04-05 00:00:00", "yyyy", "2023"},
        {"2023-12-31 23:59:59", "mm", "12"},
        {"no date", "yyyy", "no date"},
    };
    for (const Case& c : cases) {
        QString out;
        ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT Format(?, ?)"), {c.value, c.pattern}, out), 0)
            << t.SQLErrText.toStdString();
        EXPECT_EQ(out, QString::fromUtf8(c.expected)) << c.value << " " << c.pattern;
    }
    std::vector<Value> row;
    ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT format(NULL, 'yyyy'), FORMAT(Born, 'yyyy年mm月') FROM Item "
                                          "WHERE ID = 1"),
                           {}, row),
              0);
    EXPECT_TRUE(row[0].isNull());
    EXPECT_EQ(row[1].toText(), QStringLiteral("2023年04月"));
    SqlResult grouped;
    ASSERT_EQ(t.Select(QStringLiteral("SELECT Format(Born, 'yyyy年mm月') AS m, count(*) FROM Item "
                                      "WHERE Born IS NOT NULL GROUP BY Format(Born, 'yyyy年mm月')"),
                       {}, grouped),
              0);
    // Only pen has a Born value (ink's is NULL), so there is exactly one group.
    ASSERT_EQ(grouped.rows.size(), 1u);
}

// Stored date-times are written from their own digits; the text must be the
// one the runtime's date formatting gives for the same value and pattern,
// whether the pattern is a constant of the statement or changes from row to row.
TEST_F(TransactionTest, FormatOfStoredDateTimesMatchesTheRuntimesFormatting) {
    Transaction t;
    connect(t);
    const char* values[] = {"2023-04-05 13:14:15", "2024-02-29 00:00:00", "0999-01-09 09:05:07",
                            "2023-12-31 23:59:59",
                            // Canonical in shape but no date-time: given back as they stand.
                            "2023-02-29 10:00:00", "2023-13-01 00:00:00", "2023-04-05 24:00:00",
                            "2023-04-05 23:60:00", "0000-01-01 00:00:00",
                            // Other shapes take the general reading.
                            "2023-4-5 13:14", " 2023-04-05 13:14:15", "2023/04/05", "2023-04-05T01:02:03",
                            "2023-04-05 13:14:15.5", "yyyy-mm-dd hh:mm:ss", ""};
    const char* patterns[] = {"yyyy年mm月",
                              "yyyy年",
                              "yyyy年mm月dd日",
                              "yyyy-mm-dd",
                              "yyyy-mm-dd hh:mm:ss",
                              "yy/m/d",
                              "h:m:s",
                              "hh:mm",
                              "mm:ss",
                              "mm",
                              "m",
                              "d",
                              "HH:MM",
                              "YYYYMMDD",
                              "yyyyy",
                              "hhh sss",
                              "mmm",
                              "dddd",
                              "hh:mm am/pm",
                              "h a/p",
                              "[date]",
                              "[general]",
                              "x-y-z",
                              ""};
    // The expected text is computed at run time. When rt::parseDateTime reads a valid date-time,
    // rt::String formats it with the pattern. Otherwise the value itself is expected. The test
    // therefore checks that Format agrees with the runtime, not any fixed output.
    for (const char* pattern : patterns) {
        for (const char* value : values) {
            const QString v = QString::fromUtf8(value), p = QString::fromUtf8(pattern);
            const QDateTime dt = rt::parseDateTime(v);
            const QString expected = dt.isValid() ? rt::String(dt, p) : v;
            QString out;
            ASSERT_EQ(t.SelectInto(QStringLiteral("SELECT Format(?, ?)"), {v, p}, out), 0)
                << t.SQLErrText.toStdString();
            EXPECT_EQ(out, expected) << value << " / " << pattern;
        }
    }
    // A pattern that is no constant of the statement: one per row.
    ASSERT_EQ(t.Execute(QStringLiteral("CREATE TEMP TABLE Shown (ID INTEGER, At TEXT, Pattern TEXT)")), 0);
    const struct {
        const char* at;
        const char* pattern;
        const char* expected;
    } rows[] = {{"2023-04-05 13:14:15", "yyyy年mm月", "2023年04月"},
                {"2023-04-05 13:14:15", "hh:mm", "13:14"},
                {"2023-04-05 13:14:15", "mmmm", "April"},
                {"2023-02-30 00:00:00", "yyyy", "2023-02-30 00:00:00"}};
    int id = 0;
    for (const auto& r : rows)
        ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Shown VALUES (?, ?, ?)"),
                            {++id, QString::fromUtf8(r.at), QString::fromUtf8(r.pattern)}),
                  0);
    SqlResult shown;
    ASSERT_EQ(t.Select(QStringLiteral("SELECT Format(At, Pattern) FROM Shown ORDER BY ID"), {}, shown), 0);
    ASSERT_EQ(shown.rows.size(), std::size(rows));
    // ORDER BY ID keeps the result rows in the same order as the rows array.
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(shown.rows[i][0].toText(), QString::fromUtf8(rows[i].expected)) << rows[i].pattern;
}

// With AutoCommit set before Connect, each Execute commits at once: no transaction stays open and
// the second connection sees the delete immediately. Rollback has nothing to undo and still
// returns 0.
TEST_F(TransactionTest, AutoCommitWritesEachStatementAtOnce) {
    Transaction t;
    t.AutoCommit = true;
    connect(t);
    ASSERT_EQ(t.Execute(QStringLiteral("DELETE FROM Item WHERE ID = 1")), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(t.handle()));
    EXPECT_EQ(committedCount(), 1);
    EXPECT_EQ(t.Rollback(), 0) << "nothing to roll back";
    EXPECT_EQ(committedCount(), 1);
}

// The same statement text runs again and again with new values: each run sees
// its own values and the rows the previous runs wrote, a refused run leaves the
// statement usable, and the schema may change between runs.
TEST_F(TransactionTest, RepeatedStatementsRunWithTheirOwnValues) {
    Transaction t;
    connect(t);
    const QString insert = QStringLiteral("INSERT INTO Item(Name, Qty) VALUES(?, ?)");
    const QString count = QStringLiteral("SELECT count(*) FROM Item WHERE Qty >= ?");
    // Run i inserts Qty 10*i. The fixture's Qty values, 2 and 3.5, are below 10, so the count of
    // Qty >= 10 equals i.
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(t.Execute(insert, {QStringLiteral("n%1").arg(i), 10.0 * i}), 0)
            << t.SQLErrText.toStdString();
        EXPECT_EQ(t.SQLNRows, 1);
        std::int64_t n = -1;
        ASSERT_EQ(t.SelectInto(count, {10.0}, n), 0);
        EXPECT_EQ(n, i);
    }
    // Too long for Name: refused, and the next run of the same text succeeds.
    EXPECT_EQ(t.Execute(insert, {QString(31, u'x'), 1.0}), -1);
    EXPECT_TRUE(t.SQLErrText.contains(QStringLiteral("CHECK constraint failed")));
    // The refused run leaves the statement text usable. This insert adds "ok" with Qty 1.
    EXPECT_EQ(t.Execute(insert, {QStringLiteral("ok"), 1.0}), 0);
    // A wrong number of values is refused each time.
    EXPECT_EQ(t.Execute(insert, {QStringLiteral("one")}), -1);
    EXPECT_EQ(t.Execute(insert, {QStringLiteral("one")}), -1);
    // A cursor over a text that a plain select uses too: both read their own rows.
    const QString names = QStringLiteral("SELECT Name FROM Item WHERE Qty >= ? ORDER BY ID");
    // The cursor holds the value 40 while the plain Select runs the same text with 0. The Select
    // sees all 8 rows: 2 from the fixture, 5 inserted, and "ok".
    SqlCursor cursor(t, names, {40.0});
    ASSERT_EQ(cursor.Open(), 0);
    SqlResult all;
    ASSERT_EQ(t.Select(names, {0.0}, all), 0);
    EXPECT_EQ(all.rows.size(), 8u);
    std::vector<Value> row;
    QStringList seen;
    while (cursor.Fetch(row) == 0)
        seen << row.at(0).toText();
    // Only n4 (Qty 40) and n5 (Qty 50) reach 40, so the Select in between disturbed neither the
    // cursor's value nor its position.
    EXPECT_EQ(seen, QStringList({"n4", "n5"}));
    cursor.Close();
    // The table changes shape between two runs of the same text.
    ASSERT_EQ(t.Execute(QStringLiteral("ALTER TABLE Item ADD COLUMN Note TEXT")), 0);
    std::int64_t n = -1;
    // After the new column is added, the count is still 5: "ok" has Qty 1 and both fixture rows
    // are below 10.
    ASSERT_EQ(t.SelectInto(count, {10.0}, n), 0) << t.SQLErrText.toStdString();
    EXPECT_EQ(n, 5);
    EXPECT_EQ(t.Disconnect(), 0);
}
