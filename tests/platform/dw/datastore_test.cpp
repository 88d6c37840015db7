/*
 * Checks dw::DataStore against the fixture's database, one behaviour per test. Each test builds a
 * DataWindowDefinition from a SELECT and typed columns, hands it a transaction with
 * SetTransObject, calls Retrieve, and then reads, sorts, filters, finds or writes rows. Recorder
 * logs observer notifications so their order can be compared as a list. kEmptyRoomGivenBack
 * decides whether the memory bounds in the long-read test are checked at all. The parameterized
 * FilterTexts suite runs filter texts written the way the query windows write them over the
 * fixture's five sale rows.
 */
#include "tests/platform/dw/dw_fixture.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "platform/dw/datastore.h"

using dw::DataStore;

namespace {

// Logs each observer notification as one short line, in the order the store sends them, so a test
// can compare the whole sequence with a single QStringList.
struct Recorder : dw::DataStoreObserver {
    QStringList events;
    void rowsReset() override { events << "reset"; }
    void rowInserted(long row) override { events << QStringLiteral("inserted %1").arg(row); }
    void rowDeleted(long row) override { events << QStringLiteral("deleted %1").arg(row); }
    void itemChanged(long row, int column) override {
        events << QStringLiteral("item %1,%2").arg(row).arg(column);
    }
    // Only the second argument, the row that became current, goes into the log; the first is
    // ignored.
    void currentRowChanged(long, long row) override { events << QStringLiteral("current %1").arg(row); }
    void filtered() override { events << "filtered"; }
};

// The sanitizer build takes row blocks and text room from the ordinary heap,
// which gives back no part of an allocation: there the room a read leaves
// empty is not measured.
#ifdef KORVANE_ROWS_ON_HEAP
constexpr bool kEmptyRoomGivenBack = false;
#else
// When false, the upper bounds on rowBytes() in ALongReadKeepsEveryTextWhicheverRowsGoFirst are
// skipped, while the row and text checks still run.
constexpr bool kEmptyRoomGivenBack = true;
#endif

} // namespace

// Adds nothing to DwFixture: trans, exec, col and saleList all come from there.
class DataStoreTest : public DwFixture {};

TEST_F(DataStoreTest, RetrieveConvertsToDeclaredTypes) {
    // The same SELECT read through columns of other declared types: an integer
    // product ID as char text, a real as long, text as datetime.
    dw::DataWindowDefinition d;
    // Each column's declared type differs from what the table stores, so every read has to convert
    // the value.
    d.select = QStringLiteral("SELECT PName, Qty, Price, PayTime, Remark, Status FROM Sale ORDER BY ID");
    d.columns = {col("pname", dw::ColumnType::Char, 10, "Sale.PName"),
                 col("qty", dw::ColumnType::Long, 0, "Sale.Qty"),
                 col("price", dw::ColumnType::Decimal, 2, "Sale.Price"),
                 col("paytime", dw::ColumnType::DateTime, 0, "Sale.PayTime"),
                 col("remark", dw::ColumnType::Char, 10, "Sale.Remark"),
                 col("status", dw::ColumnType::Long, 0, "Sale.Status")};
    DataStore ds(d);
    ds.SetTransObject(trans);
    // Retrieve answers the number of rows read; the fixture's Sale table holds five.
    ASSERT_EQ(ds.Retrieve(), 5);

    // pname is declared Char, so the stored integer comes back as the text "12", not as a number.
    EXPECT_EQ(ds.GetItemValue(1, "pname").type(), Value::Type::Text);
    EXPECT_EQ(ds.GetItemString(1, "pname"), "12");
    EXPECT_EQ(ds.GetItemValue(1, "qty").type(), Value::Type::Long);
    EXPECT_EQ(ds.GetItemNumber(1, "qty"), 5);
    EXPECT_EQ(ds.GetItemValue(3, "price").type(), Value::Type::Real);
    EXPECT_DOUBLE_EQ(ds.GetItemDecimal(3, "price"), 99.5);
    EXPECT_EQ(ds.GetItemDateTime(3, "paytime"), QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));
    EXPECT_EQ(ds.GetItemString(3, "paytime"), "2026-01-31 23:59:59");
    // A NULL remark stays null: GetItemString gives a null QString, not an empty one.
    EXPECT_TRUE(ds.IsItemNull(2, "remark"));
    EXPECT_TRUE(ds.GetItemString(2, "remark").isNull());
    EXPECT_TRUE(ds.IsItemNull(5, "paytime"));
    EXPECT_FALSE(ds.GetItemDateTime(5, "paytime").isValid());
    EXPECT_EQ(ds.GetItemValue(1, "status").type(), Value::Type::Long); // "3" stored as text reads as 3
    // Columns can also be addressed by number, counted from 1; column 6 is status.
    EXPECT_EQ(ds.GetItemNumber(1, 6), 3);
    // Column 0 asks for the status of the row as a whole, as SetItemConvertsAndMarksTheRow also
    // shows. A freshly retrieved row is NotModified.
    EXPECT_EQ(ds.GetItemStatus(1, 0), dw::ItemStatus::NotModified);
}

