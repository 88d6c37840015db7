/*
 * Exercises DataStore::Describe and DataStore::Modify against a sale-list definition that
 * DescribeTest::SetUp decorates with a header text, a leading computed field, a rectangle and two
 * drop-down edits. Each test builds a DataStore from that definition and checks the returned
 * strings exactly. Describe answers "!" for unknown objects, properties and expressions. Modify
 * answers an empty string on success and error text on failure. A dictionary child definition is
 * registered in SetUp so that pname's drop-down can resolve its child by name through the shared
 * DefinitionRegistry.
 */
#include "tests/platform/dw/dw_fixture.h"

using dw::DataStore;

namespace {

// Child definition for pname's drop-down: one retrieve argument, sClass, filters DictDetail rows,
// and its id and dname columns are the data and display columns named in SetUp.
dw::DataWindowDefinition dictChild() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_test_dict");
    d.select = QStringLiteral("SELECT ID, DCode, DName FROM DictDetail WHERE Class = :sClass ORDER BY DCode");
    d.arguments = {{QStringLiteral("sClass"), dw::ColumnType::Char}};
    dw::Column id{.name = QStringLiteral("id"), .type = dw::ColumnType::Long};
    dw::Column dcode{.name = QStringLiteral("dcode"), .type = dw::ColumnType::Long};
    dw::Column dname{.name = QStringLiteral("dname"), .type = dw::ColumnType::Char, .size = 50};
    d.columns = {id, dcode, dname};
    return d;
}

} // namespace

class DescribeTest : public DwFixture {
protected:
    void SetUp() override {
        DwFixture::SetUp();
        // Registered before any DataStore is built so that dddwName "d_test_dict" can be found
        // when a child is requested.
        dw::DefinitionRegistry::instance().add(dictChild());
        def = saleList();
        // The label and width feed both the header text pname_t and the column itself, so Describe
        // reports 1806 for pname_t.width and pname.width, while pname.height stays 0.
        def.columns[2].label = QStringLiteral("商品名称");
        def.columns[2].width = 1806;
        def.columns[2].edit.kind = dw::EditKind::DropDownDW;
        def.columns[2].edit.dddwName = QStringLiteral("d_test_dict");
        def.columns[2].edit.dddwDataColumn = QStringLiteral("id");
        def.columns[2].edit.dddwDisplayColumn = QStringLiteral("dname");
        def.columns[6].edit.kind = dw::EditKind::DropDownList;
        // Maps the stored value "3" to the display "成功", so lookupdisplay(status) shows "成功" on
        // row 1 and falls back to the raw value "4" on row 2, which has no entry.
        def.columns[6].edit.codeTable = {{QStringLiteral("成功"), QStringLiteral("3")}};
        // Hidden with no width, so id has no place in the layout and is left out of
        // datawindow.objects.
        def.columns[0].visible = false;
        def.texts = {{.name = QStringLiteral("getrow_t"),
                      .text = QStringLiteral("序号"),
                      .x = 9,
                      .y = 8,
                      .width = 215,
                      .height = 60}};
        def.computes.prepend({.name = QStringLiteral("getrow"),
                              .expression = QStringLiteral("getrow()"),
                              .format = QStringLiteral("[general]")});
        // Its visibleExpr is evaluated in the first test on row 1 and yields 1, so the current row
        // right after Retrieve is row 1.
        def.rects = {{.name = QStringLiteral("r_1"),
                      .width = 9000,
                      .height = 96,
                      .color = 0xD1CECD,
                      .visibleExpr = QStringLiteral("if(currentrow() = getrow(),1,0)")}};
    }
    dw::DataWindowDefinition def;
};

