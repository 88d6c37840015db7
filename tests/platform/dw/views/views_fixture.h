/*
 * Supplies a fresh database and the two DataWindow definitions the view tests show. SetUp requires
 * a valid database, connects, inserts dictionary entries and sales, commits, and registers the
 * drop-down definitions so a column naming `d_dddw_dict` can find its child. Static builders fill
 * `dw` objects field by field for `saleList` and `saleForm`. Tests call `setDefinition`, then
 * `SetTransObject`, then `fillPickList`, then `Retrieve`. `fillPickList` can only find a child
 * once the definition with that drop-down column is set. Members are destroyed in reverse order,
 * so `trans` goes before `db`.
 */
#pragma once

#include "platform/dw/definition.h"
#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "records/dddw_definitions.h"
#include "tests/platform/dw/definition_builders.h"
#include "tests/support/fresh_database.h"

#include <QApplication>
#include <QStringList>

#include <gtest/gtest.h>

/// A delivered database with a few products, statuses and sales, and the small
/// DataWindow objects the view tests show: a sales list (grid) and a sale form
/// (free form), whose coded columns drop down the shared pick-list d_dddw_dict.
class ViewsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.isValid()) << db.error().toStdString();
        ASSERT_EQ(db.connect(trans), 0) << trans.SQLErrText.toStdString();
        // Products 苹果 (ID 11), 香蕉 (12), 123 is no name here; statuses.
        addDict(11, "pname", 1, "苹果");
        // The ID is the value the pick-list's `id` column holds and the sales store, so sale 2's
        // product 12 is shown as 香蕉.
        addDict(12, "pname", 2, "香蕉");
        addDict(13, "pname", 3, "梨");
        addDict(21, "status", 1, "交易成功");
        // Payment times rise with the sale ID, so sorting by `paytime D` lists sales 3, 2 and 1.
        addSale(1, 11, 3, 12.5, 37.5, "2024-03-05 14:07:09", "1");
        addSale(2, 12, 1234, 2.25, 2776.5, "2024-03-06 09:00:00", "0");
        addSale(3, 13, 1, 1000, 1000, "2024-03-07 10:30:00", "1");
        ASSERT_EQ(trans.Commit(), 0);
        // Runs after the data is committed and before any test calls `setDefinition`.
        records::registerDddwDefinitions();
    }

    // The Class value is the argument the pick-list child is retrieved with, such as "pname" or
    // "status".
    void addDict(int id, const char* cls, int code, const char* name) {
        ASSERT_EQ(
            trans.Execute(QStringLiteral("INSERT INTO DictDetail (ID, Class, DCode, DName, DZJM, Referred) "
                                         "VALUES (?, ?, ?, ?, '', '')"),
                          {Value(id), Value(cls), Value(code), Value(name)}),
            0)
            << trans.SQLErrText.toStdString();
    }

    // Each sale gets order number "N" plus its ID, client 0 and status '21', the ID of the single
    // status entry.
    void addSale(int id, int pname, double qty, double price, double amount, const char* paytime,
                 const char* phone) {
        ASSERT_EQ(
            trans.Execute(QStringLiteral("INSERT INTO Sale (ID, OrderNo, ClientID, PName, Qty, Price, "
                                         "Amount, PayTime, Status, isPhoneOrder) VALUES (?, ?, 0, ?, ?, ?, "
                                         "?, ?, '21', ?)"),
                          {Value(id), Value(QStringLiteral("N%1").arg(id)), Value(pname), Value(qty),
                           Value(price), Value(amount), Value(paytime), Value(phone)}),
            0)
            << trans.SQLErrText.toStdString();
    }

    static dw::Column column(const char* name, dw::ColumnType type, int size, const char* dbName) {
        return dwtest::column(name, type, size, dbName);
    }

    // Sets only the fields given here; the type defaults to Number unless a caller passes another.
    static dw::Computed computed(const char* name, dw::Band band, const char* expression, const char* format,
                                 int x, int width, dw::ColumnType type = dw::ColumnType::Number) {
        dw::Computed c;
        c.name = QString::fromUtf8(name);
        c.band = band;
        c.expression = QString::fromUtf8(expression);
        c.format = QString::fromUtf8(format);
        c.x = x;
        c.width = width;
        c.type = type;
        return c;
    }

    static dw::Text text(const char* name, dw::Band band, const char* caption, int x) {
        dw::Text t;
        t.name = QString::fromUtf8(name);
        t.band = band;
        t.text = QString::fromUtf8(caption);
        t.x = x;
        return t;
    }

    // The column stores the entry's `id` and shows its `dname`. `allowEdit` decides whether the
    // user may type into the drop-down.
    static dw::EditStyle pickStyle(bool allowEdit) {
        dw::EditStyle e;
        e.kind = dw::EditKind::DropDownDW;
        e.dddwName = QStringLiteral("d_dddw_dict");
        e.dddwDisplayColumn = QStringLiteral("dname");
        e.dddwDataColumn = QStringLiteral("id");
        e.allowEdit = allowEdit;
        return e;
    }

    /// A sales list shaped like the main window's: row number, pick-list product,
    /// formatted numbers and time, a code-table column, totals and row colours.
    static dw::DataWindowDefinition saleList() {
        using dw::ColumnType;
        dw::DataWindowDefinition d;
        d.name = QStringLiteral("d_test_sale_list");
        // The select lists its columns in the same order as `d.columns`.
        d.select = QStringLiteral("SELECT Sale.PName, Sale.Qty, Sale.Price, Sale.Amount, Sale.PayTime, "
                                  "Sale.isPhoneOrder, Sale.ID FROM Sale");
        d.columns = {column("pname", ColumnType::Long, 0, "Sale.PName"),
                     column("qty", ColumnType::Real, 0, "Sale.Qty"),
                     column("sale_price", ColumnType::Real, 0, "Sale.Price"),
                     column("amount", ColumnType::Real, 0, "Sale.Amount"),
                     column("paytime", ColumnType::DateTime, 0, "Sale.PayTime"),
                     column("isphoneorder", ColumnType::Char, 1, "Sale.isPhoneOrder"),
                     column("id", ColumnType::Long, 0, "Sale.ID")};
        // These three arrays run parallel to the seven columns and are indexed by column position,
        // so their lengths must match `d.columns`.
        const char* labels[] = {"商品名称", "数量", "单价", "支付金额", "订单付款时间 ", "是否手机订单", ""};
        const char* formats[] = {"[general]",          "#,##0",     "#,##0.00", "#,##0.00",
                                 "[shortdate] [time]", "[general]", "[general]"};
        const int widths[] = {1806, 402, 416, 439, 640, 398, 0};
        // Columns start right after the 215-wide row-number field and sit end to end: `pname` at
        // 215, `qty` at 215 + 1806 = 2021, and so on. The hidden `id` has width 0.
        int x = 215;
        for (int i = 0; i < d.columns.size(); ++i) {
            d.columns[i].label = QString::fromUtf8(labels[i]);
            d.columns[i].format = QString::fromUtf8(formats[i]);
            d.columns[i].width = widths[i];
            d.columns[i].x = x;
            x += widths[i];
        }
        d.columns[0].edit = pickStyle(false);
        d.columns[1].alignment = d.columns[2].alignment = d.columns[3].alignment = 1;
        d.columns[5].edit.kind = dw::EditKind::DropDownList;
        // Code "0" is shown as an empty cell and "1" as 是.
        d.columns[5].edit.codeTable = {{QString(), QStringLiteral("0")},
                                       {QStringLiteral("是"), QStringLiteral("1")}};
        d.columns[6].visible = false;
        d.computes = {
            computed("getrow", dw::Band::Detail, "getrow()", "[GENERAL]", 1, 215, ColumnType::Long),
            computed("compute_1", dw::Band::Summary, "sum(qty)", "#,##0", d.columns[1].x + 5, 402),
            computed("amount_sum", dw::Band::Summary, "sum(amount)", "#,##0.00", d.columns[3].x + 5, 439)};
        d.texts = {text("getrow_t", dw::Band::Header, "序号", 1),
                   text("t_total", dw::Band::Summary, "合计", d.columns[0].x + 10)};
        dw::Rect highlight;
        highlight.name = QStringLiteral("r_current");
        highlight.width = 5000;
        highlight.height = 96;
        // Colours are written as 0xBBGGRR: 0xD1CECD gives rgb(205,206,209), the current-row colour
        // the render test looks for.
        highlight.color = 0xD1CECD;
        // The rectangle is visible only on the row that is current.
        highlight.visibleExpr = QStringLiteral("if(currentrow() = getrow(),1,0)");
        d.rects = {highlight};
        // Rows where `getrow()` is odd (1, 3, …) get rgb(243,244,248), and even rows get white.
        d.rowColorExpr = QStringLiteral("if(mod(getrow(),2) = 1,rgb(243,244,248),rgb(255,255,255))");
        d.summaryHeight = 96;
        d.headerColor = 0xC29964; // rgb(100,153,194)
        d.sort = QStringLiteral("paytime D");
        return d;
    }

    /// A one-row sale form: pick-lists with and without typing, a drop-down list
    /// with a code table, numbers with formats, a display-only amount, a masked
    /// time, labels beside the fields.
    static dw::DataWindowDefinition saleForm() {
        using dw::ColumnType;
        dw::DataWindowDefinition d;
        d.name = QStringLiteral("d_test_sale_form");
        d.presentation = dw::Presentation::FreeForm;
        // The `:lid` argument limits the read to one sale, so `Retrieve(1)` returns sale 1.
        d.select =
            QStringLiteral("SELECT Sale.ID, Sale.PName, Sale.OrderNo, Sale.Qty, Sale.Price, Sale.Amount, "
                           "Sale.PayTime, Sale.Status, Sale.isPhoneOrder FROM Sale WHERE Sale.ID = :lid");
        d.arguments = {{QStringLiteral("lid"), ColumnType::Number}};
        d.columns = {column("id", ColumnType::Long, 0, "Sale.ID"),
                     column("pname", ColumnType::Char, 10, "Sale.PName"),
                     column("orderno", ColumnType::Char, 30, "Sale.OrderNo"),
                     column("qty", ColumnType::Real, 0, "Sale.Qty"),
                     column("price", ColumnType::Real, 0, "Sale.Price"),
                     column("amount", ColumnType::Real, 0, "Sale.Amount"),
                     column("paytime", ColumnType::DateTime, 0, "Sale.PayTime"),
                     column("status", ColumnType::Char, 10, "Sale.Status"),
                     column("isphoneorder", ColumnType::Char, 1, "Sale.isPhoneOrder")};
        struct Place {
            const char* label;
            int x, y, width, tab;
            const char* format;
        };
        // Entries run parallel to `d.columns`; the first, all empty, belongs to `id`, which the
        // loop hides.
        const Place places[] = {{"", 0, 0, 0, 0, ""},
                                {"商品名称：", 421, 60, 1925, 10, "[general]"},
                                {"订单编号：", 421, 212, 741, 20, "[general]"},
                                {"数量：", 421, 364, 741, 40, "#,##0"},
                                {"单价：", 1605, 364, 741, 50, "#,##0.00"},
                                {"支付金额：", 1605, 516, 741, 70, "#,##0.00"},
                                {"付款时间：", 1605, 668, 741, 110, "[shortdate] [time]"},
                                {"订单状态：", 421, 668, 741, 100, "[general]"},
                                {"手机订单：", 1605, 212, 741, 120, "[general]"}};
        for (int i = 0; i < d.columns.size(); ++i) {
            dw::Column& c = d.columns[i];
            c.label = QString::fromUtf8(places[i].label);
            c.x = places[i].x;
            c.y = places[i].y;
            c.width = places[i].width;
            c.height = 88;
            c.tabOrder = places[i].tab;
            c.format = QString::fromUtf8(places[i].format);
            c.visible = i != 0;
        }
        // The product drop-down accepts typing; the status drop-down at 497 uses the same
        // pick-list without typing.
        d.columns[1].edit = pickStyle(true);
        d.columns[3].alignment = d.columns[4].alignment = d.columns[5].alignment = 1;
        d.columns[5].edit.displayOnly = true;
        d.columns[6].edit.kind = dw::EditKind::EditMask;
        d.columns[6].edit.mask = QStringLiteral("yyyy-mm-dd hh:mm:ss");
        d.columns[7].edit = pickStyle(false);
        d.columns[8].edit.kind = dw::EditKind::DropDownList;
        d.columns[8].edit.codeTable = {{QStringLiteral("否"), QStringLiteral("0")},
                                       {QStringLiteral("是"), QStringLiteral("1")}};
        // A constant row colour, which the render test counts as the form's background.
        d.rowColorExpr = QStringLiteral("rgb(227,241,252)");
        return d;
    }

    /// Binds a drop-down column's child to the database and reads its class.
    static void fillPickList(dw::DataWindow& control, const char* column, const char* cls, Transaction& t) {
        dw::DataStore* child = nullptr;
        // A failed `ASSERT` here leaves only this helper, so the calling test goes on after the
        // failure is recorded. The read must return at least one row for the class.
        ASSERT_EQ(control.GetChild(QString::fromUtf8(column), child), 1);
        ASSERT_NE(child, nullptr);
        child->SetTransObject(t);
        ASSERT_GE(child->Retrieve(QString::fromUtf8(cls)), 1);
    }

    FreshDatabase db;
    Transaction trans;
};
