// The memory the lists take: every list of the main window read with its
// pick-lists, as after the program starts, on the shop database
// (KORVANE_SHOP_SALES sales, 100,000 unless set), then every item of every list
// read as the grid paints it and an export writes it.
//
// For each list it prints what its row store holds, by the store's own count
// (DataStore::rowBytes: the row blocks, most of them mapped from the system
// beside the allocator, the text room they share and what the rows keep on the
// heap), for its pick-lists and for its rows, with the bytes per row; and, as a
// check from outside the store, how much the process's resident memory grew
// while the rows were read and how much of that SQLite's page cache took in
// on the way: the growth less the cache is about the store's count (a little
// above it where the SELECT groups or sorts, whose scratch memory the
// allocator keeps once it is freed). The allocator's own
// figures (mallinfo2) cannot serve here: they miss the mapped row blocks. Then
// the memory after every item was read, and the peak resident size.
//
// Run under /usr/bin/time -v for the kernel's own figure of the peak.

#include "benchmarks/shop_database.h"
#include "main/list_definitions.h"
#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

/// The process's resident memory, from the kernel, in bytes.
double residentBytes() {
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

/// What the allocator hands out (small pieces and its own mapped ones); the
/// row blocks mapped beside it are not in it.
double heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

/// The bytes SQLite's page cache holds for the connection.
double sqliteCacheBytes(Transaction& trans) {
    int used = 0, highest = 0;
    if (sqlite3_db_status(trans.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK)
        return 0;
    return used;
}

} // namespace

int main() {
    lists::registerListDefinitions();
    Transaction trans;
    const long sales = bench::shopSales();
    trans.DBParm = QStringLiteral("DATASOURCE='%1'").arg(QString::fromStdString(bench::shopDatabase(sales)));
    if (trans.Connect() != 0) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(trans.SQLErrText));
        return 1;
    }
    std::printf("%ld sales; resident at start %.1f MB\n", sales, residentBytes() / kMegabyte);
    std::printf("  %-10s %8s  %-15s  %-24s  %s\n", "list", "rows", "pick-lists held", "rows held (bytes/row)",
                "over the read: resident growth (bytes/row), SQLite's page cache growth");
    std::vector<std::unique_ptr<dw::DataStore>> stores;
    std::vector<dw::DataStore*> pickLists;
    double held = 0;
    for (const dw::DataWindowDefinition* d : {&lists::d_sale(), &lists::d_purchase(), &lists::d_stock(),
                                              &lists::d_analyse(), &lists::d_client()}) {
        auto ds = std::make_unique<dw::DataStore>(*d);
        ds->SetTransObject(trans);
        double pickListBytes = 0;
        for (int i = 1; i <= ds->columnCount(); ++i) {
            dw::DataStore* child = nullptr;
            if (d->columns[i - 1].edit.kind == dw::EditKind::DropDownDW && ds->GetChild(i, child) == 1) {
                child->SetTransObject(trans);
                child->Retrieve(d->columns[i - 1].name);
                pickListBytes += static_cast<double>(child->rowBytes());
                pickLists.push_back(child);
            }
        }
        const double before = residentBytes();
        const double cacheBefore = sqliteCacheBytes(trans);
        const long rows = ds->Retrieve();
        const double grown = residentBytes() - before;
        const double cached = sqliteCacheBytes(trans) - cacheBefore;
        const double rowBytes = static_cast<double>(ds->rowBytes());
        held += pickListBytes + rowBytes;
        std::printf("  %-10s %8ld  %8.1f MB        %7.1f MB (%6.0f)        %7.1f MB (%6.0f), %5.1f MB\n",
                    qPrintable(d->name), rows, pickListBytes / kMegabyte, rowBytes / kMegabyte,
                    rows > 0 ? rowBytes / rows : 0.0, grown / kMegabyte, rows > 0 ? grown / rows : 0.0,
                    cached / kMegabyte);
        stores.push_back(std::move(ds));
    }
    std::printf("the lists and their pick-lists hold %.1f MB; resident %.1f MB, heap %.1f MB\n",
                held / kMegabyte, residentBytes() / kMegabyte, heapBytes() / kMegabyte);
    const double residentRead = residentBytes();
    const double heapRead = heapBytes();
    for (const auto& ds : stores) {
        for (long row = 1; row <= ds->RowCount(); ++row) {
            for (int column = 1; column <= ds->columnCount(); ++column)
                (void)ds->LookupDisplay(row, column);
        }
    }
    double heldAfter = 0;
    for (const auto& ds : stores)
        heldAfter += static_cast<double>(ds->rowBytes());
    for (const dw::DataStore* child : pickLists)
        heldAfter += static_cast<double>(child->rowBytes());
    std::printf("every item read: the lists hold %.1f MB (%+.1f MB); resident %+.1f MB, heap %+.1f MB\n",
                heldAfter / kMegabyte, (heldAfter - held) / kMegabyte,
                (residentBytes() - residentRead) / kMegabyte, (heapBytes() - heapRead) / kMegabyte);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("resident %.1f MB; peak resident %.1f MB\n", residentBytes() / kMegabyte,
                usage.ru_maxrss / 1024.0);
    return 0;
}
