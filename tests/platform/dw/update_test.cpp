/*
 * Tests that a DataStore built from the sale list writes its changes back through the fixture's
 * transaction and keeps its counts, statuses and original values in step with the Sale table. Each
 * test retrieves the rows, changes, inserts, deletes or filters some of them, and calls Update. It
 * then compares what the store reports with what the table holds, read through tableRows or Select
 * on the same transaction. A failed Update is followed by Rollback, and a successful one often by
 * Commit.
 */
#include "tests/platform/dw/dw_fixture.h"

using dw::DataStore;
using dw::ItemStatus;

class UpdateTest : public DwFixture {
protected:
    // Returns ID, OrderNo, Qty and Remark of every Sale row in ID order, as text with null shown
    // as "<null>", so whole rows compare with QStringList literals; it reads through the same
    // transaction, so it sees what Update wrote before any Commit.
    QList<QStringList> tableRows() {
        SqlResult r;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_EQ(
            trans.Select(QStringLiteral("SELECT ID, OrderNo, Qty, Remark FROM Sale ORDER BY ID"), {}, r), 0);
        QList<QStringList> out;
        for (const auto& row : r.rows) {
            QStringList l;
            for (const Value& v : row)
                l << (v.isNull() ? QStringLiteral("<null>") : v.toText());
            out << l;
        }
        return out;
    }
};

TEST_F(UpdateTest, RoundTripInsertsUpdatesAndDeletes) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    ds.SetItem(2, "qty", 8);
    ds.SetItem(2, "remark", QStringLiteral("9"));
    ds.DeleteRow(3);
    // InsertRow(0) appends: after the delete four rows remain, so the new row is row 5.
    const long row = ds.InsertRow(0);
    ds.SetItem(row, "orderno", QStringLiteral("NEW"));
    ds.SetItem(row, "paytime", QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
    EXPECT_EQ(ds.DeletedCount(), 1);
    // Row 2 counts once although two of its items changed; the new row with its set items is the
    // second.
    EXPECT_EQ(ds.ModifiedCount(), 2);

    ASSERT_EQ(ds.Update(), 1) << ds.errorText().toStdString();
    // The generated ID is read back into the new row; every status is reset.
    EXPECT_EQ(ds.GetItemNumber(row, "id"), 6);
    EXPECT_EQ(ds.GetItemStatus(row, 0), ItemStatus::NotModified);
    EXPECT_EQ(ds.GetItemStatus(2, 0), ItemStatus::NotModified);
    EXPECT_EQ(ds.DeletedCount(), 0);
    EXPECT_EQ(ds.ModifiedCount(), 0);
    // Update writes without committing; Commit returns 0 on success.
    ASSERT_EQ(trans.Commit(), 0);

    const QList<QStringList> rows = tableRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1], QStringList({"2", "A002", "8", "9"}));
    EXPECT_EQ(rows[2][0], "4"); // row 3 is gone
    // The new row never had qty or remark set, so both stay null in the table.
    EXPECT_EQ(rows[4], QStringList({"6", "NEW", "<null>", "<null>"}));
    SqlResult r;
    trans.Select(QStringLiteral("SELECT PayTime FROM Sale WHERE ID = 6"), {}, r);
    EXPECT_EQ(r.rows[0][0].toText(), "2026-04-01 08:00:00");

    // A second Update has nothing to write.
    EXPECT_EQ(ds.Update(), 1);
}

TEST_F(UpdateTest, UpdateWritesOnlyChangedColumnsByOriginalKey) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    // Another writer changes a column this store did not touch.
    exec("UPDATE Sale SET Remark = 'other' WHERE ID = 1");
    ds.SetItem(1, "qty", 1);
    ASSERT_EQ(ds.Update(), 1) << ds.errorText().toStdString();
    // The remark set by the other writer survives: the UPDATE sets Qty alone and finds the row by
    // the key it read.
    EXPECT_EQ(tableRows()[0], QStringList({"1", "A001", "1", "other"}));
}