TEST_F(DataStoreTest, RetrieveReadsTextsExactlyAsStored) {
    // Texts of every kind, read in an order of their own after the rows were
    // sorted and after a filter tested them, and still held once the rows are gone.
    const QString big(200000, u'字'); // larger than the store's pieces of text memory
    // Each case's position plus one becomes its row ID, so a row read in any order can find its
    // case again.
    const struct {
        Value stored;
        const char* why;
    } cases[] = {{Value(QStringLiteral("")), "empty, not null"},
                 {Value(QString()), "null"},
                 {Value(QStringLiteral("A")), "one letter"},
                 {Value(QStringLiteral("张三的店 ✓")), "several bytes per character"},
                 {Value(QStringLiteral("😀 smile")), "outside the basic plane"},
                 {Value(big), "long"}};
    // Removing the fixture's rows leaves only the cases' rows to read.
    exec("DELETE FROM Sale");
    // Each status 's<i>' is unique, so the Find below can name exactly one row.
    for (int i = 0; i < int(std::size(cases)); ++i)
        ASSERT_EQ(trans.Execute(QStringLiteral("INSERT INTO Sale (ID, Remark, Status) VALUES (?, ?, ?)"),
                                {Value(i + 1), cases[i].stored, Value(QStringLiteral("s%1").arg(i))}),
                  0)
            << trans.SQLErrText.toStdString();
    dw::DataWindowDefinition d;
    d.select = QStringLiteral("SELECT ID, Remark, Status FROM Sale ORDER BY ID");
    d.columns = {col("id", dw::ColumnType::Long, 0, "Sale.ID"),
                 col("remark", dw::ColumnType::Char, 0, "Sale.Remark"),
                 col("status", dw::ColumnType::Char, 10, "Sale.Status")};
    DataStore ds(d);
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), long(std::size(cases)));
    ASSERT_EQ(ds.SetSort(QStringLiteral("id D")), 1);
    ds.Sort();
    // After sorting by id descending, the six rows hold IDs 6..1. Status 's2' belongs to ID 3,
    // which sits at row 4, that is 6 - 2.
    EXPECT_EQ(ds.Find(QStringLiteral("status = 's2'"), 1, ds.RowCount()), long(std::size(cases)) - 2);
    QStringList kept;
    // Reads from the last row to the first, an order that is neither the retrieval order nor the
    // sort order, and looks each case up by its id.
    for (long row = ds.RowCount(); row >= 1; --row) {
        const auto& c = cases[static_cast<std::size_t>(ds.GetItemNumber(row, "id")) - 1];
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ds.IsItemNull(row, "remark"), c.stored.isNull());
        EXPECT_EQ(ds.GetItemString(row, "remark").isNull(), c.stored.isNull());
        EXPECT_EQ(ds.GetItemString(row, "remark"), c.stored.toText());
        // With the last argument true, GetItemValue reads the value as retrieved (see the
        // wide-result test). An item that was never written must give the same value both ways.
        EXPECT_TRUE(ds.GetItemValue(row, "remark") ==
                    ds.GetItemValue(row, "remark", dw::Buffer::Primary, true));
        kept << ds.GetItemString(row, "remark");
    }
    // Reset drops every row, yet the strings in kept must stay intact, so what GetItemString
    // returns must not depend on the store's row memory. kept.first() holds ID 1, the empty text,
    // and kept.last() holds ID 6, the long one.
    ds.Reset();
    EXPECT_FALSE(kept.first().isNull());
    EXPECT_EQ(kept.last(), big);
}

TEST_F(DataStoreTest, RetrieveReadsDateTimesAsTheCalendarHasThem) {
    // Stored texts of date-times, each read into a datetime and a date column:
    // what they read as, or nullptr for none.
    const struct {
        const char* stored;
        const char* dateTime;
        const char* date;
    } cases[] = {
        {"2026-01-31 23:59:59", "2026-01-31 23:59:59", "2026-01-31 00:00:00"},
        {"2024-02-29 12:30:05", "2024-02-29 12:30:05", "2024-02-29 00:00:00"},
        {"2000-02-29 00:00:00", "2000-02-29 00:00:00", "2000-02-29 00:00:00"},
        {"0001-01-01 00:00:00", "0001-01-01 00:00:00", "0001-01-01 00:00:00"},
        {"1582-10-10 08:00:00", "1582-10-10 08:00:00", "1582-10-10 00:00:00"},
        {"9999-12-31 23:59:59", "9999-12-31 23:59:59", "9999-12-31 00:00:00"},
        {"2025-12-01 00:00:00", "2025-12-01 00:00:00", "2025-12-01 00:00:00"},
        {"2023-02-29 00:00:00", nullptr, nullptr},
        {"1900-02-29 00:00:00", nullptr, nullptr},
        {"2025-04-31 00:00:00", nullptr, nullptr},
        {"2025-13-01 00:00:00", nullptr, nullptr},
        {"2025-00-10 00:00:00", nullptr, nullptr},
        {"2025-01-00 00:00:00", nullptr, nullptr},
        {"2025-01-01 24:00:00", nullptr, nullptr},
        {"2025-01-01 23:60:00", nullptr, nullptr},
        {"2025-01-01 23:59:60", nullptr, nullptr},
        {"0000-01-01 00:00:00", nullptr, nullptr},
        {"2025-1-01 00:00:00", "2025-01-01 00:00:00", "2025-01-01 00:00:00"}, // through the general reading
    };
    // Only the cases' rows remain, with IDs in case order, so row i + 1 is case i.
    exec("DELETE FROM Sale");
    for (int i = 0; i < int(std::size(cases)); ++i)
        ASSERT_EQ(trans.Execute(QStringLiteral("INSERT INTO Sale (ID, PayTime) VALUES (?, ?)"),
                                {Value(i + 1), Value(QString::fromLatin1(cases[i].stored))}),
                  0)
            << trans.SQLErrText.toStdString();
    dw::DataWindowDefinition d;
    // The same stored text is selected twice, so one row gives both its DateTime reading and its
    // Date reading.
    d.select = QStringLiteral("SELECT PayTime, PayTime FROM Sale ORDER BY ID");
    d.columns = {col("at", dw::ColumnType::DateTime, 0, "Sale.PayTime"),
                 col("day", dw::ColumnType::Date, 0, "Sale.PayTime")};
    DataStore ds(d);
    ds.SetTransObject(trans);
    // An impossible date does not fail the read: every row arrives, and the bad items read as
    // null.
    ASSERT_EQ(ds.Retrieve(), long(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.stored);
        for (const auto& [column, expected] : {std::pair{"at", c.dateTime}, std::pair{"day", c.date}}) {
            // Leap days in 2023 and 1900, April 31, month 13, month or day 0, hour 24, minute or
            // second 60 and year 0 are all null in both columns. Year 1, 1582 and 9999 are kept as
            // written.
            EXPECT_EQ(ds.IsItemNull(i + 1, column), expected == nullptr) << column;
            if (expected) {
                EXPECT_EQ(ds.GetItemString(i + 1, column), QString::fromLatin1(expected)) << column;
            }
        }
    }
}

