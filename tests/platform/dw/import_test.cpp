/*
 * Tests CSV and tab-text import into a DataStore. The checks cover quoting and line-break rules,
 * decoding of byte order marks, UTF-8 and GB18030, the row and column ranges given to ImportFile
 * and ImportString, and the negative codes returned for empty, missing or bad input. orderImport()
 * supplies a 32-column list whose ninth column is a decimal and nineteenth a date-time, so type
 * conversion on import can be observed. ImportTest writes each test file into its own temporary
 * directory.
 */
#include "platform/dw/datastore.h"
#include "platform/dw/import.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dw::DataStore;

namespace {

/// An order list shaped like the marketplace export: 32 columns by position.
dw::DataWindowDefinition orderImport() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_test_import");
    for (int i = 1; i <= 32; ++i) {
        dw::Column c;
        c.name = QStringLiteral("f_%1").arg(i);
        c.type = dw::ColumnType::Char;
        c.size = 100;
        d.columns << c;
    }
    // Index 8 is f_9 and index 18 is f_19, the names the tests use to read these typed fields.
    d.columns[8].type = dw::ColumnType::Decimal; // amount paid
    d.columns[8].size = 2;
    d.columns[18].type = dw::ColumnType::DateTime; // payment time
    return d;
}

// Fields are joined without quoting, so a field holding a comma or a line break must carry its own
// quotes.
QByteArray line(const QStringList& fields) {
    return fields.join(u',').toUtf8() + "\r\n";
}

