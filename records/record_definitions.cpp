/*
 * Builds the dictionary grid and the sale, purchase and client forms, each once, on the first call
 * of its accessor, and registers them by name. Each form builder starts from form(), which gives a
 * free-form object with the `lid` argument and the pale-blue background. It then hands
 * placeFields() a list of columns made by small helpers, each of which adjusts one column: hidden,
 * coded with a pick-list, numeric, display-only, time, or length-limited. placeFields() positions
 * each column and gives it a label. The dictionary grid is built separately, with headings and
 * alternating row colours.
 */
#include "records/record_definitions.h"

#include "platform/dw/columns.h"
#include "records/dddw_definitions.h"

namespace records {

namespace {

using dw::column;
using dw::ColumnType;

// Used for every form's background and for the even rows of the dictionary grid, so the grid's
// second colour matches the forms.
const QString kFormBackground = QStringLiteral("rgb(227,241,252)");

// Used for key and class columns that the select reads but no form shows. In placeFields() these
// carry a null label, so they get no position.
dw::Column hidden(const char* name, ColumnType type, int size, const char* dbName) {
    dw::Column c = column(name, type, size, dbName);
    c.visible = false;
    return c;
}

/// The pick-list of a coded column: the code-table rows of the column's class,
/// showing the name and storing the ID; `typing` lets the user enter a new name.
dw::EditStyle pickList(bool typing) {
    dw::EditStyle e;
    e.kind = dw::EditKind::DropDownDW;
    e.dddwName = QStringLiteral("d_dddw_dict");
    e.dddwDataColumn = QStringLiteral("id");
    e.dddwDisplayColumn = QStringLiteral("dname");
    // The typing flag chooses between picking only, as for the sale's member name, and also typing
    // a new name, which the save turns into a code row.
    e.allowEdit = typing;
    return e;
}

/// One field of a one-record form with its label "<name>_t" to its left.
struct Field {
    dw::Column column;
    const char* label;
    int labelX;
    int x, y, width, tab;
};

/// Lays the fields out: each column at its place, each label 12 units below its
/// field's top, reaching to just before the field.
void placeFields(dw::DataWindowDefinition& d, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        dw::Column c = f.column;
        // A null label marks a column that is only appended. It keeps the position its helper gave
        // it and gets no label text.
        if (f.label) {
            c.x = f.x;
            c.y = f.y;
            c.width = f.width;
            // Every field is 88 units high. Its label is 76 high and starts 12 lower, so it ends
            // on the same line as the field.
            c.height = 88;
            c.tabOrder = f.tab;
            dw::Text t;
            t.name = c.name + QStringLiteral("_t");
            t.band = dw::Band::Detail;
            t.text = QString::fromUtf8(f.label);
            t.x = f.labelX;
            t.y = f.y + 12;
            // Example: a left-hand field at x 421 with its label at 78 gives a label 421 - 9 - 78
            // = 334 wide, leaving a 9-unit gap before the field.
            t.width = f.x - 9 - f.labelX;
            t.height = 76;
            d.texts.append(t);
        }
        // Columns are appended in list order, and every builder lists them in its select's order.
        // The tab values, not this order, decide how the cursor moves.
        d.columns.append(c);
    }
}

dw::DataWindowDefinition form(const char* name) {
    dw::DataWindowDefinition d;
    d.name = QString::fromLatin1(name);
    d.presentation = dw::Presentation::FreeForm;
    // The single argument is the record's ID, which each form's select binds as :lid.
    d.arguments = {{QStringLiteral("lid"), ColumnType::Number}};
    d.rowColorExpr = kFormBackground;
    return d;
}

dw::Column numberColumn(const char* name, const char* dbName, const char* format) {
    dw::Column c = column(name, ColumnType::Real, 0, dbName);
    c.format = QString::fromLatin1(format);
    c.alignment = 1;
    return c;
}

dw::Column coded(const char* name, ColumnType type, int size, const char* dbName, bool typing) {
    dw::Column c = column(name, type, size, dbName);
    c.edit = pickList(typing);
    return c;
}

dw::Column displayOnly(dw::Column c) {
    c.edit.displayOnly = true;
    return c;
}

// Input is masked to a full date and a time to the second, while the shown format is the short
// date with the time.
dw::Column timeColumn(const char* name, const char* dbName) {
    dw::Column c = column(name, ColumnType::DateTime, 0, dbName);
    c.edit.kind = dw::EditKind::EditMask;
    c.edit.mask = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    c.format = QStringLiteral("[shortdate] [time]");
    return c;
}

dw::Column limited(dw::Column c, int limit) {
    c.edit.limit = limit;
    return c;
}

dw::DataWindowDefinition makeDict() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_dict");
    d.select = QStringLiteral("SELECT DictDetail.ID, DictDetail.Class, DictDetail.DCode, DictDetail.DName, "
                              "DictDetail.DZJM, DictDetail.Referred FROM DictDetail "
                              "WHERE DictDetail.Class = :pClass ORDER BY DictDetail.DCode ASC");
    d.arguments = {{QStringLiteral("pClass"), ColumnType::Char}};
    d.updateTable = QStringLiteral("DictDetail");
    // The database fills the key on insert, so a row added in the grid has a null id until the
    // grid is read again; w_dict treats a null id as a row never saved.
    dw::Column id = hidden("id", ColumnType::Long, 0, "DictDetail.ID");
    id.key = true;
    id.identity = true;
    // The class column is hidden but written, so a row added in the grid stores the class that
    // w_dict sets on it.
    dw::Column cls = hidden("class", ColumnType::Char, 20, "DictDetail.Class");
    cls.updatable = true;
    struct Shown {
        const char* name;
        int size;
        const char* dbName;
        const char* heading;
        int x, width, tab, limit;
    };
    // The last column ends 3095 units from the left edge, beyond the control's width.
    const Shown shown[] = {{"dcode", 0, "DictDetail.DCode", "序号", 37, 197, 0, 0},
                           {"dname", 50, "DictDetail.DName", "内容", 234, 1851, 10, 30},
                           {"dzjm", 20, "DictDetail.DZJM", "助记码", 2464, 631, 30, 0},
                           {"referred", 10, "DictDetail.Referred", "简称", 2085, 379, 20, 0}};
    // id and class come first, then the shown columns in the select's order: dcode, dname, dzjm,
    // referred. By x position, referred sits between dname and dzjm on screen.
    d.columns = {id, cls};
    for (const Shown& s : shown) {
        // A size of 0 makes a Long column, so dcode is the only number shown; the others are text
        // of their given size.
        dw::Column c = column(s.name, s.size ? ColumnType::Char : ColumnType::Long, s.size, s.dbName);
        c.label = QString::fromUtf8(s.heading);
        c.x = s.x;
        c.width = s.width;
        c.height = 72;
        // Tab values 10, 20 and 30 follow the screen order dname, referred, dzjm; dcode gets 0.
        c.tabOrder = s.tab;
        // Only the name gets a limit, 30 characters, which is below its 50-character size; the
        // other shown columns get 0.
        c.edit.limit = s.limit;
        c.updatable = true;
        d.columns.append(c);
    }
    d.headerHeight = 88;
    d.detailHeight = 80;
    // The value holds blue in its high byte and red in its low byte, which is why it reads as the
    // colour in the note.
    d.headerColor = 0xC29964; // rgb(100,153,194)
    // Counting rows from 1, odd rows get the deeper blue and even rows get the form background.
    d.rowColorExpr = QStringLiteral("if(mod(getrow(),2) = 1,rgb(201,225,243),rgb(227,241,252))");
    return d;
}