TEST_F(DataStoreTest, RetrieveReadsEveryColumnOfAWideResult) {
    // Seventy text columns, all kept as their bytes: each answers its own text,
    // before and after one of them is written.
    dw::DataWindowDefinition d;
    QStringList terms;
    for (int i = 1; i <= 70; ++i) {
        // Column i reads 't<i>' followed by the row's OrderNo; row 3's OrderNo is A003, so c70 of
        // row 3 is "t70A003".
        terms << QStringLiteral("'t%1' || OrderNo").arg(i);
        // An empty source name, because each column is an expression and not a table column.
        d.columns.append(col(qPrintable(QStringLiteral("c%1").arg(i)), dw::ColumnType::Char, 40, ""));
    }
    d.select = QStringLiteral("SELECT %1 FROM Sale ORDER BY ID").arg(terms.join(QStringLiteral(", ")));
    DataStore ds(d);
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    // Reads from the last column down to the first, so no column's answer can come from reading
    // the one before it.
    for (int i = 70; i >= 1; --i)
        EXPECT_EQ(ds.GetItemString(3, i), QStringLiteral("t%1A003").arg(i));
    // Writing column 70 of row 2 changes its current value. The retrieved value, read with the
    // true flag, and the other columns of that row stay as they were.
    ASSERT_EQ(ds.SetItem(2, 70, QStringLiteral("x")), 1);
    EXPECT_EQ(ds.GetItemString(2, 70), "x");
    EXPECT_EQ(ds.GetItemValue(2, 70, dw::Buffer::Primary, true).toText(), "t70A002");
    EXPECT_EQ(ds.GetItemValue(2, 1, dw::Buffer::Primary, true).toText(), "t1A002");
}

TEST_F(DataStoreTest, ReadingEveryItemLeavesTheRowsMemoryAsRetrieveLeftIt) {
    // A list read whole (as an export, a filter or painting every row does)
    // keeps no copy of what it read: the rows take what they took after retrieve.
    dw::DataWindowDefinition d;
    // Generates 3000 rows in SQL. note is '' on every third row and NULL on the others, and code
    // is a zero-padded number kept as text.
    d.select =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "SELECT i, 'customer ' || i, '香蕉 ' || (i % 7), CASE WHEN i % 3 = 0 THEN '' END, "
                       "i * 1.5, '2026-01-31 23:59:59', printf('%06d', i) FROM n");
    d.columns = {col("id", dw::ColumnType::Long, 0, ""),     col("name", dw::ColumnType::Char, 40, ""),
                 col("fruit", dw::ColumnType::Char, 40, ""), col("note", dw::ColumnType::Char, 40, ""),
                 col("amount", dw::ColumnType::Real, 0, ""), col("at", dw::ColumnType::DateTime, 0, ""),
                 col("code", dw::ColumnType::Char, 10, "")};
    DataStore ds(d);
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 3000);
    // The baseline that all the reads below must leave unchanged.
    const std::size_t retrieved = ds.rowBytes();
    // 3000 rows times 7 items times 8 bytes is 168000, the least a real row store could take.
    EXPECT_GT(retrieved, 3000u * 7u * 8u); // at least a word an item

    for (long row = 1; row <= ds.RowCount(); ++row) {
        for (int column = 1; column <= ds.columnCount(); ++column) {
            (void)ds.GetItemValue(row, column);
            (void)ds.displayText(row, column);
            (void)ds.LookupDisplay(row, column);
        }
    }
    // Row 2999 has note NULL, because 2999 % 3 is 2, so "note = ''" fails and Find answers 0.
    // Without that term it finds row 2999.
    EXPECT_EQ(ds.Find(QStringLiteral("name = 'customer 2999' and note = ''"), 1, ds.RowCount()), 0);
    EXPECT_EQ(ds.Find(QStringLiteral("name = 'customer 2999'"), 1, ds.RowCount()), 2999);
    // Values, display texts, lookups and Find over every item cached nothing in the rows' storage.
    EXPECT_EQ(ds.rowBytes(), retrieved);

    // What was read is still what the database holds: an empty text is no null.
    EXPECT_EQ(ds.GetItemString(3, "fruit"), QString::fromUtf8("香蕉 3"));
    EXPECT_FALSE(ds.IsItemNull(3, "note"));
    EXPECT_TRUE(ds.GetItemString(3, "note").isEmpty());
    EXPECT_FALSE(ds.GetItemString(3, "note").isNull());
    EXPECT_TRUE(ds.IsItemNull(4, "note"));
    // Declared Char, the text "000007" keeps its leading zeros instead of becoming the number 7.
    EXPECT_EQ(ds.GetItemString(7, "code"), "000007");

    // A written text is held apart from the rows' storage, and counted.
    ASSERT_EQ(ds.SetItem(5, "name", QString(200, u'x')), 1);
    EXPECT_GE(ds.rowBytes(), retrieved + 400);
    EXPECT_EQ(ds.GetItemString(5, "name"), QString(200, u'x'));
    // The retrieved value of the overwritten item is still held.
    EXPECT_EQ(ds.GetItemValue(5, "name", dw::Buffer::Primary, true).toText(), "customer 5");
}

