#pragma once

// A database the size and shape of a real shop, for the benchmarks and for
// trying the program by hand: five years of sales ending today, 10,000 buyers
// with distinct member names (5,000 consignees between them), 2,000 products
// with names and short names, a purchase for every five sales, and the code
// tables the lists show names from. Texts look like a marketplace's: order and
// waybill numbers, buyer messages, addresses, phone numbers.

#include <string>

namespace bench {

/// The number of sales the benchmarks run at: KORVANE_SHOP_SALES, or 100,000.
long shopSales();

/// The path of the shop database with `sales` sales, made from the delivered
/// schema on first use and kept in KORVANE_BENCH_DIR (default
/// /tmp/korvane-bench) for later runs of the same day. Aborts when it cannot
/// be made: a benchmark over half a data set measures nothing.
std::string shopDatabase(long sales);

/// Fills the delivered database at `path` (made by the caller) with a shop of
/// `sales` sales. Answers false with the reason in `*error`.
bool fillShopDatabase(const std::string& path, long sales, std::string* error);

} // namespace bench
