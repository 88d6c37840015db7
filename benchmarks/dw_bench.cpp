// The DataWindow row store and the record lists against hand-written baselines,
// on the delivered schema filled with 2,000 products, 5,000 clients, 100,000
// sales and 20,000 purchases.
//
// The machine is shared, so a step and its baseline are timed in turns (A, B,
// A, B, …) by the processor time of this thread, and each comparison reports
// the median of the pairs' ratios with their smallest and largest: a burst of
// load then falls on both sides of a pair, or on one pair among many, instead
// of on one whole series.

#include "app/schema.h"
#include "benchmarks/bench_support.h"
#include "main/list_definitions.h"
#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using bench::exec;
using bench::prepare;
using bench::step;

constexpr int kSales = 100000;
constexpr int kPurchases = 20000;
constexpr int kProducts = 2000;
constexpr int kClients = 5000;
constexpr int kPairs = 9;

// A purchase/sale query answer over the sales list: period, product, quantity.
const char* kAnswer = "1=1 and string(PayTime,'yyyy-mm-dd hh:mm:ss') >= '2025-03-01 00:00:00'  and "
                      "string(PayTime,'yyyy-mm-dd hh:mm:ss') <= '2025-09-30 23:59:59'  and pname = 7  and "
                      "qty >= 1 and qty <= 5";

struct Database {
    QTemporaryDir dir;
    QString path;
    Transaction trans;

    Database() {
        path = dir.filePath(QStringLiteral("bench.wdf"));
        QString error;
        if (!createDeliveredDatabase(path, &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            std::abort();
        }
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        exec(db, "BEGIN");
        std::mt19937 rng(42);
        char text[96];
        sqlite3_stmt* st = prepare(db, "INSERT INTO DictDetail (Class, DCode, DName) VALUES ('pname', ?, ?)");
        for (int i = 1; i <= kProducts; ++i) {
            std::snprintf(text, sizeof text, "商品 %d", i);
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, text, -1, SQLITE_TRANSIENT);
            step(db, st);
        }
        sqlite3_finalize(st);
        st = prepare(db, "INSERT INTO Client (ID, ClientClass, Username, Consignee, Alipay, Address, Phone) "
                         "VALUES (?, '1', ?, ?, ?, ?, ?)");
        for (int i = 1; i <= kClients; ++i) {
            sqlite3_bind_int(st, 1, i);
            std::snprintf(text, sizeof text, "%d", i);
            sqlite3_bind_text(st, 2, text, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, text, -1, SQLITE_TRANSIENT);
            std::snprintf(text, sizeof text, "buyer%d@example.com", i);
            sqlite3_bind_text(st, 4, text, -1, SQLITE_TRANSIENT);
            std::snprintf(text, sizeof text, "某省某市某区某路 %d 号", i);
            sqlite3_bind_text(st, 5, text, -1, SQLITE_TRANSIENT);
            std::snprintf(text, sizeof text, "138%08d", i);
            sqlite3_bind_text(st, 6, text, -1, SQLITE_TRANSIENT);
            step(db, st);
        }
        sqlite3_finalize(st);
        st = prepare(db, "INSERT INTO Sale (ID, OrderNo, ClientID, Amount, Status, Comments, ShippingMethod, "
                         "OrderTime, PayTime, PName, Qty, Price, DeliveryNo, DeliveryCmp, isPhoneOrder, "
                         "PreparedBy, Remark) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 1; i <= kSales; ++i) {
            char when[32], order[16], delivery[16];
            std::snprintf(when, sizeof when, "2025-%02d-%02d %02d:%02d:%02d", int(rng() % 12) + 1,
                          int(rng() % 28) + 1, int(rng() % 24), int(rng() % 60), int(rng() % 60));
            const double qty = double(rng() % 10 + 1);
            const double price = double(rng() % 10000) / 100.0;
            std::snprintf(order, sizeof order, "T%d", i);
            std::snprintf(delivery, sizeof delivery, "SF%d", i);
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, order, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 3, int(rng() % kClients) + 1);
            sqlite3_bind_double(st, 4, qty * price);
            sqlite3_bind_text(st, 5, "3", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, "请尽快发货", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 7, "5", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 8, when, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 9, when, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 10, int(rng() % kProducts) + 1);
            sqlite3_bind_double(st, 11, qty);
            sqlite3_bind_double(st, 12, price);
            sqlite3_bind_text(st, 13, delivery, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 14, "9", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 15, i % 3 ? "0" : "1", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 16, "Admin", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 17, "11", -1, SQLITE_STATIC);
            step(db, st);
        }
        sqlite3_finalize(st);
        st = prepare(db, "INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, Supplier, "
                         "PreparedBy, Remark) VALUES (?, ?, ?, ?, ?, ?, '1', '4', 'Admin', '')");
        for (int i = 1; i <= kPurchases; ++i) {
            char when[32];
            std::snprintf(when, sizeof when, "2025-%02d-%02d 09:00:00", int(rng() % 12) + 1,
                          int(rng() % 28) + 1);
            const double qty = double(rng() % 50 + 1);
            const double price = double(rng() % 5000) / 100.0;
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, when, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 3, int(rng() % kProducts) + 1);
            sqlite3_bind_double(st, 4, qty);
            sqlite3_bind_double(st, 5, price);
            sqlite3_bind_double(st, 6, qty * price);
            step(db, st);
        }
        sqlite3_finalize(st);
        exec(db, "COMMIT");
        exec(db, "ANALYZE");
        sqlite3_close(db);
        trans.DBParm = QStringLiteral("DATASOURCE='%1'").arg(path);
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