TEST_F(DataStoreTest, ALongReadKeepsEveryTextWhicheverRowsGoFirst) {
    // Sixty thousand rows fill blocks of rows from a few to some thousands,
    // whose texts go on in pieces of room the blocks share: whichever rows are
    // given up first, the others keep their texts, and little room is left empty.
    dw::DataWindowDefinition d;
    d.select = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
        "SELECT i, 'customer ' || i || ' ' || substr('abcdefghijklmnopqrstuvwxyz', 1, i % 27), "
        "printf('%06d', i) FROM n");
    d.columns = {col("id", dw::ColumnType::Long, 0, ""), col("name", dw::ColumnType::Char, 60, ""),
                 col("code", dw::ColumnType::Char, 10, "")};
    // A short read leaves most of its last block and piece of text room empty:
    // it gives that back.
    for (const int rows : {5000, 20000}) {
        dw::DataWindowDefinition shorter = d;
        shorter.select.replace(QStringLiteral("i < 60000"), QStringLiteral("i < %1").arg(rows));
        DataStore ds(shorter);
        ds.SetTransObject(trans);
        ASSERT_EQ(ds.Retrieve(), rows);
        if (kEmptyRoomGivenBack) {
            // Per row, 32 bytes for the row, 16 for each of 3 items, 8 for a pointer and up to 60
            // of text, plus 64 KiB. For 5000 rows that is 5000 * 148 + 65536 = 805536 bytes.
            EXPECT_LT(ds.rowBytes(), std::size_t(rows) * (32u + 3u * 16u + 8u + 60u) + 64u * 1024u) << rows;
        }
    }
    // Builds the same name the SQL builds. For id 27, 27 % 27 = 0 letters, so the name ends in a
    // space.
    auto nameOf = [](long id) {
        return QStringLiteral("customer %1 %2")
            .arg(id)
            .arg(QStringLiteral("abcdefghijklmnopqrstuvwxyz").left(id % 27));
    };
    const struct {
        const char* order;
        const char* kept;
    } cases[] = {{"id D", "the rows read last"}, {"id A", "the rows read first"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        DataStore ds(d);
        ds.SetTransObject(trans);
        ASSERT_EQ(ds.Retrieve(), 60000);
        std::size_t textBytes = 0;
        for (long id = 1; id <= 60000; ++id)
            textBytes += std::size_t(nameOf(id).toUtf8().size()) + 6;
        // Rows and items, their texts, the buffers' pointers, and a few pages.
        if (kEmptyRoomGivenBack) {
            EXPECT_LT(ds.rowBytes(), 60000u * (32u + 3u * 16u + 8u) + textBytes + 64u * 1024u);
        }

        // Sorted "id D", rows 30001..60000 hold IDs 30000..1, so deleting them gives up the rows
        // read first. Sorted "id A", it gives up the rows read last.
        ASSERT_EQ(ds.SetSort(QString::fromLatin1(c.order)), 1);
        ASSERT_EQ(ds.Sort(), 1);
        // Deleting from the end keeps the numbers of the rows still to delete from shifting.
        for (long row = ds.RowCount(); row > 30000; --row)
            ASSERT_EQ(ds.DeleteRow(row), 1);
        // The deleted rows are given up here; every one of the 30000 left must still answer its
        // own name and code.
        ASSERT_EQ(ds.ResetUpdate(), 1);
        ASSERT_EQ(ds.RowCount(), 30000);
        for (long row = 1; row <= ds.RowCount(); ++row) {
            const long id = ds.GetItemNumber(row, "id");
            ASSERT_EQ(ds.GetItemString(row, "name"), nameOf(id)) << id;
            ASSERT_EQ(ds.GetItemString(row, "code"), QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')));
        }
        // Read again: the new rows take the room the old ones give back.
        ASSERT_EQ(ds.SetSort(QString()), 1);
        ASSERT_EQ(ds.Retrieve(), 60000);
        EXPECT_EQ(ds.GetItemString(59999, "name"), nameOf(59999));
    }
}

TEST_F(DataStoreTest, OneKeySortsOfNumbersAndTimesMatchAStableSortOfTheValues) {
    // Two thousand rows of whole numbers (negative, the extremes, many equal),
    // reals (negative, minus zero) and date-times, some null: every one-key
    // sort, rising and falling, from the rows in their first order and back
    // from a filter, gives what a stable sort of the values gives.
    dw::DataWindowDefinition d;
    // whole mixes NULLs, the two int64 extremes and many equal values between -50 and 50. real has
    // NULLs, -0.0 and 1e300. at has NULLs on every seventh row.
    d.select = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "SELECT i, "
        "CASE WHEN i % 13 = 0 THEN NULL WHEN i % 97 = 0 THEN 9223372036854775807 "
        "     WHEN i % 89 = 0 THEN -9223372036854775808 ELSE (i * 7919) % 101 - 50 END, "
        "CASE WHEN i % 11 = 0 THEN NULL WHEN i % 17 = 0 THEN -0.0 WHEN i % 19 = 0 THEN 1e300 "
        "     ELSE ((i * 104729) % 1000) / 7.0 - 60 END, "
        "CASE WHEN i % 7 = 0 THEN NULL ELSE datetime('1999-12-31 23:00:00', '+' || ((i * 31) % 50000) || ' "
        "minutes') END FROM n");
    d.columns = {col("id", dw::ColumnType::Long, 0, ""), col("whole", dw::ColumnType::Long, 0, ""),
                 col("real", dw::ColumnType::Real, 0, ""), col("at", dw::ColumnType::DateTime, 0, "")};
    DataStore ds(d);
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 2000);

    // The rows' ids in the order a stable sort of their values by `column` gives,
    // starting from `ids` (nulls first rising, last falling).
    auto stableOrder = [&](QList<long> ids, const char* column, bool descending) {
        QHash<long, Value> values;
        for (long row = 1; row <= ds.RowCount(); ++row)
            values.insert(ds.GetItemNumber(row, "id"), ds.GetItemValue(row, column));
        std::stable_sort(ids.begin(), ids.end(), [&](long a, long b) {
            const Value& x = values[a];
            const Value& y = values[b];
            // NULLs sort before every value when rising and after every value when falling; two
            // NULLs count as equal.
            if (x.isNull() || y.isNull())
                return descending ? (!x.isNull() && y.isNull()) : (x.isNull() && !y.isNull());
            if (x.type() == Value::Type::DateTime)
                return descending ? x.toDateTime() > y.toDateTime() : x.toDateTime() < y.toDateTime();
            // Two longs are compared as integers because near the int64 extremes neighbouring
            // values become equal as doubles.
            if (x.type() == Value::Type::Long && y.type() == Value::Type::Long)
                return descending ? x.toLong() > y.toLong() : x.toLong() < y.toLong();
            // -0.0 and 0.0 compare equal here, so a stable sort keeps them in their starting
            // order.
            return descending ? x.toReal() > y.toReal() : x.toReal() < y.toReal();
        });
        return ids;
    };
    auto shownIds = [&] {
        QList<long> ids;
        for (long row = 1; row <= ds.RowCount(); ++row)
            ids << ds.GetItemNumber(row, "id");
        return ids;
    };
    for (const char* column : {"whole", "real", "at"}) {
        for (const bool descending : {false, true}) {
            const QString sort = QStringLiteral("%1 %2").arg(QLatin1String(column), descending ? "D" : "A");
            SCOPED_TRACE(sort.toStdString());
            // Every key starts from id order, so each stable result is measured from the same
            // first order.
            ASSERT_EQ(ds.SetSort(QStringLiteral("id A")), 1);
            ASSERT_EQ(ds.Sort(), 1);
            const QList<long> byId = shownIds();
            ASSERT_EQ(ds.SetSort(sort), 1);
            ASSERT_EQ(ds.Sort(), 1);
            const QList<long> expected = stableOrder(byId, column, descending);
            EXPECT_EQ(shownIds(), expected);
            // Sorted again, the rows stay as they are.
            ASSERT_EQ(ds.Sort(), 1);
            EXPECT_EQ(shownIds(), expected);
            // A filter takes rows out; brought back, they follow the rows shown
            // and the whole is sorted again: among equal keys the rows that
            // were shown come first.
            ASSERT_EQ(ds.SetFilter(QStringLiteral("mod(id, 3) = 0")), 1);
            ASSERT_EQ(ds.Filter(), 1);
            QList<long> returned = shownIds();
            // The rows left after the filter must still be in the sort's order.
            EXPECT_EQ(returned, stableOrder(returned, column, descending));
            // The rows that come back are appended after the shown ones, in the order they had
            // before the filter.
            for (long id : expected) {
                if (id % 3 != 0)
                    returned << id;
            }
            ASSERT_EQ(ds.SetFilter(QString()), 1);
            ASSERT_EQ(ds.Filter(), 1);
            EXPECT_EQ(shownIds(), stableOrder(returned, column, descending));
        }
    }
}