TEST_F(UpdateTest, FailureKeepsStatusesAndReportsTheDatabaseText) {
    exec("CREATE TRIGGER no_big_qty BEFORE UPDATE OF Qty ON Sale WHEN NEW.Qty > 100 "
         "BEGIN SELECT RAISE(ABORT, 'quantity too large'); END");
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    // Five rows are retrieved, so the appended row is row 6.
    const long row = ds.InsertRow(0);
    ds.SetItem(row, "orderno", QStringLiteral("X"));
    ds.SetItem(1, "qty", 500);
    ds.DeleteRow(4);

    EXPECT_EQ(ds.Update(), -1);
    EXPECT_TRUE(ds.errorText().contains("quantity too large")) << ds.errorText().toStdString();
    EXPECT_EQ(ds.GetItemStatus(1, 0), ItemStatus::DataModified);
    // Deleting row 4 moved the new row up from 6 to 5, hence row - 1.
    EXPECT_EQ(ds.GetItemStatus(row - 1, 0), ItemStatus::NewModified);
    EXPECT_TRUE(ds.IsItemNull(row - 1, "id")); // no generated ID kept from the failed attempt
    EXPECT_EQ(ds.DeletedCount(), 1);
    // Undoes whatever the failed attempt had written before the trigger aborted it.
    ASSERT_EQ(trans.Rollback(), 0);

    // Mended, the same store writes everything.
    ds.SetItem(1, "qty", 50);
    // 50 is under the trigger's limit, so the insert, the change and the delete all go through.
    EXPECT_EQ(ds.Update(), 1) << ds.errorText().toStdString();
    EXPECT_EQ(ds.ModifiedCount(), 0);
}

TEST_F(UpdateTest, TooLongTextFailsLikeTheDatabaseSays) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    ds.SetItem(1, "preparedby", QStringLiteral("a much too long name"));
    // The text is longer than the table's CHECK constraint allows; Update returns -1 and passes on
    // the database's message.
    EXPECT_EQ(ds.Update(), -1);
    EXPECT_TRUE(ds.errorText().contains("CHECK", Qt::CaseInsensitive)) << ds.errorText().toStdString();
    trans.Rollback();
}

TEST_F(UpdateTest, UpdateNeedsAnUpdatableObject) {
    dw::DataWindowDefinition d = saleList();
    // With no update table the store has nowhere to write, so Update fails even though a row is
    // modified.
    d.updateTable.clear();
    DataStore ds(d);
    ds.SetTransObject(trans);
    ds.Retrieve();
    ds.SetItem(1, "qty", 1);
    EXPECT_EQ(ds.Update(), -1);
}

TEST_F(UpdateTest, FilteredRowsAreWrittenToo) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    ds.SetItem(1, "qty", 42);
    ds.SetFilter(QStringLiteral("qty < 10"));
    // Row 1, now 42, fails the filter and moves to the filter buffer with one other row.
    ds.Filter();
    ASSERT_EQ(ds.FilteredCount(), 2);
    ASSERT_EQ(ds.Update(), 1);
    EXPECT_EQ(tableRows()[0][2], "42");
}

TEST_F(UpdateTest, OriginalValuesAreTheLastReadOrWritten) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    const Value read = ds.GetItemValue(2, "qty");
    // A fourth argument of true reads the original value instead of the current one.
    EXPECT_TRUE(ds.GetItemValue(2, "qty", dw::Buffer::Primary, true) == read);
    ds.SetItem(2, "qty", 8);
    ds.SetItem(2, "qty", 9);
    // Two changes in a row keep the value the retrieve read as the original.
    EXPECT_TRUE(ds.GetItemValue(2, "qty", dw::Buffer::Primary, true) == read);
    EXPECT_EQ(ds.GetItemNumber(2, "qty"), 9);
    ASSERT_EQ(ds.Update(), 1) << ds.errorText().toStdString();
    // A successful Update makes the written value the new original.
    EXPECT_EQ(ds.GetItemValue(2, "qty", dw::Buffer::Primary, true).toReal(), 9);
    // Without the reset the old originals stay, and so does the row's status.
    ds.SetItem(2, "qty", 10);
    ASSERT_EQ(ds.Update(true, false), 1);
    EXPECT_EQ(ds.GetItemValue(2, "qty", dw::Buffer::Primary, true).toReal(), 9);
    EXPECT_EQ(ds.GetItemStatus(2, 0), ItemStatus::DataModified);
}

