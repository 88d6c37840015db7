// Import of delimited text into a DataStore.

#include "platform/dw/datastore_internal.h"

#include "platform/dw/import.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace dw {

using namespace detail;

// Returns -8 when the path is empty or the file cannot be opened, and -2 when it holds no bytes;
// otherwise it returns what importRecords returns.
long DataStore::ImportFile(const QString& path, long startRow, long endRow, int startCol, int endCol,
                           int dwStartCol) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1").arg(path));
        return -8;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        fail(QStringLiteral("%1 is empty").arg(path));
        return -2;
    }
    const QString text = decodeImportText(bytes);
    // A .csv suffix in any case, as in "data.CSV", splits on commas; every other file splits on
    // tabs.
    const QChar delimiter =
        QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 ? u',' : u'\t';
    return importRecords(parseDelimited(text, delimiter), startRow, endRow, startCol, endCol, dwStartCol);
}

long DataStore::ImportString(const QString& text, long startRow, long endRow, int startCol, int endCol,
                             int dwStartCol) {
    if (text.isEmpty()) {
        fail(QStringLiteral("nothing to import"));
        return -2;
    }
    const qsizetype lineEnd = text.indexOf(u'\n');
    // A tab anywhere in the first line makes the whole text tab-separated, so "a\tb,c" splits only
    // at the tab; with no newline the whole text counts as that line.
    const QChar delimiter = text.left(lineEnd < 0 ? text.size() : lineEnd).contains(u'\t') ? u'\t' : u',';
    return importRecords(parseDelimited(text, delimiter), startRow, endRow, startCol, endCol, dwStartCol);
}

long DataStore::importRecords(const QList<QStringList>& records, long startRow, long endRow, int startCol,
                              int endCol, int dwStartCol) {
    // Rows and fields count from 1; an endRow or endCol of 0 or less means up to the last one.
    if (startRow < 1 || startCol < 1 || dwStartCol < 1 || dwStartCol > columnCount() ||
        (endRow > 0 && endRow < startRow) || (endCol > 0 && endCol < startCol)) {
        fail(QStringLiteral("bad import range"));
        return -4;
    }
    // Example: 10 records with startRow 3 and endRow 20 read records 3 to 10; a startRow past the
    // last record adds nothing and returns -1.
    const long last = endRow > 0 ? std::min<long>(endRow, records.size()) : static_cast<long>(records.size());
    const std::size_t n = m_def.columns.size();
    long added = 0;
    const long firstNew = RowCount() + 1;
    for (long line = startRow; line <= last; ++line) {
        const QStringList& fields = records[line - 1];
        RowPtr row = makeRow(n);
        row->isNew = true;
        // Fields startCol..endCol go to the columns from dwStartCol; a short line
        // leaves the rest null, a long one is cut at the last column.
        int col = dwStartCol - 1;
        // f is the 0-based field and endCol is inclusive: startCol 2, endCol 3 and dwStartCol 1
        // put fields 2 and 3 into the first two columns.
        for (int f = startCol - 1; col < static_cast<int>(n) && (endCol <= 0 || f < endCol); ++f, ++col) {
            if (f >= fields.size())
                break;
            const QString& field = fields[f];
            // An empty field leaves its item null and not modified.
            if (field.isEmpty())
                continue;
            row->setItem(static_cast<std::size_t>(col),
                         *toColumnType(Value(field), m_def.columns[col], false));
            row->setModified(static_cast<std::size_t>(col), true);
        }
        // Every original value is null, whatever was imported.
        row->setOriginal(std::vector<Value>(n));
        m_primary.push_back(std::move(row));
        ++added;
    }
    if (added == 0) {
        fail(QStringLiteral("no rows to import"));
        return -1;
    }
    notifyReset();
    // The current row moves to the first imported row only when no row was current.
    if (m_currentRow == 0)
        setCurrent(firstNew);
    return added;
}

} // namespace dw
