// The DataWindow row store against hand-written baselines on 100,000 generated
// sales joined to their clients: Retrieve against a raw SQLite loop that copies
// the same values, a query-form filter against a C++ predicate, the list's sort
// by payment time and its two totals. Prints each step's time and its ratio.

#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kSales = 100000;
constexpr int kClients = 5000;

const char* kSelect =
    "SELECT sale.OrderNo, sale.ClientID, Client.Username, Client.Alipay, sale.Amount, "
    "sale.Status, sale.Comments, Client.Consignee, Client.Address, sale.ShippingMethod, "
    "Client.Tel, Client.Phone, sale.OrderTime, sale.PayTime, sale.PName, sale.Qty, sale.Price, "
    "sale.DeliveryNo, sale.DeliveryCmp, sale.isPhoneOrder, sale.PreparedBy, sale.Remark, sale.ID "
    "FROM sale LEFT JOIN Client ON sale.ClientID = Client.ID";

// The period, product and quantity range of a purchase/sale query answer.
const char* kFilter = "1=1 and string(PayTime,'yyyy-mm-dd hh:mm:ss') >= '2025-03-01 00:00:01'  and "
                      "string(PayTime,'yyyy-mm-dd hh:mm:ss') <= '2025-09-30 23:59:59'  and pname = 7  and "
                      "qty >= 1 and qty <= 5";

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err);
        std::abort();
    }
}

struct Database {
    QTemporaryDir dir;
    QString path;
    Transaction trans;

