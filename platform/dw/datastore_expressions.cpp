// Filter, sort and Find of a DataStore, and the DataStore as the context its
// expressions read.

#include "platform/dw/datastore_internal.h"

#include "platform/text/runtime.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace dw {

using namespace detail;

namespace {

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
        return fail(error);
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
    // The rows that pass close up at the front in their order, the others go
    // to the filter buffer in theirs: each row moves once, and nothing is
    // allocated beyond the filter buffer's room.
    const long n = RowCount();
    std::vector<char> keep(static_cast<std::size_t>(n));
    std::size_t kept = 0;
    for (long i = 1; i <= n; ++i) {
        // The rows lie apart in memory; asking for a later row's start early
        // overlaps its fetch with the test of this one.
        if (i + 8 <= n)
            __builtin_prefetch(m_primary[static_cast<std::size_t>(i + 7)].get());
        const bool pass = m_filterExpr->isTrue(*this, i);
        keep[static_cast<std::size_t>(i - 1)] = pass;
        kept += pass;
    }
    m_filter.reserve(static_cast<std::size_t>(n) - kept);
    std::size_t to = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        if (keep[i]) {
            if (to != i)
                m_primary[to] = std::move(m_primary[i]);
            ++to;
        } else {
            m_filter.push_back(std::move(m_primary[i]));
        }
    }
    m_primary.resize(to);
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
            return fail(error);
        keys.push_back({-1, std::move(e), descending});
    }
    m_sortKeys = std::move(keys);
    m_def.sort = sort;
    return 1;
}

namespace {

/// A row's place and its sort key as an unsigned number whose order is the
/// order of the keys.
struct NumberKey {
    std::uint64_t key;
    std::uint32_t index;
};

std::uint64_t orderedBits(std::int64_t whole) {
    return static_cast<std::uint64_t>(whole) ^ (std::uint64_t(1) << 63);
}

std::uint64_t orderedBits(double real) {
    if (real == 0.0)
        real = 0.0; // -0 and +0 are one key
    const auto bits = std::bit_cast<std::uint64_t>(real);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

/// A stable sort of `keys` by their key: a byte at a time from the lowest,
/// passing over the bytes that every key shares.
void radixSort(std::vector<NumberKey>& keys) {
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const NumberKey& k : keys) {
        for (int b = 0; b < 8; ++b)
            ++counts[static_cast<std::size_t>(b)][(k.key >> (8 * b)) & 0xFF];
    }
    std::vector<NumberKey> spare(keys.size());
    for (int b = 0; b < 8; ++b) {
        auto& count = counts[static_cast<std::size_t>(b)];
        if (std::find(count.begin(), count.end(), static_cast<std::uint32_t>(keys.size())) != count.end())
            continue; // every key has the same byte here
        std::uint32_t at = 0;
        for (std::uint32_t& c : count)
            at += std::exchange(c, at);
        for (const NumberKey& k : keys)
            spare[count[(k.key >> (8 * b)) & 0xFF]++] = k;
        keys.swap(spare);
    }
}

} // namespace

bool DataStore::sortByNumbers() {
    // One key column of whole numbers or date-times (or of any numbers): each
    // row's key is read once into a plain number, and the order is the one
    // compareForSort gives (null first, then by value), reversed for D; rows
    // with equal keys keep their order.
    const SortKey& key = m_sortKeys.front();
    if (m_primary.size() > std::numeric_limits<std::uint32_t>::max())
        return false;
    // Nulls come first in rising order and last in falling order, in the order
    // they stand; the others are sorted among themselves. Whole numbers and
    // date-times compare as whole numbers; once a real is met, every key is
    // gathered again as a real.
    enum class Gathered { Keys, RealMet, NotNumbers };
    std::vector<std::uint32_t> nulls;
    std::vector<NumberKey> keys;
    const auto gather = [&](bool reals) {
        nulls.clear();
        keys.clear();
        keys.reserve(m_primary.size());
        for (std::size_t i = 0; i < m_primary.size(); ++i) {
            const Value& v = m_primary[i]->item(static_cast<std::size_t>(key.column));
            std::int64_t whole = 0;
            if (v.isNull()) {
                nulls.push_back(static_cast<std::uint32_t>(i));
                continue;
            }
            if (v.type() == Value::Type::Real) {
                if (!reals)
                    return Gathered::RealMet;
                const std::uint64_t bits = orderedBits(v.toReal());
                keys.push_back({key.descending ? ~bits : bits, static_cast<std::uint32_t>(i)});
                continue;
            }
            if (v.type() == Value::Type::Long) {
                whole = v.toLong();
            } else if (const auto wall = v.type() == Value::Type::DateTime ? v.wallClock() : std::nullopt) {
                whole = *wall;
            } else {
                return Gathered::NotNumbers;
            }
            const std::uint64_t bits = reals ? orderedBits(static_cast<double>(whole)) : orderedBits(whole);
            keys.push_back({key.descending ? ~bits : bits, static_cast<std::uint32_t>(i)});
        }
        return Gathered::Keys;
    };
    Gathered gathered = gather(false);
    if (gathered == Gathered::RealMet)
        gathered = gather(true);
    if (gathered != Gathered::Keys)
        return false;
    const auto before = [](const NumberKey& a, const NumberKey& b) { return a.key < b.key; };
    const bool inOrder =
        std::is_sorted(keys.begin(), keys.end(), before) &&
        (nulls.empty() || (key.descending ? nulls.front() == keys.size() : nulls.back() + 1 == nulls.size()));
    if (inOrder)
        return true;
    // A filter leaves the rows that were shown, in order, followed by those it
    // brings back from the filter buffer, in theirs: two ordered runs, which a
    // stable merge puts in order in linear time.
    const auto firstRunEnd = std::is_sorted_until(keys.begin(), keys.end(), before);
    if (std::is_sorted(firstRunEnd, keys.end(), before))
        std::inplace_merge(keys.begin(), firstRunEnd, keys.end(), before);
    else
        radixSort(keys);
    std::vector<RowPtr> sorted;
    sorted.reserve(m_primary.size());
    const auto takeNulls = [&] {
        for (std::uint32_t i : nulls)
            sorted.push_back(std::move(m_primary[i]));
    };
    if (!key.descending)
        takeNulls();
    for (const NumberKey& k : keys)
        sorted.push_back(std::move(m_primary[k.index]));
    if (key.descending)
        takeNulls();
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
    if (row < 1 || static_cast<std::size_t>(row) > m_primary.size() || index < 0 || index >= columnCount())
        return Value();
    return m_primary[static_cast<std::size_t>(row - 1)]->item(static_cast<std::size_t>(index));
}

QString DataStore::lookupDisplay(long row, int index) const {
    return LookupDisplay(row, index + 1);
}
} // namespace dw
