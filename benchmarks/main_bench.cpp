// The main window on the shop database (bench::shopDatabase: 100,000 sales by
// default, KORVANE_SHOP_SALES for another size), what the user waits for:
//
// - Save of a sale: the sale window's own save (its code lookups, INSERT,
//   remembered price, COMMIT, its form set up for the next sale), the refresh
//   that runs inside it and the repaint, until the next sale can be typed.
//   Baseline: the same sale INSERTed and committed by hand, then the sales
//   list's seven pick-list SELECTs and its own SELECT stepped to their ends,
//   every column of every row read. Fair because the window shows the sales
//   list, and an immediate read of what it shows is exactly those statements
//   with the same INSERT and COMMIT; the other views are read when shown.
//   Target 1.5 times or less.
// - Login to the first view painted: the main window made, its open step and
//   the paint that shows the sales list with its rows. Baseline: the sales
//   list's pick-list SELECTs and its SELECT stepped with every column read,
//   the reads without which the view cannot be shown. Target 1.5 times or less.
// - Opening the sales query window (made, its form read and painted). Target
//   100 ms or less.
// - The sales charts' SELECTs as the window runs them at its opening: the
//   columns (months by Format()) and the pie, with the period the window binds
//   (this year's months). Baseline: the columns' statement with the months
//   written with substr() on the stored text, and the same pie, both stepped
//   raw on the same connection with the same period: the same rows grouped
//   into the same months and products. Target 1.5 times or less.
// - A switch of view, which reads nothing once a view has been shown.
// - The first switch to the purchase list, and to the stock list, after a
//   save of a sale: a save refreshes only the view shown and leaves the
//   others to be read when next shown, so this switch pays for those reads
//   (the view's pick-lists, then its rows) and the repaint. The save goes
//   through the sale window's own save and is not timed. Baseline: the same
//   statements stepped by hand after a sale INSERTed and committed by hand,
//   every column of every row read: the view's pick-list SELECTs and the
//   SELECT the grid holds, taken from the grid itself. Fair because those are
//   exactly the reads without which the view cannot show what an immediate
//   read would, on the same data after the same kind of change; the check
//   below keeps the hand-written pick-lists those of the view's columns.
//   Target 1.5 times or less.
//
// Pairs are interleaved (ours, then the baseline) and the median ratio is
// reported with the range of the ratios. Times are the processor time of this
// thread, so that waiting for a processor that others hold on a shared
// machine is not counted; the saves change a copy of the shop database.

#include "app/globals.h"
#include "benchmarks/bench_support.h"
#include "benchmarks/shop_database.h"
#include "main/list_definitions.h"
#include "main/main_views.h"
#include "main/sales_charts.h"
#include "main/w_main.h"
#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "queries/w_query_purchase.h"
#include "records/dddw_definitions.h"
#include "records/w_sale.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using bench::median;
using bench::Pairs;
using bench::secondsOf;

/// A copy of the shop database, so that the saves leave the kept one as it was.
struct ShopCopy {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("shop.wdf"));
    ShopCopy() {
        if (!QFile::copy(QString::fromStdString(bench::shopDatabase(bench::shopSales())), path))
            std::abort();
    }
};

ShopCopy& shop() {
    static ShopCopy s;
    return s;
}

void connectShop() {
    if (sqlca.handle())
        return;
    sqlca.DBMS = QStringLiteral("OLE DB");
    sqlca.DBParm = QStringLiteral("DATASOURCE='%1'").arg(shop().path);
    if (sqlca.Connect() != 0)
        std::abort();
    gsopname = QStringLiteral("Admin");
    glopid = 1;
    lists::registerListDefinitions();
    records::registerDddwDefinitions();
}

/// Named values bound to a statement (":first_day" and its text).
using Named = std::vector<std::pair<const char*, QByteArray>>;

