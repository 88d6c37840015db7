// The DataWindow row store and the record lists against hand-written baselines,
// on the shop database (benchmarks/shop_database.h): five years of sales,
// 10,000 buyers, 5,000 consignees, 2,000 products, a purchase per five sales.
// KORVANE_SHOP_SALES sets the number of sales (100,000 unless set).
//
// The machine is shared, so a step and its baseline are timed in turns (A, B,
// A, B, …) by the processor time of this thread, and each comparison reports
// the median of the pairs' ratios with their smallest and largest: a burst of
// load then falls on both sides of a pair, or on one pair among many, instead
// of on one whole series.

#include "benchmarks/bench_support.h"
#include "benchmarks/shop_database.h"
#include "main/list_definitions.h"
#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"

#include <QDate>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using bench::prepare;

constexpr int kPairs = 9;

struct Database {
    Transaction trans;

    Database() {
        trans.DBParm = QStringLiteral("DATASOURCE='%1'")
                           .arg(QString::fromStdString(bench::shopDatabase(bench::shopSales())));
        if (trans.Connect() != 0) {
            std::fprintf(stderr, "connect: %s\n", qPrintable(trans.SQLErrText));
            std::abort();
        }
    }
};

Database& database() {
    static Database db;
    return db;
}

using RawRows = std::vector<std::vector<Value>>;

// Steps `select` (its retrieval arguments ":name" bound to `argument`) and
// reads every column of every row as SQLite gives it, keeping nothing: the
// floor under any retrieve.
std::int64_t stepOnly(const QString& select, const QString& argument = QString()) {
    QString sql = select;
    const qsizetype colon = sql.indexOf(QLatin1String(":s"));
    if (colon >= 0) {
        qsizetype end = colon + 1;
        while (end < sql.size() && sql[end].isLetterOrNumber())
            ++end;
        sql.replace(colon, end - colon, QStringLiteral("?"));
    }
    sqlite3_stmt* st = prepare(database().trans.handle(), sql.toUtf8().constData());
    const QByteArray bound = argument.toUtf8();
    if (colon >= 0)
        sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    const int n = sqlite3_column_count(st);
    std::int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, i);
                break;
            case SQLITE_FLOAT:
                sum += static_cast<std::int64_t>(sqlite3_column_double(st, i));
                break;
            case SQLITE_NULL:
                break;
            default:
                sum += sqlite3_column_text(st, i)[0] + sqlite3_column_bytes(st, i);
            }
        }
    }
    sqlite3_finalize(st);
    return sum;
}

// Steps `select` and copies every value into the same Value type the row store keeps.
RawRows rawRetrieve(const QString& select) {
    sqlite3_stmt* st = prepare(database().trans.handle(), select.toUtf8().constData());
    RawRows rows;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<Value> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(st, i));
                break;
            case SQLITE_NULL:
                row.emplace_back();
                break;
            default:
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                   sqlite3_column_bytes(st, i)));
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
}

std::unique_ptr<dw::DataStore> listStore(const dw::DataWindowDefinition& definition) {
    auto ds = std::make_unique<dw::DataStore>(definition);
    ds->SetTransObject(database().trans);
    return ds;
}

// ---- paired timing ----------------------------------------------------------------------------------

// The processor time this thread spent: time the thread waited for a processor
// that others held is not counted, which on a shared machine is most of the
// noise of a wall clock.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double secondsOf(const std::function<void()>& f, int repeats) {
    const double start = threadSeconds();
    for (int i = 0; i < repeats; ++i)
        f();
    return (threadSeconds() - start) / repeats;
}

// Enough runs of `f` for about 30 ms, so that a fast step is not measured by
// the clock's grain.
int repeatsFor(const std::function<void()>& f) {
    const double once = secondsOf(f, 1);
    return std::clamp(static_cast<int>(std::ceil(0.03 / std::max(once, 1e-6))), 1, 1000);
}

