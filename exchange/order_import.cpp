#include "exchange/order_import.h"

#include "app/globals.h"
#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"
#include "platform/text/runtime.h"
#include "records/entry_rules.h"
#include "records/entry_window.h"
#include "records/gf_checkvalue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace exchange {

namespace {

using records::SaveTransaction;

bool isBlank(const QString& s) {
    return s.isNull() || rt::Trim(s).isEmpty();
}

/// A text item of the grid, blank as the empty text.
QString textItem(const dw::DataStore& grid, long row, int column) {
    const QString s = grid.GetItemString(row, column);
    return isBlank(s) ? QStringLiteral("") : s;
}

/// The numbers of the grid columns an order line is read from, found once per
/// import: finding a column by its name for every item of every line would
/// cost more than reading the items.
struct GridColumns {
    explicit GridColumns(const dw::DataStore& grid)
        : member(grid.columnNumber("f_hym")), alipay(grid.columnNumber("f_alipay")),
          consignee(grid.columnNumber("f_shrxm")), address(grid.columnNumber("f_shrdz")),
          tel(grid.columnNumber("f_lxdh")), phone(grid.columnNumber("f_lxsj")),
          orderNo(grid.columnNumber("f_ddbh")), status(grid.columnNumber("f_ddzt")),
          comments(grid.columnNumber("f_mjly")), shippingMethod(grid.columnNumber("f_ysfs")),
          payTime(grid.columnNumber("f_fksj")), product(grid.columnNumber("f_bbbt")),
          quantity(grid.columnNumber("f_zsl")), amount(grid.columnNumber("f_sjzfje")),
          phoneOrder(grid.columnNumber("f_sfsjdd")), deliveryNo(grid.columnNumber("f_wldh")),
          deliveryCompany(grid.columnNumber("f_wlgs")), remark(grid.columnNumber("f_ddbz")) {}
    int member, alipay, consignee, address, tel, phone;
    int orderNo, status, comments, shippingMethod, payTime, product;
    int quantity, amount, phoneOrder, deliveryNo, deliveryCompany, remark;
};

/// The values of one order line, read from the grid and made ready to store.
struct OrderLine {
    QString username, alipay, consignee, address, tel, phone;
    QString orderNo, status, comments, shippingMethod, payTime, product;
    double quantity = 0;
    double amount = 0;
    double price = 0;
    QString deliveryNo, deliveryCompany, phoneOrder, remark;
};

/// What became of an order's sale.
enum class Written { No, Added, Updated };

/// Runs the import of one click; each step answers false after recording why.
class OrderImport {
public:
    OrderImport(dw::DataStore& grid, const OrderImportOptions& options)
        : m_tx(sqlca), m_grid(grid), m_columns(grid), m_options(options) {}

    OrderImportResult run(const std::vector<OrderSource>& sources) {
        OrderImportResult result;
        const long rows = m_grid.RowCount();
        for (long row = 1; row <= rows; ++row) {
            const QString status = m_grid.GetItemString(row, m_columns.status);
            if (status.isNull() || (status != kStatusCompleted && status != kStatusShipped))
                continue;
            const OrderSource* source = row <= static_cast<long>(sources.size())
                                            ? &sources[static_cast<std::size_t>(row - 1)]
                                            : nullptr;
            Written written = Written::No;
            if (!importLine(row, source, &written)) {
                m_tx.rollback();
                result.failedRow = row;
                result.error = m_error.isEmpty() ? m_tx.error() : m_error;
                result.codeField = m_codeField;
                return result;
            }
            if (written != Written::No)
                ++result.imported;
            if (written == Written::Updated)
                ++result.updated;
        }
        if (!m_tx.commit()) {
            result.error = m_tx.error();
            return result;
        }
        result.ok = true;
        return result;
    }

private:
    bool fail(const QString& reason) {
        m_error = reason;
        return false;
    }