/// Steps one statement to its end, reading every column, with the code-table
/// class bound when given, and the named values.
void stepAll(sqlite3* db, const QString& sql, const char* cls = nullptr, const Named& named = {}) {
    sqlite3_stmt* st = nullptr;
    QString text = sql;
    text.replace(QStringLiteral(":sClass"), QStringLiteral("?"));
    if (sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(text), sqlite3_errmsg(db));
        std::abort();
    }
    if (cls)
        sqlite3_bind_text(st, 1, cls, -1, SQLITE_STATIC);
    for (const auto& [name, value] : named)
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, name), value.constData(), int(value.size()),
                          SQLITE_STATIC);
    // Every column of every row is read in the form SQLite holds it, as a
    // hand-written reader would before showing it.
    const int columns = sqlite3_column_count(st);
    std::int64_t seen = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                seen += sqlite3_column_int64(st, i);
                break;
            case SQLITE_FLOAT:
                seen += static_cast<std::int64_t>(sqlite3_column_double(st, i));
                break;
            case SQLITE_NULL:
                break;
            default:
                if (sqlite3_column_text(st, i))
                    seen += sqlite3_column_bytes(st, i);
                break;
            }
        }
    }
    benchmark::DoNotOptimize(seen);
    sqlite3_finalize(st);
}

/// The reads of the sales list stepped raw: its seven pick-lists, then its rows.
void stepSalesList(sqlite3* db) {
    const QString dict = records::d_dddw_dict().select;
    for (const char* cls :
         {"status", "shippingmethod", "deliverycmp", "remark", "pname", "username", "consignee"})
        stepAll(db, dict, cls);
    stepAll(db, lists::d_sale().select);
}

long someProduct() {
    long id = 0;
    if (sqlca.SelectInto(
            QStringLiteral("SELECT ID FROM DictDetail WHERE Class = 'pname' ORDER BY ID LIMIT 1"), {}, id) !=
        0)
        std::abort();
    return id;
}

/// A sale of `product` INSERTed and committed by hand, as the baselines save one.
void insertSaleByHand(long id, long product) {
    if (sqlca.Execute(
            QStringLiteral("INSERT INTO Sale (ID, PName, OrderNo, ClientID, Qty, Price, Amount, "
                           "Status, PayTime, PreparedBy) VALUES (?, ?, '手工录入', 0, 1, 9.5, 9.5, '', "
                           "'2025-06-01 00:00:00', 'Admin')"),
            {Value(static_cast<std::int64_t>(id)), Value(static_cast<std::int64_t>(product))}) != 0 ||
        sqlca.Commit() != 0)
        std::abort();
}

void BM_SaveSale_vs_RawSalesListRead(benchmark::State& state) {
    connectShop();
    auto window = std::make_unique<w_main>();
    window->openStep();
    QApplication::processEvents();
    records::w_sale sale(QStringLiteral("new"), window.get());
    sale.show();
    QApplication::processEvents();
    const long product = someProduct();
    // The baseline's sales take IDs of their own below 0, clear of the window's max(ID) + 1.
    long rawId = 0;
    Pairs pairs;
    for (auto _ : state) {
        for (int pair = 0; pair < 7; ++pair) {
            const double ours = secondsOf([&] {
                sale.dw_1->SetItem(1, "pname", QString::number(product));
                sale.dw_1->SetItem(1, "price", 9.5);
                sale.dw_1->SetItem(1, "amount", 9.5);
                sale.cb_save->click();
                QApplication::processEvents();
            });
            const double raw = secondsOf([&] {
                insertSaleByHand(--rawId, product);
                stepSalesList(sqlca.handle());
            });
            pairs.add(ours, raw);
        }
    }
    if (window->dw_sale->RowCount() < 2)
        std::abort();
    pairs.report(state, "save of a sale + refresh", 1.5);
    sale.close();
    window.reset();
}

