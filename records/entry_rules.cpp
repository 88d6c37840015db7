#include "records/entry_rules.h"

#include "platform/dw/views/datawindow.h"
#include "platform/text/runtime.h"

#include <cmath>

namespace records {

double decimalProduct(double a, double b) {
    // Inputs carry at most a few decimals; twelve significant places keep the
    // exact decimal result and drop what the binary product adds.
    const double p = a * b;
    if (p == 0 || !std::isfinite(p))
        return p;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(p))));
    return rt::Round(p, std::max(0, 12 - magnitude));
}

long quantityOrPriceChanged(dw::DataWindow& form, long row, const QString& column, const QString& data) {
    // An emptied field is a missing value: like a negative one it becomes 0 and
    // the entry is refused, without a message.
    const double entered = rt::Dec(data);
    if (rt::Trim(data).isEmpty() || entered < 0) {
        form.SetItem(row, column, 0.0);
        return 1;
    }
    const QString other = column == QLatin1String("qty") ? QStringLiteral("price") : QStringLiteral("qty");
    const Value factor = form.GetItemValue(row, other);
    form.SetItem(row, "amount", factor.isNull() ? Value() : Value(decimalProduct(entered, factor.toReal())));
    return 0;
}

bool productWasPicked(const dw::DataWindow& form) {
    const dw::CellEditor* editor = form.activeEditor();
    return editor && editor->origin() == dw::ValueOrigin::FromList;
}

} // namespace records
