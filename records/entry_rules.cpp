#include "records/entry_rules.h"

#include "platform/dw/views/datawindow.h"
#include "platform/text/runtime.h"

#include <QLocale>

#include <cmath>
#include <cstdint>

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

namespace {

/// A finite value's shortest decimal text as whole digits and a count of
/// decimals: v = digits / 10^decimals. False when the digits exceed 18.
bool decimalParts(double v, std::int64_t* digits, int* decimals) {
    QString text = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    *decimals = point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
    if (point >= 0)
        text.remove(point, 1);
    while (text.size() > 1 && text.front() == u'0')
        text.remove(0, 1);
    if (text.size() > 18)
        return false;
    bool ok = false;
    *digits = text.toLongLong(&ok);
    return ok;
}

__int128 powerOfTen(int n) {
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

double decimalQuotient(double a, double b, int places) {
    if (b == 0 || !std::isfinite(a) || !std::isfinite(b))
        return 0;
    std::int64_t da = 0, db = 0;
    int sa = 0, sb = 0;
    // a / b to `places` decimals is (da * 10^(sb + places)) / (db * 10^sa),
    // exactly, as whole numbers; 18 digits times 10^19 still fits 127 bits.
    if (places < 0 || !decimalParts(a, &da, &sa) || !decimalParts(b, &db, &sb) || sb + places > 19 || sa > 19)
        return rt::Round(a / b, places);
    const __int128 numerator = static_cast<__int128>(da) * powerOfTen(sb + places);
    const __int128 denominator = static_cast<__int128>(db) * powerOfTen(sa);
    __int128 units = numerator / denominator;
    if (2 * (numerator % denominator) >= denominator)
        ++units; // half away from zero: the sign is applied afterwards
    const double magnitude = static_cast<double>(units) / static_cast<double>(powerOfTen(places));
    return (a < 0) != (b < 0) ? -magnitude : magnitude;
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