    /// The ID of `value` in the code-table class `cls`, by name only; a
    /// non-empty text must come back with a code. `column` is the grid column
    /// the text came from, named when the code table refuses it.
    bool code(const char* cls, int column, QString* value) {
        if (value->isEmpty())
            return true;
        // Statuses, products and carriers repeat from order to order: a name
        // resolved once in this transaction keeps its code until it ends.
        std::unordered_map<QString, QString>& known = m_codes[std::string_view(cls)];
        if (const auto hit = known.find(*value); hit != known.end()) {
            *value = hit->second;
            return true;
        }
        // The file's texts are names, digits included. The grid has no
        // pick-lists, so no list is read again after a code row is added.
        const QString className = QString::fromLatin1(cls);
        const QString found = records::gf_checkvalue(&m_grid, className, *value, records::CodeValue::Name);
        if (found.isEmpty()) {
            m_codeField = caption(column);
            return fail(records::codeFailureReason(className, *value));
        }
        known.emplace(*value, found);
        *value = found;
        return true;
    }

    /// The caption of a grid column, as its header shows it.
    QString caption(int column) const {
        const QString name = m_grid.definition().columns[column - 1].name;
        for (const dw::Text& t : m_grid.definition().texts) {
            if (t.name.compare(name + QStringLiteral("_t"), Qt::CaseInsensitive) == 0)
                return t.text;
        }
        return name;
    }

    /// The smallest ID a query answers (null when no row matches).
    bool smallestId(const QString& sql, const SqlParams& params, std::optional<std::int64_t>* id) {
        Value v;
        if (!m_tx.select(sql, params, &v))
            return false;
        *id = v.isNull() ? std::nullopt : std::optional<std::int64_t>(v.toLong());
        return true;
    }

    /// The value that gives a new row of `table` the table's largest ID plus one
    /// (1 for an empty table), read as the row is inserted.
    static QString nextId(const char* table) {
        return QStringLiteral("(SELECT max(coalesce(max(ID), 0), 0) + 1 FROM %1)").arg(QLatin1String(table));
    }

    /// A number column of the grid: null stays 0 unless the file held a text
    /// there, which then is no number; below 0 becomes 0.
    bool number(long row, int column, const QString& fileText, const QString& caption, double* out) {
        *out = 0;
        if (m_grid.IsItemNull(row, column)) {
            if (!isBlank(fileText))
                return fail(QStringLiteral("%1“%2”不是数字").arg(caption, fileText));
            return true;
        }
        *out = std::max(0.0, m_grid.GetItemDecimal(row, column));
        return true;
    }

    bool readLine(long row, const OrderSource* source, OrderLine* l) {
        const GridColumns& c = m_columns;
        l->username = textItem(m_grid, row, c.member);
        l->alipay = textItem(m_grid, row, c.alipay);
        l->consignee = textItem(m_grid, row, c.consignee);
        l->address = textItem(m_grid, row, c.address);
        l->tel = phoneNumberOf(textItem(m_grid, row, c.tel));
        l->phone = phoneNumberOf(textItem(m_grid, row, c.phone));

        l->orderNo = orderNumberOf(textItem(m_grid, row, c.orderNo));
        l->status = m_grid.GetItemString(row, c.status);
        l->comments = textItem(m_grid, row, c.comments);
        l->shippingMethod = textItem(m_grid, row, c.shippingMethod);
        if (!m_grid.IsItemNull(row, c.payTime)) {
            l->payTime = rt::canonicalDateTime(m_grid.GetItemDateTime(row, c.payTime));
        } else {
            if (source && !isBlank(source->payTimeText))
                return fail(QStringLiteral("付款时间“%1”不是日期时间").arg(source->payTimeText));
            l->payTime = rt::canonicalDate(m_options.today);
        }
        l->product = textItem(m_grid, row, c.product);
        if (l->product.isEmpty())
            return fail(QStringLiteral("宝贝标题为空"));
        if (!number(row, c.quantity, source ? source->quantityText : QString(), QStringLiteral("总数量"),
                    &l->quantity) ||
            !number(row, c.amount, source ? source->amountText : QString(), QStringLiteral("实际支付金额"),
                    &l->amount))
            return false;
        if (l->quantity <= 0)
            return fail(QStringLiteral("总数量为 0，无法计算单价"));
        l->price = records::decimalQuotient(l->amount, l->quantity, 2);
        l->phoneOrder = m_grid.GetItemString(row, c.phoneOrder) == QStringLiteral("手机订单")
                            ? QStringLiteral("1")
                            : QStringLiteral("0");
        l->deliveryNo = textItem(m_grid, row, c.deliveryNo);
        l->deliveryCompany = textItem(m_grid, row, c.deliveryCompany);
        l->remark = textItem(m_grid, row, c.remark);
        return true;
    }

