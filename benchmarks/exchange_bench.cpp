// The order import against a hand-written baseline (the spreadsheet export's
// benchmark is export_bench.cpp).
//
// Import: 999 orders (new buyers, known products and statuses) into a
// delivered database that already holds 100,000 sales, 20,000 buyers and their
// code rows, against the same rows (code rows, clients, sales) inserted with
// raw prepared statements in one transaction, on a connection set up as the
// import's (the same pragmas). Each run starts from a fresh copy of the
// database; copying is not timed.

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
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::exec;
using bench::prepare;
using bench::RatioReporter;
using bench::step;

constexpr int kSales = 100000;
constexpr int kClients = 20000;
constexpr int kProducts = 200;
constexpr int kOrders = 999;

void bindText(sqlite3_stmt* st, int i, const QByteArray& s) {
    sqlite3_bind_text(st, i, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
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
        QFile::copy(books().path, path);
        sqlca.DBParm = QStringLiteral("DATASOURCE='%1'").arg(path);
        if (sqlca.Connect() != 0)
            std::abort();
    }
    ~Copy() { sqlca.Disconnect(); }
};

void BM_ImportOrders(benchmark::State& state) {
    dw::DataStore grid(exchange::d_sale_import());
    if (grid.ImportString(orderFile(orders()), 2, 1000, 1, exchange::kOrderFileColumns) != kOrders)
        std::abort();
    exchange::OrderImportOptions options;
    options.operatorName = QStringLiteral("Admin");
    options.today = QDate(2024, 5, 6);
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Copy>();
        state.ResumeTiming();
        const exchange::OrderImportResult r = exchange::importOrders(grid, {}, options);
        if (!r.ok || r.imported != kOrders) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(r.error));
            std::abort();
        }
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}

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

void BM_RawInserts(benchmark::State& state) {
    const std::vector<OrderValues> list = orders();
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Copy>();
        state.ResumeTiming();
        insertRaw(sqlca.handle(), list);
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_RawInserts)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ImportOrders)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    books();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const char* n) { return reporter.times[n]; };
    std::printf("\nratio (target <= 2): import/raw inserts %.2f\n",
                t("BM_ImportOrders") / t("BM_RawInserts"));
    benchmark::Shutdown();
    return 0;
}