void BM_Login_vs_RawSalesListRead(benchmark::State& state) {
    connectShop();
    Pairs pairs;
    for (auto _ : state) {
        for (int pair = 0; pair < 5; ++pair) {
            std::unique_ptr<w_main> window;
            const double ours = secondsOf([&] {
                window = std::make_unique<w_main>();
                window->openStep();
                QApplication::processEvents();
            });
            if (window->dw_sale->RowCount() == 0)
                std::abort();
            window.reset();
            QApplication::processEvents();
            const double raw = secondsOf([&] { stepSalesList(sqlca.handle()); });
            pairs.add(ours, raw);
        }
    }
    pairs.report(state, "login to the first view painted", 1.5);
}

void BM_OpenSalesQueryWindow(benchmark::State& state) {
    connectShop();
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < 7; ++i) {
            std::unique_ptr<queries::w_query_purchase> window;
            times.push_back(secondsOf([&] {
                window = std::make_unique<queries::w_query_purchase>(QStringLiteral("b"));
                window->show();
                QApplication::processEvents();
            }));
            window.reset();
            QApplication::processEvents();
        }
    }
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    state.counters["open_ms"] = median(times) * 1e3;
    std::printf("sales query window opened: %.1f ms (range %.1f-%.1f; target <= 100 ms)\n",
                median(times) * 1e3, *low * 1e3, *high * 1e3);
}

void BM_ChartSelect_vs_Substr(benchmark::State& state) {
    connectShop();
    // The period the window binds at its opening, taken from the window itself.
    Named period;
    {
        w_main window;
        window.openStep();
        period = {{":first_day", window.charts().firstDay().toUtf8()},
                  {":last_day", window.charts().lastDay().toUtf8()}};
    }
    const QString months = QStringLiteral("Format(PayTime,'yyyy年mm月')");
    QString substr = d_report_sale().select;
    if (substr.count(months) != 2)
        std::abort();
    substr.replace(months, QStringLiteral("substr(PayTime, 1, 4) || '年' || substr(PayTime, 6, 2) || '月'"));
    // The period must hold sales, or the step would time an empty sum.
    long paid = 0;
    if (sqlca.SelectInto(
            QStringLiteral("SELECT count(*) FROM Sale WHERE PayTime >= ? AND PayTime <= ?"),
            {Value(QString::fromUtf8(period[0].second)), Value(QString::fromUtf8(period[1].second))},
            paid) != 0 ||
        paid == 0)
        std::abort();
    std::printf("chart period %s to %s: %ld sales paid\n", period[0].second.constData(),
                period[1].second.constData(), paid);
    Pairs pairs;
    for (auto _ : state) {
        for (int pair = 0; pair < 9; ++pair) {
            const double ours = secondsOf([&] {
                stepAll(sqlca.handle(), d_report_sale().select, nullptr, period);
                stepAll(sqlca.handle(), d_pie().select, nullptr, period);
            });
            const double raw = secondsOf([&] {
                stepAll(sqlca.handle(), substr, nullptr, period);
                stepAll(sqlca.handle(), d_pie().select, nullptr, period);
            });
            pairs.add(ours, raw);
        }
    }
    pairs.report(state, "chart SELECTs with Format()", 1.5);
}

void BM_ViewSwitch(benchmark::State& state) {
    connectShop();
    auto window = std::make_unique<w_main>();
    window->openStep();
    QApplication::processEvents();
    // Every view read and painted once, as after the user has seen each.
    for (long view = 1; view <= 6; ++view) {
        window->selectionchanged(window->ilfuncno, view);
        QApplication::processEvents();
    }
    std::vector<double> switches, calls, perView[7];
    for (auto _ : state) {
        for (long view = 1; view <= 6; ++view) {
            double call = 0;
            switches.push_back(secondsOf([&] {
                call = secondsOf([&] { window->selectionchanged(window->ilfuncno, view); });
                QApplication::processEvents();
            }));
            calls.push_back(call);
            perView[view].push_back(switches.back());
        }
    }
    std::printf("switch to view 1..6 with its repaint, median ms:");
    for (long view = 1; view <= 6; ++view)
        std::printf(" %.2f", median(perView[view]) * 1e3);
    std::printf("\n");
    std::printf("switch call alone: median %.2f ms, slowest %.2f ms\n", median(calls) * 1e3,
                *std::max_element(calls.begin(), calls.end()) * 1e3);
    state.counters["switch_ms"] = median(switches) * 1e3;
    state.counters["slowest_ms"] = *std::max_element(switches.begin(), switches.end()) * 1e3;
    std::printf("view switch with its repaint: median %.2f ms, slowest %.2f ms\n", median(switches) * 1e3,
                *std::max_element(switches.begin(), switches.end()) * 1e3);
    window.reset();
}