struct Paired {
    double ratio, low, high; // median, smallest and largest of the pairs' ratios
    double ours, baseline;   // median seconds per run
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Paired timeInPairs(const std::function<void()>& ours, const std::function<void()>& baseline) {
    // Both run once first: caches, the allocator and SQLite's page cache warm up.
    const int oursRepeats = repeatsFor(ours);
    const int baseRepeats = repeatsFor(baseline);
    std::vector<double> ratios, a, b;
    for (int i = 0; i < kPairs; ++i) {
        a.push_back(secondsOf(ours, oursRepeats));
        b.push_back(secondsOf(baseline, baseRepeats));
        ratios.push_back(a.back() / b.back());
    }
    return {median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()), median(a), median(b)};
}

struct Line {
    std::string name, target;
    Paired p;
};
std::vector<Line>& lines() {
    static std::vector<Line> l;
    return l;
}

void report(benchmark::State& state, const char* name, const char* target, const std::function<void()>& ours,
            const std::function<void()>& baseline) {
    Paired p{};
    for (auto _ : state)
        p = timeInPairs(ours, baseline);
    state.counters["ratio"] = p.ratio;
    state.counters["ratio_min"] = p.low;
    state.counters["ratio_max"] = p.high;
    state.counters["ours_ms"] = p.ours * 1e3;
    state.counters["base_ms"] = p.baseline * 1e3;
    lines().push_back({name, target, p});
}

// ---- the comparisons --------------------------------------------------------------------------------

// The drop-down columns of a list's store with their children read the way the
// main window reads them: each child retrieves the pick-list of its column's
// class (d_dddw_dict with the column's name as argument).
std::vector<std::pair<dw::DataStore*, QString>> pickLists(dw::DataStore& list) {
    std::vector<std::pair<dw::DataStore*, QString>> children;
    for (int i = 1; i <= list.columnCount(); ++i) {
        if (list.definition().columns[i - 1].edit.kind != dw::EditKind::DropDownDW)
            continue;
        dw::DataStore* child = nullptr;
        if (list.GetChild(i, child) == 1 && child) {
            child->SetTransObject(database().trans);
            children.emplace_back(child, list.definition().columns[i - 1].name);
        }
    }
    return children;
}

// The sales list as the main window reads it, its pick-lists first, against
// stepping the same SELECTs (each pick-list's with its class bound) and
// reading every column of every row: the same rows leave SQLite on both sides,
// and the baseline keeps nothing, so the ratio is what the row store adds.
void BM_SaleRetrieve_vs_Stepping(benchmark::State& state) {
    auto ds = listStore(lists::d_sale());
    const auto children = pickLists(*ds);
    const QString select = lists::d_sale().select;
    report(
        state, __func__, "<= 1.3",
        [&] {
            for (const auto& [child, cls] : children)
                benchmark::DoNotOptimize(child->Retrieve(cls));
            benchmark::DoNotOptimize(ds->Retrieve());
        },
        [&] {
            for (const auto& [child, cls] : children)
                benchmark::DoNotOptimize(stepOnly(child->definition().select, cls));
            benchmark::DoNotOptimize(stepOnly(select));
        });
    state.counters["rows"] = double(ds->RowCount());
}

// The same retrieve without the list's sort, to tell reading from ordering.
void BM_SaleRetrieveUnsorted_vs_Stepping(benchmark::State& state) {
    dw::DataWindowDefinition unsorted = lists::d_sale();
    unsorted.sort.clear();
    auto ds = listStore(unsorted);
    const QString select = lists::d_sale().select;
    report(
        state, __func__, "-", [&] { benchmark::DoNotOptimize(ds->Retrieve()); },
        [&] { benchmark::DoNotOptimize(stepOnly(select)); });
}

// The same retrieve followed by a read of every item, as an export of the whole
// list does: the texts the retrieve left unread are made then.
void BM_SaleRetrieveReadAll_vs_RawCopy(benchmark::State& state) {
    auto ds = listStore(lists::d_sale());
    const QString select = lists::d_sale().select;
    report(
        state, __func__, "-",
        [&] {
            const long rows = ds->Retrieve();
            const int columns = ds->columnCount();
            std::int64_t sum = 0;
            for (long row = 1; row <= rows; ++row) {
                for (int column = 1; column <= columns; ++column)
                    sum += ds->GetItemValue(row, column).isNull() ? 0 : 1;
            }
            benchmark::DoNotOptimize(sum);
        },
        [&] { benchmark::DoNotOptimize(rawRetrieve(select).size()); });
}