    /// Writes the buyer (new, or again in place) and answers its client ID.
    bool writeBuyer(const OrderLine& l, std::int64_t* clientId) {
        std::optional<std::int64_t> existing;
        // A client without a payment account may hold NULL there (another
        // program wrote it) as well as the empty text: both are the same.
        if (l.username.isEmpty() || l.alipay.isEmpty()) {
            if (!smallestId(QStringLiteral("SELECT min(ID) FROM Client WHERE Username = ? AND "
                                           "coalesce(Alipay, '') = ?"),
                            {l.username, l.alipay}, &existing))
                return false;
        } else {
            // The buyer by member name and payment account; failing that, a
            // client of the member name that has no payment account yet.
            SqlResult found;
            if (sqlca.Select(QStringLiteral("SELECT ID, Alipay = ?2 FROM Client WHERE Username = ?1 AND "
                                            "(Alipay = ?2 OR Alipay = '' OR Alipay IS NULL) "
                                            "ORDER BY 2 DESC, ID LIMIT 1"),
                             {l.username, l.alipay}, found) != 0) {
                m_tx.fail(sqlca.SQLErrText);
                return false;
            }
            if (!found.rows.empty()) {
                existing = found.rows.front()[0].toLong();
                if (found.rows.front()[1].toLong() != 1) {
                    *clientId = *existing;
                    return completeBuyer(l, *existing);
                }
            }
        }
        if (existing) {
            *clientId = *existing;
            if (!m_options.overwrite)
                return true;
            return m_tx.execute(QStringLiteral("UPDATE Client SET Username = ?, Alipay = ?, Consignee = ?, "
                                               "Address = ?, Tel = ?, Phone = ? WHERE ID = ?"),
                                {l.username, l.alipay, l.consignee, l.address, l.tel, l.phone, *existing});
        }
        static const QString insert = QStringLiteral("INSERT INTO Client (ID, ClientClass, Username, Alipay, "
                                                     "Consignee, Address, Tel, Phone) "
                                                     "VALUES (%1, '1', ?, ?, ?, ?, ?, ?)")
                                          .arg(nextId("Client"));
        if (!m_tx.execute(insert, {l.username, l.alipay, l.consignee, l.address, l.tel, l.phone}))
            return false;
        *clientId = sqlca.LastInsertId();
        return true;
    }

    /// A client of the order's member name without a payment account (one that a
    /// counter sale made, or one typed in without it) is the order's buyer: it
    /// takes the order's payment account, so that the next import finds it by
    /// both, and what else the order says of the buyer, over its own values when
    /// stored buyers are written again, else only where it has none.
    bool completeBuyer(const OrderLine& l, std::int64_t client) {
        const bool overwrite = m_options.overwrite;
        return m_tx.execute(
            QStringLiteral("UPDATE Client SET Alipay = ?1, "
                           "Consignee = iif(?7 OR coalesce(Consignee, '') = '', ?2, Consignee), "
                           "Address = iif(?7 OR coalesce(Address, '') = '', ?3, Address), "
                           "Tel = iif(?7 OR coalesce(Tel, '') = '', ?4, Tel), "
                           "Phone = iif(?7 OR coalesce(Phone, '') = '', ?5, Phone) WHERE ID = ?6"),
            {l.alipay, l.consignee, l.address, l.tel, l.phone, client, std::int64_t(overwrite ? 1 : 0)});
    }

    /// A product without any purchase gets one of 100 at price 0, dated 1 January.
    bool writePlaceholderPurchase(std::int64_t product) {
        if (m_purchased.contains(product))
            return true;
        m_purchased.insert(product); // it has a purchase once this step succeeds
        Value purchases;
        if (!m_tx.select(QStringLiteral("SELECT count(1) FROM Purchase WHERE PName = ?"), {product},
                         &purchases))
            return false;
        if (purchases.toLong() > 0)
            return true;
        const QString dealTime = rt::canonicalDate(QDate(m_options.today.year(), 1, 1));
        return m_tx.execute(
            QStringLiteral("INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, "
                           "Supplier, PreparedBy, Remark) "
                           "VALUES (%1, ?, ?, 100.0, 0.0, 0.0, '1', '', ?, '自动生成')")
                .arg(nextId("Purchase")),
            {dealTime, product, m_options.operatorName});
    }