TEST_F(DescribeTest, AnswersTheExportAndFormProperties) {
    DataStore ds(def);
    ds.SetTransObject(trans);
    ds.Retrieve();
    struct Case {
        const char* request;
        const char* answer;
    };
    // "#11.name" is "!" because the definition has 10 columns. rgb(243,244,248) gives 243 +
    // 244·256 + 248·65536 = 16315635.
    const Case cases[] = {
        {"datawindow.column.count", "10"},
        {"#3.name", "pname"},
        {"#11.name", "!"},
        {"pname.coltype", "long"},
        {"orderno.coltype", "char(30)"},
        {"PName.type", "column"},
        {"pname.band", "detail"},
        {"pname_t.text", "商品名称"},
        {"pname_t.width", "1806"},
        {"pname.width", "1806"},
        {"pname.height", "0"},
        {"getrow_t.x", "9"},
        {"getrow_t.y", "8"},
        {"getrow_t.height", "60"},
        {"getrow.width", "0"},
        {"r_1.width", "9000"},
        {"pname_t.type", "text"},
        {"pname_t.band", "header"},
        {"getrow_t.text", "序号"},
        {"getrow.type", "compute"},
        {"getrow.expression", "getrow()"},
        {"amount_sum.band", "summary"},
        {"amount_sum.expression", "sum(amount)"},
        {"r_1.type", "rectangle"},
        {"nosuch_t.text", "!"},
        {"nosuch_t.width", "!"},
        {"pname.edit.style", "dddw"},
        {"pname.dddw.name", "d_test_dict"},
        {"pname.dddw.displaycolumn", "dname"},
        {"status.edit.style", "ddlb"},
        {"pname.protect", "0"},
        {"datawindow.table.select",
         "SELECT ID, OrderNo, PName, Qty, Price, Amount, Status, PreparedBy, Remark, "
         "PayTime FROM Sale ORDER BY ID"},
        {"evaluate('getrow()', 2)", "2"},
        {"Evaluate('sum(amount)',2)", "179.5"},
        {"evaluate('string(paytime, \"yyyy年mm月dd日\")', 3)", "2026年01月31日"},
        {"evaluate('lookupdisplay(status)', 1)", "成功"},
        {"evaluate('lookupdisplay(status)', 2)", "4"},
        {"evaluate('if(currentrow() = getrow(),1,0)', 1)", "1"},
        {"evaluate('rgb(243,244,248)', 1)", "16315635"},
        {"evaluate('nosuch(1)', 1)", "!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ds.Describe(QString::fromUtf8(c.request)), QString::fromUtf8(c.answer)) << c.request;

    // The object list is tab-separated, so the test splits on '\t' before checking membership.
    const QStringList objects = ds.Describe(QStringLiteral("datawindow.objects")).split(u'\t');
    EXPECT_TRUE(objects.contains("getrow"));
    EXPECT_TRUE(objects.contains("pname"));
    EXPECT_TRUE(objects.contains("pname_t"));
    EXPECT_TRUE(objects.contains("amount_sum"));
    EXPECT_FALSE(objects.contains("id")); // not placed on the layout
    // Several space-separated requests in one Describe call come back joined by '\n', in request
    // order.
    EXPECT_EQ(ds.Describe(QStringLiteral("#1.name #3.coltype")), "id\nlong");
}

TEST_F(DescribeTest, ObjectListKeepsHiddenColumnsThatHaveAPlace) {
    def.columns[1].visible = false; // orderno: placed, hidden by its definition
    // A width gives orderno a place in the layout, so it stays an object even though its
    // definition hides it.
    def.columns[1].width = 800;
    def.columns[3].width = 402; // qty: placed, hidden later by Modify
    DataStore ds(def);
    ASSERT_EQ(ds.Modify(QStringLiteral("qty.visible=0")), QString());
    EXPECT_EQ(ds.Describe(QStringLiteral("qty.visible")), QStringLiteral("0"));
    const QStringList objects = ds.Describe(QStringLiteral("datawindow.objects")).split(u'\t');
    EXPECT_TRUE(objects.contains("orderno"));
    EXPECT_TRUE(objects.contains("qty"));
    EXPECT_TRUE(objects.contains("pname"));
    // A hidden result column without a place in the layout is no object.
    EXPECT_FALSE(objects.contains("id"));
    EXPECT_EQ(ds.Describe(QStringLiteral("orderno.type")), QStringLiteral("column"));
}

TEST_F(DescribeTest, ChildLookupShowsTheDisplayColumn) {
    DataStore ds(def);
    ds.SetTransObject(trans);
    ds.Retrieve();
    dw::DataStore* child = nullptr;
    // GetChild returns 1 for a drop-down DataWindow column and -1 for a plain column such as qty.
    ASSERT_EQ(ds.GetChild("pname", child), 1);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ds.GetChild("qty", child), -1);
    // Fetched again so that child points at pname's child whatever the failed qty call did to it.
    ds.GetChild("pname", child);
    child->SetTransObject(trans);
    // The argument fills :sClass. The test data holds two DictDetail rows for that class.
    ASSERT_EQ(child->Retrieve(QStringLiteral("pname")), 2);
    // Product 12 is no row of the class: its code shows itself.
    EXPECT_EQ(ds.LookupDisplay(1, "pname"), "12");
    // The ID is read from the table rather than written as a literal, so the test follows whatever
    // ID the fixture stored for that name.
    SqlResult ids;
    trans.Select(QStringLiteral("SELECT ID FROM DictDetail WHERE DName = '苹果'"), {}, ids);
    ds.SetItem(1, "pname", ids.rows[0][0]);
    EXPECT_EQ(ds.LookupDisplay(1, "pname"), "苹果");
    EXPECT_EQ(ds.Describe(QStringLiteral("evaluate('lookupdisplay(pname)', 1)")), "苹果");
    EXPECT_EQ(ds.displayText(1, "pname"), "苹果");
}

TEST_F(DescribeTest, ModifyChangesPropertiesAndTheSelect) {
    DataStore ds(def);
    ds.SetTransObject(trans);
    // The new select is single-quoted inside the Modify string. Retrieve then returns only the 3
    // sale rows whose PName is 12.
    EXPECT_EQ(
        ds.Modify(QStringLiteral("datawindow.table.select='SELECT ID, OrderNo, PName, Qty, Price, Amount, "
                                 "Status, PreparedBy, Remark, PayTime FROM Sale WHERE PName = 12'")),
        "");
    EXPECT_EQ(ds.Retrieve(), 3);
    // One Modify applies several space-separated assignments. For the color, the part before "~t"
    // is the default value and only the expression after it is returned by Describe.
    EXPECT_EQ(ds.Modify(QStringLiteral(
                  "qty.protect=1 pname_t.text=\"产品\" amount.background.color='0~tif(amount > 10, "
                  "rgb(255,0,0), rgb(255,255,255))'")),
              "");
    EXPECT_EQ(ds.Describe(QStringLiteral("qty.protect")), "1");
    EXPECT_EQ(ds.Describe(QStringLiteral("pname_t.text")), "产品");
    EXPECT_EQ(ds.Describe(QStringLiteral("amount.background.color")),
              "if(amount > 10, rgb(255,0,0), rgb(255,255,255))");
    EXPECT_EQ(ds.Describe(QStringLiteral("getrow_t.enabled")), "yes");
    // Property names match regardless of case, and ~" escapes a double quote inside a
    // double-quoted value.
    EXPECT_EQ(ds.Modify(QStringLiteral("getrow_t.Enabled=no getrow_t.Tooltip.Tip=\"行号 ~\"1~\"\"")), "");
    EXPECT_EQ(ds.Describe(QStringLiteral("getrow_t.enabled")), "no");
    EXPECT_EQ(ds.Describe(QStringLiteral("getrow_t.tooltip.tip")), "行号 \"1\"");
    // A quoted '1' is accepted for enabled and reads back as "yes".
    EXPECT_EQ(ds.Modify(QStringLiteral("getrow_t.enabled='1'")), "");
    EXPECT_EQ(ds.Describe(QStringLiteral("getrow_t.enabled")), "yes");
    EXPECT_EQ(ds.Modify(QStringLiteral("datawindow.readonly=yes")), "");
    EXPECT_EQ(ds.Describe(QStringLiteral("datawindow.readonly")), "yes");
    EXPECT_FALSE(ds.Modify(QStringLiteral("nosuch.text='x'")).isEmpty());
    // A Modify whose expression does not parse reports an error and keeps the previous expression,
    // as the next line checks.
    EXPECT_FALSE(ds.Modify(QStringLiteral("amount_sum.expression='sum(('")).isEmpty());
    EXPECT_EQ(ds.Describe(QStringLiteral("amount_sum.expression")), "sum(amount)");
}

// The child's select has no arguments, so it fills itself once InsertRow adds a row to the parent,
// without an explicit Retrieve. The 3 expected rows are the distinct PreparedBy values in Sale.
TEST_F(DescribeTest, ChildWithoutArgumentsReadsItselfWhenARowIsInserted) {
    dw::DataWindowDefinition ops;
    ops.name = QStringLiteral("d_test_ops");
    ops.select = QStringLiteral("SELECT DISTINCT PreparedBy FROM Sale ORDER BY PreparedBy");
    ops.columns = {{.name = QStringLiteral("opname"), .type = dw::ColumnType::Char, .size = 50}};
    dw::DefinitionRegistry::instance().add(ops);
    dw::DataWindowDefinition form;
    form.columns = {{.name = QStringLiteral("f_preparedby"), .type = dw::ColumnType::Char, .size = 10}};
    form.columns[0].edit.kind = dw::EditKind::DropDownDW;
    form.columns[0].edit.dddwName = QStringLiteral("d_test_ops");
    form.columns[0].edit.dddwDataColumn = QStringLiteral("opname");
    form.columns[0].edit.dddwDisplayColumn = QStringLiteral("opname");
    DataStore ds(form);
    ds.SetTransObject(trans);
    ds.InsertRow(0);
    dw::DataStore* child = nullptr;
    ASSERT_EQ(ds.GetChild("f_preparedby", child), 1);
    EXPECT_EQ(child->RowCount(), 3);
}

TEST_F(DescribeTest, AnExpressionThatEvaluatesItselfThroughDescribeIsCutShort) {
    dw::DataWindowDefinition d = saleList();
    // ~' escapes the single quotes nested inside the describe argument. "again" evaluates itself,
    // so every call recurses.
    d.computes << dw::Computed{.name = QStringLiteral("again"),
                               .expression = QStringLiteral("describe('evaluate(~'again~', 1)') + 'x'")};
    // "once" nests Describe a single level, which is allowed. Its expected "10" means qty on row 1
    // is 5.
    d.computes << dw::Computed{.name = QStringLiteral("once"),
                               .expression = QStringLiteral("describe('evaluate(~'qty * 2~', 1)')")};
    DataStore ds(d);
    ds.SetTransObject(trans);
    ASSERT_EQ(ds.Retrieve(), 5);
    // Each level adds its "x" until the deepest answers "!" (refused).
    EXPECT_EQ(ds.Evaluate(QStringLiteral("again"), 1).toText(), QStringLiteral("!") + QString(9, u'x'));
    EXPECT_EQ(ds.Describe(QStringLiteral("evaluate('once', 1)")), "10");
}
