// The main window on a shop's database of 100,000 sales, 20,000 purchases,
// 10,000 clients and 2,000 products:
//
// - the save of a sale followed by the refresh the sales view runs after every
//   save (the five lists and their pick-lists, the chart), against the same
//   INSERT, COMMIT and SELECTs stepped through raw; target 1.5 times or less;
// - a switch of view, which reads nothing; target under 16 ms. The switch's own
//   work and the switch with the repaint that follows it are reported apart.
//
// Times are the processor time of this thread, so that waiting for a processor
// that others hold on a shared machine is not counted.

#include "app/globals.h"
#include "app/schema.h"
#include "main/charts_view.h"
#include "main/list_definitions.h"
#include "main/main_views.h"
#include "main/w_main.h"
#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "records/dddw_definitions.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double secondsOf(const std::function<void()>& f) {
    const double start = threadSeconds();
    f();
    return threadSeconds() - start;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void run(Transaction& trans, const char* sql) {
    if (trans.Execute(QString::fromUtf8(sql)) != 0) {
        std::fprintf(stderr, "%s: %s\n", sql, qPrintable(trans.SQLErrText));
        std::abort();
    }
}

/// The delivered schema filled by the database itself, from fixed sequences.
struct Shop {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.wdf"));

    Shop() {
        QString error;
        if (!createDeliveredDatabase(path, &error))
            std::abort();
        Transaction trans;
        trans.DBMS = QStringLiteral("OLE DB");
        trans.DBParm = QStringLiteral("DATASOURCE='%1'").arg(path);
        if (trans.Connect() != 0)
            std::abort();
        const char* fill[] = {
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO DictDetail (Class, DCode, DName) SELECT 'pname', i, '商品 ' || i FROM n",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO DictDetail (Class, DCode, DName) SELECT 'username', i, 'buyer' || i FROM n",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO Client (ID, ClientClass, Username, Consignee, Address, Phone) "
            "SELECT i, '1', CAST(2000 + i AS TEXT), '', '某路 ' || i || ' 号', '138' || i FROM n",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO Sale (ID, OrderNo, ClientID, Amount, Status, OrderTime, PayTime, PName, Qty, Price, "
            "isPhoneOrder, PreparedBy) SELECT i, 'T' || i, i % 10000 + 1, (i % 10 + 1) * ((i % 10000) / "
            "100.0), "
            "'', printf('2025-%02d-%02d %02d:%02d:00', i % 12 + 1, i % 28 + 1, i % 24, i % 60), "
            "printf('2025-%02d-%02d %02d:%02d:00', i % 12 + 1, i % 28 + 1, i % 24, i % 60), "
            "(i * 7919) % 2000 + 1, i % 10 + 1, (i % 10000) / 100.0, '0', 'Admin' FROM n",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, PreparedBy) "
            "SELECT i, printf('2025-%02d-%02d 00:00:00', i % 12 + 1, i % 28 + 1), i % 2000 + 1, 100, 10, "
            "1000, "
            "'1', 'Admin' FROM n",
        };
        for (const char* sql : fill)
            run(trans, sql);
        if (trans.Commit() != 0)
            std::abort();
        trans.Disconnect();
    }
};

Shop& shop() {
    static Shop s;
    return s;
}

