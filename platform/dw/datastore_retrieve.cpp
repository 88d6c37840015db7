// Retrieve: the rows of a SELECT read into blocks of rows.

#include "platform/dw/datastore_internal.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_set>

namespace dw {

using namespace detail;

// Storage for rows made together (by one retrieve, or one inserted row): the rows
// and their items in one allocation rather than two per row, which a retrieve of
// 100,000 rows paid for twice, once making the rows and once freeing the previous
// ones, and the bytes of their unread texts in a few large pieces. The block goes
// when its last row goes and its maker has let it go; rows move between buffers
// freely, as before.
class DataStore::RowBlock {
public:
    /// Room for `capacity` rows of `items` items each; the caller holds it until release().
    static RowBlock* create(std::size_t capacity, std::size_t items) {
        const std::size_t bytes = rowsAt() + capacity * stride(items);
        return ::new (allocate(bytes)) RowBlock(capacity, items, bytes);
    }
    bool full() const { return m_used == m_capacity; }
    /// The next row, with no items built yet; the block must not be full. Each row's
    /// items follow it, so that a row and its items share their memory pages.
    RowPtr add() {
        char* at = reinterpret_cast<char*>(this) + rowsAt() + m_used * stride(m_items);
        Row* row = ::new (at) Row;
        row->block = this;
        ++m_used;
        ++m_holds;
        return RowPtr(row);
    }
    /// A copy of `size` bytes at `p` that lives as long as the block.
    const char* keep(const char* p, std::size_t size) {
        if (size > m_spare) {
            // Pieces of a few pages, so that what the last piece of a block
            // leaves empty stays small: pieces sized for a whole block's
            // texts (256 bytes a row) left about 100 bytes of a sale empty.
            const std::size_t bytes = std::max(size, kPieceBytes);
            auto* piece = static_cast<Piece*>(::operator new(sizeof(Piece) + bytes));
            piece->next = m_pieces;
            piece->bytes = bytes;
            m_pieces = piece;
            m_free = reinterpret_cast<char*>(piece + 1);
            m_spare = bytes;
        }
        char* at = m_free;
        std::memcpy(at, p, size);
        m_free += size;
        m_spare -= size;
        return at;
    }
    /// The bytes the block took: its rows and the pieces of their texts.
    std::size_t bytes() const {
        std::size_t total = rowsAt() + m_capacity * stride(m_items);
        for (const Piece* p = m_pieces; p; p = p->next)
            total += sizeof(Piece) + p->bytes;
        return total;
    }
    /// Drops one hold (a row's or the maker's); the last frees the block.
    void release() {
        if (--m_holds == 0) {
            const std::size_t bytes = m_bytes;
            this->~RowBlock();
            deallocate(this, bytes);
        }
    }

private:
    static constexpr std::size_t kPieceBytes = 16384 - 64;
    /// A piece of memory for bytes, followed by the bytes.
    struct Piece {
        Piece* next;
        std::size_t bytes;
    };
    static_assert(alignof(Row) >= alignof(Row::Item) && sizeof(Row) % alignof(Row::Item) == 0 &&
                  sizeof(Row::Item) % alignof(Row) == 0);
    static constexpr std::size_t rowsAt() {
        return (sizeof(RowBlock) + alignof(Row) - 1) / alignof(Row) * alignof(Row);
    }
    static constexpr std::size_t stride(std::size_t items) { return sizeof(Row) + items * sizeof(Row::Item); }

    // A large block's pages are mapped with their memory at once: a retrieve
    // fills every page of it straight away, and taking a fault per page cost a
    // first retrieve of 100,000 rows more than reading them.
    static constexpr std::size_t kMappedBytes = 256 * 1024;
    // A few freed large blocks are kept for the next: a retrieve again frees the
    // old rows' blocks as it fills new ones, and those pages are still mapped.
    struct Spare {
        std::vector<std::pair<void*, std::size_t>> blocks;
        ~Spare() {
            for (const auto& [p, bytes] : blocks)
                ::munmap(p, bytes);
        }
    };
    static Spare& spare() {
        thread_local Spare s;
        return s;
    }
    static constexpr std::size_t kSpareBlocks = 8;
    static void* allocate(std::size_t bytes) {
        if (bytes >= kMappedBytes) {
            auto& blocks = spare().blocks;
            for (auto it = blocks.begin(); it != blocks.end(); ++it) {
                if (it->second == bytes) {
                    void* p = it->first;
                    blocks.erase(it);
                    return p;
                }
            }
            void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (p != MAP_FAILED)
                return p;
            throw std::bad_alloc();
        }
        return ::operator new(bytes);
    }
    static void deallocate(void* p, std::size_t bytes) {
        if (bytes >= kMappedBytes) {
            auto& blocks = spare().blocks;
            if (blocks.size() < kSpareBlocks)
                blocks.emplace_back(p, bytes);
            else
                ::munmap(p, bytes);
        } else
            ::operator delete(p);
    }

