// The order import against a hand-written baseline (the spreadsheet export's
// benchmark is export_bench.cpp).
//
// Import: 999 orders (new buyers, known products and statuses) into a
// delivered database that already holds 100,000 sales, 20,000 buyers and their
// code rows, through the import the window runs (exchange::importOrders on the
// grid the file was read into), against the same rows (code rows, clients,
// sales) inserted with raw prepared statements in one transaction, on a
// connection set up as the import's (the same pragmas). Fair because both
// start from equal fresh copies of the database, each on a connection of its
// own opened before the clock starts, and end with the same rows committed:
// after each turn the two copies are checked to hold the same number of code
// rows, clients, sales and purchases. What the import pays beyond it is
// finding each buyer and code by name, which the baseline knows beforehand.
//
// The machine is shared, so the two are timed in turns (import, baseline,
// import, …) by the processor time of this thread, and the median of the
// pairs' ratios is reported with its smallest and largest (KORVANE_BENCH_PAIRS
// pairs, 9 by default, each side of a pair the mean of three runs). Copying
// and connecting are not timed.

#include "app/globals.h"
#include "app/schema.h"
#include "benchmarks/bench_support.h"
#include "exchange/d_sale_import.h"
#include "exchange/order_import.h"
#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::exec;
using bench::prepare;
using bench::step;

constexpr int kSales = 100000;
constexpr int kClients = 20000;
constexpr int kProducts = 200;
constexpr int kOrders = 999;

