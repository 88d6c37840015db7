#pragma once

// What the source files of DataStore share: the row and the value conversions.

#include "platform/dw/datastore.h"

#include <QDate>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace dw {

// A row keeps its items and, only once an item changes, a copy of the values as
// last read or written (the key of UPDATE/DELETE) and the changed-item flags: a
// retrieved row that nobody edits costs its place in a block and nothing more.
// The items sit in the row's block (see RowBlock); `itemCount` of them are built.
//
// A text that a retrieve reads into a char column stays as SQLite gave it, its
// UTF-8 bytes kept by the row's block, until someone reads the item: a list of
// 100,000 rows shows a few dozen at a time, and making and freeing a string for
// every text of every row was most of what a retrieve cost beyond SQLite's own
// work. Reading the item makes the string once; the item then holds it as any
// other. The first kUnreadLimit items of a row can wait so; others are made at once.
struct DataStore::Row {
    /// Bytes of a text not read yet; they live as long as the row's block.
    struct Utf8 {
        const char* bytes;
        int size;
    };
    /// One item: a Value, or the bytes of a text while its bit in m_unread is set.
    union Item {
        Value value;
        Utf8 text;
        Item() {}
        ~Item() {}
    };
    static constexpr std::size_t kUnreadLimit = 64;

    RowBlock* block = nullptr;
    std::uint32_t itemCount = 0;
    bool isNew = false;

    ~Row() {
        for (std::size_t i = 0; i < itemCount; ++i) {
            if (!isUnread(i))
                items()[i].value.~Value();
        }
    }

    /// The items follow the row in its block.
    Item* items() const {
        return reinterpret_cast<Item*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + sizeof(Row));
    }
    const Value& item(std::size_t i) const {
        read(i);
        return items()[i].value;
    }
    Value& item(std::size_t i) {
        read(i);
        return items()[i].value;
    }
    /// Builds the next item from `args` (items are built in order, so that a row
    /// can always be destroyed).
    template <typename... A> void addItem(A&&... args) {
        ::new (&items()[itemCount].value) Value(std::forward<A>(args)...);
        ++itemCount;
    }
    /// The next item is the text of `size` bytes of UTF-8 at `bytes`, which must
    /// outlive the row; the item must be one of the first kUnreadLimit.
    void addUnreadText(const char* bytes, int size) {
        items()[itemCount].text = Utf8{bytes, size};
        m_unread |= std::uint64_t{1} << itemCount;
        ++itemCount;
    }

    const Value& originalAt(std::size_t i) const {
        return !m_changes || m_changes->original.empty() ? item(i) : m_changes->original[i];
    }
    /// Call before an item changes: the row then remembers its values as they were.
    void keepOriginal() {
        if (m_changes && !m_changes->original.empty())
            return;
        std::vector<Value>& original = changes().original;
        original.reserve(itemCount);
        for (std::size_t i = 0; i < itemCount; ++i)
            original.push_back(item(i));
    }
    /// The items as they are now become the original values.
    void resetOriginal() {
        if (m_changes)
            m_changes->original.clear();
    }
    /// Original values set apart from the items (an imported row's are null).
    void setOriginal(std::vector<Value> values) { changes().original = std::move(values); }

    bool isModified(std::size_t i) const {
        return m_changes && i < m_changes->modified.size() && m_changes->modified[i];
    }
    void setModified(std::size_t i, bool on) {
        if (!on && !isModified(i))
            return;
        std::vector<char>& modified = changes().modified;
        if (modified.size() < itemCount)
            modified.resize(itemCount, 0);
        modified[i] = on;
    }
    void setAllModified(bool on) {
        if (on)
            changes().modified.assign(itemCount, 1);
        else if (m_changes)
            m_changes->modified.clear();
    }
    bool anyModified() const {
        return m_changes && std::find(m_changes->modified.begin(), m_changes->modified.end(), 1) !=
                                m_changes->modified.end();
    }
    ItemStatus status() const {
        if (isNew)
            return anyModified() ? ItemStatus::NewModified : ItemStatus::New;
        return anyModified() ? ItemStatus::DataModified : ItemStatus::NotModified;
    }

private:
    /// What a row keeps only once it is edited.
    struct Changes {
        std::vector<Value> original; ///< empty: the same as items
        std::vector<char> modified;  ///< empty: nothing changed
    };
    Changes& changes() {
        if (!m_changes)
            m_changes = std::make_unique<Changes>();
        return *m_changes;
    }
    bool isUnread(std::size_t i) const { return i < kUnreadLimit && (m_unread >> i & 1); }
    /// Makes the string of an unread text; it is read from then on.
    void read(std::size_t i) const {
        if (!isUnread(i))
            return;
        const Utf8 text = items()[i].text;
        ::new (&items()[i].value) Value(QString::fromUtf8(text.bytes, text.size));
        m_unread &= ~(std::uint64_t{1} << i);
    }

    mutable std::uint64_t m_unread = 0; ///< items still held as UTF-8 bytes
    std::unique_ptr<Changes> m_changes;
};

// The display text of a drop-down child's rows by their data value: what a
// parent column shows for a stored code. The grid, the drop-down editor, the
// export and lookupdisplay() all ask LookupDisplay, which answers from here
// instead of walking the child's rows for every cell. Built on first use from
// the rows of the primary buffer, the first row holding a value naming it, as
// the values are compared by their text; any change of the child's rows that
// can change an answer marks it outdated, and the next lookup builds it again.
struct DataStore::DisplayIndex {
    int dataColumn; // 0-based columns of the child
    int displayColumn;
    bool current = false;
    std::vector<QString> names;             // display texts, by first row
    QHash<QString, qsizetype> byText;       // data value's text -> names
    QHash<std::int64_t, qsizetype> byWhole; // the same for a text that is a whole number
};

namespace detail {

/// A date and a time of day.
struct DateTimeParts {
    QDate date;
    QTime time;
};

/// "yyyy-mm-dd hh:mm:ss" read without the general parser: the date and time it
/// names, or nothing when the text is not in that form or names no day. `Ch` is
/// char16_t (UTF-16) or char (UTF-8); `dateOnly` sets the time to midnight.
template <typename Ch>
std::optional<DateTimeParts> canonicalParts(const Ch* s, qsizetype size, bool dateOnly);

/// Converts a value to a declared column type. `strict` refuses what does not
/// convert (SetItem); otherwise such a value becomes null (retrieve, import).
std::optional<Value> toColumnType(const Value& v, const Column& col, bool strict);
/// The text of a value, empty for null.
QString valueAsText(const Value& v);
/// The text of a non-null value: a date-time in its canonical form.
QString textOf(const Value& v);
/// Column name of "Table.Column" (or the bare name) for the statements Update writes.
QString dbColumn(const Column& c);
QString quoteIdent(const QString& s);

} // namespace detail

} // namespace dw
