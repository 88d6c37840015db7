// The DataStore's definition, buffers, rows and items.

#include "platform/dw/datastore.h"

#include "platform/dw/datastore_internal.h"
#include "platform/text/runtime.h"

#include <optional>

namespace dw {

using namespace detail;

DataStore::DataStore() = default;

// Running setDefinition here lower-cases the column names and compiles the definition's filter and
// sort, the same way a definition loaded by name is handled.
DataStore::DataStore(const DataWindowDefinition& definition) {
    setDefinition(definition);
}

DataStore::~DataStore() = default;

int DataStore::SetDataObject(const QString& name) {
    // When no definition bears the name, the store keeps its current definition and rows and only
    // records the failure text.
    const DataWindowDefinition* def = DefinitionRegistry::instance().find(name);
    if (!def)
        return fail(QStringLiteral("no DataWindow object named %1").arg(name));
    setDefinition(*def);
    return 1;
}

// Keeps its own copy of the definition, with column names stored lower case. It drops every row in
// all three buffers, the drop-down children, the display indexes, the filter and the sort, and
// leaves no row current.
void DataStore::setDefinition(const DataWindowDefinition& definition) {
    m_def = definition;
    for (Column& c : m_def.columns)
        c.name = c.name.toLower();
    m_primary.clear();
    m_filter.clear();
    m_delete.clear();
    m_children.clear();
    m_displayIndexes.clear();
    m_filterExpr.reset();
    m_sortKeys.clear();
    m_currentRow = 0;
    // The filter and sort texts are taken out of the copy and cleared, so that only SetFilter and
    // SetSort decide what is in force. A text they reject leaves the store with none.
    const QString filter = m_def.filter;
    const QString sort = m_def.sort;
    m_def.filter.clear();
    m_def.sort.clear();
    if (!filter.isEmpty())
        SetFilter(filter);
    if (!sort.isEmpty())
        SetSort(sort);
    // Observers learn of the new definition first and of the emptied rows second; notifyReset also
    // marks every display index stale.
    for (DataStoreObserver* o : m_observers)
        o->definitionChanged();
    notifyReset();
}

int DataStore::SetTransObject(Transaction& trans) {
    m_trans = &trans;
    return 1;
}

// The text stays until the next failure; a success does not clear it.
int DataStore::fail(const QString& text) {
    m_error = text;
    return -1;
}

void DataStore::notifyReset() {
    displayIndexesOutdated();
    for (DataStoreObserver* o : m_observers)
        o->rowsReset();
}

void DataStore::addObserver(DataStoreObserver* observer) {
    // A duplicate registration is ignored, so each observer hears each change once.
    if (!m_observers.contains(observer))
        m_observers.append(observer);
}

void DataStore::removeObserver(DataStoreObserver* observer) {
    m_observers.removeAll(observer);
}

// ---------------------------------------------------------------------------
// Buffers and rows

std::vector<DataStore::RowPtr>& DataStore::buffer(Buffer b) {
    // Any value other than Primary or Filter selects the delete buffer.
    return b == Buffer::Primary ? m_primary : (b == Buffer::Filter ? m_filter : m_delete);
}

const std::vector<DataStore::RowPtr>& DataStore::buffer(Buffer b) const {
    return b == Buffer::Primary ? m_primary : (b == Buffer::Filter ? m_filter : m_delete);
}

// Rows count from 1. With 3 rows, row 3 reads index 2, and rows 0, -1 and 4 give nullptr, which
// callers turn into a null value or a failure.
const DataStore::Row* DataStore::rowAt(long row, Buffer b) const {
    const auto& buf = buffer(b);
    if (row < 1 || row > static_cast<long>(buf.size()))
        return nullptr;
    return buf[static_cast<std::size_t>(row - 1)].get();
}

DataStore::Row* DataStore::rowAt(long row, Buffer b) {
    auto& buf = buffer(b);
    if (row < 1 || row > static_cast<long>(buf.size()))
        return nullptr;
    return buf[static_cast<std::size_t>(row - 1)].get();
}

long DataStore::RowCount() const {
    return static_cast<long>(m_primary.size());
}
long DataStore::FilteredCount() const {
    return static_cast<long>(m_filter.size());
}
long DataStore::DeletedCount() const {
    return static_cast<long>(m_delete.size());
}

// Counts the rows of the primary and filter buffers that carry changes. A new row with no changed
// item is not counted, and neither is the delete buffer.
long DataStore::ModifiedCount() const {
    long n = 0;
    for (const auto* buf : {&m_primary, &m_filter}) {
        for (const RowPtr& r : *buf) {
            const ItemStatus s = r->status();
            if (s == ItemStatus::DataModified || s == ItemStatus::NewModified)
                ++n;
        }
    }
    return n;
}

// Observers hear only a real change of the current row.
void DataStore::setCurrent(long row) {
    if (row == m_currentRow)
        return;
    const long old = m_currentRow;
    m_currentRow = row;
    for (DataStoreObserver* o : m_observers)
        o->currentRowChanged(old, row);
}

int DataStore::SetRow(long row) {
    // Row 0 is refused, so SetRow cannot leave the store without a current row; Reset does that.
    if (row < 1 || row > RowCount())
        return fail(QStringLiteral("row %1 does not exist").arg(row));
    setCurrent(row);
    return 1;
}

long DataStore::InsertRow(long beforeRow) {
    // With 3 rows, 0 and 4 both append as row 4, 1 inserts at the top, and 5 fails.
    if (beforeRow < 0 || beforeRow > RowCount() + 1) {
        fail(QStringLiteral("row %1 does not exist").arg(beforeRow));
        return -1;
    }
    const std::size_t n = m_def.columns.size();
    RowPtr row = makeRow(n);
    row->isNew = true;
    for (std::size_t i = 0; i < n; ++i) {
        const Column& c = m_def.columns[static_cast<int>(i)];
        // An initial value that does not convert to the column's type leaves the item null.
        if (!c.initial.isEmpty())
            row->setItem(i, toColumnType(Value(c.initial), c, false).value_or(Value()));
    }
    // A row without a code names nothing in a display index.
    for (const auto& index : m_displayIndexes) {
        // Only the indexes whose data column the new row fills in go stale.
        if (!row->item(static_cast<std::size_t>(index->dataColumn)).isNull())
            index->current = false;
    }
    const long at = beforeRow == 0 ? RowCount() + 1 : beforeRow;
    m_primary.insert(m_primary.begin() + (at - 1), std::move(row));
    // The current row shifts with the rows it follows. With current row 2, inserting at 2 makes it
    // 3, so it stays the same row.
    if (m_currentRow >= at)
        ++m_currentRow;
    for (DataStoreObserver* o : m_observers)
        o->rowInserted(at);
    // Empty pick-lists fill themselves when the first row appears.
    readEmptyChildren();
    // Into a store with no current row, the new row becomes current, and observers hear of it
    // after rowInserted.
    if (m_currentRow == 0)
        setCurrent(at);
    return at;
}

int DataStore::DeleteRow(long row) {
    // With no current row, 0 stays 0 and the call fails.
    if (row == 0)
        row = m_currentRow;
    if (row < 1 || row > RowCount())
        return fail(QStringLiteral("row %1 does not exist").arg(row));
    // The row is moved out before it is erased, so it can go to the delete buffer; a new row is
    // simply destroyed.
    RowPtr r = std::move(m_primary[static_cast<std::size_t>(row - 1)]);
    m_primary.erase(m_primary.begin() + (row - 1));
    displayIndexesOutdated();
    // A row that never reached the database needs no DELETE.
    if (!r->isNew)
        m_delete.push_back(std::move(r));
    for (DataStoreObserver* o : m_observers)
        o->rowDeleted(row);
    // Deleting the current last row moves the current row up: with 3 rows and current 3, deleting
    // 3 leaves current 2, and deleting the only row leaves 0. A current row below the deleted one
    // shifts down by one without a currentRowChanged, since it is still the same row.
    if (m_currentRow > RowCount())
        setCurrent(RowCount());
    else if (m_currentRow > row)
        m_currentRow -= 1;
    return 1;
}

int DataStore::Reset() {
    // Pending deletes are dropped with the rows, so a later Update writes nothing for them.
    m_primary.clear();
    m_filter.clear();
    m_delete.clear();
    notifyReset();
    setCurrent(0);
    return 1;
}

// Marks every row as matching the database. New flags, changed marks and kept originals are
// cleared in the primary and filter buffers, and the delete buffer empties.
int DataStore::ResetUpdate() {
    m_delete.clear();
    for (auto* buf : {&m_primary, &m_filter}) {
        for (RowPtr& r : *buf) {
            r->isNew = false;
            r->setAllModified(false);
            r->resetOriginal();
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Items

int DataStore::columnNumber(const ColumnRef& column) const {
    // A reference by number must fall within 1..columnCount; a reference by name goes through
    // columnIndex.
    if (column.name.isEmpty())
        return column.number >= 1 && column.number <= columnCount() ? column.number : 0;
    return columnIndex(column.name) + 1;
}

Value DataStore::GetItemValue(long row, const ColumnRef& column, Buffer b, bool original) const {
    const Row* r = rowAt(row, b);
    const int col = columnNumber(column);
    if (!r || col == 0)
        return {};
    // The original is the value kept before the first change since the row's status was last
    // reset.
    return original ? r->originalAt(static_cast<std::size_t>(col - 1))
                    : r->item(static_cast<std::size_t>(col - 1));
}

QString DataStore::GetItemString(long row, const ColumnRef& column, Buffer b) const {
    return valueAsText(GetItemValue(row, column, b));
}

double DataStore::GetItemNumber(long row, const ColumnRef& column, Buffer b) const {
    return GetItemValue(row, column, b).toReal();
}

// Decimals are read as reals, the same as GetItemNumber.
double DataStore::GetItemDecimal(long row, const ColumnRef& column, Buffer b) const {
    return GetItemValue(row, column, b).toReal();
}

QDateTime DataStore::GetItemDateTime(long row, const ColumnRef& column, Buffer b) const {
    const Value v = GetItemValue(row, column, b);
    // A text item is parsed as a date-time; any other kind is converted by Value itself.
    return v.type() == Value::Type::Text ? rt::parseDateTime(v.toText()) : v.toDateTime();
}

bool DataStore::IsItemNull(long row, const ColumnRef& column, Buffer b) const {
    return GetItemValue(row, column, b).isNull();
}

// Only primary rows can be set. The value is converted strictly, and when it does not fit, nothing
// changes and the failure text names the value and the column's type.
int DataStore::SetItem(long row, const ColumnRef& column, const Value& value) {
    Row* r = rowAt(row, Buffer::Primary);
    const int col = columnNumber(column);
    if (!r || col == 0)
        return fail(QStringLiteral("row %1 or column %2 does not exist").arg(row).arg(column.name));
    const Column& c = m_def.columns[col - 1];
    const std::optional<Value> v = toColumnType(value, c, true);
    if (!v)
        return fail(
            QStringLiteral("\"%1\" is no %2 value").arg(value.toText(), columnTypeName(c.type, c.size)));
    // The original is kept before the item is overwritten, so it holds the value from before the
    // change.
    r->keepOriginal();
    r->setItem(static_cast<std::size_t>(col - 1), *v);
    r->setModified(static_cast<std::size_t>(col - 1), true);
    // Only the display indexes that read this column go stale; observers get the column counted
    // from 1.
    displayIndexesOutdated(col - 1);
    for (DataStoreObserver* o : m_observers)
        o->itemChanged(row, col);
    return 1;
}

ItemStatus DataStore::GetItemStatus(long row, const ColumnRef& column, Buffer b) const {
    const Row* r = rowAt(row, b);
    if (!r)
        return ItemStatus::NotModified;
    // An empty name together with number 0 asks for the row's own status. A column's status is
    // only DataModified or NotModified.
    const bool rowStatus = column.name.isEmpty() && column.number == 0;
    if (rowStatus)
        return r->status();
    const int col = columnNumber(column);
    if (col == 0)
        return ItemStatus::NotModified;
    return r->isModified(static_cast<std::size_t>(col - 1)) ? ItemStatus::DataModified
                                                            : ItemStatus::NotModified;
}

int DataStore::SetItemStatus(long row, const ColumnRef& column, Buffer b, ItemStatus status) {
    Row* r = rowAt(row, b);
    if (!r)
        return fail(QStringLiteral("row %1 does not exist").arg(row));
    if (column.name.isEmpty() && column.number == 0) {
        // NotModified also drops the kept originals. New and NewModified make the row a new one
        // again, so its changes are written as an INSERT.
        switch (status) {
        case ItemStatus::NotModified:
            r->isNew = false;
            r->setAllModified(false);
            r->resetOriginal();
            break;
        case ItemStatus::DataModified:
            r->isNew = false;
            r->setAllModified(true);
            break;
        case ItemStatus::New:
            r->isNew = true;
            r->setAllModified(false);
            break;
        case ItemStatus::NewModified:
            r->isNew = true;
            r->setAllModified(true);
            break;
        }
        return 1;
    }
    const int col = columnNumber(column);
    if (col == 0)
        return fail(QStringLiteral("column %1 does not exist").arg(column.name));
    // For a single column, only its changed mark is set or cleared.
    r->setModified(static_cast<std::size_t>(col - 1),
                   status == ItemStatus::DataModified || status == ItemStatus::NewModified);
    return 1;
}

int DataStore::AcceptText() {
    // Without a registered handler there is no editor text to push, and the answer is 1.
    return m_acceptText ? m_acceptText() : 1;
}
} // namespace dw