dw::DataWindowDefinition makeSale() {
    dw::DataWindowDefinition d = form("d_sale_m");
    // The member name comes from Client through a left join on the sale's ClientID, so a sale
    // whose client row is missing still reads, with no name.
    d.select = QStringLiteral(
        "SELECT Sale.ID, Sale.OrderNo, Sale.PName, Sale.Qty, Sale.Price, Sale.Amount, Client.Username, "
        "Sale.PreparedBy, Sale.Remark, Sale.PayTime, Sale.Status, Sale.Comments, Sale.ShippingMethod, "
        "Sale.DeliveryNo, Sale.DeliveryCmp FROM Sale LEFT JOIN Client ON Sale.ClientID = Client.ID "
        "WHERE Sale.ID = :lid");
    // The product is held as text, so that a typed name stays in the field until
    // the save turns it into its code; a picked product holds its ID as text.
    constexpr int L = 78, R = 1234, LX = 421, RX = 1605, W = 741, FULL = 1925;
    // Left fields start at x 421 with labels at 78, and right ones at 1605 with labels at 1234.
    // Rows step 152 units down from 60, and the product and the comments span 1925 units. The
    // member name is a Long pick-list without typing, so a sale only picks an existing client.
    placeFields(
        d,
        {
            {hidden("id", ColumnType::Long, 0, "Sale.ID"), nullptr, 0, 0, 0, 0, 0},
            {column("orderno", ColumnType::Char, 30, "Sale.OrderNo"), "订单编号：", L, LX, 212, W, 20},
            {coded("pname", ColumnType::Char, 50, "Sale.PName", true), "商品名称：", L, LX, 60, FULL, 10},
            {numberColumn("qty", "Sale.Qty", "#,##0"), "数量：", L, LX, 364, W, 40},
            {numberColumn("price", "Sale.Price", "#,##0.00"), "单价：", R, RX, 364, W, 50},
            {displayOnly(numberColumn("amount", "Sale.Amount", "#,##0.00")), "支付金额：", R + 5, RX, 516, W,
             70},
            {coded("username", ColumnType::Long, 0, "Client.Username", false), "买家会员名：", R, RX, 212, W,
             30},
            {displayOnly(column("preparedby", ColumnType::Char, 50, "Sale.PreparedBy")), "制单人：", L, LX,
             1124, W, 130},
            {coded("remark", ColumnType::Char, 10, "Sale.Remark", true), "订单备注：", R, RX, 1124, W, 140},
            {timeColumn("paytime", "Sale.PayTime"), "付款时间：", R, RX, 820, W, 110},
            {coded("status", ColumnType::Char, 10, "Sale.Status", true), "订单状态：", L, LX, 820, W, 100},
            {column("comments", ColumnType::Char, 200, "Sale.Comments"), "买家留言：", L, LX, 972, FULL, 120},
            {coded("shippingmethod", ColumnType::Char, 10, "Sale.ShippingMethod", true), "运送方式：", L, LX,
             516, W, 60},
            {column("deliveryno", ColumnType::Char, 20, "Sale.DeliveryNo"), "物流单号：", R, RX, 668, W, 90},
            {coded("deliverycmp", ColumnType::Char, 10, "Sale.DeliveryCmp", true), "物流公司：", L, LX, 668,
             W, 80},
        });
    return d;
}

