/*
 * Builds the layouts of five free-form query forms in code and adds them to the definition
 * registry. Each form is written as Field rows and Caption texts. column() turns a field's Edit
 * kind into a column type, size and edit style, and form() collects the columns and texts into one
 * definition. The make functions place rows with rowY and derive range columns and separators from
 * a few x positions. Each public accessor builds its form once into a function-local static, and
 * registerQueryDefinitions calls records::registerDddwDefinitions before adding all five.
 */
#include "queries/query_definitions.h"

#include "records/dddw_definitions.h"

#include <initializer_list>

namespace queries {

namespace {

using dw::ColumnType;

// Colour expressions are kept as strings: the form background uses the rgb() form, the column
// colours plain numbers.
const QString kFormBackground = QStringLiteral("rgb(227,241,252)");
const QString kWhite = QStringLiteral("16777215");
const QString kButtonFace = QStringLiteral("67108864");
const QString kTransparent = QStringLiteral("553648127");
constexpr int kFieldHeight = 88;

/// How a condition field takes its value.
enum class Edit {
    Bound,     ///< decimal(2) range bound, right-aligned
    Date,      ///< date with the mask "yyyy-mm-dd", locked until the period is switched on
    Switch,    ///< check box "1" / "0" without text
    Pick,      ///< code-table rows of its class and of class All
    PickTyped, ///< the same, and typed text is kept
    PickClass, ///< code-table rows of its class only
    Operator,  ///< the operators, showing and storing the name
    PayFlag,   ///< "全部" / "是" / "否", storing "" / "1" / "0"
    Text,      ///< free text
};

/// One field, in the form's column order.
struct Field {
    const char* name;
    Edit edit;
    int size; ///< char(n) width
    // x, y and width place the field; tab is its tab order, which need not follow the column
    // order.
    int x, y, width, tab;
};

/// A text on the form: a row's caption or a range's separator.
struct Caption {
    const char* name;
    const char* text;
    int x, y, width;
    // The forms use 0, 1 and 2: 0 for the purchase and sale row captions, 1 for the other row
    // captions, 2 for every range separator.
    int alignment = 0;
};

// A drop-down over the definition named by `object`: it shows `display`, stores `data`, and
// `typing` sets allowEdit.
dw::EditStyle pickList(const char* object, const char* display, const char* data, bool typing) {
    dw::EditStyle e;
    e.kind = dw::EditKind::DropDownDW;
    e.dddwName = QString::fromLatin1(object);
    e.dddwDisplayColumn = QString::fromLatin1(display);
    e.dddwDataColumn = QString::fromLatin1(data);
    e.allowEdit = typing;
    return e;
}

// Every field starts as a white char(size) column with the general format and the shared height of
// 88; the switch then changes only what its edit kind needs.
dw::Column column(const Field& f) {
    dw::Column c;
    c.name = QString::fromLatin1(f.name);
    c.x = f.x;
    c.y = f.y;
    c.width = f.width;
    c.height = kFieldHeight;
    c.tabOrder = f.tab;
    c.format = QStringLiteral("[general]");
    c.backgroundColorExpr = kWhite;
    c.type = ColumnType::Char;
    c.size = f.size;
    switch (f.edit) {
    case Edit::Bound:
        c.type = ColumnType::Decimal;
        // A bound is always decimal with size 2 and right-aligned, whatever size the field gives;
        // the forms pass 0.
        c.size = 2;
        c.alignment = 1;
        break;
    case Edit::Date:
        c.type = ColumnType::Date;
        // A date column has size 0, and its display format matches its edit mask.
        c.size = 0;
        c.edit.kind = dw::EditKind::EditMask;
        c.edit.mask = QStringLiteral("yyyy-mm-dd");
        c.format = QStringLiteral("yyyy-mm-dd");
        c.backgroundColorExpr = kButtonFace;
        // Locked, as after the period switch is cleared: the dates count only
        // while the switch is on, and switching it on frees them.
        c.protect = QStringLiteral("1");
        break;
    case Edit::Switch:
        c.edit.kind = dw::EditKind::CheckBox;
        c.edit.checkOn = QStringLiteral("1");
        c.edit.checkOff = QStringLiteral("0");
        c.backgroundColorExpr = kTransparent;
        break;
    case Edit::Pick:
        c.edit = pickList("d_dddw_dict_all", "dname", "id", false);
        break;
    case Edit::PickTyped:
        c.edit = pickList("d_dddw_dict_all", "dname", "id", true);
        break;
    case Edit::PickClass:
        c.edit = pickList("d_dddw_dict", "dname", "id", false);
        break;
    case Edit::Operator:
        // Display and data are both opname, so the name itself is stored, up to the field's
        // char(50) on the purchase and sale forms.
        c.edit = pickList("d_dddw_operator", "opname", "opname", false);
        break;
    case Edit::PayFlag:
        c.edit.kind = dw::EditKind::DropDownList;
        // Choosing 全部 stores an empty string rather than a code.
        c.edit.codeTable = {{QStringLiteral("全部"), QString()},
                            {QStringLiteral("是"), QStringLiteral("1")},
                            {QStringLiteral("否"), QStringLiteral("0")}};
        break;
    case Edit::Text:
        // Only free text gets an input limit, equal to its char width, for example 255 for the
        // client address.
        c.edit.limit = f.size;
        break;
    }
    return c;
}

// Columns are appended in the order of `fields`, so that list fixes the column order, while tab
// order comes from each field's own tab value. Every form is free-form, with no header band and
// one detail band `height` tall.
dw::DataWindowDefinition form(const char* name, int height, std::initializer_list<Field> fields,
                              std::initializer_list<Caption> captions) {
    dw::DataWindowDefinition d;
    d.name = QString::fromLatin1(name);
    d.presentation = dw::Presentation::FreeForm;
    d.rowColorExpr = kFormBackground;
    d.headerHeight = 0;
    d.detailHeight = height;
    for (const Field& f : fields)
        d.columns.append(column(f));
    for (const Caption& c : captions) {
        dw::Text t;
        t.name = QString::fromLatin1(c.name);
        t.band = dw::Band::Detail;
        t.text = QString::fromUtf8(c.text);
        t.x = c.x;
        // Captions are 76 tall and start 8 below the row's y, so they end 4 above the bottom of
        // the 88-tall field beside them.
        t.y = c.y + 8;
        t.width = c.width;
        t.height = 76;
        t.alignment = c.alignment;
        d.texts.append(t);
    }
    return d;
}

// ---- purchases and sales --------------------------------------------------------------------------

constexpr int kRowStep = 150;
// Row 1 is at `top` and each later row `step` further down: rowY(3) = 36 + 2 * 150 = 336.
constexpr int rowY(int row, int top = 36, int step = kRowStep) {
    return top + (row - 1) * step;
}

dw::DataWindowDefinition makePurchaseOrSale(bool sale) {
    constexpr int start = 416, width = 741;
    // The second range column starts at 1399 on the sale form and 1408 on the purchase form; the
    // other widths follow from it.
    const int end = sale ? 1399 : 1408;
    // For a purchase, wide = 1408 + 741 - 416 = 1733, spanning from the first column's left edge
    // to the second's right edge; for a sale it is 1724.
    const int wide = end + width - start;
    const int gap = start + width;
    // The separator fills the space between the columns: gap = 416 + 741 = 1157, and gapWidth is
    // 1408 - 1157 = 251 for a purchase and 242 for a sale. The first date field starts 5 further
    // right and is 5 narrower, so it too ends at 1157.
    const int gapWidth = end - gap;
    // The captions start a little left of the other forms' so that the longest
    // ("买家会员名：") fits before the fields.
    constexpr int cap = 40, capWidth = 367;
    auto y = [](int row) { return rowY(row); };
    // Rows 6 and 7 keep the same place and tab order on both forms but hold different fields:
    // order status and buyer for a sale, pay flag and supplier for a purchase.
    const Field sixth = sale ? Field{"f_status", Edit::Pick, 10, start, y(6), width, 190}
                             : Field{"f_ispay", Edit::PayFlag, 10, start, y(6), width, 190};
    const Field seventh = sale ? Field{"f_username", Edit::Pick, 10, start, y(7), width, 200}
                               : Field{"f_supplier", Edit::Pick, 10, start, y(7), width, 200};
    // The product name is second in column order but last in tab order (230), after the remark
    // (220). The period switch sits 27 right of the second date, at 1408 + 741 + 27 = 2176 on the
    // purchase form.
    return form(
        sale ? "d_sale_q" : "d_purchase_q", 1388,
        {
            {"f_date1", Edit::Date, 0, 421, y(1), width - 5, 100},
            {"f_date2", Edit::Date, 0, end, y(1), width, 110},
            {"f_checkdate", Edit::Switch, 10, end + width + 27, y(1), 82, 120},
            {"f_pname", Edit::Pick, 10, start, y(2), wide, 230},
            {"f_qty1", Edit::Bound, 0, start, y(3), width, 130},
            {"f_qty2", Edit::Bound, 0, end, y(3), width, 140},
            {"f_price1", Edit::Bound, 0, start, y(4), width, 150},
            {"f_price2", Edit::Bound, 0, end, y(4), width, 160},
            {"f_amount1", Edit::Bound, 0, start, y(5), width, 170},
            {"f_amount2", Edit::Bound, 0, end, y(5), width, 180},
            sixth,
            seventh,
            // The whole operator name stays in the field.
            {"f_preparedby", Edit::Operator, 50, start, y(8), width, 210},
            {"f_remark", Edit::Pick, 10, start, y(9), width, 220},
        },
        {
            {"f_date1_t", sale ? "卖出时间：" : "进货时间：", cap, y(1), capWidth},
            {"f_date2_t", "—", gap, y(1), gapWidth, 2},
            {"f_pname_t", "商品名称：", cap, y(2), capWidth},
            {"f_qty1_t", "数量：", cap, y(3), capWidth},
            {"f_qty2_t", "—", gap, y(3), gapWidth, 2},
            {"f_price1_t", "单价：", cap, y(4), capWidth},
            {"f_price2_t", "—", gap, y(4), gapWidth, 2},
            {"f_amount1_t", "金额：", cap, y(5), capWidth},
            {"f_amount2_t", "—", gap, y(5), gapWidth, 2},
            {sale ? "f_status_t" : "f_ispay_t", sale ? "订单状态：" : "是否付款：", cap, y(6), capWidth},
            {sale ? "f_username_t" : "f_supplier_t", sale ? "买家会员名：" : "供应商：", cap, y(7), capWidth},
            {"f_preparedby_t", "制单人：", cap, y(8), capWidth},
            {"f_remark_t", "备注：", cap, y(9), capWidth},
        });
}

// ---- stock and profit -----------------------------------------------------------------------------

dw::DataWindowDefinition makeStock() {
    // start + width = 1162 is where each 至 begins, so gapWidth = 1595 - 1162 = 433; the product
    // field spans 1595 + 741 - 421 = 1915.
    constexpr int start = 421, end = 1595, width = 741, cap = 78, capWidth = 343;
    constexpr int gap = start + width, gapWidth = end - gap;
    // Rows start at 40 here, 150 apart, so the fifth row is at 640 in an 800-tall form.
    auto y = [](int row) { return rowY(row, 40); };
    return form("d_stock_q", 800,
                {
                    {"f_pname", Edit::Pick, 10, start, y(1), end + width - start, 10},
                    {"pqty1", Edit::Bound, 0, start, y(2), width, 20},
                    {"pqty2", Edit::Bound, 0, end, y(2), width, 30},
                    {"sqty1", Edit::Bound, 0, start, y(3), width, 40},
                    {"sqty2", Edit::Bound, 0, end, y(3), width, 50},
                    {"stock1", Edit::Bound, 0, start, y(4), width, 60},
                    {"stock2", Edit::Bound, 0, end, y(4), width, 70},
                    {"amount1", Edit::Bound, 0, start, y(5), width, 80},
                    {"amount2", Edit::Bound, 0, end, y(5), width, 90},
                },
                {
                    {"f_pname_t", "商品名称：", cap, y(1), capWidth, 1},
                    {"pqty1_t", "进货数量：", cap, y(2), capWidth, 1},
                    {"pqty2_t", "至", gap, y(2), gapWidth, 2},
                    {"sqty1_t", "销售数量：", cap, y(3), capWidth, 1},
                    {"sqty2_t", "至", gap, y(3), gapWidth, 2},
                    {"stock1_t", "库存余量：", cap, y(4), capWidth, 1},
                    {"stock2_t", "至", gap, y(4), gapWidth, 2},
                    {"amount1_t", "库存金额：", cap, y(5), capWidth, 1},
                    {"amount2_t", "至", gap, y(5), gapWidth, 2},
                });
}

// The average purchase price comes before the sold quantity in the column list
// and the tab order, while the sold quantity's row is drawn above it.
dw::DataWindowDefinition makeAnalyse() {
    // Here gap = 421 + 741 = 1162 and gapWidth = 1600 - 1162 = 438, though most first-bound fields
    // start at 416.
    constexpr int end = 1600, width = 741, cap = 78, capWidth = 343;
    constexpr int gap = 421 + width, gapWidth = end - gap;
    // Rows are 160 apart from 40, so the seventh is at 40 + 6 * 160 = 1000 in a 1340-tall form.
    auto y = [](int row) { return rowY(row, 40, 160); };
    return form("d_analyse_q", 1340,
                {
                    {"f_pname", Edit::PickClass, 10, 421, y(1), end + width - 421, 10},
                    {"pprice1", Edit::Bound, 0, 416, y(3), width, 20},
                    {"pprice2", Edit::Bound, 0, end, y(3), width, 30},
                    {"sqty1", Edit::Bound, 0, 421, y(2), width, 40},
                    {"sqty2", Edit::Bound, 0, end, y(2), width, 50},
                    {"pamount1", Edit::Bound, 0, 416, y(4), width, 60},
                    {"pamount2", Edit::Bound, 0, end, y(4), width, 70},
                    {"sprice1", Edit::Bound, 0, 416, y(5), width, 80},
                    {"sprice2", Edit::Bound, 0, end, y(5), width, 90},
                    {"samount1", Edit::Bound, 0, 416, y(6), width, 100},
                    {"samount2", Edit::Bound, 0, end, y(6), width, 110},
                    {"sprofit1", Edit::Bound, 0, 416, y(7), width, 120},
                    {"sprofit2", Edit::Bound, 0, end, y(7), width, 130},
                },
                {
                    {"f_pname_t", "商品名称：", cap, y(1), capWidth, 1},
                    {"sqty1_t", "销售数量：", cap, y(2), capWidth, 1},
                    {"sqty2_t", "至", gap, y(2), gapWidth, 2},
                    {"pprice1_t", "进货均价：", cap, y(3), capWidth - 5, 1},
                    {"pprice2_t", "至", gap, y(3), gapWidth, 2},
                    {"pamount1_t", "进货金额：", cap, y(4), capWidth - 5, 1},
                    {"pamount2_t", "至", gap, y(4), gapWidth, 2},
                    {"sprice1_t", "销售均价：", cap, y(5), capWidth - 5, 1},
                    {"sprice2_t", "至", gap, y(5), gapWidth, 2},
                    {"samount1_t", "销售金额：", cap, y(6), capWidth - 5, 1},
                    {"samount2_t", "至", gap, y(6), gapWidth, 2},
                    {"sprofit1_t", "利润：", cap, y(7), capWidth - 5, 1},
                    {"sprofit2_t", "至", gap, y(7), gapWidth, 2},
                });
}

// ---- clients --------------------------------------------------------------------------------------

dw::DataWindowDefinition makeClient() {
    // With no ranges, the client form has a left column at 430 and a right one near 1600. The
    // mobile field starts at 1609 and is 9 narrower, so it ends at 2341 like the QQ field. The
    // wide fields of 1925 span both columns.
    constexpr int left = 430, width = 741, wide = 1925, cap = 60, capWidth = 361;
    // Rows are 170 apart from 40, so the seventh is at 1060.
    auto y = [](int row) { return rowY(row, 40, 170); };
    // The two buyer fields keep typed text; the others are free text limited to their char width.
    return form("d_client_q", 1268,
                {
                    {"f_username", Edit::PickTyped, 100, left, y(1), width, 10},
                    {"f_consignee", Edit::PickTyped, 100, left, y(2), width, 20},
                    {"f_qq", Edit::Text, 30, 1600, y(2), width, 30},
                    {"f_address", Edit::Text, 255, left, y(3), wide, 40},
                    {"f_tel", Edit::Text, 20, left, y(4), width, 50},
                    {"f_phone", Edit::Text, 20, 1609, y(4), width - 9, 60},
                    {"f_alipay", Edit::Text, 100, left, y(5), wide, 70},
                    {"f_email", Edit::Text, 50, left, y(6), wide, 80},
                    {"f_clientremark", Edit::Text, 255, left, y(7), wide, 90},
                },
                {
                    {"f_username_t", "买家会员名：", cap, y(1), capWidth, 1},
                    {"f_consignee_t", "收货人：", cap, y(2), capWidth, 1},
                    {"f_qq_t", "QQ：", 1250, y(2), 341, 1},
                    {"f_address_t", "收货地址：", cap, y(3), capWidth, 1},
                    {"f_tel_t", "电话：", cap, y(4), capWidth, 1},
                    {"f_phone_t", "手机：", 1250, y(4), 350, 1},
                    {"f_alipay_t", "支付宝：", cap, y(5), capWidth, 1},
                    {"f_email_t", "Email：", cap, y(6), capWidth, 1},
                    {"f_clientremark_t", "备注：", cap, y(7), capWidth, 1},
                });
}

} // namespace

const dw::DataWindowDefinition& d_purchase_q() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid; C++ makes that first build thread-safe.
    static const dw::DataWindowDefinition d = makePurchaseOrSale(false);
    return d;
}

const dw::DataWindowDefinition& d_sale_q() {
    static const dw::DataWindowDefinition d = makePurchaseOrSale(true);
    return d;
}

const dw::DataWindowDefinition& d_stock_q() {
    static const dw::DataWindowDefinition d = makeStock();
    return d;
}

const dw::DataWindowDefinition& d_analyse_q() {
    static const dw::DataWindowDefinition d = makeAnalyse();
    return d;
}

const dw::DataWindowDefinition& d_client_q() {
    static const dw::DataWindowDefinition d = makeClient();
    return d;
}

void registerQueryDefinitions() {
    records::registerDddwDefinitions();
    // The five forms are added in a fixed order; any form whose accessor has not run yet is built
    // here.
    dw::DefinitionRegistry& registry = dw::DefinitionRegistry::instance();
    registry.add(d_purchase_q());
    registry.add(d_sale_q());
    registry.add(d_stock_q());
    registry.add(d_analyse_q());
    registry.add(d_client_q());
}

} // namespace queries