TEST_F(DataStoreTest, RetrieveBindsArgumentsByName) {
    dw::DataWindowDefinition d;
    // The colon inside the literal 'All:x' must not be taken as an argument; only :sClass is
    // bound.
    d.select = QStringLiteral("SELECT ID, DName FROM DictDetail WHERE Class = :sClass OR Class = 'All:x' "
                              "ORDER BY DCode");
    d.arguments = {{QStringLiteral("sClass"), dw::ColumnType::Char}};
    d.columns = {col("id", dw::ColumnType::Long, 0, "ID"), col("dname", dw::ColumnType::Char, 50, "DName")};
    DataStore ds(d);
    ds.SetTransObject(trans);
    // The fixture's DictDetail has two 'pname' entries; the one with the lowest DCode reads 香蕉.
    ASSERT_EQ(ds.Retrieve(QStringLiteral("pname")), 2);
    EXPECT_EQ(ds.GetItemString(1, "dname"), "香蕉");
    // A read that finds nothing answers 0 and leaves no current row.
    EXPECT_EQ(ds.Retrieve(QStringLiteral("nothing")), 0);
    EXPECT_EQ(ds.GetRow(), 0);
}

TEST_F(DataStoreTest, RetrieveFailureAnswersMinusOneWithDatabaseText) {
    dw::DataWindowDefinition d = saleList();
    d.select = QStringLiteral("SELECT Nope FROM Sale");
    DataStore ds(d);
    EXPECT_EQ(ds.Retrieve(), -1); // no transaction yet
    ds.SetTransObject(trans);
    EXPECT_EQ(ds.Retrieve(), -1);
    // The database's own error text, naming the unknown column, is kept in errorText().
    EXPECT_TRUE(ds.errorText().contains("Nope")) << ds.errorText().toStdString();
}