/// Every statement the refresh after a sale runs, stepped through without
/// keeping anything: the five lists, each list's pick-lists, the chart.
void stepRefreshRaw(sqlite3* db) {
    auto stepAll = [db](const QString& sql, const char* cls) {
        sqlite3_stmt* st = nullptr;
        QString text = sql;
        text.replace(QStringLiteral(":sClass"), QStringLiteral("?"));
        if (sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            std::abort();
        if (cls)
            sqlite3_bind_text(st, 1, cls, -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    };
    const QString dict = records::d_dddw_dict().select;
    const struct {
        const dw::DataWindowDefinition& list;
        std::vector<const char*> classes;
    } reads[] = {{lists::d_sale(),
                  {"username", "status", "consignee", "shippingmethod", "pname", "deliverycmp", "remark"}},
                 {lists::d_purchase(), {"pname", "supplier", "remark"}},
                 {lists::d_stock(), {"pname"}},
                 {lists::d_analyse(), {"pname"}},
                 {lists::d_client(), {"username", "consignee"}}};
    for (const auto& r : reads) {
        for (const char* cls : r.classes)
            stepAll(dict, cls);
        stepAll(r.list.select, nullptr);
    }
    stepAll(d_report_sale().select, nullptr);
}

void BM_SaveSaleWithRefresh_vs_RawSelects(benchmark::State& state) {
    lists::registerListDefinitions();
    records::registerDddwDefinitions();
    Transaction trans;
    trans.DBMS = QStringLiteral("OLE DB");
    trans.DBParm = QStringLiteral("DATASOURCE='%1'").arg(shop().path);
    if (trans.Connect() != 0)
        std::abort();
    std::vector<std::unique_ptr<dw::DataWindow>> owned;
    auto make = [&](const dw::DataWindowDefinition& def) {
        owned.push_back(std::make_unique<dw::DataWindow>());
        owned.back()->setDefinition(def);
        owned.back()->SetTransObject(trans);
        return owned.back().get();
    };
    mainwin::MainGrids grids{make(lists::d_sale()),    make(lists::d_purchase()), make(lists::d_stock()),
                             make(lists::d_analyse()), make(d_report_sale()),     make(d_pie()),
                             make(lists::d_client())};
    long id = 200000;
    auto save = [&trans, &id] {
        if (trans.Execute(QStringLiteral("INSERT INTO Sale (ID, OrderNo, PName, Qty, Price, Amount, PayTime) "
                                         "VALUES (?, 'bench', 7, 1, 9.5, 9.5, '2025-06-01 10:00:00')"),
                          {Value(static_cast<std::int64_t>(++id))}) != 0 ||
            trans.Commit() != 0)
            std::abort();
    };
    std::vector<double> ours, raw, ratios;
    for (auto _ : state) {
        for (int pair = 0; pair < 5; ++pair) {
            ours.push_back(secondsOf([&] {
                save();
                mainwin::ue_afteradd(grids, mainwin::Sales, trans);
            }));
            raw.push_back(secondsOf([&] {
                save();
                stepRefreshRaw(trans.handle());
            }));
            ratios.push_back(ours.back() / raw.back());
        }
    }
    state.counters["ratio"] = median(ratios);
    state.counters["ours_ms"] = median(ours) * 1e3;
    state.counters["raw_ms"] = median(raw) * 1e3;
    std::printf("save + refresh: %.1f ms, raw: %.1f ms, ratio %.2f (target <= 1.5)\n", median(ours) * 1e3,
                median(raw) * 1e3, median(ratios));
}

void BM_ViewSwitch(benchmark::State& state) {
    sqlca.DBMS = QStringLiteral("OLE DB");
    sqlca.DBParm = QStringLiteral("DATASOURCE='%1'").arg(shop().path);
    if (sqlca.Connect() != 0)
        std::abort();
    gsopname = QStringLiteral("Admin");
    glopid = 1;
    auto window = std::make_unique<w_main>();
    window->openStep();
    QApplication::processEvents();
    std::vector<double> switches, calls;
    for (auto _ : state) {
        for (long view = 1; view <= 6; ++view) {
            double call = 0;
            switches.push_back(secondsOf([&] {
                call = secondsOf([&] { window->selectionchanged(window->ilfuncno, view); });
                QApplication::processEvents();
            }));
            calls.push_back(call);
        }
    }
    std::printf("switch call alone: median %.2f ms, slowest %.2f ms\n", median(calls) * 1e3,
                *std::max_element(calls.begin(), calls.end()) * 1e3);
    state.counters["switch_ms"] = median(switches) * 1e3;
    state.counters["slowest_ms"] = *std::max_element(switches.begin(), switches.end()) * 1e3;
    std::printf("view switch: median %.2f ms, slowest %.2f ms (target < 16 ms)\n", median(switches) * 1e3,
                *std::max_element(switches.begin(), switches.end()) * 1e3);
    window.reset();
    sqlca.Disconnect();
}

BENCHMARK(BM_SaveSaleWithRefresh_vs_RawSelects)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewSwitch)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
