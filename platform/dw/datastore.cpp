#include "platform/dw/datastore.h"

#include "platform/dw/datastore_internal.h"
#include "platform/dw/display_format.h"
#include "platform/dw/import.h"
#include "platform/text/runtime.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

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
        return ::new (::operator new(bytes)) RowBlock(capacity, items);
    }
    bool full() const { return m_used == m_capacity; }
    /// The next row, with no items built yet; the block must not be full. Each row's
    /// items follow it, so that a row and its items share their memory pages.
    RowPtr add() {
        char* at = reinterpret_cast<char*>(this) + rowsAt() + m_used * stride(m_items);
        Row* row = ::new (at) Row;
        row->items = reinterpret_cast<Row::Item*>(at + sizeof(Row));
        row->block = this;
        ++m_used;
        ++m_holds;
        return RowPtr(row);
    }
    /// A copy of `size` bytes at `p` that lives as long as the block.
    const char* keep(const char* p, std::size_t size) {
        if (size > m_spare) {
            // Room for about as many bytes per row as a list row's texts take.
            const std::size_t bytes = std::max(size, m_capacity * 256);
            auto* piece = static_cast<Piece*>(::operator new(sizeof(Piece) + bytes));
            piece->next = m_pieces;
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
    /// Drops one hold (a row's or the maker's); the last frees the block.
    void release() {
        if (--m_holds == 0) {
            this->~RowBlock();
            ::operator delete(this);
        }
    }

private:
    /// A piece of memory for bytes, followed by the bytes.
    struct Piece {
        Piece* next;
    };
    static_assert(alignof(Row) >= alignof(Row::Item) && sizeof(Row) % alignof(Row::Item) == 0 &&
                  sizeof(Row::Item) % alignof(Row) == 0);
    static constexpr std::size_t rowsAt() {
        return (sizeof(RowBlock) + alignof(Row) - 1) / alignof(Row) * alignof(Row);
    }
    static constexpr std::size_t stride(std::size_t items) { return sizeof(Row) + items * sizeof(Row::Item); }

    RowBlock(std::size_t capacity, std::size_t items) : m_capacity(capacity), m_items(items) {}
    ~RowBlock() {
        while (m_pieces) {
            Piece* next = m_pieces->next;
            ::operator delete(m_pieces);
            m_pieces = next;
        }
    }

    std::size_t m_capacity;
    std::size_t m_items;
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

/// A date and a time of day.
struct DateTimeParts {
    QDate date;
    QTime time;
};

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The Julian day of a Gregorian date from the year 1 on. Counted from March,
// a year ends with its leap day, and whole 400-year cycles have equal days.
std::int64_t julianDay(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    const int cycle = y / 400;
    const int yearOfCycle = y - cycle * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfCycle = yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfYear;
    return std::int64_t{cycle} * 146097 + dayOfCycle + 1721120; // 1 March of the year 0
}

// "yyyy-mm-dd hh:mm:ss" read without the general parser: retrieve meets it for
// every datetime item, so the date is checked and counted here rather than by
// QDate's calendar. Nothing when the text is not in that form or names no day
// (the year 0 included: the calendar has none). `Ch` is a UTF-16 or a UTF-8
// code unit: the form has ASCII characters only.
template <typename Ch>
std::optional<DateTimeParts> canonicalParts(const Ch* s, qsizetype size, bool dateOnly) {
    if (size != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    int v[6];
    const int pos[6] = {0, 5, 8, 11, 14, 17};
    const int len[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        int x = 0;
        for (int k = 0; k < len[i]; ++k) {
            const Ch c = s[pos[i] + k];
            if (c < '0' || c > '9')
                return std::nullopt;
            x = x * 10 + (c - '0');
        }
        v[i] = x;
    }
    const auto [year, month, day, hour, minute, second] = v;
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > kMonthDays[month - 1] + (month == 2 && isLeapYear(year)) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    const int msecs = dateOnly ? 0 : ((hour * 60 + minute) * 60 + second) * 1000;
    return DateTimeParts{QDate::fromJulianDay(julianDay(year, month, day)),
                         QTime::fromMSecsSinceStartOfDay(msecs)};
}

std::optional<Value> fastCanonical(const QString& s, bool dateOnly) {
    if (const std::optional<DateTimeParts> parts = canonicalParts(s.utf16(), s.size(), dateOnly))
        return Value(parts->date, parts->time);
    return std::nullopt;
}

QString textOf(const Value& v) {
    return v.type() == Value::Type::DateTime ? rt::canonicalDateTime(v.toDateTime()) : v.toText();
}

} // namespace

namespace detail {

// Converts a value to a declared column type. `strict` refuses what does not
// convert (SetItem); otherwise such a value becomes null (retrieve, import).
std::optional<Value> toColumnType(const Value& v, const Column& col, bool strict) {
    if (v.isNull())
        return Value();
    switch (col.type) {
    case ColumnType::Char:
        if (v.type() == Value::Type::Text)
            return v;
        return Value(textOf(v));
    case ColumnType::Long: {
        if (v.type() == Value::Type::Long)
            return v;
        // A number beyond the 64-bit range does not fit: it is not cut to the end of the range.
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        if (v.type() == Value::Type::Text && rt::IsNumber(v.toText())) {
            if (const std::optional<std::int64_t> n = rt::WholeNumber(v.toText()))
                return Value(*n);
            const double d = rt::Dec(v.toText()); // a fraction is cut off
            if (d > -kLimit && d < kLimit)
                return Value(rt::Long(v.toText()));
        }
        if (v.type() == Value::Type::Real) {
            const double d = std::round(v.toReal());
            if (d >= -kLimit && d < kLimit)
                return Value(v.toLong());
        }
        break;
    }
    case ColumnType::Number:
    case ColumnType::Decimal:
    case ColumnType::Real: {
        // Infinity (a number text too long for a double) is no number.
        const double d = v.type() == Value::Type::Real || v.type() == Value::Type::Long ? v.toReal()
                         : v.type() == Value::Type::Text && rt::IsNumber(v.toText())    ? rt::Dec(v.toText())
                                                                                        : NAN;
        if (!std::isfinite(d))
            break;
        return v.type() == Value::Type::Real ? v : Value(d);
    }
    case ColumnType::Date:
    case ColumnType::DateTime:
    case ColumnType::Time: {
        if (v.type() == Value::Type::DateTime && col.type != ColumnType::Date && v.wallClock())
            return v;
        QDateTime dt;
        if (v.type() == Value::Type::DateTime)
            dt = v.toDateTime();
        else if (v.type() == Value::Type::Text) {
            if (std::optional<Value> fast = fastCanonical(v.toText(), col.type == ColumnType::Date))
                return fast;
            dt = rt::parseDateTime(v.toText());
        }
        if (dt.isValid()) {
            if (col.type == ColumnType::Date)
                dt.setTime(QTime(0, 0));
            return Value(dt);
        }
        if (v.type() == Value::Type::Text && v.toText().isEmpty())
            return Value();
        break;
    }
    }
    if (strict)
        return std::nullopt;
    return Value();
}

QString valueAsText(const Value& v) {
    if (v.isNull())
        return {};
    return textOf(v);
}

// Column name of "Table.Column" (or the bare name) for the statements Update writes.
QString dbColumn(const Column& c) {
    const QString n = c.dbName.isEmpty() ? c.name : c.dbName;
    const qsizetype dot = n.lastIndexOf(u'.');
    return dot < 0 ? n : n.mid(dot + 1);
}

QString quoteIdent(const QString& s) {
    return u'"' + QString(s).replace(u'"', QLatin1String("\"\"")) + u'"';
}

} // namespace detail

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

// A sort key value: datetimes as naive milliseconds (no time-zone work per comparison).
Value sortValue(const Value& v) {
    if (v.type() != Value::Type::DateTime)
        return v;
    const std::optional<std::int64_t> wall = v.wallClock();
    return wall ? Value(*wall) : Value();
}

int compareForSort(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.type() == Value::Type::Long && b.type() == Value::Type::Long)
        return a.toLong() < b.toLong() ? -1 : (a.toLong() > b.toLong() ? 1 : 0);
    if (a.isNumber() && b.isNumber())
        return a.toReal() < b.toReal() ? -1 : (a.toReal() > b.toReal() ? 1 : 0);
    return a.toText().compare(b.toText());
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
        // An empty text is made at once: it takes no memory.
        if (col.type == ColumnType::Char && size > 0 && row.itemCount < Row::kUnreadLimit) {
            row.addUnreadText(row.block->keep(p, static_cast<std::size_t>(size)), size);
            return;
        }
        if (col.type == ColumnType::DateTime || col.type == ColumnType::Date) {
            if (const std::optional<DateTimeParts> dt =
                    canonicalParts(p, size, col.type == ColumnType::Date)) {
                row.addItem(dt->date, dt->time);
                return;
            }
        }
        if (col.type == ColumnType::Char)
            row.addItem(QString::fromUtf8(p, size));
        else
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

// ---------------------------------------------------------------------------

DataStore::DataStore() = default;

DataStore::DataStore(const DataWindowDefinition& definition) {
    setDefinition(definition);
}

DataStore::~DataStore() = default;

int DataStore::SetDataObject(const QString& name) {
    const DataWindowDefinition* def = DefinitionRegistry::instance().find(name);
    if (!def)
        return fail(QStringLiteral("no DataWindow object named %1").arg(name)) ? 1 : -1;
    setDefinition(*def);
    return 1;
}

void DataStore::setDefinition(const DataWindowDefinition& definition) {
    m_def = definition;
    for (Column& c : m_def.columns)
        c.name = c.name.toLower();
    m_primary.clear();
    m_filter.clear();
    m_delete.clear();
    m_children.clear();
    m_filterExpr.reset();
    m_sortKeys.clear();
    m_currentRow = 0;
    const QString filter = m_def.filter;
    const QString sort = m_def.sort;
    m_def.filter.clear();
    m_def.sort.clear();
    if (!filter.isEmpty())
        SetFilter(filter);
    if (!sort.isEmpty())
        SetSort(sort);
    for (DataStoreObserver* o : m_observers)
        o->definitionChanged();
    notifyReset();
}

int DataStore::SetTransObject(Transaction& trans) {
    m_trans = &trans;
    return 1;
}

bool DataStore::fail(const QString& text) {
    m_error = text;
    return false;
}

void DataStore::notifyReset() {
    for (DataStoreObserver* o : m_observers)
        o->rowsReset();
}

void DataStore::addObserver(DataStoreObserver* observer) {
    if (!m_observers.contains(observer))
        m_observers.append(observer);
}

void DataStore::removeObserver(DataStoreObserver* observer) {
    m_observers.removeAll(observer);
}

// ---------------------------------------------------------------------------
// Buffers and rows

std::vector<DataStore::RowPtr>& DataStore::buffer(Buffer b) {
    return b == Buffer::Primary ? m_primary : (b == Buffer::Filter ? m_filter : m_delete);
}

const std::vector<DataStore::RowPtr>& DataStore::buffer(Buffer b) const {
    return b == Buffer::Primary ? m_primary : (b == Buffer::Filter ? m_filter : m_delete);
}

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

void DataStore::setCurrent(long row) {
    if (row == m_currentRow)
        return;
    const long old = m_currentRow;
    m_currentRow = row;
    for (DataStoreObserver* o : m_observers)
        o->currentRowChanged(old, row);
}

int DataStore::SetRow(long row) {
    if (row < 1 || row > RowCount())
        return fail(QStringLiteral("row %1 does not exist").arg(row)) ? 1 : -1;
    setCurrent(row);
    return 1;
}

long DataStore::InsertRow(long beforeRow) {
    if (beforeRow < 0 || beforeRow > RowCount() + 1) {
        fail(QStringLiteral("row %1 does not exist").arg(beforeRow));
        return -1;
    }
    const std::size_t n = m_def.columns.size();
    RowPtr row = makeRow(n);
    row->isNew = true;
    for (std::size_t i = 0; i < n; ++i) {
        const Column& c = m_def.columns[static_cast<int>(i)];
        if (!c.initial.isEmpty())
            row->item(i) = toColumnType(Value(c.initial), c, false).value_or(Value());
    }
    const long at = beforeRow == 0 ? RowCount() + 1 : beforeRow;
    m_primary.insert(m_primary.begin() + (at - 1), std::move(row));
    if (m_currentRow >= at)
        ++m_currentRow;
    for (DataStoreObserver* o : m_observers)
        o->rowInserted(at);
    // A drop-down child that takes no argument and holds no rows reads itself
    // through this store's transaction when the first row appears.
    for (int i = 0; i < m_def.columns.size(); ++i) {
        const EditStyle& e = m_def.columns[i].edit;
        if (e.kind != EditKind::DropDownDW || !m_trans)
            continue;
        DataStore* child = nullptr;
        if (GetChild(i + 1, child) == 1 && child->definition().arguments.isEmpty() &&
            child->RowCount() == 0 && child->FilteredCount() == 0) {
            if (!child->transObject())
                child->SetTransObject(*m_trans);
            child->Retrieve();
        }
    }
    if (m_currentRow == 0)
        setCurrent(at);
    return at;
}

int DataStore::DeleteRow(long row) {
    if (row == 0)
        row = m_currentRow;
    if (row < 1 || row > RowCount())
        return fail(QStringLiteral("row %1 does not exist").arg(row)) ? 1 : -1;
    RowPtr r = std::move(m_primary[static_cast<std::size_t>(row - 1)]);
    m_primary.erase(m_primary.begin() + (row - 1));
    // A row that never reached the database needs no DELETE.
    if (!r->isNew)
        m_delete.push_back(std::move(r));
    for (DataStoreObserver* o : m_observers)
        o->rowDeleted(row);
    if (m_currentRow > RowCount())
        setCurrent(RowCount());
    else if (m_currentRow > row)
        m_currentRow -= 1;
    return 1;
}

int DataStore::Reset() {
    m_primary.clear();
    m_filter.clear();
    m_delete.clear();
    notifyReset();
    setCurrent(0);
    return 1;
}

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
// Retrieve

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
    return RowCount();
}

// ---------------------------------------------------------------------------
// Items

int DataStore::columnNumber(const ColumnRef& column) const {
    if (column.name.isEmpty())
        return column.number >= 1 && column.number <= columnCount() ? column.number : 0;
    return columnIndex(column.name) + 1;
}

Value DataStore::GetItemValue(long row, const ColumnRef& column, Buffer b, bool original) const {
    const Row* r = rowAt(row, b);
    const int col = columnNumber(column);
    if (!r || col == 0)
        return {};
    return original ? r->originalAt(static_cast<std::size_t>(col - 1))
                    : r->item(static_cast<std::size_t>(col - 1));
}

QString DataStore::GetItemString(long row, const ColumnRef& column, Buffer b) const {
    return valueAsText(GetItemValue(row, column, b));
}

double DataStore::GetItemNumber(long row, const ColumnRef& column, Buffer b) const {
    return GetItemValue(row, column, b).toReal();
}

double DataStore::GetItemDecimal(long row, const ColumnRef& column, Buffer b) const {
    return GetItemValue(row, column, b).toReal();
}

QDateTime DataStore::GetItemDateTime(long row, const ColumnRef& column, Buffer b) const {
    const Value v = GetItemValue(row, column, b);
    return v.type() == Value::Type::Text ? rt::parseDateTime(v.toText()) : v.toDateTime();
}

bool DataStore::IsItemNull(long row, const ColumnRef& column, Buffer b) const {
    return GetItemValue(row, column, b).isNull();
}

int DataStore::SetItem(long row, const ColumnRef& column, const Value& value) {
    Row* r = rowAt(row, Buffer::Primary);
    const int col = columnNumber(column);
    if (!r || col == 0)
        return fail(QStringLiteral("row %1 or column %2 does not exist").arg(row).arg(column.name)) ? 1 : -1;
    const Column& c = m_def.columns[col - 1];
    const std::optional<Value> v = toColumnType(value, c, true);
    if (!v)
        return fail(QStringLiteral("\"%1\" is no %2 value")
                        .arg(value.toText(), columnTypeName(c.type, c.size)))
                   ? 1
                   : -1;
    r->keepOriginal();
    r->item(static_cast<std::size_t>(col - 1)) = *v;
    r->setModified(static_cast<std::size_t>(col - 1), true);
    for (DataStoreObserver* o : m_observers)
        o->itemChanged(row, col);
    return 1;
}

ItemStatus DataStore::GetItemStatus(long row, const ColumnRef& column, Buffer b) const {
    const Row* r = rowAt(row, b);
    if (!r)
        return ItemStatus::NotModified;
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
        return fail(QStringLiteral("row %1 does not exist").arg(row)) ? 1 : -1;
    if (column.name.isEmpty() && column.number == 0) {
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
        return fail(QStringLiteral("column %1 does not exist").arg(column.name)) ? 1 : -1;
    r->setModified(static_cast<std::size_t>(col - 1),
                   status == ItemStatus::DataModified || status == ItemStatus::NewModified);
    return 1;
}

// ---------------------------------------------------------------------------
// Filter, sort, find, evaluate

std::shared_ptr<const Expression> DataStore::compile(const QString& expression, QString* error) const {
    return Expression::parse(expression, *this, error);
}

int DataStore::SetFilter(const QString& expression) {
    if (rt::Trim(expression).isEmpty()) {
        m_filterExpr.reset();
        m_def.filter.clear();
        return 1;
    }
    QString error;
    auto e = compile(expression, &error);
    if (!e)
        return fail(error) ? 1 : -1;
    m_filterExpr = std::move(e);
    m_def.filter = expression;
    return 1;
}

void DataStore::applyFilter() {
    // Every row, shown or filtered out, is tested again; the expression reads
    // items through the primary buffer, so the rows are gathered there first.
    if (!m_filter.empty()) {
        m_primary.reserve(m_primary.size() + m_filter.size());
        for (RowPtr& r : m_filter)
            m_primary.push_back(std::move(r));
        m_filter.clear();
    }
    if (!m_filterExpr)
        return;
    const long n = RowCount();
    std::vector<char> keep(static_cast<std::size_t>(n));
    for (long i = 1; i <= n; ++i)
        keep[static_cast<std::size_t>(i - 1)] = m_filterExpr->isTrue(*this, i);
    std::vector<RowPtr> shown;
    shown.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        if (keep[static_cast<std::size_t>(i)])
            shown.push_back(std::move(m_primary[static_cast<std::size_t>(i)]));
        else
            m_filter.push_back(std::move(m_primary[static_cast<std::size_t>(i)]));
    }
    m_primary = std::move(shown);
}

int DataStore::Filter() {
    const Row* current = rowAt(m_currentRow, Buffer::Primary);
    applyFilter();
    if (!m_sortKeys.empty())
        applySort();
    long newCurrent = 0;
    for (long i = 0; i < RowCount(); ++i) {
        if (m_primary[static_cast<std::size_t>(i)].get() == current)
            newCurrent = i + 1;
    }
    if (newCurrent == 0 && RowCount() > 0)
        newCurrent = 1;
    notifyReset();
    for (DataStoreObserver* o : m_observers)
        o->filtered();
    setCurrent(newCurrent);
    return 1;
}

int DataStore::SetSort(const QString& sort) {
    std::vector<SortKey> keys;
    const QStringList parts = sort.split(u',', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        bool descending = false;
        const qsizetype blank = p.lastIndexOf(u' ');
        if (blank > 0) {
            const QString dir = p.mid(blank + 1).trimmed().toLower();
            if (dir == QLatin1String("d") || dir == QLatin1String("desc")) {
                descending = true;
                p = p.left(blank).trimmed();
            } else if (dir == QLatin1String("a") || dir == QLatin1String("asc")) {
                p = p.left(blank).trimmed();
            }
        }
        const int index = columnIndex(p);
        if (index >= 0) {
            keys.push_back({index, nullptr, descending});
            continue;
        }
        QString error;
        auto e = compile(p, &error);
        if (!e)
            return fail(error) ? 1 : -1;
        keys.push_back({-1, std::move(e), descending});
    }
    m_sortKeys = std::move(keys);
    m_def.sort = sort;
    return 1;
}

bool DataStore::sortByNumbers() {
    // One key column of whole numbers or date-times (or of any numbers): each
    // row's key is read once into a plain number, and the order is the one
    // compareForSort gives (null first, then by value), reversed for D.
    const SortKey& key = m_sortKeys.front();
    struct Entry {
        bool null;
        std::int64_t whole;
        double real;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(m_primary.size());
    bool wholes = true;
    for (std::size_t i = 0; i < m_primary.size(); ++i) {
        const Value& v = m_primary[i]->item(static_cast<std::size_t>(key.column));
        Entry e{v.isNull(), 0, 0.0, i};
        if (!e.null) {
            if (v.type() == Value::Type::Long) {
                e.whole = v.toLong();
                e.real = static_cast<double>(e.whole);
            } else if (v.type() == Value::Type::Real) {
                e.real = v.toReal();
                wholes = false;
            } else if (v.type() == Value::Type::DateTime && v.wallClock()) {
                e.whole = *v.wallClock();
                e.real = static_cast<double>(e.whole);
            } else {
                return false;
            }
        }
        entries.push_back(e);
    }
    const bool descending = key.descending;
    std::stable_sort(entries.begin(), entries.end(), [wholes, descending](const Entry& a, const Entry& b) {
        int c = 0;
        if (a.null || b.null)
            c = a.null == b.null ? 0 : (a.null ? -1 : 1);
        else if (wholes)
            c = a.whole < b.whole ? -1 : (a.whole > b.whole ? 1 : 0);
        else
            c = a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        return (descending ? -c : c) < 0;
    });
    std::vector<RowPtr> sorted;
    sorted.reserve(entries.size());
    for (const Entry& e : entries)
        sorted.push_back(std::move(m_primary[e.index]));
    m_primary = std::move(sorted);
    return true;
}

void DataStore::applySort() {
    const long n = RowCount();
    if (n < 2 || m_sortKeys.empty())
        return;
    if (m_sortKeys.size() == 1 && m_sortKeys.front().column >= 0 && sortByNumbers())
        return;
    // Key values are taken once per row, then the rows are ordered by them.
    const std::size_t k = m_sortKeys.size();
    std::vector<Value> keys(static_cast<std::size_t>(n) * k);
    for (long i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            const SortKey& key = m_sortKeys[j];
            const Value v =
                key.column >= 0
                    ? m_primary[static_cast<std::size_t>(i)]->item(static_cast<std::size_t>(key.column))
                    : key.expr->evaluate(*this, i + 1);
            keys[static_cast<std::size_t>(i) * k + j] = sortValue(v);
        }
    }
    std::vector<long> order(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        for (std::size_t j = 0; j < k; ++j) {
            int c = compareForSort(keys[static_cast<std::size_t>(a) * k + j],
                                   keys[static_cast<std::size_t>(b) * k + j]);
            if (m_sortKeys[j].descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    std::vector<RowPtr> sorted;
    sorted.reserve(static_cast<std::size_t>(n));
    for (long i : order)
        sorted.push_back(std::move(m_primary[static_cast<std::size_t>(i)]));
    m_primary = std::move(sorted);
}

int DataStore::Sort() {
    const Row* current = rowAt(m_currentRow, Buffer::Primary);
    applySort();
    long newCurrent = 0;
    for (long i = 0; i < RowCount(); ++i) {
        if (m_primary[static_cast<std::size_t>(i)].get() == current)
            newCurrent = i + 1;
    }
    notifyReset();
    for (DataStoreObserver* o : m_observers)
        o->sorted();
    setCurrent(newCurrent == 0 && RowCount() > 0 ? 1 : newCurrent);
    return 1;
}

long DataStore::Find(const QString& expression, long start, long end) {
    QString error;
    auto e = compile(expression, &error);
    if (!e) {
        fail(error);
        return -1;
    }
    const long n = RowCount();
    if (n == 0)
        return 0;
    start = std::clamp(start, 1L, n);
    end = std::clamp(end, 1L, n);
    if (start <= end) {
        for (long r = start; r <= end; ++r)
            if (e->isTrue(*this, r))
                return r;
    } else {
        for (long r = start; r >= end; --r)
            if (e->isTrue(*this, r))
                return r;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// ExpressionContext

int DataStore::columnIndex(const QString& name) const {
    if (name.startsWith(u'#')) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        return ok && n >= 1 && n <= columnCount() ? n - 1 : -1;
    }
    return m_def.columnIndex(name);
}

QString DataStore::computedExpression(const QString& name) const {
    for (const Computed& c : m_def.computes) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c.expression;
    }
    return {};
}

ColumnType DataStore::columnType(int index) const {
    return index >= 0 && index < columnCount() ? m_def.columns[index].type : ColumnType::Char;
}

Value DataStore::item(long row, int index) const {
    if (row < 1 || row > RowCount() || index < 0 || index >= columnCount())
        return {};
    return m_primary[static_cast<std::size_t>(row - 1)]->item(static_cast<std::size_t>(index));
}

QString DataStore::lookupDisplay(long row, int index) const {
    return LookupDisplay(row, index + 1);
}

// ---------------------------------------------------------------------------
// Drop-down children and display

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

int DataStore::AcceptText() {
    return m_acceptText ? m_acceptText() : 1;
}

// ---------------------------------------------------------------------------
// Import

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
    const QChar delimiter = text.left(lineEnd < 0 ? text.size() : lineEnd).contains(u'\t') ? u'\t' : u',';
    return importRecords(parseDelimited(text, delimiter), startRow, endRow, startCol, endCol, dwStartCol);
}

long DataStore::importRecords(const QList<QStringList>& records, long startRow, long endRow, int startCol,
                              int endCol, int dwStartCol) {
    if (startRow < 1 || startCol < 1 || dwStartCol < 1 || dwStartCol > columnCount() ||
        (endRow > 0 && endRow < startRow) || (endCol > 0 && endCol < startCol)) {
        fail(QStringLiteral("bad import range"));
        return -4;
    }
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
        for (int f = startCol - 1; col < static_cast<int>(n) && (endCol <= 0 || f < endCol); ++f, ++col) {
            if (f >= fields.size())
                break;
            const QString& field = fields[f];
            if (field.isEmpty())
                continue;
            row->item(static_cast<std::size_t>(col)) = *toColumnType(Value(field), m_def.columns[col], false);
            row->setModified(static_cast<std::size_t>(col), true);
        }
        row->setOriginal(std::vector<Value>(n));
        m_primary.push_back(std::move(row));
        ++added;
    }
    if (added == 0) {
        fail(QStringLiteral("no rows to import"));
        return -1;
    }
    notifyReset();
    if (m_currentRow == 0)
        setCurrent(firstNew);
    return added;
}

} // namespace dw