/// The pick-list classes a view reads, written out by hand: the coded
/// columns of its list in column order.
std::vector<const char*> pickListClasses(long view) {
    if (view == mainwin::Purchases)
        return {"pname", "supplier", "remark"};
    if (view == mainwin::Stock)
        return {"pname"};
    std::abort();
}

void BM_FirstSwitchAfterSave_vs_RawReads(benchmark::State& state) {
    const long view = state.range(0);
    connectShop();
    auto window = std::make_unique<w_main>();
    window->openStep();
    QApplication::processEvents();
    dw::DataWindow* grid = view == mainwin::Purchases ? window->dw_purchase : window->dw_stock;
    // The view seen once before, as a user has, then the sales list shown again.
    for (long v : {view, static_cast<long>(mainwin::Sales)}) {
        window->selectionchanged(window->ilfuncno, v);
        QApplication::processEvents();
    }
    // The baseline reads the pick-lists of exactly the coded columns the view shows.
    QStringList coded;
    for (const dw::Column& c : grid->store().definition().columns) {
        if (c.edit.kind == dw::EditKind::DropDownDW)
            coded << c.name;
    }
    QStringList written;
    for (const char* cls : pickListClasses(view))
        written << QString::fromLatin1(cls);
    if (coded != written) {
        std::fprintf(stderr, "the view's pick-lists are %s\n", qPrintable(coded.join(u',')));
        std::abort();
    }
    const QString dict = records::d_dddw_dict().select;
    records::w_sale sale(QStringLiteral("new"), window.get());
    sale.show();
    QApplication::processEvents();
    const long product = someProduct();
    // The baseline's sales take IDs of their own, clear of the window's max(ID)
    // + 1 and of the save benchmark's, and go on from one view to the next.
    static long rawId = -1000000;
    Pairs pairs;
    for (auto _ : state) {
        for (int pair = 0; pair < 9; ++pair) {
            sale.dw_1->SetItem(1, "pname", QString::number(product));
            sale.dw_1->SetItem(1, "price", 9.5);
            sale.dw_1->SetItem(1, "amount", 9.5);
            sale.cb_save->click();
            QApplication::processEvents();
            const double ours = secondsOf([&] {
                window->selectionchanged(window->ilfuncno, view);
                QApplication::processEvents();
            });
            if (grid->isHidden() || grid->RowCount() == 0)
                std::abort();
            window->selectionchanged(window->ilfuncno, mainwin::Sales);
            QApplication::processEvents();
            insertSaleByHand(--rawId, product);
            const QString select = grid->Describe(QStringLiteral("datawindow.table.select"));
            const double raw = secondsOf([&] {
                for (const char* cls : pickListClasses(view))
                    stepAll(sqlca.handle(), dict, cls);
                stepAll(sqlca.handle(), select);
            });
            pairs.add(ours, raw);
        }
    }
    pairs.report(state,
                 view == mainwin::Purchases ? "first switch to the purchase list after a save"
                                            : "first switch to the stock list after a save",
                 1.5);
    sale.close();
    window.reset();
}

BENCHMARK(BM_ChartSelect_vs_Substr)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSalesQueryWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Login_vs_RawSalesListRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSale_vs_RawSalesListRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewSwitch)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSwitchAfterSave_vs_RawReads)
    ->Arg(mainwin::Purchases)
    ->Arg(mainwin::Stock)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sqlca.Disconnect();
    return 0;
}