TEST_F(DataStoreTest, RetrieveMakesRowOneCurrentAndTellsObservers) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    Recorder rec;
    ds.addObserver(&rec);
    ASSERT_EQ(ds.Retrieve(), 5);
    EXPECT_EQ(ds.GetRow(), 1);
    // A read first reports the reset and then makes row 1 current, even when row 3 was current
    // before.
    EXPECT_EQ(rec.events, QStringList({"reset", "current 1"}));
    ds.SetRow(3);
    rec.events.clear();
    ds.Retrieve();
    EXPECT_EQ(rec.events, QStringList({"reset", "current 1"}));
    rec.events.clear();
    // qty is column 4 of saleList. InsertRow(0) appends row 6, and DeleteRow(6) removes it again.
    ds.SetItem(2, "qty", 4);
    ds.InsertRow(0);
    ds.DeleteRow(6);
    EXPECT_EQ(rec.events, QStringList({"item 2,4", "inserted 6", "deleted 6"}));
    // rec is destroyed before ds, so it is removed from the store while it still exists.
    ds.removeObserver(&rec);
}

// Filter texts exactly as the query windows write them, with the rows that stay.
struct FilterCase {
    const char* filter;
    // The IDs of the rows left after Filter, in row order.
    QList<int> ids;
};

class FilterTexts : public DwFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTexts, KeepRowsWhereTrue) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    // SetFilter answers 1 for a text it accepts; on failure errorText() explains why.
    ASSERT_EQ(ds.SetFilter(QString::fromUtf8(GetParam().filter)), 1) << ds.errorText().toStdString();
    ASSERT_EQ(ds.Filter(), 1);
    QList<int> ids;
    for (long r = 1; r <= ds.RowCount(); ++r)
        ids << int(ds.GetItemNumber(r, "id"));
    EXPECT_EQ(ids, GetParam().ids);
    // Every row is either shown or filtered out; Filter loses none.
    EXPECT_EQ(ds.RowCount() + ds.FilteredCount(), 5);
}

// Column and function names match in any case. like ignores case ('%ADM%' keeps rows) while = does
// not ('admin' keeps none). ~ escapes a quote, double quotes also delimit texts, and pname matches
// 12 and '12' alike.
INSTANTIATE_TEST_SUITE_P(
    QueryAnswers, FilterTexts,
    ::testing::Values(
        FilterCase{"1=1", {1, 2, 3, 4, 5}},
        FilterCase{"1=1 and string(PayTime,'yyyy-mm-dd hh:mm:ss') >= '2026-01-01 00:00:01'  and "
                   "string(PayTime,'yyyy-mm-dd hh:mm:ss') <= '2026-01-31 23:59:59' ",
                   {2, 3}},
        FilterCase{"1=1 and pname = 12  and qty >= 0 and qty <= 5", {1, 2, 5}},
        FilterCase{"1=1 and qty >= 2 and qty <= 2", {2}},
        FilterCase{"1=1 and amount >= 10.5 and amount <= 100", {1, 2, 3}},
        FilterCase{"1=1 and status = '3'  and preparedby = 'Admin'  and remark = '7' ", {1}},
        FilterCase{"1=1 AND Pname = '12'  AND Qty >= 0 AND Qty <= 5", {1, 2, 5}},
        FilterCase{"1=1 AND PreparedBy like '%dm%' ", {1, 2, 5}},
        FilterCase{"1=1 AND preparedby like '%ADM%' ", {1, 2, 5}},
        FilterCase{"1=1 and preparedby = 'admin' ", {}}, FilterCase{"1=1 and preparedby = '张三' ", {3}},
        FilterCase{"1=1 AND OrderNo like '%~'0%' ", {4}}, FilterCase{"orderno = \"A~'04\"", {4}},
        FilterCase{"1=1 and remark <> '7'", {4}}, FilterCase{"not (remark = '7')", {4}},
        FilterCase{"isnull(remark) or isNull(paytime)", {2, 5}},
        FilterCase{"remark = '7' OR status = '4'", {1, 2, 3, 5}},
        FilterCase{"NOT isnull(status) And Not (qty < 2)", {1, 2, 4}},
        FilterCase{"qty * price = amount", {1, 2, 3, 4, 5}}, FilterCase{"-qty < -4", {1, 4}},
        FilterCase{"orderno + '-' + status = 'A001-3'", {1}}, FilterCase{"mod(id, 2) = 1", {1, 3, 5}},
        FilterCase{"paytime >= datetime('2026-01-31')", {3, 4}},
        FilterCase{"year(paytime) = 2026 and month(paytime) = 2", {4}},
        FilterCase{"pname in (13, 14)", {3, 4}},
        FilterCase{"string(PayTime,'yyyy-mm-dd hh:mm:ss') = '2026-01-01 00:00:01'", {2}},
        FilterCase{"string(paytime,'yyyy-mm-dd hh:mm:ss') <> '2026-01-01 00:00:01'", {1, 3, 4}},
        FilterCase{"string(paytime,'yyyy-mm-dd hh:mm:ss') > '2026-01-31'", {3, 4}},
        FilterCase{"string(paytime,'yyyy-mm-dd') < '2026-01-02'", {1, 2}}));

TEST_F(DataStoreTest, BadFilterKeepsTheOldOne) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    ASSERT_EQ(ds.SetFilter(QStringLiteral("qty >= 2")), 1);
    // Each bad text, whether a broken expression, an unknown column, an unknown function or an
    // unclosed quote, is refused with -1 and an error text and does not replace the filter already
    // set.
    for (const char* bad : {"qty >=", "nosuchcolumn = 1", "1=1 AND QQ like '%x' y '%' ", "string(paytime",
                            "frobnicate(qty) = 1", "'unterminated"}) {
        EXPECT_EQ(ds.SetFilter(QString::fromUtf8(bad)), -1) << bad;
        EXPECT_FALSE(ds.errorText().isEmpty());
    }
    EXPECT_EQ(ds.GetFilter(), "qty >= 2");
    ds.Filter();
    // The filter kept is still applied: qty >= 2 leaves three of the five rows.
    EXPECT_EQ(ds.RowCount(), 3);
}

