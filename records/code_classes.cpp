/*
 * Holds the fixed table of code-table classes and maps a class key back to its caption.
 */
#include "records/code_classes.h"

namespace records {

namespace {

constexpr CodeClass kClasses[] = {
    {"商品名称", "pname"},  {"供应商", "supplier"},         {"客户", "client"},
    {"订单状态", "status"}, {"运送方式", "shippingmethod"}, {"物流公司", "deliverycmp"},
    {"备注", "remark"},     {"买家会员名", "username"},     {"收货人", "consignee"},
};

} // namespace

std::span<const CodeClass> codeClasses() {
    return kClasses;
}

QString codeClassCaption(const QString& key) {
    for (const CodeClass& c : kClasses) {
        // Keys match regardless of letter case, so "PName" finds the 商品名称 row; a key that is in no
        // row comes back unchanged.
        if (key.compare(QLatin1String(c.key), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.caption);
    }
    return key;
}

} // namespace records