void bindText(sqlite3_stmt* st, int i, const QByteArray& s) {
    sqlite3_bind_text(st, i, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString productName(int p) {
    return QStringLiteral("商品%1").arg(p);
}

/// The delivered database with the existing books, built once.
struct Books {
    QTemporaryDir dir;
    QString path;
    /// The code rows the orders name: product p (from 1) is products[p - 1].
    std::vector<sqlite3_int64> products;
    sqlite3_int64 status = 0, shippingMethod = 0, carrier = 0;

    Books() {
        path = dir.filePath(QStringLiteral("books.wdf"));
        QString error;
        if (!createDeliveredDatabase(path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::abort();
        }
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        exec(db, "BEGIN");
        sqlite3_stmt* dict = prepare(db, "INSERT INTO DictDetail (Class, DCode, DName) VALUES (?, ?, ?)");
        auto addDict = [&](const char* cls, int code, const QString& name) {
            sqlite3_bind_text(dict, 1, cls, -1, SQLITE_STATIC);
            sqlite3_bind_int(dict, 2, code);
            bindText(dict, 3, name.toUtf8());
            step(db, dict);
            return sqlite3_last_insert_rowid(db);
        };
        for (int p = 1; p <= kProducts; ++p)
            products.push_back(addDict("pname", p, productName(p)));
        status = addDict("status", 1, exchange::kStatusCompleted);
        shippingMethod = addDict("shippingmethod", 1, QStringLiteral("快递"));
        carrier = addDict("deliverycmp", 1, QStringLiteral("圆通速递"));
        sqlite3_stmt* purchase = prepare(
            db, "INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, Supplier, PreparedBy, "
                "Remark) VALUES (?, '2024-01-01 00:00:00', ?, 100.0, 1.0, 100.0, '1', '', 'Admin', '')");
        for (int p = 0; p < kProducts; ++p) {
            sqlite3_bind_int(purchase, 1, p + 1);
            sqlite3_bind_int64(purchase, 2, products[static_cast<std::size_t>(p)]);
            step(db, purchase);
        }
        sqlite3_stmt* client = prepare(
            db, "INSERT INTO Client (ID, ClientClass, Username, Alipay, Consignee, Address, Tel, Phone) "
                "VALUES (?, '1', ?, ?, ?, '某省某市某区某路 1 号', '', '13800138000')");
        for (int c = 1; c <= kClients; ++c) {
            const auto user = addDict("username", c, QStringLiteral("老买家%1").arg(c));
            const auto consignee = addDict("consignee", c, QStringLiteral("老收货人%1").arg(c));
            sqlite3_bind_int(client, 1, c);
            bindText(client, 2, QByteArray::number(user));
            bindText(client, 3, QStringLiteral("old%1@example.com").arg(c).toUtf8());
            bindText(client, 4, QByteArray::number(consignee));
            step(db, client);
        }
        sqlite3_stmt* sale = prepare(
            db, "INSERT INTO Sale (ID, OrderNo, ClientID, Status, PayTime, PName, Qty, Price, Amount, "
                "isPhoneOrder, PreparedBy) VALUES (?, ?, ?, '1', '2024-03-01 10:00:00', ?, 1.0, 9.9, 9.9, "
                "'0', 'Admin')");
        for (int s = 1; s <= kSales; ++s) {
            sqlite3_bind_int(sale, 1, s);
            bindText(sale, 2, QByteArray::number(100000000 + s));
            sqlite3_bind_int(sale, 3, 1 + s % kClients);
            sqlite3_bind_int64(sale, 4, products[static_cast<std::size_t>(s % kProducts)]);
            step(db, sale);
        }
        for (sqlite3_stmt* st : {dict, purchase, client, sale})
            sqlite3_finalize(st);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
};

Books& books() {
    static Books b;
    return b;
}

/// One order of the file: a new buyer, a known product.
struct OrderValues {
    QString orderNo, member, alipay, consignee, address, phone, payTime, product;
    double quantity = 0;
    double amount = 0;
};

std::vector<OrderValues> orders() {
    std::vector<OrderValues> out;
    for (int i = 1; i <= kOrders; ++i) {
        OrderValues o;
        o.orderNo = QString::number(900000000 + i);
        o.member = QStringLiteral("新买家%1").arg(i);
        o.alipay = QStringLiteral("new%1@example.com").arg(i);
        o.consignee = QStringLiteral("新收货人%1").arg(i);
        o.address = QStringLiteral("浙江省 杭州市 西湖区 文三路 %1 号").arg(i);
        o.phone = QStringLiteral("139%1").arg(i, 8, 10, QChar(u'0'));
        o.payTime = QStringLiteral("2024-05-01 10:20:30");
        o.product = productName(1 + i % kProducts);
        o.quantity = 1 + i % 3;
        // The amount as the file writes it (two decimals), so that both sides
        // store the same number.
        o.amount = QString::number(9.9 * o.quantity, 'f', 2).toDouble();
        out.push_back(o);
    }
    return out;
}

/// The order export file's text for those orders.
QString orderFile(const std::vector<OrderValues>& list) {
    QStringList lines{QStringLiteral("header")};
    for (const OrderValues& o : list) {
        QStringList f(exchange::kOrderFileColumns);
        f[0] = QStringLiteral("=\"%1\"").arg(o.orderNo);
        f[1] = o.member;
        f[2] = o.alipay;
        f[8] = QString::number(o.amount, 'f', 2);
        f[10] = exchange::kStatusCompleted;
        f[12] = o.consignee;
        f[13] = o.address;
        f[14] = QStringLiteral("快递");
        f[16] = u'\'' + o.phone;
        f[18] = o.payTime;
        f[19] = o.product;
        f[22] = QStringLiteral("圆通速递");
        f[24] = QString::number(o.quantity);
        f[31] = QStringLiteral("手机订单");
        lines << f.join(u',');
    }
    return lines.join(u'\n');
}

/// A fresh copy of the books, connected as `sqlca`, on which the import runs.
struct Copy {
    QTemporaryDir dir;
    QString path;
    Copy() {
        path = dir.filePath(QStringLiteral("copy.wdf"));
        if (!QFile::copy(books().path, path))
            std::abort();
        sqlca.DBParm = QStringLiteral("DATASOURCE='%1'").arg(path);
        if (sqlca.Connect() != 0)
            std::abort();
    }
    ~Copy() { sqlca.Disconnect(); }
};

/// The same rows with prepared statements in one transaction on the same kind
/// of connection as the import's: two code rows, the client and the sale per
/// order.
/// Kept out of line so that a profiler can count it on its own.
[[gnu::noinline]] void insertRaw(sqlite3* db, const std::vector<OrderValues>& list) {
    exec(db, "BEGIN");
    sqlite3_stmt* dict =
        prepare(db, "INSERT INTO DictDetail (Class, DCode, DName, Referred) VALUES (?, ?, ?, '')");
    sqlite3_stmt* client =
        prepare(db, "INSERT INTO Client (ID, ClientClass, Username, Alipay, Consignee, Address, Tel, Phone) "
                    "VALUES (?, '1', ?, ?, ?, ?, '', ?)");
    sqlite3_stmt* sale = prepare(
        db, "INSERT INTO Sale (ID, OrderNo, ClientID, Status, Comments, ShippingMethod, PayTime, PName, "
            "Qty, Price, Amount, DeliveryNo, DeliveryCmp, isPhoneOrder, PreparedBy, Remark) "
            "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, '', ?, '1', 'Admin', '')");
    // The coded fields hold the code rows' IDs as text, as the import stores them.
    const QByteArray status = QByteArray::number(books().status);
    const QByteArray shippingMethod = QByteArray::number(books().shippingMethod);
    const QByteArray carrier = QByteArray::number(books().carrier);
    int n = 0;
    for (const OrderValues& o : list) {
        ++n;
        sqlite3_int64 codes[2];
        const QString* names[2] = {&o.member, &o.consignee};
        const char* classes[2] = {"username", "consignee"};
        for (int k = 0; k < 2; ++k) {
            sqlite3_bind_text(dict, 1, classes[k], -1, SQLITE_STATIC);
            sqlite3_bind_int(dict, 2, kClients + n);
            bindText(dict, 3, names[k]->toUtf8());
            step(db, dict);
            codes[k] = sqlite3_last_insert_rowid(db);
        }
        sqlite3_bind_int(client, 1, kClients + n);
        bindText(client, 2, QByteArray::number(codes[0]));
        bindText(client, 3, o.alipay.toUtf8());
        bindText(client, 4, QByteArray::number(codes[1]));
        bindText(client, 5, o.address.toUtf8());
        bindText(client, 6, o.phone.toUtf8());
        step(db, client);
        sqlite3_bind_int(sale, 1, kSales + n);
        bindText(sale, 2, o.orderNo.toUtf8());
        sqlite3_bind_int(sale, 3, kClients + n);
        bindText(sale, 4, status);
        bindText(sale, 5, shippingMethod);
        bindText(sale, 6, o.payTime.toUtf8());
        sqlite3_bind_int64(sale, 7, books().products[static_cast<std::size_t>(n % kProducts)]);
        sqlite3_bind_double(sale, 8, o.quantity);
        sqlite3_bind_double(sale, 9, std::round(o.amount / o.quantity * 100) / 100);
        sqlite3_bind_double(sale, 10, o.amount);
        bindText(sale, 11, carrier);
        step(db, sale);
    }
    for (sqlite3_stmt* st : {dict, client, sale})
        sqlite3_finalize(st);
    exec(db, "COMMIT");
}

constexpr int kRunsPerPair = 3;

int pairCount() {
    const QByteArray env = qgetenv("KORVANE_BENCH_PAIRS");
    return env.toInt() > 0 ? env.toInt() : 9;
}

/// The rows of the tables both sides write, for the check that they wrote the same.
std::vector<long> rowCounts(Transaction& trans) {
    std::vector<long> counts;
    for (const char* table : {"DictDetail", "Client", "Sale", "Purchase"}) {
        long n = 0;
        if (trans.SelectInto(QStringLiteral("SELECT count(1) FROM %1").arg(QLatin1String(table)), {}, n) != 0)
            std::abort();
        counts.push_back(n);
    }
    return counts;
}

void BM_ImportOrders_vs_RawInserts(benchmark::State& state) {
    const std::vector<OrderValues> list = orders();
    dw::DataStore grid(exchange::d_sale_import());
    if (grid.ImportString(orderFile(list), 2, 1000, 1, exchange::kOrderFileColumns) != kOrders)
        std::abort();
    exchange::OrderImportOptions options;
    options.operatorName = QStringLiteral("Admin");
    options.today = QDate(2024, 5, 6);
    std::vector<long> oursRows, rawRows;
    // Each run has its copy to itself: the other side's copy is closed and its
    // memory given back before it starts, so that neither runs in the room the
    // other left.
    auto runOurs = [&](double* wall) {
        Copy copy;
        exchange::OrderImportResult r;
        const double started = wallSeconds();
        const double seconds =
            bench::secondsOf([&] { r = exchange::importOrders(grid, {}, options); });
        *wall += wallSeconds() - started;
        if (!r.ok || r.imported != kOrders) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(r.error));
            std::abort();
        }
        oursRows = rowCounts(sqlca);
        return seconds;
    };
    auto runRaw = [&](double* wall) {
        Copy copy;
        const double started = wallSeconds();
        const double seconds = bench::secondsOf([&] { insertRaw(sqlca.handle(), list); });
        *wall += wallSeconds() - started;
        rawRows = rowCounts(sqlca);
        return seconds;
    };
    bench::Pairs pairs;
    std::vector<double> wallOurs, wallRaw;
    for (auto _ : state) {
        // The first pair warms the caches and the allocator up and is not counted.
        for (int i = 0; i <= pairCount(); ++i) {
            // A run takes some 50 ms, short enough for a burst of others' load
            // to double it, so each side of a pair is kRunsPerPair runs, in turns.
            double a = 0, b = 0, wallA = 0, wallB = 0;
            for (int run = 0; run < kRunsPerPair; ++run) {
                a += runOurs(&wallA);
                b += runRaw(&wallB);
                if (oursRows != rawRows) {
                    std::fprintf(stderr, "the import and the baseline wrote different rows\n");
                    std::abort();
                }
            }
            if (i == 0)
                continue;
            pairs.add(a / kRunsPerPair, b / kRunsPerPair);
            wallOurs.push_back(wallA / kRunsPerPair);
            wallRaw.push_back(wallB / kRunsPerPair);
        }
    }
    pairs.report(state, "import of 999 orders into 100,000 sales", 2.0);
    std::printf("  wall seconds per run: import %.3f, baseline %.3f\n", bench::median(wallOurs),
                bench::median(wallRaw));
}

BENCHMARK(BM_ImportOrders_vs_RawInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    books();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