    RowBlock(std::size_t capacity, std::size_t items, std::size_t bytes)
        : m_capacity(capacity), m_items(items), m_bytes(bytes) {}
    ~RowBlock() {
        while (m_pieces) {
            Piece* next = m_pieces->next;
            ::operator delete(m_pieces);
            m_pieces = next;
        }
    }

    std::size_t m_capacity;
    std::size_t m_items;
    std::size_t m_bytes; ///< the block's own memory, rows and items
    std::size_t m_used = 0;
    std::size_t m_holds = 1; ///< rows alive, plus the maker's until it lets go
    Piece* m_pieces = nullptr;
    char* m_free = nullptr; ///< where the next kept bytes go
    std::size_t m_spare = 0;
};

void DataStore::RowDeleter::operator()(Row* row) const {
    RowBlock* block = row->block;
    row->~Row();
    block->release();
}

namespace {

// What a value keeps on the heap besides itself.
std::size_t valueHeapBytes(const Value& v) {
    constexpr std::size_t kHeader = 32; // the array's header, rounded up as the allocator does
    switch (v.type()) {
    case Value::Type::Text:
        return kHeader + static_cast<std::size_t>(v.toText().capacity()) * sizeof(QChar);
    case Value::Type::Blob:
        return kHeader + static_cast<std::size_t>(v.toBlob().capacity());
    default:
        return 0;
    }
}

} // namespace

std::size_t DataStore::Row::heapBytes() const {
    std::size_t total = 0;
    for (std::size_t i = 0; i < itemCount; ++i) {
        if (items()[i].kind == Item::Kind::Heap)
            total += sizeof(Value) + valueHeapBytes(*items()[i].heap);
    }
    if (m_changes) {
        total +=
            sizeof(Changes) + m_changes->original.capacity() * sizeof(Value) + m_changes->modified.capacity();
        for (const Value& v : m_changes->original)
            total += valueHeapBytes(v);
    }
    return total;
}

std::size_t DataStore::rowBytes() const {
    std::size_t total = 0;
    std::unordered_set<const RowBlock*> blocks;
    for (const std::vector<RowPtr>* b : {&m_primary, &m_filter, &m_delete}) {
        total += b->capacity() * sizeof(RowPtr);
        for (const RowPtr& row : *b) {
            total += row->heapBytes();
            if (blocks.insert(row->block).second)
                total += row->block->bytes();
        }
    }
    return total;
}

// A row of its own block with `items` null items.
DataStore::RowPtr DataStore::makeRow(std::size_t items) {
    RowBlock* block = RowBlock::create(1, items);
    RowPtr row = block->add();
    block->release();
    for (std::size_t i = 0; i < items; ++i)
        row->addItem();
    return row;
}

namespace {

// Rewrites ":name" retrieval arguments as "?" and collects their values in order.
bool bindArguments(const QString& select, const QList<Argument>& arguments, const SqlParams& args,
                   QString* sql, SqlParams* params, QString* error) {
    QString out;
    out.reserve(select.size());
    const qsizetype n = select.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = select[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = select.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += select.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == u':' && i + 1 < n && (select[i + 1].isLetter() || select[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (select[j].isLetterOrNumber() || select[j] == u'_'))
                ++j;
            const QString name = select.mid(i + 1, j - i - 1);
            int index = -1;
            for (int k = 0; k < arguments.size(); ++k) {
                if (arguments[k].name.compare(name, Qt::CaseInsensitive) == 0)
                    index = k;
            }
            if (index < 0) {
                *error = QStringLiteral("unknown retrieval argument :%1").arg(name);
                return false;
            }
            params->append(index < args.size() ? args[index] : Value());
            out += u'?';
            i = j - 1;
            continue;
        }
        out += c;
    }
    *sql = out;
    return true;
}

} // namespace

// One result column read as the next item of `row`, in the declared type of
// `col`: the value that converting SQLite's value (integer, real, text, blob,
// null) with toColumnType gives, with the usual cases taken straight from
// SQLite's own representation and built in place. A text for a char column
// waits unread in `row`'s block (see Row).
//
// The value is read through sqlite3_column_value: one call into the connection
// per item rather than three. SQLite calls that use of the value not thread-safe;
// a DataStore reads its transaction on one thread.
void DataStore::readItem(sqlite3_stmt* st, int i, const Column& col, Row& row) {
    sqlite3_value* v = sqlite3_column_value(st, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        row.addItem();
        return;
    case SQLITE_INTEGER: {
        const auto x = static_cast<std::int64_t>(sqlite3_value_int64(v));
        if (col.type == ColumnType::Long)
            row.addItem(x);
        else
            row.addItem(*toColumnType(Value(x), col, false));
        return;
    }
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(v);
        const bool real =
            col.type == ColumnType::Real || col.type == ColumnType::Number || col.type == ColumnType::Decimal;
        if (real)
            row.addItem(x);
        else
            row.addItem(*toColumnType(Value(x), col, false));
        return;
    }
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int size = sqlite3_value_bytes(v);
        if (!p) {
            row.addItem(*toColumnType(Value(QString()), col, false));
            return;
        }
        if (col.type == ColumnType::Char) {
            row.addUnreadText(size > 0 ? row.block->keep(p, static_cast<std::size_t>(size)) : "", size);
            return;
        }
        if (col.type == ColumnType::DateTime || col.type == ColumnType::Date) {
            if (const std::optional<DateTimeParts> dt =
                    canonicalParts(p, size, col.type == ColumnType::Date)) {
                row.addItem(Value(dt->date, dt->time));
                return;
            }
        }
        row.addItem(*toColumnType(Value(QString::fromUtf8(p, size)), col, false));
        return;
    }
    default: {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        row.addItem(*toColumnType(Value(QByteArray(p, sqlite3_value_bytes(v))), col, false));
        return;
    }
    }
}

