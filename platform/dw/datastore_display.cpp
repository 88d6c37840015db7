// Drop-down children of a DataStore and the text a column shows.

#include "platform/dw/datastore_internal.h"

#include "platform/dw/display_format.h"

namespace dw {

using namespace detail;

// Returns 1 with `child` set to the store kept for this column, built on the first call from the
// registered definition that the column's drop-down names. Later calls for the same column return
// that same store. If the column is missing, has no drop-down DataWindow or names an unknown
// definition, it returns what fail gives and leaves `child` unchanged.
int DataStore::GetChild(const ColumnRef& column, DataStore*& child) {
    // A column number of 0 means no such column; the others count from 1, hence col - 1 below.
    const int col = columnNumber(column);
    if (col == 0)
        return fail(QStringLiteral("column %1 does not exist").arg(column.name));
    const Column& c = m_def.columns[col - 1];
    if (c.edit.kind != EditKind::DropDownDW)
        return fail(QStringLiteral("column %1 has no drop-down DataWindow").arg(c.name));
    for (auto& [name, store] : m_children) {
        if (name == c.name) {
            child = store.get();
            return 1;
        }
    }
    const DataWindowDefinition* def = DefinitionRegistry::instance().find(c.edit.dddwName);
    if (!def)
        return fail(QStringLiteral("no DataWindow object named %1").arg(c.edit.dddwName));
    // m_children owns the new store through a unique_ptr, so the pointer handed out stays on it as
    // the vector grows.
    m_children.emplace_back(c.name, std::make_unique<DataStore>(*def));
    child = m_children.back().second.get();
    return 1;
}

QString DataStore::LookupDisplay(long row, const ColumnRef& column) const {
    const int col = columnNumber(column);
    const Row* r = rowAt(row, Buffer::Primary);
    if (col == 0 || !r)
        return {};
    const Value& v = r->item(static_cast<std::size_t>(col - 1));
    if (v.isNull())
        return {};
    const Column& c = m_def.columns[col - 1];
    if (c.edit.kind == EditKind::DropDownDW) {
        // Only a child that already exists is asked; without one, the column shows its value's own
        // text.
        if (const DataStore* child = existingChild(c.name)) {
            if (const QString* shown = child->displayOf(c.edit.dddwDataColumn, c.edit.dddwDisplayColumn, v))
                return *shown;
        }
        return textOf(v);
    }
    const QString text = textOf(v);
    // The first entry whose data equals the text wins; with no match the text itself is shown.
    for (const CodeEntry& e : c.edit.codeTable) {
        if (e.data == text)
            return e.display;
    }
    return text;
}

const QString* DataStore::displayOf(const QString& dataColumn, const QString& displayColumn,
                                    const Value& value) const {
    const int data = columnIndex(dataColumn);
    const int display = columnIndex(displayColumn);
    if (data < 0 || display < 0)
        return nullptr;
    // The pointer returned below points into the index's names, which a rebuild clears, so
    // LookupDisplay copies it at once.
    const DisplayIndex& index = displayIndex(data, display);
    // A whole number is found without writing its text.
    if (value.type() == Value::Type::Long) {
        const auto found = index.byWhole.constFind(value.toLong());
        return found == index.byWhole.constEnd() ? nullptr : &index.names[*found];
    }
    const auto found = index.byText.constFind(textOf(value));
    return found == index.byText.constEnd() ? nullptr : &index.names[*found];
}

const DataStore::DisplayIndex& DataStore::displayIndex(int dataColumn, int displayColumn) const {
    DisplayIndex* index = nullptr;
    for (const auto& i : m_displayIndexes) {
        if (i->dataColumn == dataColumn && i->displayColumn == displayColumn)
            index = i.get();
    }
    // Each pair of columns gets one index, made on first use; the unique_ptr keeps references to
    // it valid as more are added.
    if (!index) {
        m_displayIndexes.push_back(std::make_unique<DisplayIndex>());
        index = m_displayIndexes.back().get();
        index->dataColumn = dataColumn;
        index->displayColumn = displayColumn;
    }
    if (index->current)
        return *index;
    index->names.clear();
    index->byText.clear();
    index->byWhole.clear();
    index->byText.reserve(static_cast<qsizetype>(m_primary.size()));
    for (const RowPtr& r : m_primary) {
        const Value& d = r->item(static_cast<std::size_t>(dataColumn));
        if (d.isNull())
            continue;
        const QString text = textOf(d);
        if (index->byText.contains(text))
            continue; // an earlier row names this value
        // Example: rows with data "A" shown as "Alpha", then "A" shown as "Ace", keep "Alpha".
        const auto at = static_cast<qsizetype>(index->names.size());
        index->byText.insert(text, at);
        index->names.push_back(valueAsText(r->item(static_cast<std::size_t>(displayColumn))));
        // The text of a whole number is its digits, with a minus sign but no
        // plus sign or leading zero: only such a text is found by the number.
        bool whole = false;
        const qlonglong n = text.toLongLong(&whole);
        // Example: a text item "007" reads as 7 but is not "7", so only its text finds it; a Long
        // item always enters byWhole.
        if (whole && (d.type() == Value::Type::Long || text == QString::number(n)))
            index->byWhole.insert(n, at);
    }
    index->current = true;
    return *index;
}

// A negative column outdates every index; otherwise only those reading it as data or display
// column are rebuilt on their next lookup.
void DataStore::displayIndexesOutdated(int column) {
    for (const auto& index : m_displayIndexes) {
        if (column < 0 || column == index->dataColumn || column == index->displayColumn)
            index->current = false;
    }
}

QString DataStore::displayText(long row, const ColumnRef& column) const {
    const int col = columnNumber(column);
    if (col == 0)
        return {};
    const Column& c = m_def.columns[col - 1];
    // The others show their item formatted by the column's format; item gives null for a row out
    // of range.
    if (c.edit.kind == EditKind::DropDownDW || !c.edit.codeTable.isEmpty())
        return LookupDisplay(row, col);
    return formatValue(item(row, col - 1), c.format);
}

} // namespace dw
