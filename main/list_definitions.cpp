/*
 * Describes the five record lists of the main window as compact layout tables and turns each into
 * a read-only grid definition. Each make function fills a ListLayout, and build expands it. All
 * result columns are added hidden; then the row number and the shown columns are placed side by
 * side with their captions, and the current-row highlight is laid behind them. When the layout has
 * totals, a summary band gets the "合计" caption and the sums. The public accessors build each
 * definition once on first use and return that same object, and registerListDefinitions adds the
 * pick-list definitions and then the five lists to the registry.
 */
#include "main/list_definitions.h"

#include "platform/dw/grid_parts.h"
#include "records/dddw_definitions.h"

#include <initializer_list>

namespace lists {

namespace {

using dw::ColumnType;

// Layout shared by the five lists.
const QString kRowColor = QStringLiteral("if(mod(getrow(),2) = 1,rgb(243,244,248),rgb(255,255,255))");
// The value keeps red in the low byte and blue in the high byte, so 0xD1CECD is the
// rgb(205,206,209) named beside it.
constexpr std::uint32_t kHighlight = 0xD1CECD;     // rgb(205,206,209)
constexpr std::uint32_t kHeaderColor = 0x08000002; // the active title bar's system colour
constexpr int kLeft = 9;                           // where the row number starts
// The top of every item in its band; with kItemHeight 76 an item ends at 84, inside the header
// band of 92 and the detail and summary bands of 96.
constexpr int kItemY = 8;
constexpr int kItemHeight = 76;

/// A result column: its name, declared type and the database column it reads.
struct Result {
    const char* name;
    ColumnType type;
    // The declared width of a Char column; the tables give 0 for every other type.
    int size;
    // A table-qualified column, or, in the stock and analysis lists, an alias that the SELECT
    // gives its result.
    const char* dbName;
};

/// How a shown column presents its value: with a display format, through the
/// code-table pick-list of its class, or through its own code table.
enum class Kind { Format, PickList, CodeTable };

/// A shown column, left to right: caption, width and presentation. `label`
/// names the caption object when it is not "<column>_t".
struct Shown {
    const char* column;
    const char* caption;
    int width;
    Kind kind;
    const char* format = "[general]";
    const char* label = nullptr;
};

/// A sum in the totals line, under the column it adds up.
struct Total {
    const char* name;
    const char* expression;
    // Must name a result column, which build asserts; the sum takes that column's x and width, and
    // these are set only when the column is shown.
    const char* under;
    const char* format;
};

// All that build needs for one list, written as an aggregate in the make functions in member
// order; codeTable and textColor come last so that lists without them can leave them out.
struct ListLayout {
    const char* name;
    const char* select;
    std::initializer_list<Result> results;
    int rowNumberWidth;
    std::initializer_list<Shown> shown;
    std::initializer_list<Total> totals;
    // A column name followed by A (ascending) or D (descending); the analysis list passes an empty
    // string.
    const char* sort;
    QList<dw::CodeEntry> codeTable{}; ///< of the one column shown as CodeTable
    const char* textColor = nullptr;  ///< text colour expression of every shown item
};

// Picks right alignment in build; Char and DateTime columns give false.
bool isNumeric(ColumnType t) {
    return t == ColumnType::Long || t == ColumnType::Number || t == ColumnType::Real ||
           t == ColumnType::Decimal;
}

// Every caption sits at kItemY in the header with the shared item height, over the column that
// starts at x with the same width.
dw::Text headerText(const QString& name, const QString& caption, int x, int width) {
    return dw::headerCaption(name, caption, x, kItemY, width, kItemHeight);
}

// Order matters here: the result columns are appended first, all hidden, so that the shown loop
// can look each one up by name. x then grows by each shown width, so captions, cells, highlight
// and sums all read final positions. For the sale list the row number spans 9 to 224, orderno
// starts at 224 and pname at 224 + 800 = 1024.
dw::DataWindowDefinition build(const ListLayout& l) {
    dw::DataWindowDefinition d;
    d.name = QString::fromLatin1(l.name);
    d.presentation = dw::Presentation::Grid;
    d.select = QString::fromLatin1(l.select);
    d.sort = QString::fromLatin1(l.sort);
    d.rowColorExpr = kRowColor;
    d.headerHeight = 92;
    d.detailHeight = 96;
    // A layout without totals, which here is only the client list, gets no summary band at all.
    d.summaryHeight = l.totals.size() > 0 ? 96 : 0;
    d.footerHeight = 0;
    d.headerColor = kHeaderColor;
    d.readOnly = true;
    // A null string when the layout names no colour, so the items carry no colour expression; only
    // the stock list sets one.
    const QString textColor = l.textColor ? QString::fromLatin1(l.textColor) : QString();

    for (const Result& r : l.results) {
        dw::Column c;
        c.name = QString::fromLatin1(r.name);
        c.type = r.type;
        c.size = r.size;
        c.dbName = QString::fromLatin1(r.dbName);
        c.visible = false; // placed below when the layout shows it
        // Hidden columns keep the general format; each shown column has it replaced from its
        // layout below.
        c.format = QStringLiteral("[general]");
        d.columns.append(c);
    }

    // The row number, then the shown columns side by side.
    dw::Computed number;
    number.name = QStringLiteral("getrow");
    number.band = dw::Band::Detail;
    number.expression = QStringLiteral("getrow()");
    number.format = QStringLiteral("[GENERAL]");
    number.type = ColumnType::Long;
    number.x = kLeft;
    number.y = kItemY;
    number.width = l.rowNumberWidth;
    number.height = kItemHeight;
    number.alignment = 2;
    // The stock list's red-below-alarm expression also colours the row number, so the whole row
    // turns red.
    number.colorExpr = textColor;
    d.computes.append(number);
    d.texts.append(headerText(QStringLiteral("getrow_t"), QStringLiteral("序号"), kLeft, l.rowNumberWidth));

    // The first shown column begins where the row number ends.
    int x = kLeft + l.rowNumberWidth;
    for (const Shown& s : l.shown) {
        const int index = d.columnIndex(QString::fromLatin1(s.column));
        // Every shown column must be a result column; the assertion checks this only in debug
        // builds.
        Q_ASSERT(index >= 0);
        dw::Column& c = d.columns[index];
        c.visible = true;
        c.x = x;
        c.y = kItemY;
        c.width = s.width;
        c.height = kItemHeight;
        c.format = QString::fromLatin1(s.format);
        c.colorExpr = textColor;
        // Only numeric columns shown through a format are right-aligned (1). pname is Long in the
        // sale list but shown as a pick-list there, so it stays at 0; CodeTable columns are set to
        // 2 just below.
        c.alignment = isNumeric(c.type) && s.kind == Kind::Format ? 1 : 0;
        if (s.kind == Kind::PickList) {
            // Every pick-list column shares the d_dddw_dict definition, showing dname for the
            // stored id; which class of entries it holds is chosen when it is read, in
            // readListPickLists, by the column's name.
            c.edit.kind = dw::EditKind::DropDownDW;
            c.edit.dddwName = QStringLiteral("d_dddw_dict");
            c.edit.dddwDisplayColumn = QStringLiteral("dname");
            c.edit.dddwDataColumn = QStringLiteral("id");
        } else if (s.kind == Kind::CodeTable) {
            c.edit.kind = dw::EditKind::DropDownList;
            // A layout holds one code table, so every CodeTable column of a list would share it;
            // each list here has exactly one such column, isphoneorder or ispay.
            c.edit.codeTable = l.codeTable;
            c.alignment = 2;
        }
        // Defaults to the column name plus _t, so orderno gets orderno_t; the sale list names the
        // captions of username and consignee client_username_t and client_consignee_t instead.
        const QString label = s.label ? QString::fromLatin1(s.label) : c.name + QStringLiteral("_t");
        d.texts.append(headerText(label, QString::fromUtf8(s.caption), x, s.width));
        x += s.width;
    }

    // The current-row highlight lies behind the cells, wider than all of them.
    d.rects.append(dw::currentRowHighlight(x + 200, d.detailHeight, kHighlight));

    if (l.totals.size() > 0) {
        // "合计" stands under the product column, each sum under its column.
        const dw::Column* product = d.column(QStringLiteral("pname"));
        dw::Text total;
        total.name = QStringLiteral("t_1");
        total.band = dw::Band::Summary;
        total.text = QStringLiteral("合计");
        // Every list here with totals shows pname; without it, the caption would fall back to just
        // right of the row number, 400 wide.
        total.x = product ? product->x : kLeft + l.rowNumberWidth;
        total.y = kItemY;
        total.width = product ? product->width : 400;
        total.height = kItemHeight;
        total.colorExpr = textColor;
        d.texts.append(total);
        for (const Total& t : l.totals) {
            const dw::Column* under = d.column(QString::fromLatin1(t.under));
            Q_ASSERT(under);
            dw::Computed sum;
            sum.name = QString::fromLatin1(t.name);
            sum.band = dw::Band::Summary;
            sum.expression = QString::fromLatin1(t.expression);
            sum.format = QString::fromLatin1(t.format);
            // Each sum is a Number, right-aligned like the numeric cells it stands under.
            sum.type = ColumnType::Number;
            sum.x = under->x;
            sum.y = kItemY;
            sum.width = under->width;
            sum.height = kItemHeight;
            sum.alignment = 1;
            d.computes.append(sum);
        }
    }
    return d;
}

// Two decimals with thousands separators; quantities use it too in every list except the sale
// list, which shows quantities whole with kWhole.
const char* const kMoney = "#,##0.00";
const char* const kWhole = "#,##0";
const char* const kTime = "[shortdate] [time]";

// Sales line rows, left-joined to their buyer by ClientID and sorted by paytime descending.
// username and consignee come from the client table but are shown through pick-lists. The code
// table shows an isphoneorder of 1 as 是 and of 0 as an empty text.
dw::DataWindowDefinition makeSale() {
    return build({
        "d_sale",
        "SELECT sale.OrderNo, sale.ClientID, Client.Username, Client.Alipay, sale.Amount, sale.Status, "
        "sale.Comments, Client.Consignee, Client.Address, sale.ShippingMethod, Client.Tel, Client.Phone, "
        "sale.OrderTime, sale.PayTime, sale.PName, sale.Qty, sale.Price, sale.DeliveryNo, sale.DeliveryCmp, "
        "sale.isPhoneOrder, sale.PreparedBy, sale.Remark, sale.ID "
        "FROM sale LEFT JOIN Client ON sale.ClientID = Client.ID",
        {{"orderno", ColumnType::Char, 30, "sale.OrderNo"},
         {"clientid", ColumnType::Long, 0, "sale.ClientID"},
         {"username", ColumnType::Char, 100, "Client.Username"},
         {"client_alipay", ColumnType::Char, 100, "Client.Alipay"},
         {"amount", ColumnType::Real, 0, "sale.Amount"},
         {"status", ColumnType::Char, 10, "sale.Status"},
         {"comments", ColumnType::Char, 200, "sale.Comments"},
         {"consignee", ColumnType::Char, 50, "Client.Consignee"},
         {"client_address", ColumnType::Char, 255, "Client.Address"},
         {"shippingmethod", ColumnType::Char, 10, "sale.ShippingMethod"},
         {"client_tel", ColumnType::Char, 20, "Client.Tel"},
         {"client_phone", ColumnType::Char, 20, "Client.Phone"},
         {"ordertime", ColumnType::DateTime, 0, "sale.OrderTime"},
         {"paytime", ColumnType::DateTime, 0, "sale.PayTime"},
         {"pname", ColumnType::Long, 0, "sale.PName"},
         {"qty", ColumnType::Real, 0, "sale.Qty"},
         {"sale_price", ColumnType::Real, 0, "sale.Price"},
         {"deliveryno", ColumnType::Char, 20, "sale.DeliveryNo"},
         {"deliverycmp", ColumnType::Char, 10, "sale.DeliveryCmp"},
         {"isphoneorder", ColumnType::Char, 1, "sale.isPhoneOrder"},
         {"preparedby", ColumnType::Char, 10, "sale.PreparedBy"},
         {"remark", ColumnType::Char, 10, "sale.Remark"},
         {"id", ColumnType::Long, 0, "sale.ID"}},
        215,
        {{"orderno", "订单编号", 800, Kind::Format},
         {"pname", "商品名称", 1806, Kind::PickList},
         {"username", "买家会员名", 567, Kind::PickList, "[general]", "client_username_t"},
         {"qty", "数量", 402, Kind::Format, kWhole},
         {"sale_price", "单价", 416, Kind::Format, kMoney},
         {"amount", "支付金额", 439, Kind::Format, kMoney},
         {"status", "订单状态", 869, Kind::PickList},
         {"comments", "买家留言", 891, Kind::Format},
         {"shippingmethod", "运送方式", 443, Kind::PickList},
         {"consignee", "收货人", 393, Kind::PickList, "[general]", "client_consignee_t"},
         {"client_phone", "手机", 530, Kind::Format},
         {"paytime", "订单付款时间 ", 640, Kind::Format, kTime},
         {"deliveryno", "物流单号", 649, Kind::Format},
         {"deliverycmp", "物流公司", 507, Kind::PickList},
         {"isphoneorder", "是否手机订单", 398, Kind::CodeTable},
         {"preparedby", "制单人", 443, Kind::Format},
         {"remark", "订单备注", 782, Kind::PickList}},
        {{"compute_1", "sum(qty)", "qty", kWhole}, {"amount_sum", "sum(amount)", "amount", kMoney}},
        "paytime D",
        {{QString(), QStringLiteral("0")}, {QStringLiteral("是"), QStringLiteral("1")}},
    });
}

// Sorted by dealtime descending; ispay shows 否 for 0 and 是 for 1, and qty and its sum keep two
// decimals, unlike the sale list.
dw::DataWindowDefinition makePurchase() {
    // The display range appends its conditions after "WHERE 1=1".
    return build({
        "d_purchase",
        "SELECT Purchase.ID, Purchase.DealTime, Purchase.PName, Purchase.Qty, Purchase.Price, "
        "Purchase.Amount, Purchase.IsPay, Purchase.Supplier, Purchase.PreparedBy, Purchase.Remark "
        "FROM Purchase WHERE 1=1",
        {{"id", ColumnType::Long, 0, "Purchase.ID"},
         {"dealtime", ColumnType::DateTime, 0, "Purchase.DealTime"},
         {"pname", ColumnType::Long, 0, "Purchase.PName"},
         {"qty", ColumnType::Real, 0, "Purchase.Qty"},
         {"price", ColumnType::Real, 0, "Purchase.Price"},
         {"amount", ColumnType::Real, 0, "Purchase.Amount"},
         {"ispay", ColumnType::Char, 1, "Purchase.IsPay"},
         {"supplier", ColumnType::Char, 50, "Purchase.Supplier"},
         {"preparedby", ColumnType::Char, 50, "Purchase.PreparedBy"},
         {"remark", ColumnType::Char, 255, "Purchase.Remark"}},
        215,
        {{"pname", "商品名称", 1806, Kind::PickList},
         {"dealtime", "进货时间", 681, Kind::Format, kTime},
         {"qty", "数量", 402, Kind::Format, kMoney},
         {"price", "单价", 384, Kind::Format, kMoney},
         {"amount", "金额", 370, Kind::Format, kMoney},
         {"ispay", "是否付款", 265, Kind::CodeTable},
         {"supplier", "供应商", 553, Kind::PickList},
         {"preparedby", "制单人", 443, Kind::Format},
         {"remark", "备注", 782, Kind::PickList}},
        {{"compute_1", "sum(qty)", "qty", kMoney}, {"amount_sum", "sum(amount)", "amount", kMoney}},
        "dealtime D",
        {{QStringLiteral("否"), QStringLiteral("0")}, {QStringLiteral("是"), QStringLiteral("1")}},
    });
}

// The sold quantity per product, 0 for a product never sold. Purchase and sale
// amounts divide as real numbers; a division by a zero sum gives null.
dw::DataWindowDefinition makeStock() {
    // Purchases are grouped by product and joined to S1, the per-product sale sums; S1.Qty is in
    // the GROUP BY because it has one value per product. A product bought in quantity 10 for 50 in
    // all, of which 4 were sold, gives Pqty 10, Sqty 4, Stock 6 and Amount 50 / 10 * 6 = 30.
    // AlarmQty is 0 in every row read, so no row is red until a threshold is written into it.
    return build({
        "d_stock",
        "SELECT P.PName AS PName, sum(P.Qty) AS Pqty, coalesce(S1.Qty, 0) AS Sqty, "
        "sum(P.Qty) - coalesce(S1.Qty, 0) AS Stock, "
        "CAST(sum(P.Amount) AS REAL) / sum(P.Qty) * (sum(P.Qty) - coalesce(S1.Qty, 0)) AS Amount, "
        "0 AS AlarmQty "
        "FROM Purchase P LEFT JOIN "
        "(SELECT S.PName, sum(S.Qty) AS Qty FROM Sale S GROUP BY S.PName) S1 "
        "ON P.PName = S1.PName "
        "GROUP BY P.PName, S1.Qty",
        {{"pname", ColumnType::Char, 10, "PName"},
         {"pqty", ColumnType::Number, 0, "Pqty"},
         {"sqty", ColumnType::Number, 0, "Sqty"},
         {"stock", ColumnType::Number, 0, "Stock"},
         {"amount", ColumnType::Number, 0, "Amount"},
         {"alarmqty", ColumnType::Long, 0, "AlarmQty"}},
        215,
        {{"pname", "商品名称", 1806, Kind::PickList},
         {"pqty", "进货数量", 594, Kind::Format, kMoney},
         {"sqty", "销售数量", 594, Kind::Format, kMoney},
         {"stock", "库存余量", 594, Kind::Format, kMoney},
         {"amount", "库存金额(元)", 594, Kind::Format, kMoney}},
        {{"compute_1", "sum( pqty )", "pqty", kMoney},
         {"compute_2", "sum( sqty )", "sqty", kMoney},
         {"compute_3", "sum( stock )", "stock", kMoney},
         {"amount_sum", "sum( amount )", "amount", kMoney}},
        "pname A",
        {},
        "if( stock < AlarmQty, RGB(255,0,0), RGB(0,0,0) )",
    });
}

// For each product, Pprice is the average purchase price and Pamount the cost of what was sold at
// that price. Sprice and Samount are the sales figures, and SProfit is revenue minus cost. Bought
// 10 for 50 and sold 4 for 32 gives Pprice 5, Pamount 20, Sprice 8, Samount 32 and SProfit 12. A
// product never sold shows 0 in all of these but Pprice. The empty sort leaves rows in the order
// read.
dw::DataWindowDefinition makeAnalyse() {
    return build({
        "d_analyse",
        "SELECT P.PName AS PName, coalesce(S1.Qty, 0) AS Sqty, "
        "CAST(sum(P.Amount) AS REAL) / sum(P.Qty) AS Pprice, "
        "CAST(sum(P.Amount) AS REAL) / sum(P.Qty) * coalesce(S1.Qty, 0) AS Pamount, "
        "coalesce(CAST(S1.Amount AS REAL) / S1.Qty, 0) AS Sprice, "
        "coalesce(S1.Amount, 0) AS Samount, "
        "coalesce(S1.Amount, 0) - CAST(sum(P.Amount) AS REAL) / sum(P.Qty) * coalesce(S1.Qty, 0) AS SProfit "
        "FROM Purchase P LEFT JOIN "
        "(SELECT S.PName, sum(S.Qty) AS Qty, sum(S.Amount) AS Amount FROM Sale S GROUP BY S.PName) S1 "
        "ON P.PName = S1.PName "
        "GROUP BY P.PName, S1.Qty, S1.Amount",
        {{"pname", ColumnType::Char, 10, "PName"},
         {"sqty", ColumnType::Number, 0, "Sqty"},
         {"pprice", ColumnType::Number, 0, "Pprice"},
         {"pamount", ColumnType::Number, 0, "Pamount"},
         {"sprice", ColumnType::Number, 0, "Sprice"},
         {"samount", ColumnType::Number, 0, "Samount"},
         {"sprofit", ColumnType::Number, 0, "SProfit"}},
        215,
        {{"pname", "商品名称", 1806, Kind::PickList},
         {"sqty", "销售数量", 594, Kind::Format, kMoney},
         {"pprice", "进货均价", 594, Kind::Format, kMoney},
         {"pamount", "进货金额", 594, Kind::Format, kMoney},
         {"sprice", "销售均价", 594, Kind::Format, kMoney},
         {"samount", "销售金额", 594, Kind::Format, kMoney},
         {"sprofit", "利润", 594, Kind::Format, kMoney}},
        {{"compute_1", "sum( sqty )", "sqty", kMoney},
         {"compute_2", "sum(pamount)", "pamount", kMoney},
         {"compute_3", "sum(samount)", "samount", kMoney},
         {"sprofit_sum", "sum( sprofit )", "sprofit", kMoney}},
        "",
    });
}

// No totals, so no summary band; the row number is 210 wide rather than 215, and rows are sorted
// by id ascending.
dw::DataWindowDefinition makeClient() {
    return build({
        "d_client",
        "SELECT Client.ID, Client.ClientClass, Client.Username, Client.Alipay, Client.Consignee, "
        "Client.Address, Client.Tel, Client.Phone, Client.ClientRemark, Client.QQ, Client.Email FROM Client",
        {{"id", ColumnType::Long, 0, "Client.ID"},
         {"clientclass", ColumnType::Char, 10, "Client.ClientClass"},
         {"username", ColumnType::Char, 100, "Client.Username"},
         {"alipay", ColumnType::Char, 100, "Client.Alipay"},
         {"consignee", ColumnType::Char, 50, "Client.Consignee"},
         {"address", ColumnType::Char, 255, "Client.Address"},
         {"tel", ColumnType::Char, 20, "Client.Tel"},
         {"phone", ColumnType::Char, 20, "Client.Phone"},
         {"clientremark", ColumnType::Char, 255, "Client.ClientRemark"},
         {"qq", ColumnType::Char, 30, "Client.QQ"},
         {"email", ColumnType::Char, 50, "Client.Email"}},
        210,
        {{"username", "买家会员名", 754, Kind::PickList},
         {"alipay", "支付宝", 841, Kind::Format},
         {"consignee", "收货人", 375, Kind::PickList},
         {"address", "收货地址", 2194, Kind::Format},
         {"tel", "电话", 681, Kind::Format},
         {"phone", "手机", 530, Kind::Format},
         {"qq", "QQ", 731, Kind::Format},
         {"email", "Email", 882, Kind::Format},
         {"clientremark", "备注", 987, Kind::Format}},
        {},
        "id A",
    });
}

} // namespace

// A function-local static: it is built once, on the first call, even if several threads make that
// call at the same time, and the same object is returned afterwards.
const dw::DataWindowDefinition& d_sale() {
    static const dw::DataWindowDefinition d = makeSale();
    return d;
}

const dw::DataWindowDefinition& d_purchase() {
    static const dw::DataWindowDefinition d = makePurchase();
    return d;
}

const dw::DataWindowDefinition& d_stock() {
    static const dw::DataWindowDefinition d = makeStock();
    return d;
}

const dw::DataWindowDefinition& d_analyse() {
    static const dw::DataWindowDefinition d = makeAnalyse();
    return d;
}

const dw::DataWindowDefinition& d_client() {
    static const dw::DataWindowDefinition d = makeClient();
    return d;
}

// The pick-list definitions go in first, since the lists' pick-list columns name d_dddw_dict.
void registerListDefinitions() {
    records::registerDddwDefinitions();
    dw::DefinitionRegistry& registry = dw::DefinitionRegistry::instance();
    registry.add(d_sale());
    registry.add(d_purchase());
    registry.add(d_stock());
    registry.add(d_analyse());
    registry.add(d_client());
}

} // namespace lists
