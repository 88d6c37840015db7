// Retrieve: the rows of a SELECT read into blocks of rows.

#include "platform/dw/datastore_internal.h"

#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

namespace dw {

using namespace detail;

// Storage for rows made together (by one retrieve, or one inserted row): the rows
// and their items in one allocation rather than two per row, which a retrieve of
// 100,000 rows paid for twice, once making the rows and once freeing the previous
// ones, and the bytes of their unread texts in a few large pieces. The block goes
// when its last row goes and its maker has let it go; rows move between buffers
// freely, as before.
//
// A piece of text room is held by the blocks whose texts it takes: a retrieve
// hands what is left of a full block's last piece to the next block, so only
// the last piece of a whole read has room left over, which it gives back.
class DataStore::RowBlock {
public:
    /// Room for `capacity` rows of `items` items each; the caller holds it until release().
    static RowBlock* create(std::size_t capacity, std::size_t items) {
        const Memory m = allocate(rowsAt() + capacity * stride(items));
        return ::new (m.at) RowBlock(capacity, items, m);
    }
    /// The most rows of `items` items a block takes: the blocks of a long read
    /// grow to a few megabytes, enough to be backed by the system's large pages.
    static std::size_t largestCapacity(std::size_t items) {
        return std::max<std::size_t>(1, (kLargestBytes - rowsAt()) / stride(items));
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
            // A large block's texts go into large pieces, a small block's into
            // pieces of a few pages, so that what the last piece of a small
            // read leaves empty stays small.
            const std::size_t piece = m_memory.bytes >= kMappedBytes ? kLargePage : kPieceBytes;
            const Memory m = allocate(std::max(sizeof(Piece) + size, piece));
            Piece* added = ::new (m.at) Piece{m};
            hold(added);
            m_free = reinterpret_cast<char*>(added + 1);
            m_spare = m.bytes - sizeof(Piece);
        }
        char* at = m_free;
        std::memcpy(at, p, size);
        m_free += size;
        m_spare -= size;
        return at;
    }
    /// The texts of `next`'s rows go on in what is left of this block's text
    /// room; this block keeps no more texts.
    void handTextRoomTo(RowBlock& next) {
        if (m_pieces.empty() || m_spare == 0)
            return;
        next.hold(m_pieces.back());
        next.m_free = m_free;
        next.m_spare = m_spare;
        m_spare = 0;
    }
    /// Called when no more rows will be added: gives back the whole pages of
    /// row room and text room that stayed empty.
    void settle() {
        if (m_memory.mapped && m_used < m_capacity) {
            const std::size_t used = pageRoundUp(rowsAt() + m_used * stride(m_items));
            if (used < m_memory.bytes) {
                ::munmap(reinterpret_cast<char*>(this) + used, m_memory.bytes - used);
                m_memory.bytes = used;
                m_memory.trimmed = true;
            }
            m_capacity = m_used;
        }
        if (!m_pieces.empty() && m_pieces.back()->memory.mapped && m_spare > 0) {
            Piece* last = m_pieces.back();
            const std::size_t used = pageRoundUp(last->memory.bytes - m_spare);
            if (used < last->memory.bytes) {
                ::munmap(reinterpret_cast<char*>(last) + used, last->memory.bytes - used);
                m_spare -= last->memory.bytes - used;
                last->memory.bytes = used;
                last->memory.trimmed = true;
            }
        }
    }
    /// The bytes of the block's rows and items.
    std::size_t bytes() const { return m_memory.bytes; }
    /// Calls `f(piece, bytes)` for each piece of text room the block holds.
    template <class F> void forEachPiece(F f) const {
        for (const Piece* piece : m_pieces)
            f(static_cast<const void*>(piece), piece->memory.bytes);
    }
    /// Drops one hold (a row's or the maker's); the last frees the block.
    void release() {
        if (--m_holds == 0) {
            const Memory memory = m_memory;
            this->~RowBlock();
            deallocate(this, memory);
        }
    }

private:
    static constexpr std::size_t kPieceBytes = 16384 - 64;
    static constexpr std::size_t kLargePage = 2 * 1024 * 1024;
    static constexpr std::size_t kLargestBytes = 2 * kLargePage;
    /// Memory from allocate(): where, how much, and how to give it back.
    struct Memory {
        void* at;
        std::size_t bytes;
        bool mapped;
        bool trimmed = false; ///< given back in part, so of a size no one asks for
    };
    /// A piece of text room, followed by its bytes.
    struct Piece {
        Memory memory;
        std::size_t holds = 0; ///< blocks holding texts in it
    };
    static_assert(alignof(Row) >= alignof(Row::Item) && sizeof(Row) % alignof(Row::Item) == 0 &&
                  sizeof(Row::Item) % alignof(Row) == 0);
    static constexpr std::size_t rowsAt() {
        return (sizeof(RowBlock) + alignof(Row) - 1) / alignof(Row) * alignof(Row);
    }
    static constexpr std::size_t stride(std::size_t items) { return sizeof(Row) + items * sizeof(Row::Item); }
    static std::size_t pageRoundUp(std::size_t bytes) {
        static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page * page;
    }