void BM_StockRetrieve_vs_Stepping(benchmark::State& state) {
    auto ds = listStore(lists::d_stock());
    const QString select = lists::d_stock().select;
    report(
        state, __func__, "<= 1.3", [&] { benchmark::DoNotOptimize(ds->Retrieve()); },
        [&] { benchmark::DoNotOptimize(stepOnly(select)); });
}

void BM_ProfitRetrieve_vs_Stepping(benchmark::State& state) {
    auto ds = listStore(lists::d_analyse());
    const QString select = lists::d_analyse().select;
    report(
        state, __func__, "<= 1.3", [&] { benchmark::DoNotOptimize(ds->Retrieve()); },
        [&] { benchmark::DoNotOptimize(stepOnly(select)); });
}

// The shown text of every coded cell of the sales list (buyer, consignee,
// product, status, shipping method, carrier), as an export writes it, against
// a std::unordered_map from code to name built from the same pick-list rows.
// Both read the same stored item of each cell and hand back the name as a
// QString; the maps are built before timing, as the index is by the first
// lookup. LookupDisplay also finds the column, its child and the index by
// name, which is part of what a caller pays.
void BM_LookupDisplay_vs_HashMap(benchmark::State& state) {
    auto ds = listStore(lists::d_sale());
    const auto children = pickLists(*ds);
    for (const auto& [child, cls] : children)
        child->Retrieve(cls);
    const long rows = ds->Retrieve();
    struct Coded {
        int column; // from 1
        std::unordered_map<std::int64_t, QString> byWhole;
        std::unordered_map<std::u16string, QString> byText;
    };
    std::vector<Coded> coded;
    for (const auto& [child, cls] : children) {
        Coded c{ds->columnNumber(cls), {}, {}};
        for (long r = child->RowCount(); r >= 1; --r) {
            const Value id = child->GetItemValue(r, QStringLiteral("id"));
            const QString name = child->GetItemString(r, QStringLiteral("dname"));
            c.byWhole[id.toLong()] = name;
            c.byText[id.toText().toStdU16String()] = name;
        }
        coded.push_back(std::move(c));
    }
    for (long row = 1; row <= rows; ++row) // builds the indexes
        for (const Coded& c : coded)
            benchmark::DoNotOptimize(ds->LookupDisplay(row, c.column));
    std::int64_t cells = 0;
    report(
        state, __func__, "-",
        [&] {
            std::int64_t sum = 0;
            for (long row = 1; row <= rows; ++row)
                for (const Coded& c : coded)
                    sum += ds->LookupDisplay(row, c.column).size();
            cells = rows * static_cast<std::int64_t>(coded.size());
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            std::int64_t sum = 0;
            for (long row = 1; row <= rows; ++row) {
                for (const Coded& c : coded) {
                    const Value v = ds->GetItemValue(row, c.column);
                    QString shown;
                    if (v.type() == Value::Type::Long) {
                        const auto found = c.byWhole.find(v.toLong());
                        shown = found != c.byWhole.end() ? found->second : v.toText();
                    } else if (!v.isNull()) {
                        const QString text = v.toText();
                        const auto found = c.byText.find(text.toStdU16String());
                        shown = found != c.byText.end() ? found->second : text;
                    }
                    sum += shown.size();
                }
            }
            benchmark::DoNotOptimize(sum);
        });
    state.counters["cells"] = double(cells);
}

// The stored values of the sales list, read once from the store: what a
// hand-written predicate runs over.
struct StoredSales {
    std::vector<std::vector<Value>> rows;
    int column(const char* name) const { return lists::d_sale().columnIndex(QString::fromLatin1(name)); }
    explicit StoredSales(const dw::DataStore& ds) {
        rows.resize(static_cast<std::size_t>(ds.RowCount()));
        for (long r = 1; r <= ds.RowCount(); ++r)
            for (int c = 1; c <= ds.columnCount(); ++c)
                rows[static_cast<std::size_t>(r - 1)].push_back(ds.GetItemValue(r, c));
    }
};

