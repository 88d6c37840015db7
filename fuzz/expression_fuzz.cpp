// Feeds arbitrary text to the expression parser and evaluator through a row
// store of a few rows, the way filters, Find and Evaluate reach them.

#include "platform/dw/datastore.h"
#include "platform/dw/expression.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstddef>
#include <cstdint>

namespace {

// Builds one column of the definition; the size stays 0 unless passed, and only the char column
// passes one (50).
dw::Column column(const char* name, dw::ColumnType type, int size = 0) {
    dw::Column c;
    c.name = QString::fromUtf8(name);
    c.type = type;
    c.size = size;
    return c;
}

dw::Computed computed(const char* name, dw::Band band, const char* expression) {
    dw::Computed c;
    c.name = QString::fromUtf8(name);
    c.band = band;
    c.expression = QString::fromUtf8(expression);
    return c;
}

// Text, whole-number, real and date-time columns, computed fields that use one
// another, and rows with ordinary, extreme and null values.
dw::DataWindowDefinition definition() {
    using dw::ColumnType;
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_fuzz");
    d.columns = {column("name", ColumnType::Char, 50), column("code", ColumnType::Long),
                 column("qty", ColumnType::Real), column("price", ColumnType::Number),
                 column("paytime", ColumnType::DateTime)};
    // The fields form a chain: share reads total, and total sums amount over all rows, so one
    // evaluation of share reaches every row's qty and price.
    d.computes = {computed("amount", dw::Band::Detail, "qty * price"),
                  computed("total", dw::Band::Summary, "sum(amount for all)"),
                  computed("share", dw::Band::Detail, "if(total = 0, 0, amount / total)")};
    return d;
}

void fill(dw::DataStore& ds) {
    struct Row {
        Value name, code, qty, price, paytime;
    };
    // The rows hold the largest and smallest 64-bit whole numbers, a leap day, a year-1 date and
    // nulls; in the second row qty times price, -1e300 × 1e10, lies beyond a double's range.
    const Row rows[] = {
        {Value("苹果 A'1"), Value(std::int64_t(12)), Value(5.0), Value(2.5),
         Value(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC))},
        {Value(), Value(std::int64_t(9223372036854775807)), Value(-1e300), Value(1e10), Value()},
        {Value(" "), Value(std::int64_t(-9223372036854775807 - 1)), Value(0.0), Value(),
         Value(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC))},
    };
    for (const Row& r : rows) {
        const long row = ds.InsertRow(0);
        ds.SetItem(row, "name", r.name);
        ds.SetItem(row, "code", r.code);
        ds.SetItem(row, "qty", r.qty);
        ds.SetItem(row, "price", r.price);
        ds.SetItem(row, "paytime", r.paytime);
    }
    ds.SetRow(2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The definition is built once per process, but each input gets its own store and rows, so a
    // filter or sort left by one input never reaches the next.
    static const dw::DataWindowDefinition def = definition();
    // Invalid UTF-8 is replaced while decoding, so any byte string becomes text to parse.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    dw::DataStore ds(def);
    fill(ds);
    QString error;
    if (const auto e = ds.compile(text, &error)) {
        // Rows 0 and RowCount()+1 (0 and 4 with three rows) lie outside the store, so evaluation
        // is also driven at both out-of-range edges.
        for (long row = 0; row <= ds.RowCount() + 1; ++row) {
            (void)e->evaluate(ds, row);
            (void)e->isTrue(ds, row);
        }
    }
    (void)ds.Evaluate(text, 1);
    (void)ds.Find(text, 1, ds.RowCount());
    (void)ds.Find(text, ds.RowCount(), 1);
    // Filter runs only when SetFilter answers 1, that is when the text was taken as a filter.
    if (ds.SetFilter(text) == 1)
        (void)ds.Filter();
    (void)ds.SetSort(text);
    // libFuzzer expects 0 from every run; problems show up as crashes or sanitizer reports.
    return 0;
}
