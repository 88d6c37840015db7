// The spreadsheet export of the sales list against a plain libxlsxwriter loop,
// on the shop database (bench::shopSales() sales: KORVANE_SHOP_SALES, 100,000
// by default).
//
// Ours: the list d_sale read as the main window reads it (its code-table
// pick-lists first, then its rows), exported by the "导出" command's
// gf_pb2excel: the walk of the list's objects, each cell read through the
// list (names through LookupDisplay), the progress dialog (offscreen), the
// draft in a private folder and its publishing under the title's name.
//
// Baseline: the same cells written by hand. Its rows were stepped out of
// the same SELECT into plain structs and the code tables into hash maps
// (code -> name) before the clock starts, as the list has read its rows and
// pick-lists before the export starts; its columns are written out by hand in
// the export's order with the export's formats, into the same kind of
// workbook (constant-memory mode, scratch files in the folder of the file).
// It is fair because both start from the same rows in memory and end with the
// same file removed: before timing, the two worksheets are compared byte for
// byte, so the baseline writes exactly the cells, values and formats that
// the export writes. What ours pays beyond it is the price of being generic
// (the object walk, a typed value per cell, the pick-list lookups), the
// progress dialog and the safe file handling.
//
// The machine is shared, so the two are timed in turns (A, B, A, B, …) by the
// processor time of this thread, and the median of the pairs' ratios is
// reported with its smallest and largest (KORVANE_BENCH_PAIRS pairs, 9 by
// default). The memory each adds is its peak resident size during one run
// above the resident size before it.

#include "benchmarks/shop_database.h"
#include "exchange/gf_pb2excel.h"
#include "main/list_definitions.h"
#include "main/main_views.h"
#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "records/dddw_definitions.h"
#include "tests/support/xlsx_reader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- the shop and the list -------------------------------------------------------------------------

struct Shop {
    std::string path;
    Transaction trans;
    QTemporaryDir home; ///< the exports' documents folder is in here
    std::unique_ptr<dw::DataWindow> list;

    Shop() {
        path = bench::shopDatabase(bench::shopSales());
        trans.DBParm = QStringLiteral("DATASOURCE='%1'").arg(QString::fromStdString(path));
        if (trans.Connect() != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(trans.SQLErrText));
            std::abort();
        }
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        QDir().mkpath(home.filePath(QStringLiteral("Documents")));
        records::registerDddwDefinitions();
        lists::registerListDefinitions();
        list = std::make_unique<dw::DataWindow>();
        list->SetDataObject(QStringLiteral("d_sale"));
        list->setReadOnly(true);
        list->SetTransObject(trans);
        mainwin::wf_retrieve_dddw(list.get(), trans);
        if (list->Retrieve() != bench::shopSales()) {
            std::fprintf(stderr, "the sales list read %ld rows\n", list->store().RowCount());
            std::abort();
        }
    }
    QString documents() const { return home.filePath(QStringLiteral("Documents")); }
};

Shop& shop() {
    static Shop s;
    return s;
}

// ---- ours ------------------------------------------------------------------------------------------

/// Exports the list as the command does and answers the file's path.
QString exportOurs() {
    QString written;
    exchange::setWorkbookOpener([&written](const QString& path) {
        written = path;
        return true;
    });
    if (exchange::gf_pb2excel(*shop().list, QStringLiteral("卖出记录")) != 1)
        std::abort();
    return written;
}

// ---- the baseline ----------------------------------------------------------------------------------

struct Text {
    bool null = true;
    std::string s;
};

/// One sale as the SELECT of d_sale gives it.
struct Sale {
    Text orderNo, username, status, comments, consignee, shipping, phone, deliveryNo, carrier, phoneOrder,
        preparedBy, remark;
    std::optional<double> amount, qty, price;
    std::optional<long long> product;
    std::optional<long long> paidMsecs; ///< since 1899-12-30
};

using Names = std::unordered_map<long long, std::string>;

struct BaselineData {
    std::vector<Sale> sales;
    Names products, buyers, statuses, consignees, shipping, carriers, remarks;
};

Text textAt(sqlite3_stmt* st, int i) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return {};
    return {false, std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                               static_cast<std::size_t>(sqlite3_column_bytes(st, i)))};
}

std::optional<double> numberAt(sqlite3_stmt* st, int i) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(st, i);
}

/// Days from 1970-01-01 to a civil date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