TEST_F(DataStoreTest, RetrieveKeepsFilter) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    ds.SetFilter(QStringLiteral("pname = 12"));
    ds.Filter();
    ASSERT_EQ(ds.RowCount(), 3);
    exec("INSERT INTO Sale (PName, Qty) VALUES (12, 1)");
    exec("INSERT INTO Sale (PName, Qty) VALUES (99, 1)");
    // Of the two new rows only the PName 12 one passes, so the read shows the 3 old rows plus 1.
    // Retrieve counts the rows shown after the filter.
    EXPECT_EQ(ds.Retrieve(), 4);
    // Filtered out: the two old rows without PName 12 and the new PName 99 row.
    EXPECT_EQ(ds.FilteredCount(), 3);
    // An empty filter shows every row again.
    ds.SetFilter(QString());
    ds.Filter();
    // 5 seeded rows plus 2 inserted ones.
    EXPECT_EQ(ds.RowCount(), 7);
}

TEST_F(DataStoreTest, TotalsAndRowNumbersCoverFilteredRowsOnly) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    // Unfiltered, the sum covers all five rows.
    EXPECT_DOUBLE_EQ(ds.Evaluate(QStringLiteral("sum(amount)"), 1).toReal(), 179.5);
    ds.SetFilter(QStringLiteral("pname = 12"));
    ds.Filter();
    // After the filter, every aggregate covers only the three shown rows.
    EXPECT_DOUBLE_EQ(ds.Evaluate(QStringLiteral("amount_sum"), 1).toReal(), 70);
    EXPECT_DOUBLE_EQ(ds.Evaluate(QStringLiteral("sum(qty * price)"), 2).toReal(), 70);
    EXPECT_EQ(ds.Evaluate(QStringLiteral("count(remark)"), 1).toLong(), 2);
    EXPECT_DOUBLE_EQ(ds.Evaluate(QStringLiteral("max(amount)"), 1).toReal(), 50);
    // Three rows whose qty sums to 7.
    EXPECT_DOUBLE_EQ(ds.Evaluate(QStringLiteral("avg(qty)"), 1).toReal(), 7.0 / 3);
    // getrow() is a position among the shown rows. Row 3 now holds the record with id 5.
    EXPECT_EQ(ds.Evaluate(QStringLiteral("getrow()"), 3).toLong(), 3);
    EXPECT_EQ(ds.GetItemNumber(3, "id"), 5);
    // Describe's evaluate gives the same total as text.
    EXPECT_EQ(ds.Describe(QStringLiteral("evaluate('sum(amount)', 2)")), "70");
}

TEST_F(DataStoreTest, SortOrdersByKeysWithNullsFirstAscending) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    ASSERT_EQ(ds.SetSort(QStringLiteral("paytime D")), 1);
    ds.Sort();
    QList<int> ids;
    for (long r = 1; r <= ds.RowCount(); ++r)
        ids << int(ds.GetItemNumber(r, "id"));
    // The NULL paytime of id 5 comes last when falling.
    EXPECT_EQ(ids, QList<int>({4, 3, 2, 1, 5}));
    ds.SetSort(QStringLiteral("pname A, qty D"));
    ds.Sort();
    ids.clear();
    for (long r = 1; r <= ds.RowCount(); ++r)
        ids << int(ds.GetItemNumber(r, "id"));
    // Within equal pname, the rows are ordered by qty falling.
    EXPECT_EQ(ids, QList<int>({1, 2, 5, 3, 4}));
    // A sort on an unknown column is refused.
    EXPECT_EQ(ds.SetSort(QStringLiteral("nosuch A")), -1);
}