    /// Writes the sale (new, or again in place); `written` tells which, if either.
    bool writeSale(const OrderLine& l, std::int64_t clientId, std::int64_t product, Written* written) {
        // An order without a number cannot be recognised again, so it is always new.
        std::optional<std::int64_t> existing;
        if (!l.orderNo.isEmpty() &&
            !smallestId(QStringLiteral("SELECT min(ID) FROM Sale WHERE OrderNo = ?"), {l.orderNo}, &existing))
            return false;
        if (existing && !m_options.overwrite)
            return true;
        SqlParams values{l.orderNo,        clientId,
                         l.status,         l.comments,
                         l.shippingMethod, l.payTime,
                         product,          l.quantity,
                         l.price,          l.amount,
                         l.deliveryNo,     l.deliveryCompany,
                         l.phoneOrder,     m_options.operatorName,
                         l.remark};
        if (existing) {
            values.append(Value(*existing));
            if (!m_tx.execute(
                    QStringLiteral("UPDATE Sale SET OrderNo = ?, ClientID = ?, Status = ?, Comments = ?, "
                                   "ShippingMethod = ?, PayTime = ?, PName = ?, Qty = ?, Price = ?, "
                                   "Amount = ?, DeliveryNo = ?, DeliveryCmp = ?, isPhoneOrder = ?, "
                                   "PreparedBy = ?, Remark = ? WHERE ID = ?"),
                    values))
                return false;
            *written = Written::Updated;
        } else {
            static const QString insert =
                QStringLiteral(
                    "INSERT INTO Sale (OrderNo, ClientID, Status, Comments, ShippingMethod, PayTime, "
                    "PName, Qty, Price, Amount, DeliveryNo, DeliveryCmp, isPhoneOrder, PreparedBy, "
                    "Remark, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1)")
                    .arg(nextId("Sale"));
            if (!m_tx.execute(insert, values))
                return false;
            *written = Written::Added;
        }
        return true;
    }

    bool importLine(long row, const OrderSource* source, Written* written) {
        OrderLine l;
        if (!readLine(row, source, &l))
            return false;
        const GridColumns& c = m_columns;
        if (!code("username", c.member, &l.username) || !code("consignee", c.consignee, &l.consignee))
            return false;
        std::int64_t clientId = 0;
        if (!writeBuyer(l, &clientId))
            return false;
        if (!code("pname", c.product, &l.product) || !code("status", c.status, &l.status) ||
            !code("shippingmethod", c.shippingMethod, &l.shippingMethod) ||
            !code("deliverycmp", c.deliveryCompany, &l.deliveryCompany) ||
            !code("remark", c.remark, &l.remark))
            return false;
        const std::int64_t product = rt::Long(l.product);
        if (m_options.placeholderPurchases && !writePlaceholderPurchase(product))
            return false;
        return writeSale(l, clientId, product, written);
    }

    SaveTransaction m_tx;
    dw::DataStore& m_grid;
    const GridColumns m_columns;
    const OrderImportOptions& m_options;
    QString m_error;
    QString m_codeField;
    /// The codes resolved so far, by class and name.
    std::map<std::string_view, std::unordered_map<QString, QString>> m_codes;
    std::unordered_set<std::int64_t> m_purchased;
};

} // namespace

QString orderNumberOf(const QString& field) {
    if (field.size() >= 3 && field.startsWith(QLatin1String("=\"")) && field.endsWith(u'"'))
        return field.mid(2, field.size() - 3);
    return field;
}

QString phoneNumberOf(const QString& field) {
    if (!field.isEmpty() && (field.front() < u'0' || field.front() > u'9'))
        return field.mid(1);
    return field;
}

OrderImportResult importOrders(dw::DataStore& grid, const std::vector<OrderSource>& sources,
                               const OrderImportOptions& options) {
    return OrderImport(grid, options).run(sources);
}

} // namespace exchange