dw::DataWindowDefinition makePurchase() {
    dw::DataWindowDefinition d = form("d_purchase_m");
    d.select = QStringLiteral("SELECT Purchase.ID, Purchase.DealTime, Purchase.PName, Purchase.Qty, "
                              "Purchase.Price, Purchase.Amount, Purchase.IsPay, Purchase.Supplier, "
                              "Purchase.PreparedBy, Purchase.Remark FROM Purchase WHERE Purchase.ID = :lid");
    constexpr int L = 78, R = 1248, LX = 430, RX = 1595, W = 741;
    dw::Column ispay = column("ispay", ColumnType::Char, 1, "Purchase.IsPay");
    // A fixed list edits this one-character column, pairing 否 with "0" and 是 with "1".
    ispay.edit.kind = dw::EditKind::DropDownList;
    ispay.edit.codeTable = {{QStringLiteral("否"), QStringLiteral("0")},
                            {QStringLiteral("是"), QStringLiteral("1")}};
    dw::Column preparedby = displayOnly(column("preparedby", ColumnType::Char, 10, "Purchase.PreparedBy"));
    // The preparer is shown only, on a greyer background than the fields the user fills in.
    preparedby.backgroundColorExpr = QStringLiteral("rgb(205,203,188)");
    // The preparer's field starts at 425, not 430, so its label is 425 - 9 - 78 = 338 wide,
    // against 343 for the other left-hand labels.
    placeFields(
        d,
        {
            {hidden("id", ColumnType::Long, 0, "Purchase.ID"), nullptr, 0, 0, 0, 0, 0},
            {timeColumn("dealtime", "Purchase.DealTime"), "进货时间：", L, LX, 220, W, 10},
            {coded("pname", ColumnType::Char, 10, "Purchase.PName", true), "商品名称：", L, LX, 72, 1906, 20},
            {numberColumn("qty", "Purchase.Qty", "#,##0"), "数量：", L, LX, 368, W, 30},
            {numberColumn("price", "Purchase.Price", "#,##0.00"), "单价：", R, RX, 368, W, 40},
            {numberColumn("amount", "Purchase.Amount", "#,##0.00"), "金额：", L, LX, 516, W, 50},
            {ispay, "是否付款：", R, RX, 516, W, 60},
            {coded("supplier", ColumnType::Char, 10, "Purchase.Supplier", true), "供应商：", R, RX, 220, W,
             70},
            {preparedby, "制单人：", L, 425, 668, W, 80},
            {coded("remark", ColumnType::Char, 255, "Purchase.Remark", true), "备注：", R, RX, 668, W, 90},
        });
    return d;
}