TEST_F(DataStoreTest, OneKeySortKeepsEqualRowsInTheirOrderAndNullsFirstAscending) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    const struct {
        const char* sort;
        QList<int> ids;
    } cases[] = {{"qty A", {5, 3, 2, 1, 4}},   {"qty D", {4, 1, 2, 3, 5}},     {"pname A", {1, 2, 5, 3, 4}},
                 {"pname D", {4, 3, 1, 2, 5}}, {"paytime A", {5, 1, 2, 3, 4}}, {"id D", {5, 4, 3, 2, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort);
        // Every case starts from id order, so rows with equal keys must come out in id order.
        ds.SetSort(QStringLiteral("id A"));
        ds.Sort();
        ASSERT_EQ(ds.SetSort(QString::fromLatin1(c.sort)), 1);
        ds.Sort();
        QList<int> ids;
        for (long r = 1; r <= ds.RowCount(); ++r)
            ids << int(ds.GetItemNumber(r, "id"));
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(DataStoreTest, FindSearchesForwardAndBackward) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    EXPECT_EQ(ds.Find(QStringLiteral("pname = 12"), 1, ds.RowCount()), 1);
    // An end past the last row is clamped to the last row.
    EXPECT_EQ(ds.Find(QStringLiteral("pname = 12"), 2, 99), 2);
    // A start after the end searches backward.
    EXPECT_EQ(ds.Find(QStringLiteral("pname = 12"), 5, 1), 5);
    EXPECT_EQ(ds.Find(QStringLiteral("pname = 77"), 1, 5), 0);
    // An unfinished expression answers -1, not 0.
    EXPECT_EQ(ds.Find(QStringLiteral("pname = "), 1, 5), -1);
}

TEST_F(DataStoreTest, SetItemConvertsAndMarksTheRow) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    EXPECT_EQ(ds.SetItem(1, "qty", QStringLiteral("7.5")), 1);
    // qty takes a fraction, which GetItemNumber gives back whole.
    EXPECT_DOUBLE_EQ(ds.GetItemNumber(1, "qty"), 7.5);
    EXPECT_EQ(ds.SetItem(1, "qty", QStringLiteral("abc")), -1);
    // A number written into a text column is kept as its text.
    EXPECT_EQ(ds.SetItem(1, "status", 12), 1);
    EXPECT_EQ(ds.GetItemString(1, "status"), "12");
    // A date without a time is read as midnight.
    EXPECT_EQ(ds.SetItem(1, "paytime", QStringLiteral("2026-03-01")), 1);
    EXPECT_EQ(ds.GetItemDateTime(1, "paytime"), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(ds.SetItem(1, "paytime", QStringLiteral("not a date")), -1);
    // Row 9 does not exist among five, and an unknown column name is refused too.
    EXPECT_EQ(ds.SetItem(9, "qty", 1), -1);
    EXPECT_EQ(ds.SetItem(1, "nosuch", 1), -1);
    EXPECT_EQ(ds.GetItemStatus(1, 0), dw::ItemStatus::DataModified);
    EXPECT_EQ(ds.GetItemStatus(1, "qty"), dw::ItemStatus::DataModified);
    EXPECT_EQ(ds.GetItemStatus(1, "amount"), dw::ItemStatus::NotModified);
    // ModifiedCount counts rows, not items: two items changed in one row.
    EXPECT_EQ(ds.ModifiedCount(), 1);

    // InsertRow(0) appends after the five rows.
    const long row = ds.InsertRow(0);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(ds.GetItemStatus(row, 0), dw::ItemStatus::New);
    ds.SetItem(row, "qty", 1);
    // Writing to a new row turns New into NewModified; it joins row 1 as a modified row.
    EXPECT_EQ(ds.GetItemStatus(row, 0), dw::ItemStatus::NewModified);
    EXPECT_EQ(ds.ModifiedCount(), 2);
    // Inserting before a row that does not exist is refused.
    EXPECT_EQ(ds.InsertRow(99), -1);
}

TEST_F(DataStoreTest, SetItemRefusesNumbersBeyondTheColumnsRange) {
    DataStore ds(saleList());
    ds.SetTransObject(trans);
    ds.Retrieve();
    const QString digits400(400, u'9');
    struct Case {
        const char* column;
        Value value;
        const char* stored; // text of the item afterwards; nullptr: refused, item kept
    };
    // qty takes reals: 400 digits, infinity and NaN are refused, while 1 followed by 300 zeros,
    // 1e300, is stored. pname takes int64: anything past its extremes is refused, the extremes
    // themselves are kept exactly, and fractions lose their decimals, so 12.7 becomes 12.
    const Case cases[] = {
        {"qty", digits400, nullptr},
        {"qty", QStringLiteral("-") + digits400, nullptr},
        {"qty", std::numeric_limits<double>::infinity(), nullptr},
        {"qty", std::nan(""), nullptr},
        {"qty", QStringLiteral("1") + QString(300, u'0'), nullptr}, // stored, checked below
        {"pname", QStringLiteral("99999999999999999999"), nullptr},
        {"pname", QStringLiteral("9223372036854775808"), nullptr},
        {"pname", 1e19, nullptr},
        {"pname", -1e300, nullptr},
        {"pname", QStringLiteral("9223372036854775807"), "9223372036854775807"},
        {"pname", QStringLiteral("-9223372036854775808"), "-9223372036854775808"},
        {"pname", QStringLiteral("12.00"), "12"},
        {"pname", QStringLiteral("12.7"), "12"},
        {"pname", 7.0, "7"},
    };
    for (const Case& c : cases) {
        // Every case starts from qty 5 and pname 12, so a refused write can be checked to have
        // left the item as it was.
        ASSERT_EQ(ds.SetItem(1, "qty", 5), 1);
        ASSERT_EQ(ds.SetItem(1, "pname", 12), 1);
        // Only the 1e300 text has 301 characters; it is accepted but checked as a number, not as
        // text.
        const bool big = c.value.toText().size() == 301;
        const bool refused = !c.stored && !big;
        EXPECT_EQ(ds.SetItem(1, c.column, c.value), refused ? -1 : 1)
            << c.column << c.value.toText().left(20).toStdString();
        if (c.stored)
            EXPECT_EQ(ds.GetItemString(1, c.column), c.stored) << c.column;
        else if (big)
            EXPECT_EQ(ds.GetItemNumber(1, c.column), 1e300);
        else
            EXPECT_EQ(ds.GetItemString(1, c.column), c.column == std::string("qty") ? "5" : "12");
    }
}

TEST_F(DataStoreTest, InsertIntoEmptyStoreMakesTheRowCurrent) {
    DataStore ds(saleList());
    // Without a transaction or a read, the store has no rows and no current row.
    EXPECT_EQ(ds.GetRow(), 0);
    EXPECT_EQ(ds.InsertRow(0), 1);
    EXPECT_EQ(ds.GetRow(), 1);
    // Inserting before row 1 pushes the first record down to row 2.
    EXPECT_EQ(ds.InsertRow(1), 1);
    EXPECT_EQ(ds.GetRow(), 2); // the current row moved down with its record
    ds.DeleteRow(0);
    EXPECT_EQ(ds.RowCount(), 1);
    EXPECT_EQ(ds.DeletedCount(), 0); // never stored rows need no DELETE
    // Reset clears the rows and also the current row.
    ds.Reset();
    EXPECT_EQ(ds.RowCount(), 0);
    EXPECT_EQ(ds.GetRow(), 0);
}
