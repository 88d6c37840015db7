#pragma once

#include <QString>

namespace dw {
class DataWindow;
}

/// The item-change rules the sale and purchase forms share.
namespace records {

/// Quantity times unit price as the runtime's decimal arithmetic gives it: the
/// binary rounding noise of the product is dropped.
double decimalProduct(double a, double b);

/// `a` divided by `b` on their decimal values (the shortest decimal text of each),
/// rounded half away from zero to `places` decimals: 4566.15 / 10 is 456.62,
/// where the binary quotient would round down to 456.61. 0 when `b` is 0.
double decimalQuotient(double a, double b, int places);

/// A changed quantity or unit price (`column` "qty" or "price"): an empty or
/// negative entry sets the field to 0 and is refused (1); otherwise the amount becomes quantity
/// times unit price (empty when the other factor is empty) and the entry is
/// accepted (0).
long quantityOrPriceChanged(dw::DataWindow& form, long row, const QString& column, const QString& data);

/// Whether the product entry being accepted was picked from the list (an ID);
/// a typed name is no product's ID.
bool productWasPicked(const dw::DataWindow& form);

} // namespace records