TEST_F(UpdateTest, ManyRowsKeepTheirItemsAcrossBuffersAndRetrieves) {
    // Enough rows for a retrieve to spread them over several blocks of storage; rows
    // then leave for the delete and filter buffers, are written and read again.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO Sale (OrderNo, PName, Qty, Remark) SELECT 'N' || i, i % 7, i, 'r' || i FROM n");
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    // Five fixture rows plus 3000 inserted ones; inserted row r has ID r and order number N(r -
    // 5).
    ASSERT_EQ(ds.Retrieve(), 3005);
    for (long row = 6; row <= 3005; row += 499)
        EXPECT_EQ(ds.GetItemString(row, "orderno"), QStringLiteral("N%1").arg(row - 5));
    for (long row = ds.RowCount(); row >= 6; row -= 3)
        ASSERT_EQ(ds.DeleteRow(row), 1);
    // Inserted rows have PName i % 7, so the filter keeps only rows whose value is 3.
    ASSERT_EQ(ds.SetFilter(QStringLiteral("pname = 3")), 1);
    ds.Filter();
    ASSERT_EQ(ds.SetItem(1, "remark", QStringLiteral("changed")), 1);
    ASSERT_EQ(ds.Update(), 1) << ds.errorText().toStdString();
    ASSERT_EQ(trans.Commit(), 0);
    ds.SetFilter(QString());
    ds.Filter();
    // 3005 rows less the 1000 deleted; the successful Update emptied the delete buffer.
    EXPECT_EQ(ds.RowCount(), 3005 - 1000);
    EXPECT_EQ(ds.DeletedCount(), 0);
    // Every remaining row still reads its own values, and the database agrees.
    ds.SetSort(QStringLiteral("id A"));
    ds.Sort();
    SqlResult r;
    ASSERT_EQ(trans.Select(QStringLiteral("SELECT ID, OrderNo, Remark FROM Sale ORDER BY ID"), {}, r), 0);
    ASSERT_EQ(static_cast<long>(r.rows.size()), ds.RowCount());
    for (long row = 1; row <= ds.RowCount(); ++row) {
        const auto& db = r.rows[static_cast<std::size_t>(row - 1)];
        ASSERT_EQ(ds.GetItemNumber(row, "id"), db[0].toLong());
        ASSERT_EQ(ds.GetItemString(row, "orderno"), db[1].toText());
        ASSERT_EQ(ds.GetItemString(row, "remark"), db[2].toText());
    }
    // A retrieve replaces rows of all three buffers.
    ASSERT_EQ(ds.DeleteRow(1), 1);
    ds.SetFilter(QStringLiteral("pname = 3"));
    ds.Filter();
    ASSERT_GT(ds.FilteredCount(), 0);
    SqlResult shown;
    ASSERT_EQ(trans.Select(QStringLiteral("SELECT count(*) FROM Sale WHERE PName = 3"), {}, shown), 0);
    // The filter stays active through the retrieve, so the count returned is the number of PName 3
    // rows.
    EXPECT_EQ(ds.Retrieve(), shown.rows[0][0].toLong());
    // All 2005 table rows are back, including the deleted row, which was never written.
    EXPECT_EQ(ds.RowCount() + ds.FilteredCount(), 2005);
    EXPECT_EQ(ds.DeletedCount(), 0);
    ds.SetFilter(QString());
    ds.Filter();
    ds.Sort();
    // With the filter cleared, 2005 rows are shown and the appended row is 2006.
    EXPECT_EQ(ds.InsertRow(0), 2006);
    // Sort reapplies "id A", so row 2005 holds the highest ID, like the last row of the query.
    EXPECT_EQ(ds.GetItemString(2005, "orderno"), r.rows.back()[1].toText());
}

TEST_F(UpdateTest, UpdateFindsRowsByTheirTextKeyAsRead) {
    // The order number is the key and is never read before the rows change: the
    // statements still find the rows by the text the retrieve read.
    dw::DataWindowDefinition d = saleList();
    for (dw::Column& c : d.columns)
        c.key = c.name == QLatin1String("orderno");
    DataStore ds(d);
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    ASSERT_EQ(ds.SetItem(2, "qty", 8), 1);
    // The key itself changes; the UPDATE still finds the row by A004, the value the retrieve read.
    ASSERT_EQ(ds.SetItem(4, "orderno", QStringLiteral("B004")), 1);
    ASSERT_EQ(ds.DeleteRow(3), 1);
    ASSERT_EQ(ds.Update(), 1) << ds.errorText().toStdString();
    const QList<QStringList> expected = {{"1", "A001", "5", "7"},
                                         {"2", "A002", "8", "<null>"},
                                         {"4", "B004", "10", "8"},
                                         {"5", "A005", "0", "7"}};
    EXPECT_EQ(tableRows(), expected);
}