// The sales list's stored items, read where they lie: a second store retrieved
// the same way holds the same rows, and item() hands back each stored value by
// reference (called by its qualified name, so not even the virtual call is
// paid). Nothing is copied per row.
struct StoredItems {
    std::unique_ptr<dw::DataStore> ds = listStore(lists::d_sale());
    long rows = ds->Retrieve();
    int column(const char* name) const { return lists::d_sale().columnIndex(QString::fromLatin1(name)); }
    Value at(long row, int index) const { return ds->dw::DataStore::item(row, index); }
};

// A query answer the sales query window builds, applied to the sales list read,
// against the same test written by hand over the same stored values. Both visit
// every row and keep the ones that pass (the store moves the others to its
// filter buffer and keeps the list's order; the baseline keeps the numbers of
// the passing rows, which are in the list's order already). The baseline is
// fair because it is the least a program must do: read each stored value it
// tests through the store's own item accessor (called directly, not through
// the evaluator's interface) and compare it with plain C++ (numbers as
// numbers, a date-time by its stored reading, texts against literals made
// once), with no text made per row.
void queryAnswer(benchmark::State& state, const char* name, const QString& answer,
                 const std::function<bool(const StoredItems&, long)>& predicate) {
    auto ds = listStore(lists::d_sale());
    ds->Retrieve();
    const StoredItems stored;
    long shown = 0, byHand = 0;
    report(
        state, name, "<= 5",
        [&] {
            ds->SetFilter(answer);
            ds->Filter();
            shown = ds->RowCount();
        },
        [&] {
            std::vector<long> kept;
            for (long row = 1; row <= stored.rows; ++row) {
                if (predicate(stored, row))
                    kept.push_back(row);
            }
            byHand = static_cast<long>(kept.size());
            benchmark::DoNotOptimize(kept.data());
        });
    state.counters["shown"] = double(shown);
    if (shown != byHand)
        state.SkipWithError("the answer and the predicate keep different rows");
}

// The last half year, in the canonical form the query window writes.
QString day(int monthsBack, const char* time) {
    return QDate::currentDate().addMonths(-monthsBack).toString(QStringLiteral("yyyy-MM-dd ")) +
           QString::fromLatin1(time);
}