    Database() {
        path = dir.filePath(QStringLiteral("bench.db"));
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        exec(db,
             "CREATE TABLE Client (ID INTEGER PRIMARY KEY AUTOINCREMENT, ClientClass TEXT, Username TEXT, "
             "Consignee TEXT, Alipay TEXT, Address TEXT, Tel TEXT, Phone TEXT, ClientRemark TEXT, QQ TEXT, "
             "Email TEXT)");
        exec(db,
             "CREATE TABLE Sale (ID INTEGER PRIMARY KEY AUTOINCREMENT, OrderNo TEXT, ClientID INTEGER, "
             "Amount REAL, Status TEXT, Comments TEXT, ShippingMethod TEXT, OrderTime TEXT, PayTime TEXT, "
             "PName INTEGER, Qty REAL, Price REAL, DeliveryNo TEXT, DeliveryCmp TEXT, isPhoneOrder TEXT, "
             "PreparedBy TEXT, Remark TEXT)");
        exec(db, "BEGIN");
        std::mt19937 rng(42);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            db, "INSERT INTO Client (Username, Consignee, Alipay, Address, Phone) VALUES (?,?,?,?,?)", -1,
            &st, nullptr);
        for (int i = 1; i <= kClients; ++i) {
            char n[16], mail[48], address[64], phone[16];
            std::snprintf(n, sizeof n, "%d", i);
            std::snprintf(mail, sizeof mail, "buyer%d@example.com", i);
            std::snprintf(address, sizeof address, "某省某市某区某路 %d 号", i);
            std::snprintf(phone, sizeof phone, "138%08d", i);
            sqlite3_bind_text(st, 1, n, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, n, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, mail, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, address, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, phone, -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db,
                           "INSERT INTO Sale (OrderNo, ClientID, Amount, Status, Comments, ShippingMethod, "
                           "OrderTime, PayTime, PName, Qty, Price, DeliveryNo, DeliveryCmp, isPhoneOrder, "
                           "PreparedBy, Remark) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr);
        for (int i = 1; i <= kSales; ++i) {
            char when[32];
            std::snprintf(when, sizeof when, "2025-%02d-%02d %02d:%02d:%02d", int(rng() % 12) + 1,
                          int(rng() % 28) + 1, int(rng() % 24), int(rng() % 60), int(rng() % 60));
            const double qty = double(rng() % 10 + 1);
            const double price = double(rng() % 10000) / 100.0;
            char order[16], delivery[16];
            std::snprintf(order, sizeof order, "T%d", i);
            std::snprintf(delivery, sizeof delivery, "SF%d", i);
            sqlite3_bind_text(st, 1, order, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, int(rng() % kClients) + 1);
            sqlite3_bind_double(st, 3, qty * price);
            sqlite3_bind_text(st, 4, "3", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 5, "请尽快发货", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, "5", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 7, when, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 8, when, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 9, int(rng() % 50) + 1);
            sqlite3_bind_double(st, 10, qty);
            sqlite3_bind_double(st, 11, price);
            sqlite3_bind_text(st, 12, delivery, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 13, "9", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 14, i % 3 ? "0" : "1", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 15, "Admin", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 16, "11", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec(db, "COMMIT");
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

dw::DataWindowDefinition saleList() {
    using T = dw::ColumnType;
    struct C {
        const char* name;
        T type;
        int size;
    };
    const C cols[] = {{"orderno", T::Char, 30},
                      {"clientid", T::Long, 0},
                      {"username", T::Char, 100},
                      {"client_alipay", T::Char, 100},
                      {"amount", T::Real, 0},
                      {"status", T::Char, 10},
                      {"comments", T::Char, 200},
                      {"consignee", T::Char, 50},
                      {"client_address", T::Char, 255},
                      {"shippingmethod", T::Char, 10},
                      {"client_tel", T::Char, 20},
                      {"client_phone", T::Char, 20},
                      {"ordertime", T::DateTime, 0},
                      {"paytime", T::DateTime, 0},
                      {"pname", T::Long, 0},
                      {"qty", T::Real, 0},
                      {"sale_price", T::Real, 0},
                      {"deliveryno", T::Char, 20},
                      {"deliverycmp", T::Char, 10},
                      {"isphoneorder", T::Char, 1},
                      {"preparedby", T::Char, 10},
                      {"remark", T::Char, 10},
                      {"id", T::Long, 0}};
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_sale");
    d.select = QString::fromLatin1(kSelect);
    for (const C& c : cols)
        d.columns << dw::Column{.name = QString::fromLatin1(c.name), .type = c.type, .size = c.size};
    return d;
}

using RawRows = std::vector<std::vector<Value>>;

// The baseline: step the SELECT and copy every value into the same Value type.
RawRows rawRetrieve() {
    sqlite3* db = database().trans.handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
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

dw::DataStore& retrievedStore() {
    static std::unique_ptr<dw::DataStore> ds = [] {
        auto s = std::make_unique<dw::DataStore>(saleList());
        s->SetTransObject(database().trans);
        s->Retrieve();
        return s;
    }();
    return *ds;
}

void BM_RawRetrieve(benchmark::State& state) {
    database();
    for (auto _ : state) {
        RawRows rows = rawRetrieve();
        benchmark::DoNotOptimize(rows.size());
    }
}

// The floor under both: the SELECT stepped and every column read, nothing kept.
void BM_StepOnly(benchmark::State& state) {
    sqlite3* db = database().trans.handle();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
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
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Retrieve(benchmark::State& state) {
    dw::DataStore ds(saleList());
    ds.SetTransObject(database().trans);
    for (auto _ : state) {
        const long n = ds.Retrieve();
        if (n != kSales)
            state.SkipWithError("retrieve failed");
    }
}

void BM_PredicateFilter(benchmark::State& state) {
    const RawRows rows = rawRetrieve();
    const QString from = QStringLiteral("2025-03-01 00:00:01");
    const QString to = QStringLiteral("2025-09-30 23:59:59");
    for (auto _ : state) {
        std::vector<const std::vector<Value>*> kept;
        for (const auto& r : rows) {
            const QString pay = r[13].toText();
            const double qty = r[15].toReal();
            if (!r[13].isNull() && pay >= from && pay <= to && r[14].toLong() == 7 && qty >= 1 && qty <= 5)
                kept.push_back(&r);
        }
        benchmark::DoNotOptimize(kept.size());
    }
}

void BM_Filter(benchmark::State& state) {
    dw::DataStore& ds = retrievedStore();
    for (auto _ : state) {
        ds.SetFilter(QString::fromLatin1(kFilter));
        ds.Filter();
        benchmark::DoNotOptimize(ds.RowCount());
    }
    state.counters["shown"] = double(ds.RowCount());
    ds.SetFilter(QString());
    ds.Filter();
}

void BM_SortPayTimeDescending(benchmark::State& state) {
    dw::DataStore& ds = retrievedStore();
    for (auto _ : state) {
        state.PauseTiming();
        ds.SetSort(QStringLiteral("id A"));
        ds.Sort();
        state.ResumeTiming();
        ds.SetSort(QStringLiteral("paytime D"));
        ds.Sort();
    }
}

void BM_TwoSums(benchmark::State& state) {
    dw::DataStore& ds = retrievedStore();
    for (auto _ : state) {
        const Value q = ds.Evaluate(QStringLiteral("sum(qty)"), 1);
        const Value a = ds.Evaluate(QStringLiteral("sum(amount)"), 1);
        benchmark::DoNotOptimize(q.toReal() + a.toReal());
    }
}

void BM_TwoSumsByHand(benchmark::State& state) {
    const RawRows rows = rawRetrieve();
    for (auto _ : state) {
        double q = 0, a = 0;
        for (const auto& r : rows) {
            q += r[15].toReal();
            a += r[4].toReal();
        }
        benchmark::DoNotOptimize(q + a);
    }
}

// Both retrieves run warm: a single cold iteration would mostly measure the
// kernel handing out fresh pages to whichever of them runs first.
BENCHMARK(BM_StepOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRetrieve)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1.0);
BENCHMARK(BM_Retrieve)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1.0);
BENCHMARK(BM_PredicateFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPayTimeDescending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoSumsByHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoSums)->Unit(benchmark::kMillisecond);

// Keeps each run's time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the process: otherwise every iteration hands the
    // previous rows back to the kernel and pays its page faults again, which
    // measures the machine's virtual memory rather than the code.
    if (qEnvironmentVariableIsEmpty("KORVANE_BENCH_TRIM")) {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const char* n) { return reporter.times[n]; };
    std::printf("\nratios (target): retrieve/raw %.2f (<= 2), filter/predicate %.2f (<= 5), "
                "sums/by hand %.2f\n",
                t("BM_Retrieve") / t("BM_RawRetrieve"), t("BM_Filter") / t("BM_PredicateFilter"),
                t("BM_TwoSums") / t("BM_TwoSumsByHand"));
    std::printf(
        "milliseconds per step (target < 100): retrieve %.1f, filter %.1f, sort %.1f, two sums %.1f\n",
        t("BM_Retrieve"), t("BM_Filter"), t("BM_SortPayTimeDescending"), t("BM_TwoSums"));
    std::printf("milliseconds: raw loop %.1f, stepping and reading the SELECT alone %.1f\n",
                t("BM_RawRetrieve"), t("BM_StepOnly"));
    benchmark::Shutdown();
    return 0;
}
