/*
 * Tests SqlCursor on a Transaction connected to the fixture's database. Open, Fetch and Close
 * return 0 on success and -1 on misuse or error. After each call the transaction's SQLCode is 0
 * while rows come, and 100 once they run out.
 */
#include "platform/sql/transaction.h"
#include "tests/platform/sql/sql_test_file.h"

using CursorTest = SqlTestFile;

TEST_F(CursorTest, FetchesEveryRowThenAnswers100) {
    Transaction t;
    connect(t);
    // The bound 1 fills the ?, and both fixture rows, pen and ink, are expected to pass the
    // filter.
    SqlCursor cursor(t, QStringLiteral("SELECT ID, Name FROM Item WHERE Qty > ? ORDER BY ID"), {1});
    ASSERT_EQ(cursor.Open(), 0) << t.SQLErrText.toStdString();
    std::vector<Value> row;
    QStringList names;
    while (cursor.Fetch(row) == 0) {
        EXPECT_EQ(t.SQLCode, 0);
        names << row.at(1).toText();
    }
    // The loop stops on the first nonzero Fetch; 100 marks the end of rows, not a failure, and
    // Close sets the code back to 0.
    EXPECT_EQ(t.SQLCode, 100);
    EXPECT_EQ(names, QStringList({"pen", "ink"}));
    EXPECT_EQ(cursor.Close(), 0);
    EXPECT_EQ(t.SQLCode, 0);
}

TEST_F(CursorTest, MisuseIsAnError) {
    Transaction t;
    connect(t);
    std::vector<Value> row{Value(5)};
    SqlCursor notOpen(t, QStringLiteral("SELECT ID FROM Item"));
    EXPECT_EQ(notOpen.Fetch(row), -1);
    // A refused Fetch leaves the caller's row as it was.
    EXPECT_EQ(row, std::vector<Value>{Value(5)});
    EXPECT_EQ(notOpen.Close(), -1);

    SqlCursor bad(t, QStringLiteral("SELECT ID FROM NoSuchTable"));
    EXPECT_EQ(bad.Open(), -1);
    EXPECT_EQ(t.SQLErrText, QStringLiteral("no such table: NoSuchTable"));

    SqlCursor twice(t, QStringLiteral("SELECT ID FROM Item"));
    ASSERT_EQ(twice.Open(), 0);
    EXPECT_EQ(twice.Open(), -1);
    EXPECT_EQ(twice.Fetch(row), 0) << "the first open stays usable";
}

TEST_F(CursorTest, CursorReadsInsideTheOpenTransaction) {
    Transaction t;
    connect(t);
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES(?)"), {QStringLiteral("new")}), 0);
    SqlCursor cursor(t, QStringLiteral("SELECT Name FROM Item ORDER BY ID"));
    ASSERT_EQ(cursor.Open(), 0);
    std::vector<Value> row;
    long n = 0;
    while (cursor.Fetch(row) == 0)
        ++n;
    // The two fixture rows plus the uncommitted new one give 3.
    EXPECT_EQ(n, 3) << "uncommitted rows of the same transaction are seen";
    cursor.Close();
    t.Rollback();
}

TEST_F(CursorTest, CommitAndRollbackWhileCursorIsOpen) {
    Transaction t;
    connect(t);
    ASSERT_EQ(t.Execute(QStringLiteral("INSERT INTO Item(Name) VALUES(?)"), {QStringLiteral("kept")}), 0);
    SqlCursor cursor(t, QStringLiteral("SELECT Name FROM Item ORDER BY ID"));
    ASSERT_EQ(cursor.Open(), 0);
    std::vector<Value> row;
    ASSERT_EQ(cursor.Fetch(row), 0);
    EXPECT_EQ(t.Commit(), 0) << t.SQLErrText.toStdString();
    EXPECT_EQ(committedCount(), 3);
    EXPECT_EQ(cursor.Fetch(row), 0) << "the cursor reads on after a commit";
    ASSERT_EQ(t.Execute(QStringLiteral("DELETE FROM Item")), 0);
    EXPECT_EQ(t.Rollback(), 0) << t.SQLErrText.toStdString();
    // Fetches ran pen, then ink after the commit, then kept after the rollback, which undid only
    // the DELETE.
    EXPECT_EQ(cursor.Fetch(row), 0) << "and after a rollback";
    EXPECT_EQ(row.at(0).toText(), QStringLiteral("kept"));
    EXPECT_EQ(cursor.Close(), 0);
    EXPECT_EQ(committedCount(), 3);
}