    // Large blocks and pieces are mapped from the system with their pages at
    // once: a retrieve fills every page of them straight away, and a fault per
    // page cost a first retrieve of 100,000 rows more than reading them. Those
    // of a few megabytes start on a large-page boundary and ask for large pages,
    // which a first read of a long list fills at a fraction of the cost.
    //
    // The sanitizer build takes all of them from the ordinary heap, one
    // allocation each, freed when its last holder lets go: the sanitizer then
    // sees their bounds and lifetimes, which mapped memory and kept memory hide.
#ifdef KORVANE_ROWS_ON_HEAP
    static constexpr bool kMapLarge = false;
#else
    static constexpr bool kMapLarge = true;
#endif
    static constexpr std::size_t kMappedBytes = 256 * 1024;
    // Some freed mapped memory is kept for the next: a retrieve again frees the
    // old rows' blocks as it fills new ones, and those pages are still mapped.
    struct Spare {
        std::vector<std::pair<void*, std::size_t>> kept;
        std::size_t bytes = 0;
        ~Spare() {
            for (const auto& [p, size] : kept)
                ::munmap(p, size);
        }
    };
    static Spare& spare() {
        thread_local Spare s;
        return s;
    }
    static constexpr std::size_t kSpareCount = 8;
    static constexpr std::size_t kSpareBytes = 16 * 1024 * 1024;

    static void* map(std::size_t bytes) {
        if (bytes < kLargePage) {
            void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            return p == MAP_FAILED ? nullptr : p;
        }
        // Mapped with a large page's room to spare, then trimmed to start on a boundary.
        void* p =
            ::mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
        if (aligned > start)
            ::munmap(p, aligned - start);
        if (const std::size_t tail = start + kLargePage - aligned)
            ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
        auto* at = reinterpret_cast<void*>(aligned);
        // Either advice may be refused by an older system; the pages then come
        // as they are first written.
        ::madvise(at, bytes, MADV_HUGEPAGE);
        ::madvise(at, bytes, MADV_POPULATE_WRITE);
        return at;
    }
    static Memory allocate(std::size_t bytes) {
        if (!kMapLarge || bytes < kMappedBytes)
            return {::operator new(bytes), bytes, false};
        bytes = pageRoundUp(bytes);
        auto& s = spare();
        for (auto it = s.kept.begin(); it != s.kept.end(); ++it) {
            if (it->second == bytes) {
                void* p = it->first;
                s.kept.erase(it);
                s.bytes -= bytes;
                return {p, bytes, true};
            }
        }
        if (void* p = map(bytes))
            return {p, bytes, true};
        throw std::bad_alloc();
    }
    static void deallocate(void* p, const Memory& m) {
        if (!m.mapped) {
            ::operator delete(p);
            return;
        }
        // The latest freed are kept: the next read asks for what a read just gave back.
        auto& s = spare();
        if (m.trimmed || m.bytes > kSpareBytes) {
            ::munmap(p, m.bytes);
            return;
        }
        while (!s.kept.empty() && (s.kept.size() >= kSpareCount || s.bytes + m.bytes > kSpareBytes)) {
            ::munmap(s.kept.front().first, s.kept.front().second);
            s.bytes -= s.kept.front().second;
            s.kept.erase(s.kept.begin());
        }
        s.kept.emplace_back(p, m.bytes);
        s.bytes += m.bytes;
    }

    void hold(Piece* piece) {
        ++piece->holds;
        m_pieces.push_back(piece);
    }

    RowBlock(std::size_t capacity, std::size_t items, const Memory& memory)
        : m_capacity(capacity), m_items(items), m_memory(memory) {}
    ~RowBlock() {
        for (Piece* piece : m_pieces) {
            if (--piece->holds == 0) {
                const Memory memory = piece->memory;
                piece->~Piece();
                deallocate(piece, memory);
            }
        }
    }

    std::size_t m_capacity;
    std::size_t m_items;
    Memory m_memory; ///< the block's own memory, rows and items
    std::size_t m_used = 0;
    std::size_t m_holds = 1; ///< rows alive, plus the maker's until it lets go
    std::vector<Piece*> m_pieces;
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
    std::unordered_set<const void*> pieces;
    for (const std::vector<RowPtr>* b : {&m_primary, &m_filter, &m_delete}) {
        total += b->capacity() * sizeof(RowPtr);
        for (const RowPtr& row : *b) {
            total += row->heapBytes();
            if (!blocks.insert(row->block).second)
                continue;
            total += row->block->bytes();
            row->block->forEachPiece([&](const void* piece, std::size_t bytes) {
                if (pieces.insert(piece).second)
                    total += bytes;
            });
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
            if (block) {
                block->settle();
                block->release();
            }
        }
    } filling;
    std::size_t blockRows = 8;
    const std::size_t largest = RowBlock::largestCapacity(n);
    long rc;
    while ((rc = cursor.Step()) == 0) {
        if (!filling.block || filling.block->full()) {
            RowBlock* next = RowBlock::create(blockRows, n);
            if (filling.block) {
                filling.block->handTextRoomTo(*next);
                filling.block->release();
            }
            filling.block = next;
            blockRows = std::min(blockRows * 2, largest);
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