class ImportTest : public ::testing::Test {
protected:
    // The QFile closes when it leaves scope, so the bytes are written out before the path is
    // handed to an import.
    QString write(const QByteArray& bytes, const char* name = "orders.csv") {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST(ParseDelimited, QuotingRules) {
    struct Case {
        const char* text;
        QList<QStringList> records;
    };
    // A quote opens a quoted field only at the start of a field. A lone CR ends a record, and
    // empty lines give no record, but a trailing comma still gives an empty last field.
    const Case cases[] = {
        {"a,b,c", {{"a", "b", "c"}}},
        {"a,,c\n", {{"a", "", "c"}}},
        {"\"a,b\",c", {{"a,b", "c"}}},
        {"\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        {"\"two\r\nlines\",x\r\ny", {{"two\r\nlines", "x"}, {"y"}}},
        {"5\" screen,x", {{"5\" screen", "x"}}},
        {"=\"123\",x", {{"=\"123\"", "x"}}},
        {"a\r\rb\n\n", {{"a"}, {"b"}}},
        {"a,\n", {{"a", ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dw::parseDelimited(QString::fromUtf8(c.text), u','), c.records) << c.text;
}

TEST(DecodeImportText, ByteOrderMarksUtf8AndGb18030) {
    const QString text = QStringLiteral("订单编号,买家会员名\r\n");
    EXPECT_EQ(dw::decodeImportText(text.toUtf8()), text);
    EXPECT_EQ(dw::decodeImportText("\xEF\xBB\xBF" + text.toUtf8()), text);
    QStringEncoder le(QStringConverter::Utf16LE);
    EXPECT_EQ(dw::decodeImportText("\xFF\xFE" + QByteArray(le(text))), text);
    QStringEncoder be(QStringConverter::Utf16BE);
    EXPECT_EQ(dw::decodeImportText("\xFE\xFF" + QByteArray(be(text))), text);
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid()) << "this Qt has no GB18030 codec";
    const QByteArray gbBytes = gb(text);
    // If the GB18030 bytes equaled the UTF-8 bytes, the last check would pass without testing
    // GB18030 decoding at all.
    ASSERT_NE(gbBytes, text.toUtf8());
    EXPECT_EQ(dw::decodeImportText(gbBytes), text);
}

TEST_F(ImportTest, OrderFileSkipsHeaderAndTakesColumnsByPosition) {
    QStringList header;
    for (int i = 1; i <= 32; ++i)
        header << QStringLiteral("列%1").arg(i);
    QStringList full;
    for (int i = 1; i <= 40; ++i)
        full << QStringLiteral("v%1").arg(i);
    full[8] = "12.50";
    full[18] = "2026-01-05 12:30:00";
    // The quotes keep the comma and the CRLF inside one field, giving field 12 as a single value.
    full[11] = "\"留言, 有逗号\r\n还有换行\"";
    QByteArray bytes = line(header) + line(full) + line({"short", "row"});
    QStringList badTypes = full;
    badTypes[8] = "abc";
    badTypes[18] = "not a time";
    bytes += line(badTypes);

    DataStore ds(orderImport());
    EXPECT_EQ(ds.ImportFile(write(bytes), 2, 1000, 1, 32), 3);
    ASSERT_EQ(ds.RowCount(), 3);
    EXPECT_EQ(ds.GetItemString(1, 1), "v1");
    EXPECT_EQ(ds.GetItemString(1, 32), "v32"); // fields 33..40 are cut
    EXPECT_DOUBLE_EQ(ds.GetItemDecimal(1, "f_9"), 12.5);
    EXPECT_EQ(ds.GetItemDateTime(1, "f_19"), QDateTime(QDate(2026, 1, 5), QTime(12, 30)));
    EXPECT_EQ(ds.GetItemString(1, "f_12"), "留言, 有逗号\r\n还有换行");
    EXPECT_EQ(ds.GetItemString(2, 2), "row");
    EXPECT_TRUE(ds.IsItemNull(2, 3)); // short rows are padded with nulls
    EXPECT_TRUE(ds.IsItemNull(2, 32));
    EXPECT_TRUE(ds.IsItemNull(3, "f_9")); // no number: null
    EXPECT_TRUE(ds.IsItemNull(3, "f_19"));
    // Imported rows count as new and modified.
    EXPECT_EQ(ds.GetItemStatus(1, 0), dw::ItemStatus::NewModified);

    // A second file is appended after the rows already there.
    EXPECT_EQ(ds.ImportFile(write(line(header) + line({"second"}), "b.csv"), 2, 1000, 1, 32), 1);
    EXPECT_EQ(ds.RowCount(), 4);
    EXPECT_EQ(ds.GetItemString(4, 1), "second");
}

TEST_F(ImportTest, AtMost999RowsFromLines2To1000) {
    QByteArray bytes = "header\n";
    for (int i = 2; i <= 1200; ++i)
        bytes += QByteArray::number(i) + ",x\n";
    DataStore ds(orderImport());
    EXPECT_EQ(ds.ImportFile(write(bytes), 2, 1000, 1, 32), 999);
    EXPECT_EQ(ds.GetItemString(1, 1), "2");
    EXPECT_EQ(ds.GetItemString(999, 1), "1000");
}

TEST_F(ImportTest, EncodingsAndEmptyFiles) {
    const QString text = QStringLiteral("订单编号,买家\r\n\"12345\",张三\r\n");
    QStringEncoder gb("GB18030");
    QStringEncoder le(QStringConverter::Utf16LE);
    const QList<QByteArray> files = {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), gb(text),
                                     "\xFF\xFE" + QByteArray(le(text))};
    for (const QByteArray& bytes : files) {
        DataStore ds(orderImport());
        ASSERT_EQ(ds.ImportFile(write(bytes), 2, 1000, 1, 32), 1);
        EXPECT_EQ(ds.GetItemString(1, 1), "12345");
        EXPECT_EQ(ds.GetItemString(1, 2), "张三");
    }
    DataStore ds(orderImport());
    // A header alone gives -1, an empty file -2, and an empty or missing path -8; none of these
    // adds rows.
    EXPECT_EQ(ds.ImportFile(write("header only\r\n"), 2, 1000, 1, 32), -1);
    EXPECT_EQ(ds.ImportFile(write(""), 2, 1000, 1, 32), -2);
    EXPECT_EQ(ds.ImportFile(QString(), 2, 1000, 1, 32), -8);
    EXPECT_EQ(ds.ImportFile(m_dir.filePath("missing.csv"), 2, 1000, 1, 32), -8);
    EXPECT_EQ(ds.RowCount(), 0);
}

TEST_F(ImportTest, ImportStringHonoursColumnRanges) {
    DataStore ds(orderImport());
    EXPECT_EQ(ds.ImportString(QStringLiteral("a\tb\tc\td\n1\t2\t3\t4\n"), 1, -1, 2, 3, 5), 2);
    EXPECT_EQ(ds.GetItemString(1, 5), "b");
    EXPECT_EQ(ds.GetItemString(1, 6), "c");
    EXPECT_TRUE(ds.IsItemNull(1, 7));
    EXPECT_TRUE(ds.IsItemNull(1, 1));
    EXPECT_EQ(ds.GetItemString(2, 5), "2");
    // A first column after the last column returns -4.
    EXPECT_EQ(ds.ImportString(QStringLiteral("x"), 1, -1, 3, 2), -4);
}
