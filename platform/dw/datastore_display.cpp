// Drop-down children of a DataStore and the text a column shows.

#include "platform/dw/datastore_internal.h"

#include "platform/dw/display_format.h"

namespace dw {

using namespace detail;

int DataStore::GetChild(const ColumnRef& column, DataStore*& child) {
    const int col = columnNumber(column);
    if (col == 0)
        return fail(QStringLiteral("column %1 does not exist").arg(column.name)) ? 1 : -1;
    const Column& c = m_def.columns[col - 1];
    if (c.edit.kind != EditKind::DropDownDW)
        return fail(QStringLiteral("column %1 has no drop-down DataWindow").arg(c.name)) ? 1 : -1;
    for (auto& [name, store] : m_children) {
        if (name == c.name) {
            child = store.get();
            return 1;
        }
    }
    const DataWindowDefinition* def = DefinitionRegistry::instance().find(c.edit.dddwName);
    if (!def)
        return fail(QStringLiteral("no DataWindow object named %1").arg(c.edit.dddwName)) ? 1 : -1;
    m_children.emplace_back(c.name, std::make_unique<DataStore>(*def));
    child = m_children.back().second.get();
    return 1;
}

QString DataStore::LookupDisplay(long row, const ColumnRef& column) const {
    const int col = columnNumber(column);
    if (col == 0)
        return {};
    const Value v = item(row, col - 1);
    if (v.isNull())
        return {};
    const Column& c = m_def.columns[col - 1];
    const QString text = textOf(v);
    if (c.edit.kind == EditKind::DropDownDW) {
        for (const auto& [name, store] : m_children) {
            if (name != c.name)
                continue;
            const int data = store->columnIndex(c.edit.dddwDataColumn);
            const int display = store->columnIndex(c.edit.dddwDisplayColumn);
            if (data < 0 || display < 0)
                break;
            for (long r = 1; r <= store->RowCount(); ++r) {
                const Value d = store->item(r, data);
                if (!d.isNull() && textOf(d) == text)
                    return valueAsText(store->item(r, display));
            }
        }
        return text;
    }
    for (const CodeEntry& e : c.edit.codeTable) {
        if (e.data == text)
            return e.display;
    }
    return text;
}

QString DataStore::displayText(long row, const ColumnRef& column) const {
    const int col = columnNumber(column);
    if (col == 0)
        return {};
    const Column& c = m_def.columns[col - 1];
    if (c.edit.kind == EditKind::DropDownDW || !c.edit.codeTable.isEmpty())
        return LookupDisplay(row, col);
    return formatValue(item(row, col - 1), c.format);
}
} // namespace dw