long DataStore::Retrieve(const SqlParams& args) {
    if (!m_trans || !m_trans->isConnected()) {
        fail(QStringLiteral("no connected transaction object"));
        return -1;
    }
    if (m_def.select.isEmpty()) {
        fail(QStringLiteral("%1 has no SELECT").arg(m_def.name));
        return -1;
    }
    QString sql;
    SqlParams params;
    QString error;
    if (!bindArguments(m_def.select, m_def.arguments, args, &sql, &params, &error)) {
        fail(error);
        return -1;
    }
    // The previous rows leave the buffers now but are freed one by one as the new
    // rows come in: the allocator then hands the memory an old row just gave back,
    // still in the processor's cache, to the next new one, instead of collecting
    // every freed piece first and handing out other memory afterwards.
    std::vector<RowPtr> previous;
    previous.swap(m_primary);
    previous.reserve(previous.size() + m_filter.size() + m_delete.size());
    for (std::vector<RowPtr>* b : {&m_filter, &m_delete}) {
        std::move(b->begin(), b->end(), std::back_inserter(previous));
        b->clear();
    }
    // Sorted or filtered rows stand in no order of memory; freed in that order,
    // nearly every item would miss the cache. In memory order they go as fast
    // as they came.
    std::sort(previous.begin(), previous.end(),
              [](const RowPtr& a, const RowPtr& b) { return std::less<const Row*>()(a.get(), b.get()); });
    m_primary.reserve(previous.size());
    std::size_t freed = 0;
    const long oldCurrent = m_currentRow;
    m_currentRow = 0;

    SqlCursor cursor(*m_trans, sql, params);
    if (cursor.Open() != 0) {
        fail(m_trans->SQLErrText);
        notifyReset();
        setCurrent(0);
        return -1;
    }
    const std::size_t n = m_def.columns.size();
    sqlite3_stmt* st = cursor.statement();
    const std::size_t read = std::min(n, static_cast<std::size_t>(sqlite3_column_count(st)));
    // The rows go into blocks of growing size: a few rows take little room, many
    // rows few allocations. The block being filled is held until it is full.
    struct Filling {
        RowBlock* block = nullptr;
        ~Filling() {
            if (block)
                block->release();
        }
    } filling;
    std::size_t blockRows = 8;
    long rc;
    while ((rc = cursor.Step()) == 0) {
        if (!filling.block || filling.block->full()) {
            RowBlock* next = RowBlock::create(blockRows, n);
            if (filling.block)
                filling.block->release();
            filling.block = next;
            blockRows = std::min<std::size_t>(blockRows * 2, 1024);
        }
        if (freed < previous.size())
            previous[freed++].reset();
        RowPtr row = filling.block->add();
        for (std::size_t i = 0; i < read; ++i)
            readItem(st, static_cast<int>(i), m_def.columns[static_cast<int>(i)], *row);
        while (row->itemCount < n)
            row->addItem();
        m_primary.push_back(std::move(row));
    }
    previous.clear();
    const QString fetchError = m_trans->SQLErrText;
    cursor.Close();
    if (rc < 0) {
        m_primary.clear();
        fail(fetchError);
        notifyReset();
        setCurrent(0);
        return -1;
    }
    if (m_filterExpr)
        applyFilter();
    if (!m_sortKeys.empty())
        applySort();
    notifyReset();
    // A retrieve makes row 1 current (and tells the views even when it already was).
    m_currentRow = oldCurrent == 1 ? 0 : oldCurrent;
    setCurrent(RowCount() > 0 ? 1 : 0);

    // Drop-down children without arguments that hold no rows read themselves too.
    readEmptyChildren();
    return RowCount();
}

void DataStore::readEmptyChildren() {
    if (!m_trans)
        return;
    for (int i = 0; i < m_def.columns.size(); ++i) {
        if (m_def.columns[i].edit.kind != EditKind::DropDownDW)
            continue;
        DataStore* child = nullptr;
        if (GetChild(i + 1, child) == 1 && child->definition().arguments.isEmpty() &&
            child->RowCount() == 0 && child->FilteredCount() == 0) {
            if (!child->transObject())
                child->SetTransObject(*m_trans);
            child->Retrieve();
        }
    }
}
} // namespace dw