/// "yyyy-mm-dd hh:mm:ss" as milliseconds since 1899-12-30 (serial 0).
std::optional<long long> msecsOf(const Text& t) {
    int y, mo, d, h, mi, s;
    if (t.null || std::sscanf(t.s.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return std::nullopt;
    const long long days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) + 25569;
    return (days * 86400LL + h * 3600 + mi * 60 + s) * 1000;
}

Names namesOf(sqlite3* db, const char* cls) {
    Names names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, DName FROM DictDetail WHERE Class = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, cls, -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW)
        names.emplace(sqlite3_column_int64(st, 0), textAt(st, 1).s);
    sqlite3_finalize(st);
    return names;
}

BaselineData baselineData() {
    BaselineData data;
    sqlite3* db = nullptr;
    sqlite3_open_v2(shop().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The list's rows in the list's order: its sort by payment time, latest
    // first, keeps rows of the same time in the order they were read.
    const QByteArray select =
        (lists::d_sale().select + QStringLiteral(" ORDER BY sale.PayTime DESC, sale.rowid")).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::abort();
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        Sale s;
        s.orderNo = textAt(st, 0);
        s.username = textAt(st, 2);
        s.amount = numberAt(st, 4);
        s.status = textAt(st, 5);
        s.comments = textAt(st, 6);
        s.consignee = textAt(st, 7);
        s.shipping = textAt(st, 9);
        s.phone = textAt(st, 11);
        s.paidMsecs = msecsOf(textAt(st, 13));
        if (sqlite3_column_type(st, 14) != SQLITE_NULL)
            s.product = sqlite3_column_int64(st, 14);
        s.qty = numberAt(st, 15);
        s.price = numberAt(st, 16);
        s.deliveryNo = textAt(st, 17);
        s.carrier = textAt(st, 18);
        s.phoneOrder = textAt(st, 19);
        s.preparedBy = textAt(st, 20);
        s.remark = textAt(st, 21);
        data.sales.push_back(std::move(s));
    }
    sqlite3_finalize(st);
    data.products = namesOf(db, "pname");
    data.buyers = namesOf(db, "username");
    data.statuses = namesOf(db, "status");
    data.consignees = namesOf(db, "consignee");
    data.shipping = namesOf(db, "shippingmethod");
    data.carriers = namesOf(db, "deliverycmp");
    data.remarks = namesOf(db, "remark");
    sqlite3_close(db);
    return data;
}

BaselineData& baseline() {
    static BaselineData d = baselineData();
    return d;
}

lxw_format* format(lxw_workbook* book, uint8_t align, bool bold, int size = 0) {
    lxw_format* f = workbook_add_format(book);
    format_set_align(f, align);
    format_set_border(f, LXW_BORDER_THIN);
    if (bold)
        format_set_bold(f);
    if (size > 0)
        format_set_font_size(f, size);
    return f;
}

/// The name a coded text column shows: the code's name, else the code itself.
const std::string* nameOf(const Names& names, const Text& code) {
    long long id = 0;
    const char* end = code.s.data() + code.s.size();
    if (const auto r = std::from_chars(code.s.data(), end, id); r.ec == std::errc() && r.ptr == end) {
        if (const auto it = names.find(id); it != names.end())
            return &it->second;
    }
    return &code.s;
}