// Steps `select` and reads every column of every row, keeping nothing: the
// floor under any retrieve.
std::int64_t stepOnly(const QString& select) {
    sqlite3_stmt* st = prepare(database().trans.handle(), select.toUtf8().constData());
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

// The sales list as the main window reads it, against stepping its SELECT alone.
void BM_SaleRetrieve_vs_Stepping(benchmark::State& state) {
    auto ds = listStore(lists::d_sale());
    const QString select = lists::d_sale().select;
    report(
        state, __func__, "<= 1.3", [&] { benchmark::DoNotOptimize(ds->Retrieve()); },
        [&] { benchmark::DoNotOptimize(stepOnly(select)); });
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

// The same retrieve against a loop that copies each value into a Value.
void BM_SaleRetrieve_vs_RawCopy(benchmark::State& state) {
    auto ds = listStore(lists::d_sale());
    const QString select = lists::d_sale().select;
    report(
        state, __func__, "-", [&] { benchmark::DoNotOptimize(ds->Retrieve()); },
        [&] { benchmark::DoNotOptimize(rawRetrieve(select).size()); });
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

// A query answer applied to the sales list read, against the same test written
// by hand over the same values.
void BM_SaleQueryAnswer_vs_Predicate(benchmark::State& state) {
    auto ds = listStore(lists::d_sale());
    ds->Retrieve();
    const RawRows rows = rawRetrieve(lists::d_sale().select);
    const int payTime = lists::d_sale().columnIndex(QStringLiteral("paytime"));
    const int product = lists::d_sale().columnIndex(QStringLiteral("pname"));
    const int quantity = lists::d_sale().columnIndex(QStringLiteral("qty"));
    const QString from = QStringLiteral("2025-03-01 00:00:00");
    const QString to = QStringLiteral("2025-09-30 23:59:59");
    long shown = 0;
    report(
        state, __func__, "<= 5",
        [&] {
            ds->SetFilter(QString::fromLatin1(kAnswer));
            ds->Filter();
            shown = ds->RowCount();
        },
        [&] {
            std::vector<const std::vector<Value>*> kept;
            for (const auto& r : rows) {
                const Value& pay = r[payTime];
                const double qty = r[quantity].toReal();
                if (!pay.isNull() && pay.toText() >= from && pay.toText() <= to && r[product].toLong() == 7 &&
                    qty >= 1 && qty <= 5)
                    kept.push_back(&r);
            }
            benchmark::DoNotOptimize(kept.size());
        });
    state.counters["shown"] = double(shown);
}

// The list's own sort and its two totals against the same done by hand.
void BM_SaleSortAndTotals_vs_ByHand(benchmark::State& state) {
    auto ds = listStore(lists::d_sale());
    ds->Retrieve();
    RawRows rows = rawRetrieve(lists::d_sale().select);
    const int payTime = lists::d_sale().columnIndex(QStringLiteral("paytime"));
    const int quantity = lists::d_sale().columnIndex(QStringLiteral("qty"));
    const int amount = lists::d_sale().columnIndex(QStringLiteral("amount"));
    const int id = lists::d_sale().columnIndex(QStringLiteral("id"));
    std::vector<const std::vector<Value>*> order;
    for (const auto& r : rows)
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
                return (*x)[payTime].toText() > (*y)[payTime].toText();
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
BENCHMARK(BM_SaleRetrieve_vs_RawCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleRetrieveReadAll_vs_RawCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockRetrieve_vs_Stepping)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitRetrieve_vs_Stepping)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleQueryAnswer_vs_Predicate)->Iterations(1)->Unit(benchmark::kMillisecond);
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
