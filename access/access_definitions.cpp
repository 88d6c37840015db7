/*
 * Builds the four DataWindow definitions used by the login and operator windows. Each is built
 * once, on first request, and then kept in a function-local static. The anonymous helpers compose
 * them: `list` sets the shared read-only grid look, `hidden` and `shown` adjust a column that
 * `dw::column` builds on the common line `kLine`, and `rowNumber` adds a detail-band row counter.
 * The public accessors return const references, so every caller shares one definition object.
 */
#include "access/access_definitions.h"

#include "platform/dw/columns.h"

namespace accessctl {

namespace {

// The list colours of the operator window: a blue header, rows alternating
// between two light blues (odd rows the darker one).
const QString kRowColor = QStringLiteral("if(mod(getrow(),2) <> 1,rgb(227,241,252),rgb(201,225,243))");
constexpr std::uint32_t kHeaderBlue = 0x00C29964; // rgb(100,153,194) as 0x00BBGGRR

// Every column of the operator window's objects stands 8 units down a line
// 64 high; a shown one gets its x and width with its label.
constexpr QRect kLine(0, 8, 0, 64);

// Returns a copy with only `visible` turned off; position and width stay as `dw::column` set them
// from kLine.
dw::Column hidden(dw::Column c) {
    c.visible = false;
    return c;
}

// Sets label, x, width and alignment on a copy; alignment defaults to 0, while the row-number, 编号
// and 选择 columns here pass 2.
dw::Column shown(dw::Column c, const QString& label, int x, int width, int alignment = 0) {
    c.label = label;
    c.x = x;
    c.width = width;
    c.alignment = alignment;
    return c;
}

// Shared start for the two list grids `d_operator` and `d_func`. In the row-colour expression,
// mod(getrow(),2) <> 1 holds for rows 2, 4, 6, which take the first, lighter rgb; rows 1, 3, 5
// take the second.
dw::DataWindowDefinition list(const char* name) {
    dw::DataWindowDefinition d;
    d.name = QString::fromLatin1(name);
    d.presentation = dw::Presentation::Grid;
    d.headerColor = kHeaderBlue;
    d.rowColorExpr = kRowColor;
    d.readOnly = true;
    d.fontFace = QStringLiteral("微软雅黑");
    d.fontPoints = 10;
    d.headerHeight = 76;
    d.detailHeight = 80;
    return d;
}

// Detail-band computed field showing each row's own number through getrow(). Its x of 5 and the
// width passed in line up with the header text that makeOperator places over it.
dw::Computed rowNumber(int width) {
    dw::Computed c;
    c.name = QStringLiteral("compute_1");
    c.band = dw::Band::Detail;
    c.expression = QStringLiteral("getrow()");
    c.type = dw::ColumnType::Long;
    c.x = 5;
    c.width = width;
    c.height = 64;
    c.alignment = 2;
    return c;
}

// Built without `list`: it is free-form, not a grid. Its detail band of 576 matches the 576-unit
// height that w_login gives the banner control.
dw::DataWindowDefinition makeLogin() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_login");
    d.presentation = dw::Presentation::FreeForm;
    d.readOnly = true;
    d.detailHeight = 576;
    // The two char(10) columns have no database source and are hidden. They give the external
    // object a row shape, so the banner can hold the row that the login window inserts.
    d.columns = {hidden(dw::column("f_login", dw::ColumnType::Char, 10, "", kLine)),
                 hidden(dw::column("f_pass", dw::ColumnType::Char, 10, "", kLine))};
    dw::Text caption;
    caption.name = QStringLiteral("t_caption");
    caption.band = dw::Band::Detail;
    caption.text = QStringLiteral("小店进销存 · 网店订单 · 日常记账");
    caption.x = 1010;
    caption.y = 484;
    caption.width = 1200;
    caption.height = 72;
    caption.alignment = 1;
    // LoginBanner's textColor evaluates this expression against row 1; an empty or non-numeric
    // result falls back to white there as well.
    caption.colorExpr = QStringLiteral("rgb(255,255,255)");
    d.texts = {caption};
    return d;
}

dw::DataWindowDefinition makeOperator() {
    dw::DataWindowDefinition d = list("d_operator");
    d.select = QStringLiteral("SELECT Operators.ID, Operators.OpName, Operators.AutoLogin FROM Operators "
                              "WHERE Operators.Flag = '0'");
    // The width of 160 matches the header text below. The colour expression is cleared so the
    // counter carries no colour rule of its own.
    d.computes = {rowNumber(160)};
    d.computes[0].colorExpr.clear();
    d.texts = {
        {QStringLiteral("compute_1_t"), dw::Band::Header, QStringLiteral("序号"), 5, 8, 160, 64, 2, {}}};
    d.columns = {hidden(dw::column("id", dw::ColumnType::Long, 0, "Operators.ID", kLine)),
                 shown(dw::column("opname", dw::ColumnType::Char, 50, "Operators.OpName", kLine),
                       QStringLiteral("操作员"), 170, 500),
                 hidden(dw::column("autologin", dw::ColumnType::Long, 0, "Operators.AutoLogin", kLine))};
    // Marks `id` as the key column; w_operator reads `id` to know which operator a row stands for.
    d.columns[0].key = true;
    return d;
}

dw::DataWindowDefinition makeFunc() {
    dw::DataWindowDefinition d = list("d_func");
    // f_sel is not a table column: the query yields 0 for every function, and w_operator sets the
    // real ticks per operator after retrieving.
    d.select = QStringLiteral("SELECT Func.FuncID, Func.FuncName, 0 AS f_sel FROM Func ORDER BY Func.FuncID");
    dw::Column sel =
        shown(dw::column("f_sel", dw::ColumnType::Long, 0, "", kLine), QStringLiteral("选择"), 960, 260, 2);
    // The check box stores 1 when ticked and 0 when not, the values that the sum in f_all adds up.
    sel.edit.kind = dw::EditKind::CheckBox;
    sel.edit.checkOn = QStringLiteral("1");
    sel.edit.checkOff = QStringLiteral("0");
    d.columns = {shown(dw::column("funcid", dw::ColumnType::Long, 0, "Func.FuncID", kLine),
                       QStringLiteral("编号"), 5, 240, 2),
                 shown(dw::column("funcname", dw::ColumnType::Char, 50, "Func.FuncName", kLine),
                       QStringLiteral("功能名称"), 250, 700),
                 sel};
    d.columns[0].key = true;
    // Hidden summary total of f_sel; w_operator compares it with the row count to tick 全选. For
    // example, 3 ticks in 3 rows ticks it, while 2 in 3 does not.
    dw::Computed all;
    all.name = QStringLiteral("f_all");
    all.band = dw::Band::Summary;
    all.expression = QStringLiteral("sum(f_sel)");
    all.type = dw::ColumnType::Long;
    all.visible = false;
    d.computes = {all};
    return d;
}

// w_operator keeps this grid's control hidden, so it skips the `list` styling. It only holds one
// operator's Purview rows for lookups.
dw::DataWindowDefinition makePurview() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_purview");
    d.presentation = dw::Presentation::Grid;
    d.readOnly = true;
    d.fontFace = QStringLiteral("Tahoma");
    d.select =
        QStringLiteral("SELECT Purview.FuncId, Purview.Flag FROM Purview WHERE Purview.OperId = :plID");
    // The single retrieval argument binds :plID; w_operator passes the operator id when it
    // retrieves.
    d.arguments = {{QStringLiteral("plID"), dw::ColumnType::Number}};
    d.columns = {shown(dw::column("funcid", dw::ColumnType::Long, 0, "Purview.FuncId", kLine),
                       QStringLiteral("FuncId"), 5, 300),
                 shown(dw::column("flag", dw::ColumnType::Long, 0, "Purview.Flag", kLine),
                       QStringLiteral("Flag"), 310, 300)};
    return d;
}

} // namespace

// Each accessor builds its definition on its first call; C++ runs a function-local static's
// initialisation once, even with concurrent first callers.
const dw::DataWindowDefinition& d_login() {
    static const dw::DataWindowDefinition d = makeLogin();
    return d;
}

const dw::DataWindowDefinition& d_operator() {
    static const dw::DataWindowDefinition d = makeOperator();
    return d;
}

const dw::DataWindowDefinition& d_func() {
    static const dw::DataWindowDefinition d = makeFunc();
    return d;
}

const dw::DataWindowDefinition& d_purview() {
    static const dw::DataWindowDefinition d = makePurview();
    return d;
}

} // namespace accessctl