/// Writes the workbook at `path` with its scratch files in `scratch`.
void writeBaseline(const std::string& path, const std::string& scratch) {
    const BaselineData& data = baseline();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(scratch.c_str());
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    lxw_format* title = format(book, LXW_ALIGN_CENTER, true, 24);
    lxw_format* totals = format(book, LXW_ALIGN_RIGHT, true, 11);
    lxw_format* caption = format(book, LXW_ALIGN_CENTER, true);
    lxw_format* column = format(book, LXW_ALIGN_CENTER, true);
    lxw_format* cell = format(book, LXW_ALIGN_CENTER, false);
    lxw_format* text = format(book, LXW_ALIGN_CENTER, false);
    format_set_num_format_index(text, 49);
    lxw_format* anyTime = format(book, LXW_ALIGN_CENTER, false);
    format_set_num_format(anyTime, "yyyy-mm-dd hh:mm:ss");
    lxw_format* paidFormat = format(book, LXW_ALIGN_CENTER, false);
    format_set_num_format(paidFormat, "yyyy-mm-dd hh:mm:ss");

    double qtySum = 0;
    double amountSum = 0;
    for (const Sale& s : data.sales) {
        qtySum += s.qty.value_or(0);
        amountSum += s.amount.value_or(0);
    }
    char line[64];
    std::snprintf(line, sizeof line, "%.2f", amountSum);
    worksheet_merge_range(ws, 0, 0, 0, 19, "卖出记录", title);
    worksheet_merge_range(ws, 1, 0, 1, 19, (std::string("支付金额合计：") + line).c_str(), totals);
    struct Caption {
        const char* text;
        int width;
    };
    const Caption captions[] = {{"序号", 215},
                                {"订单编号", 800},
                                {"买家会员名", 567},
                                {"支付金额", 439},
                                {"订单状态", 869},
                                {"买家留言", 891},
                                {"收货人", 393},
                                {"运送方式", 443},
                                {"手机", 530},
                                {"订单付款时间 ", 640},
                                {"商品名称", 1806},
                                {"数量", 402},
                                {"单价", 416},
                                {"物流单号", 649},
                                {"物流公司", 507},
                                {"是否手机订单", 398},
                                {"制单人", 443},
                                {"订单备注", 782},
                                {"!", 0},
                                {"!", 0}};
    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    for (lxw_col_t c = 0; c < 20; ++c) {
        const double width = captions[c].width / 35.0;
        worksheet_set_column_opt(ws, c, c, width, column, width > 0 ? nullptr : &hidden);
        worksheet_write_string(ws, 2, c, captions[c].text, caption);
    }

    auto writeText = [&](lxw_row_t r, lxw_col_t c, const Text& t) {
        if (t.null)
            worksheet_write_blank(ws, r, c, text);
        else
            worksheet_write_string(ws, r, c, t.s.c_str(), text);
    };
    auto writeName = [&](lxw_row_t r, lxw_col_t c, const Names& names, const Text& code) {
        if (code.null)
            worksheet_write_blank(ws, r, c, text);
        else
            worksheet_write_string(ws, r, c, nameOf(names, code)->c_str(), text);
    };
    auto writeNumber = [&](lxw_row_t r, lxw_col_t c, const std::optional<double>& v) {
        if (v)
            worksheet_write_number(ws, r, c, *v, cell);
        else
            worksheet_write_blank(ws, r, c, cell);
    };
    lxw_row_t r = 3;
    for (const Sale& s : data.sales) {
        worksheet_write_number(ws, r, 0, r - 2, cell);
        writeText(r, 1, s.orderNo);
        writeName(r, 2, data.buyers, s.username);
        writeNumber(r, 3, s.amount);
        writeName(r, 4, data.statuses, s.status);
        writeText(r, 5, s.comments);
        writeName(r, 6, data.consignees, s.consignee);
        writeName(r, 7, data.shipping, s.shipping);
        writeText(r, 8, s.phone);
        if (s.paidMsecs)
            worksheet_write_number(ws, r, 9, static_cast<double>(*s.paidMsecs) / 86400000, paidFormat);
        else
            worksheet_write_blank(ws, r, 9, paidFormat);
        if (!s.product) {
            worksheet_write_blank(ws, r, 10, cell);
        } else if (const auto it = data.products.find(*s.product); it != data.products.end()) {
            worksheet_write_string(ws, r, 10, it->second.c_str(), cell);
        } else {
            worksheet_write_number(ws, r, 10, static_cast<double>(*s.product), cell);
        }
        writeNumber(r, 11, s.qty);
        writeNumber(r, 12, s.price);
        writeText(r, 13, s.deliveryNo);
        writeName(r, 14, data.carriers, s.carrier);
        if (s.phoneOrder.null)
            worksheet_write_blank(ws, r, 15, text);
        else
            worksheet_write_string(ws, r, 15,
                                   s.phoneOrder.s == "1"   ? "是"
                                   : s.phoneOrder.s == "0" ? ""
                                                           : s.phoneOrder.s.c_str(),
                                   text);
        writeText(r, 16, s.preparedBy);
        writeName(r, 17, data.remarks, s.remark);
        worksheet_write_number(ws, r, 18, qtySum, cell);
        worksheet_write_number(ws, r, 19, amountSum, cell);
        ++r;
    }
    (void)anyTime;
    if (workbook_close(book) != LXW_NO_ERROR)
        std::abort();
}