std::int64_t wallClockOf(const QString& canonical) {
    const Value v(QDateTime::fromString(canonical, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return *v.wallClock();
}

void BM_QueryPeriodProductQty_vs_Predicate(benchmark::State& state) {
    const QString from = day(6, "00:00:00"), to = day(0, "23:59:59");
    const QString answer =
        QStringLiteral("1=1 and string(PayTime,'yyyy-mm-dd hh:mm:ss') >= '%1'  and "
                       "string(PayTime,'yyyy-mm-dd hh:mm:ss') <= '%2'  and pname = 12  and "
                       "qty >= 1 and qty <= 5")
            .arg(from, to);
    const std::int64_t low = wallClockOf(from), high = wallClockOf(to);
    queryAnswer(state, __func__, answer, [low, high](const StoredItems& s, long row) {
        static const int pay = s.column("paytime"), product = s.column("pname"), qty = s.column("qty");
        const std::optional<std::int64_t> t = s.at(row, pay).wallClock();
        if (!t || *t < low || *t > high)
            return false;
        const Value& p = s.at(row, product);
        if (p.type() != Value::Type::Long || p.toLong() != 12)
            return false;
        const Value& q = s.at(row, qty);
        return q.isNumber() && q.toReal() >= 1 && q.toReal() <= 5;
    });
}

// The product written as the range forms write it, quoted: a number column
// against a text that reads as a number.
void BM_QueryProductRanges_vs_Predicate(benchmark::State& state) {
    queryAnswer(state, __func__, QStringLiteral("1=1 AND Pname = '12'  AND qty >= 1 AND qty <= 5"),
                [](const StoredItems& s, long row) {
                    static const int product = s.column("pname"), qty = s.column("qty");
                    const Value& p = s.at(row, product);
                    if (!p.isNumber() || p.toReal() != 12)
                        return false;
                    const Value& q = s.at(row, qty);
                    return q.isNumber() && q.toReal() >= 1 && q.toReal() <= 5;
                });
}

void BM_QueryPriceRange_vs_Predicate(benchmark::State& state) {
    queryAnswer(state, __func__, QStringLiteral("1=1 and sale_price >= 10 and sale_price <= 99.9"),
                [](const StoredItems& s, long row) {
                    static const int price = s.column("sale_price");
                    const Value& p = s.at(row, price);
                    return p.isNumber() && p.toReal() >= 10 && p.toReal() <= 99.9;
                });
}

void BM_QueryCodes_vs_Predicate(benchmark::State& state) {
    static const QString status17004 = QStringLiteral("17004"), user2002 = QStringLiteral("2002");
    queryAnswer(state, __func__, QStringLiteral("1=1 and status = '17004'  and username = '2002' "),
                [](const StoredItems& s, long row) {
                    static const int status = s.column("status"), user = s.column("username");
                    const Value st = s.at(row, status);
                    if (!st.textData() || *st.textData() != status17004)
                        return false;
                    const Value u = s.at(row, user);
                    return u.textData() && *u.textData() == user2002;
                });
}

// The list's own sort and its two totals against the same done by hand.
void BM_SaleSortAndTotals_vs_ByHand(benchmark::State& state) {
    auto ds = listStore(lists::d_sale());
    ds->Retrieve();
    const StoredSales stored(*ds);
    const int payTime = stored.column("paytime");
    const int quantity = stored.column("qty");
    const int amount = stored.column("amount");
    const int id = stored.column("id");
    std::vector<const std::vector<Value>*> order;
    for (const auto& r : stored.rows)
        order.push_back(&r);
    report(
        state, __func__, "-",
        [&] {
            ds->SetSort(QStringLiteral("id A"));
            ds->Sort();
            ds->SetSort(QStringLiteral("paytime D"));
            ds->Sort();
            const Value q = ds->Evaluate(QStringLiteral("sum(qty)"), 1);
            const Value a = ds->Evaluate(QStringLiteral("sum(amount)"), 1);
            benchmark::DoNotOptimize(q.toReal() + a.toReal());
        },
        [&] {
            std::stable_sort(order.begin(), order.end(),
                             [&](auto* x, auto* y) { return (*x)[id].toLong() < (*y)[id].toLong(); });
            std::stable_sort(order.begin(), order.end(), [&](auto* x, auto* y) {
                return (*x)[payTime].wallClock() > (*y)[payTime].wallClock();
            });
            double q = 0, a = 0;
            for (const auto* r : order) {
                q += (*r)[quantity].toReal();
                a += (*r)[amount].toReal();
            }
            benchmark::DoNotOptimize(q + a);
        });
}

BENCHMARK(BM_SaleRetrieve_vs_Stepping)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleRetrieveUnsorted_vs_Stepping)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleRetrieveReadAll_vs_RawCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockRetrieve_vs_Stepping)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitRetrieve_vs_Stepping)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupDisplay_vs_HashMap)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryPeriodProductQty_vs_Predicate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryProductRanges_vs_Predicate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryPriceRange_vs_Predicate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryCodes_vs_Predicate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleSortAndTotals_vs_ByHand)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the process: otherwise every run hands the previous
    // rows back to the kernel and pays its page faults again, which measures the
    // machine's virtual memory rather than the code.
    if (qEnvironmentVariableIsEmpty("KORVANE_BENCH_TRIM")) {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
    }
    lists::registerListDefinitions();
    database();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nmedian ratio of %d interleaved pairs [min - max]; processor milliseconds per run (ours / "
                "baseline)\n",
                kPairs);
    for (const Line& l : lines())
        std::printf("  %-34s %5.2f [%4.2f - %4.2f] target %-6s %8.2f / %8.2f\n", l.name.c_str(), l.p.ratio,
                    l.p.low, l.p.high, l.target.c_str(), l.p.ours * 1e3, l.p.baseline * 1e3);
    benchmark::Shutdown();
    return 0;
}
