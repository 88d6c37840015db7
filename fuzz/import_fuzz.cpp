// Delimited-text import: any bytes decode, split into records and import into
// a row store with typed columns without crashing; quoting every field of the
// split records and splitting again gives the same records.
#include "platform/dw/datastore.h"
#include "platform/dw/import.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// One column of each of the eight types, named c_1 to c_8; Decimal gets size 2 and every other
// type size 10.
dw::DataWindowDefinition typedColumns() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_fuzz_import");
    const dw::ColumnType types[] = {dw::ColumnType::Char,     dw::ColumnType::Long, dw::ColumnType::Decimal,
                                    dw::ColumnType::DateTime, dw::ColumnType::Date, dw::ColumnType::Number,
                                    dw::ColumnType::Real,     dw::ColumnType::Time};
    int i = 0;
    for (dw::ColumnType type : types) {
        dw::Column c;
        c.name = QStringLiteral("c_%1").arg(++i);
        c.type = type;
        c.size = type == dw::ColumnType::Decimal ? 2 : 10;
        d.columns << c;
    }
    return d;
}

// Every field is wrapped in double quotes with inner quotes doubled, fields are joined by the
// delimiter, and each record ends in CR LF. f is a copy, so replace() leaves the records
// unchanged.
QString quoted(const QList<QStringList>& records, QChar delimiter) {
    QString text;
    for (const QStringList& fields : records) {
        QStringList parts;
        for (QString f : fields)
            parts << u'"' + f.replace(u'"', QStringLiteral("\"\"")) + u'"';
        text += parts.join(delimiter) + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = dw::decodeImportText(bytes);
    // Both delimiters split the same decoded text, and re-splitting the quoted form must give back
    // exactly the same records or the run aborts.
    for (QChar delimiter : {QChar(u','), QChar(u'\t')}) {
        const QList<QList<QString>> records = dw::parseDelimited(text, delimiter);
        if (dw::parseDelimited(quoted(records, delimiter), delimiter) != records)
            std::abort();
    }
    // Built once and kept across runs, because it never depends on the input.
    static const dw::DataWindowDefinition definition = typedColumns();
    dw::DataStore store(definition);
    const long added = store.ImportString(text);
    // A positive count must equal the rows in the fresh store; zero or negative results go
    // unchecked.
    if (added > 0 && store.RowCount() != added)
        std::abort();
    // Rows and columns count from 1, and every cell is rendered as text.
    for (long row = 1; row <= store.RowCount(); ++row)
        for (int col = 1; col <= store.columnCount(); ++col)
            (void)store.GetItemString(row, col);
    return 0;
}