dw::DataWindowDefinition makeClient() {
    dw::DataWindowDefinition d = form("d_client_m");
    d.select =
        QStringLiteral("SELECT Client.ID, Client.ClientClass, Client.Username, Client.Alipay, "
                       "Client.Consignee, Client.Address, Client.Tel, Client.Phone, Client.ClientRemark, "
                       "Client.QQ, Client.Email FROM Client WHERE Client.ID = :lid");
    constexpr int L = 78, R = 1243, LX = 430, RX = 1605, W = 741, FULL = 1925;
    // The member name's label starts at 60 instead of 78, so it is 430 - 9 - 60 = 361 wide. Each
    // free-text column is capped at its own size, except QQ and Email, which do not pass through
    // limited().
    placeFields(
        d,
        {
            {hidden("id", ColumnType::Long, 0, "Client.ID"), nullptr, 0, 0, 0, 0, 0},
            {hidden("clientclass", ColumnType::Char, 10, "Client.ClientClass"), nullptr, 0, 0, 0, 0, 0},
            {coded("username", ColumnType::Char, 100, "Client.Username", true), "买家会员名：", 60, LX, 72, W,
             10},
            {limited(column("alipay", ColumnType::Char, 100, "Client.Alipay"), 100), "支付宝：", L, LX, 680,
             FULL, 70},
            {coded("consignee", ColumnType::Char, 50, "Client.Consignee", true), "收货人：", L, LX, 224, W,
             20},
            {limited(column("address", ColumnType::Char, 255, "Client.Address"), 255), "收货地址：", L, LX,
             376, FULL, 40},
            {limited(column("tel", ColumnType::Char, 20, "Client.Tel"), 20), "电话：", L, LX, 528, W, 50},
            {limited(column("phone", ColumnType::Char, 20, "Client.Phone"), 20), "手机：", R, RX, 528, W, 60},
            {limited(column("clientremark", ColumnType::Char, 255, "Client.ClientRemark"), 255), "备注：", L,
             LX, 984, FULL, 90},
            {column("qq", ColumnType::Char, 30, "Client.QQ"), "QQ：", R, RX, 224, W, 30},
            {column("email", ColumnType::Char, 50, "Client.Email"), "Email：", L, LX, 832, FULL, 80},
        });
    return d;
}

} // namespace

// The function-local static builds the object on the first call only, and the returned reference
// stays valid for the rest of the program.
const dw::DataWindowDefinition& d_dict() {
    static const dw::DataWindowDefinition d = makeDict();
    return d;
}

const dw::DataWindowDefinition& d_sale_m() {
    static const dw::DataWindowDefinition d = makeSale();
    return d;
}

const dw::DataWindowDefinition& d_purchase_m() {
    static const dw::DataWindowDefinition d = makePurchase();
    return d;
}

const dw::DataWindowDefinition& d_client_m() {
    static const dw::DataWindowDefinition d = makeClient();
    return d;
}

// The shared pick-lists go in first, then the four objects; because of the statics above, every
// call adds the same instances.
void registerRecordDefinitions() {
    registerDddwDefinitions();
    dw::DefinitionRegistry& registry = dw::DefinitionRegistry::instance();
    registry.add(d_dict());
    registry.add(d_sale_m());
    registry.add(d_purchase_m());
    registry.add(d_client_m());
}

} // namespace records
