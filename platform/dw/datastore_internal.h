#pragma once

// What the source files of DataStore share: the row and the value conversions.

#include "platform/dw/datastore.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace dw {

// A row keeps its items and, only once an item changes, a copy of the values as
// last read or written (the key of UPDATE/DELETE) and the changed-item flags: a
// retrieved row that nobody edits costs its place in a block and nothing more.
// The items sit in the row's block (see RowBlock); `itemCount` of them are built.
struct DataStore::Row {
    Value* items = nullptr;
    std::size_t itemCount = 0;
    RowBlock* block = nullptr;
    bool isNew = false;

    const Value& originalAt(std::size_t i) const { return m_original.empty() ? items[i] : m_original[i]; }
    /// Call before an item changes: the row then remembers its values as they were.
    void keepOriginal() {
        if (m_original.empty())
            m_original.assign(items, items + itemCount);
    }
    /// The items as they are now become the original values.
    void resetOriginal() { m_original.clear(); }
    /// Original values set apart from the items (an imported row's are null).
    void setOriginal(std::vector<Value> values) { m_original = std::move(values); }

    bool isModified(std::size_t i) const { return i < m_modified.size() && m_modified[i]; }
    void setModified(std::size_t i, bool on) {
        if (!on && i >= m_modified.size())
            return;
        if (m_modified.size() < itemCount)
            m_modified.resize(itemCount, 0);
        m_modified[i] = on;
    }
    void setAllModified(bool on) {
        if (on)
            m_modified.assign(itemCount, 1);
        else
            m_modified.clear();
    }
    bool anyModified() const {
        return std::find(m_modified.begin(), m_modified.end(), 1) != m_modified.end();
    }
    ItemStatus status() const {
        if (isNew)
            return anyModified() ? ItemStatus::NewModified : ItemStatus::New;
        return anyModified() ? ItemStatus::DataModified : ItemStatus::NotModified;
    }

private:
    std::vector<Value> m_original; ///< empty: the same as items
    std::vector<char> m_modified;  ///< empty: nothing changed
};

namespace detail {

/// Converts a value to a declared column type. `strict` refuses what does not
/// convert (SetItem); otherwise such a value becomes null (retrieve, import).
std::optional<Value> toColumnType(const Value& v, const Column& col, bool strict);
/// The text of a value, empty for null.
QString valueAsText(const Value& v);
/// Column name of "Table.Column" (or the bare name) for the statements Update writes.
QString dbColumn(const Column& c);
QString quoteIdent(const QString& s);

} // namespace detail

} // namespace dw