/// The baseline's file in a private folder of its own beside ours, removed
/// afterwards.
void runBaseline() {
    const std::string folder = (shop().documents() + QStringLiteral("/.baseline")).toStdString();
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/baseline.xlsx";
    writeBaseline(path, folder);
    ::unlink(path.c_str());
}

// ---- sameness, timing and memory -------------------------------------------------------------------

QByteArray worksheetOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return xlsx_reader::unzip(f.readAll())[QStringLiteral("xl/worksheets/sheet1.xml")];
}

/// Aborts unless the baseline writes the very worksheet that the export writes.
void checkSameWorksheet() {
    const QString ours = exportOurs();
    const QByteArray a = worksheetOf(ours);
    QFile::remove(ours);
    const std::string folder = (shop().documents() + QStringLiteral("/.baseline")).toStdString();
    ::mkdir(folder.c_str(), 0700);
    writeBaseline(folder + "/baseline.xlsx", folder);
    const QByteArray b = worksheetOf(QString::fromStdString(folder + "/baseline.xlsx"));
    ::unlink((folder + "/baseline.xlsx").c_str());
    if (a.isEmpty() || a != b) {
        qsizetype at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        std::fprintf(stderr,
                     "the baseline's worksheet differs from the export's at byte %lld:\nours: %s\nbase: %s\n",
                     static_cast<long long>(at), a.mid(std::max<qsizetype>(0, at - 200), 400).constData(),
                     b.mid(std::max<qsizetype>(0, at - 200), 400).constData());
        std::abort();
    }
    std::fprintf(stderr, "the baseline writes the export's worksheet byte for byte (%lld bytes)\n",
                 static_cast<long long>(a.size()));
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0)
            return std::atol(line.c_str() + n);
    }
    return -1;
}

/// The resident memory `f` adds at its peak, in MB.
double addedMegabytes(const std::function<void()>& f) {
    const long before = statusKb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from now
    if (statusKb("VmHWM:") > before + 1024) {
        std::fprintf(stderr, "cannot reset the peak resident size\n");
        std::abort();
    }
    f();
    return (statusKb("VmHWM:") - before) / 1024.0;
}

int pairs() {
    const QByteArray env = qgetenv("KORVANE_BENCH_PAIRS");
    return env.toInt() > 0 ? env.toInt() : 9;
}

void runOurs() {
    QFile::remove(exportOurs());
}

/// The memory each adds at its peak: the baseline and ours on their first
/// runs in the process, and ours again on a later run. The first export reads
/// every exported item of the list for the first time, and the list keeps the
/// texts it decodes then (it holds a text as its bytes until it is first
/// read); a later export finds them decoded, so the difference is the list's
/// and the later figure is the export's own.
double baseMb = 0;
double oursFirstMb = 0;
double oursLaterMb = 0;

void BM_SaleExport_vs_PlainWorkbook(benchmark::State& state) {
    std::vector<double> ratios, a, b, wallA, wallB;
    for (auto _ : state) {
        for (int i = 0; i < pairs(); ++i) {
            double w = wallSeconds();
            double t = threadSeconds();
            runOurs();
            a.push_back(threadSeconds() - t);
            wallA.push_back(wallSeconds() - w);
            w = wallSeconds();
            t = threadSeconds();
            runBaseline();
            b.push_back(threadSeconds() - t);
            wallB.push_back(wallSeconds() - w);
            ratios.push_back(a.back() / b.back());
        }
    }
    state.counters["ratio"] = median(ratios);
    std::printf(
        "\nexport of d_sale, %ld sales: median ratio of %d interleaved pairs %.2f [%.2f - %.2f] "
        "(target <= 1.5)\n"
        "  processor seconds per run: ours %.2f, baseline %.2f; wall seconds: ours %.2f, baseline %.2f\n"
        "  peak memory added: ours %.1f MB on the first export in the process (target <= 50), %.1f MB on a "
        "later "
        "one; baseline %.1f MB\n",
        bench::shopSales(), pairs(), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()), median(a), median(b), median(wallA), median(wallB),
        oursFirstMb, oursLaterMb, baseMb);
}
BENCHMARK(BM_SaleExport_vs_PlainWorkbook)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    shop();
    baseline();
    baseMb = addedMegabytes(runBaseline);
    oursFirstMb = addedMegabytes(runOurs);
    oursLaterMb = addedMegabytes(runOurs);
    checkSameWorksheet();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shop().list.reset(); // a widget goes before the application
    return 0;
}
