/*
 * Builds the text and bytes of an order export file for the tests and writes them to disk. Each
 * Order holds the fields a test may vary. fieldsOf fills in the other columns with fixed values
 * and lays all 32 out in the order that captions() names; extraFields and keepFields then lengthen
 * or cut the line. text() puts the caption line first, passes every order field through quoted(),
 * joins fields with commas and lines with CR LF. encode() turns that text into GB18030 bytes or
 * into UTF-8 behind a byte order mark, and write() stores the bytes, emptying any earlier file
 * first.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

/// Writes marketplace order export files the way the marketplace does: a header
/// line of captions, then one comma-separated line per order, fields quoted
/// where they hold a comma, a quote or a line break.
namespace order_file {

/// One order line; the fields the import uses, the others filled as a real
/// export fills them.
struct Order {
    // The order number uses the ="…" form. quoted() wraps it because it holds quotes and doubles
    // those quotes, so a CSV reader gets this exact value back.
    QString orderNo = QStringLiteral("=\"20240501001\"");
    QString member = QStringLiteral("买家甲");
    QString alipay = QStringLiteral("jia@example.com");
    QString amount = QStringLiteral("10.00");
    QString status = QStringLiteral("交易成功");
    QString message;
    QString consignee = QStringLiteral("张三");
    QString address = QStringLiteral("浙江省 杭州市 西湖区 文三路 1 号");
    QString shipping = QStringLiteral("快递");
    // The leading apostrophe is kept as the export writes it. The import tests expect the stored
    // phone number without it.
    QString tel = QStringLiteral("'057188886666");
    QString mobile = QStringLiteral("'13800138000");
    QString payTime = QStringLiteral("2024-05-01 10:20:30");
    QString title = QStringLiteral("手工皂");
    QString deliveryNo = QStringLiteral("YT1234567890");
    QString deliveryCompany = QStringLiteral("圆通速递");
    QString remark;
    QString quantity = QStringLiteral("1");
    QString phoneOrder = QStringLiteral("手机订单");
    int extraFields = 0; ///< fields after the 32nd
    int keepFields = 32; ///< fewer: the line stops early
};

// A field is quoted only when it holds a comma, a quote, a CR or an LF, and inner quotes are
// doubled: a"b becomes "a""b". Every other field passes through unchanged.
inline QString quoted(const QString& field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString q = field;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Builds the fields in caption order; positions that Order does not hold get fixed values. The
// amount fills three columns: the goods payable, the total and the amount actually paid.
inline QStringList fieldsOf(const Order& o) {
    QStringList f{o.orderNo,
                  o.member,
                  o.alipay,
                  o.amount,
                  QStringLiteral("0.00"),
                  QStringLiteral("0"),
                  o.amount,
                  QStringLiteral("0"),
                  o.amount,
                  QStringLiteral("0"),
                  o.status,
                  o.message,
                  o.consignee,
                  o.address,
                  o.shipping,
                  o.tel,
                  o.mobile,
                  QStringLiteral("2024-05-01 09:00:00"),
                  o.payTime,
                  o.title,
                  QString(),
                  o.deliveryNo,
                  o.deliveryCompany,
                  o.remark,
                  o.quantity,
                  QStringLiteral("100001"),
                  QStringLiteral("小店"),
                  QString(),
                  QStringLiteral("0"),
                  QStringLiteral("0"),
                  QString(),
                  o.phoneOrder};
    // Extras go after the 32nd field and are named extra1, extra2 and so on, so the line runs past
    // the captions.
    for (int i = 0; i < o.extraFields; ++i)
        f << QStringLiteral("extra%1").arg(i + 1);
    // The cut is made after the extras are added. With keepFields 25 the line ends with the
    // quantity; 32 or more with no extras leaves the list whole.
    if (o.keepFields < f.size())
        f = f.mid(0, o.keepFields);
    return f;
}

// Built once on the first call and then shared, these are the 32 captions, in the order fieldsOf
// uses.
inline const QStringList& captions() {
    static const QStringList c{
        "订单编号",     "买家会员名",  "买家支付宝账号",   "买家应付货款",     "买家应付邮费", "买家支付积分",
        "总金额",       "返点积分",    "买家实际支付金额", "买家实际支付积分", "订单状态",     "买家留言",
        "收货人姓名",   "收货地址",    "运送方式",         "联系电话",         "联系手机",     "订单创建时间",
        "订单付款时间", "宝贝标题",    "宝贝种类",         "物流单号",         "物流公司",     "订单备注",
        "宝贝总数量",   "店铺Id",      "店铺名称",         "订单关闭原因",     "卖家服务费",   "买家服务费",
        "发票抬头",     "是否手机订单"};
    return c;
}

/// The file's text: the header line and one line per order, CR LF line ends.
inline QString text(const QList<Order>& orders) {
    // The caption line is joined without quoted(), and none of the captions holds a comma or a
    // quote.
    QStringList lines{captions().join(u',')};
    for (const Order& o : orders) {
        QStringList f;
        for (const QString& field : fieldsOf(o))
            f << quoted(field);
        lines << f.join(u',');
    }
    // Every line ends with CR LF, the last one included.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

enum class Encoding { Gbk, Utf8Bom };

// Utf8Bom puts the three byte order mark bytes in front of the UTF-8 text. Every other value is
// encoded with the GB18030 encoder.
inline QByteArray encode(const QString& text, Encoding encoding) {
    if (encoding == Encoding::Utf8Bom)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QStringEncoder gbk("GB18030");
    return gbk(text);
}

// Returns true only when the file opens for writing, truncated, and every byte is written; a short
// write counts as failure.
inline bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Builds, encodes and writes a whole file in one call, GB18030 unless told otherwise.
inline bool write(const QString& path, const QList<Order>& orders, Encoding encoding = Encoding::Gbk) {
    return write(path, encode(text(orders), encoding));
}

} // namespace order_file
