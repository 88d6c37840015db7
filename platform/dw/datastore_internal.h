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
// An item takes 16 bytes: null, a whole or real number and a date-time (as its
// wall-clock reading) are held in the item itself, other values on the heap.
// A text that a retrieve reads into a char column stays as SQLite gave it, its
// UTF-8 bytes kept by the row's block: a list of 100,000 rows shows a few dozen
// at a time, and making and freeing a string for every text of every row was
// most of what a retrieve cost beyond SQLite's own work. Reading such an item
// makes its string each time and keeps nothing, so that reading a whole list
// (an export, a filter, a lookup index) leaves its memory as the retrieve left
// it; only a write replaces the bytes.
struct DataStore::Row {
    /// One item; `kind` says which member holds it.
    struct Item {
        enum class Kind : std::uint8_t { Null, Whole, Real, WallClock, Utf8, Heap };
        union {
            std::int64_t whole; ///< Whole; the wall-clock reading for WallClock
            double real;
            const char* bytes; ///< Utf8: `size` bytes that live as long as the row's block
            Value* heap;       ///< Heap: owned by the item
        };
        std::int32_t size;
        Kind kind;
    };
    static_assert(sizeof(Item) == 16);

    RowBlock* block = nullptr;
    std::uint32_t itemCount = 0;
    bool isNew = false;

    ~Row() {
        for (std::size_t i = 0; i < itemCount; ++i)
            clear(items()[i]);
    }

    /// The items follow the row in its block.
    Item* items() const {
        return reinterpret_cast<Item*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + sizeof(Row));
    }
    /// The item's value; a text held as bytes is made anew for each read.
    Value item(std::size_t i) const {
        const Item& it = items()[i];
        switch (it.kind) {
        case Item::Kind::Null:
            break;
        case Item::Kind::Whole:
            return Value(it.whole);
        case Item::Kind::Real:
            return Value(it.real);
        case Item::Kind::WallClock:
            return Value::ofWallClock(it.whole);
        case Item::Kind::Utf8:
            return Value(QString::fromUtf8(it.bytes, it.size));
        case Item::Kind::Heap:
            return *it.heap;
        }
        return Value();
    }
    /// Whether the item is null, without making its value.
    bool isNull(std::size_t i) const { return items()[i].kind == Item::Kind::Null; }
    /// Replaces the item's value.
    void setItem(std::size_t i, Value v) {
        Item& it = items()[i];
        clear(it);
        hold(it, std::move(v));
    }
    /// Builds the next item (items are built in order, so that a row can always
    /// be destroyed).
    void addItem(Value v = Value()) {
        hold(items()[itemCount], std::move(v));
        ++itemCount;
    }
    /// The next item is the text of `size` bytes of UTF-8 at `bytes`, which must
    /// outlive the row.
    void addUnreadText(const char* bytes, int size) {
        Item& it = items()[itemCount];
        it.bytes = bytes;
        it.size = size;
        it.kind = Item::Kind::Utf8;
        ++itemCount;
    }
    /// What the row holds on the heap beyond its place in the block: values kept
    /// there and what an edit keeps.
    std::size_t heapBytes() const;

    Value originalAt(std::size_t i) const {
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
    static void clear(Item& it) {
        if (it.kind == Item::Kind::Heap)
            delete it.heap;
        it.kind = Item::Kind::Null;
    }
    /// Puts `v` into the empty item `it`.
    static void hold(Item& it, Value v) {
        switch (v.type()) {
        case Value::Type::Null:
            it.kind = Item::Kind::Null;
            return;
        case Value::Type::Long:
            it.whole = v.toLong();
            it.kind = Item::Kind::Whole;
            return;
        case Value::Type::Real:
            it.real = v.toReal();
            it.kind = Item::Kind::Real;
            return;
        case Value::Type::Text:
            // The empty text takes no memory (a null string stays as it is).
            if (const QString text = v.toText(); text.isEmpty() && !text.isNull()) {
                it.bytes = "";
                it.size = 0;
                it.kind = Item::Kind::Utf8;
                return;
            }
            break;
        case Value::Type::DateTime:
            if (const std::optional<std::int64_t> wall = v.wallClock()) {
                it.whole = *wall;
                it.kind = Item::Kind::WallClock;
                return;
            }
            break;
        default:
            break;
        }
        it.heap = new Value(std::move(v));
        it.kind = Item::Kind::Heap;
    }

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
