// The memory the lists take: every list of the main window read with its
// pick-lists, as after the program starts, on the shop database
// (KORVANE_SHOP_SALES sales, 100,000 unless set), then every item of every list
// read as the grid paints it and an export writes it. Prints the heap in use
// after each list, the bytes per row it added and the row store's own count,
// the heap after the lists were read whole, and the peak resident size.
//
// Run under /usr/bin/time -v for the kernel's own figure of the peak.

#include "benchmarks/shop_database.h"
#include "main/list_definitions.h"
#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"

#include <sys/resource.h>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

double heapMegabytes() {
    const struct mallinfo2 m = mallinfo2(); // small pieces and mapped ones
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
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
    std::printf("%ld sales; heap at start %.1f MB\n", sales, heapMegabytes());
    std::vector<std::unique_ptr<dw::DataStore>> stores;
    for (const dw::DataWindowDefinition* d : {&lists::d_sale(), &lists::d_purchase(), &lists::d_stock(),
                                              &lists::d_analyse(), &lists::d_client()}) {
        auto ds = std::make_unique<dw::DataStore>(*d);
        ds->SetTransObject(trans);
        const double before = heapMegabytes();
        for (int i = 1; i <= ds->columnCount(); ++i) {
            dw::DataStore* child = nullptr;
            if (d->columns[i - 1].edit.kind == dw::EditKind::DropDownDW && ds->GetChild(i, child) == 1) {
                child->SetTransObject(trans);
                child->Retrieve(d->columns[i - 1].name);
            }
        }
        const double lists = heapMegabytes();
        const long rows = ds->Retrieve();
        const double after = heapMegabytes();
        std::printf(
            "  %-10s %8ld rows  pick-lists %6.1f MB  rows %7.1f MB  %6.0f bytes/row  (row store %6.0f)\n",
            qPrintable(d->name), rows, lists - before, after - lists,
            rows > 0 ? (after - lists) * 1024 * 1024 / rows : 0.0,
            rows > 0 ? static_cast<double>(ds->rowBytes()) / rows : 0.0);
        stores.push_back(std::move(ds));
    }
    const double retrieved = heapMegabytes();
    for (const auto& ds : stores) {
        for (long row = 1; row <= ds->RowCount(); ++row) {
            for (int column = 1; column <= ds->columnCount(); ++column)
                (void)ds->LookupDisplay(row, column);
        }
    }
    std::printf("every item read: heap %.1f MB (%+.1f MB)\n", heapMegabytes(), heapMegabytes() - retrieved);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("heap in use %.1f MB; peak resident %.1f MB\n", heapMegabytes(), usage.ru_maxrss / 1024.0);
    return 0;
}
