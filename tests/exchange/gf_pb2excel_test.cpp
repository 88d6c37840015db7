/*
 * Tests the export of a list to an xlsx workbook through exchange::gf_pb2excel, reading each
 * written workbook back with xlsx_reader to check its title, totals, captions, cell values, types,
 * formats and column widths. The ExportTest fixture fills the Sale and Client tables, reads a list
 * the way the main window does, and replaces the workbook opener so that each export's path is
 * recorded rather than opened. Other tests cover where the file goes and its permission bits,
 * planted links, failing openers, folders and writes, progress painting and cancelling, and the
 * cleanup of folders left by killed exports.
 */
#include "exchange/gf_pb2excel.h"

#include "exchange/export_file.h"
#include "platform/dw/datastore.h"
#include "platform/os/fileio.h"
#include "tests/records/records_fixture.h"
#include "tests/support/export_home.h"
#include "tests/support/xlsx_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

using dw::ColumnType;

/// A list that follows the lists' naming rules: each exported object N under
/// its header label "N_t", the row number "getrow", totals in the summary band
/// with the amount's total named "amount_sum". It also holds a column hidden in
/// the grid, a column read from the client table whose label carries the
/// table's name, a column whose label is named otherwise, a date-time and a
/// result column without a place in the layout.
dw::DataWindowDefinition testList(dw::Band totalsBand = dw::Band::Summary) {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_test_export");
    d.select =
        QStringLiteral("SELECT Sale.ID, Sale.OrderNo, Sale.PName, Sale.Qty, Sale.Amount, Client.Phone, "
                       "Sale.Comments, Client.Username, Sale.PayTime, Sale.Status FROM Sale LEFT JOIN Client "
                       "ON Sale.ClientID = Client.ID ORDER BY Sale.ID");
    // One entry per column: the column's name, type, size and source, its layout width, and its
    // caption label. A null caption gives the column no label at all.
    struct ColumnPlan {
        const char* name;
        ColumnType type;
        int size;
        const char* dbName;
        int width; // 0: no place in the layout
        const char* caption;
        bool visible = true;
        const char* label = nullptr; // the caption's object when not "<name>_t"
    };
    // With a null caption, id gets no label; it is also hidden and has width 0, so it takes no
    // place in the layout. The comments column keeps width 891 although it is hidden in the grid.
    // username and status name their captions otherwise.
    const ColumnPlan plans[] = {
        {"id", ColumnType::Long, 0, "Sale.ID", 0, nullptr, false},
        {"orderno", ColumnType::Char, 30, "Sale.OrderNo", 800, "订单编号"},
        {"pname", ColumnType::Long, 0, "Sale.PName", 1806, "商品名称"},
        {"qty", ColumnType::Real, 0, "Sale.Qty", 402, "数量"},
        {"amount", ColumnType::Real, 0, "Sale.Amount", 439, "支付金额"},
        {"client_phone", ColumnType::Char, 20, "Client.Phone", 530, "手机"},
        {"comments", ColumnType::Char, 200, "Sale.Comments", 891, "买家留言", false},
        {"username", ColumnType::Char, 100, "Client.Username", 567, "买家会员名", true, "client_username_t"},
        {"paytime", ColumnType::DateTime, 0, "Sale.PayTime", 640, "付款时间"},
        {"status", ColumnType::Char, 10, "Sale.Status", 869, "订单状态", true, "t_status"},
    };
    // The row-number label sits left of every column. Column x positions then start at 224, which
    // is 9 + 215, just past it.
    dw::Text rowNumberLabel;
    rowNumberLabel.name = QStringLiteral("getrow_t");
    rowNumberLabel.text = QStringLiteral("序号");
    rowNumberLabel.x = 9;
    rowNumberLabel.width = 215;
    d.texts << rowNumberLabel;
    int x = 224;
    for (const ColumnPlan& s : plans) {
        dw::Column c;
        c.name = QString::fromLatin1(s.name);
        c.type = s.type;
        c.size = s.size;
        c.dbName = QString::fromLatin1(s.dbName);
        c.visible = s.visible;
        // Only date-time columns get a display format here; the date and number tests below
        // overwrite the format per case.
        if (c.type == ColumnType::DateTime)
            c.format = QStringLiteral("[shortdate] [time]");
        c.width = s.width;
        // A column without a layout width is placed at x 0 rather than at the running position, so
        // it takes no slot among the laid-out columns.
        c.x = s.width > 0 ? x : 0;
        // pname shows text from the d_dddw_dict pick-list in place of its stored id. This is why
        // the exported product cell holds the dictionary's text rather than the number.
        if (c.name == QLatin1String("pname")) {
            c.edit.kind = dw::EditKind::DropDownDW;
            c.edit.dddwName = QStringLiteral("d_dddw_dict");
            c.edit.dddwDataColumn = QStringLiteral("id");
            c.edit.dddwDisplayColumn = QStringLiteral("dname");
        }
        d.columns << c;
        // Only columns with a caption advance x. For example, orderno sits at 224 and pname at 224
        // + 800 = 1024, while id, with no caption, never moves x.
        if (s.caption) {
            dw::Text t;
            // The label is "<name>_t" unless the plan names it. This gives username the
            // table-named "client_username_t" and status the otherwise-named "t_status".
            t.name = s.label ? QString::fromLatin1(s.label) : c.name + QStringLiteral("_t");
            t.text = QString::fromUtf8(s.caption);
            t.x = x;
            t.width = s.width;
            d.texts << t;
            x += s.width;
        }
    }
    // The totals label and the two sum computes share `totalsBand`, so a single argument moves
    // every total between the summary band and the footer.
    dw::Text total;
    total.name = QStringLiteral("t_total");
    total.band = totalsBand;
    total.text = QStringLiteral("合计");
    d.texts << total;
    // getrow has the same x and width as the row-number label, 9 and 215. The workbook's first
    // column is expected to be 215 / 35 wide.
    d.computes << dw::Computed{.name = QStringLiteral("getrow"),
                               .expression = QStringLiteral("getrow()"),
                               .type = ColumnType::Long,
                               .x = 9,
                               .width = 215};
    // compute_1 and amount_sum have no x, width or label. They still become workbook columns, K
    // and L in the first test, and those columns are expected hidden.
    d.computes << dw::Computed{
        .name = QStringLiteral("compute_1"), .band = totalsBand, .expression = QStringLiteral("sum(qty)")};
    d.computes << dw::Computed{.name = QStringLiteral("amount_sum"),
                               .band = totalsBand,
                               .expression = QStringLiteral("sum(amount)")};
    // The rectangle is the one drawn object that is not a column, text or compute. None of the
    // tests expect a workbook column for it.
    d.rects << dw::Rect{.name = QStringLiteral("r_1"), .width = 9000, .height = 96};
    return d;
}

// Each test starts with one dictionary entry for the product and one client, and has its exports
// recorded in `opened` rather than opened on the desktop. The opener that was in place before is
// put back on teardown, before the home is reset.
class ExportTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        home = std::make_unique<ExportHome>(db.dir());
        // The replacement opener records each path and returns `openerAnswer`. A test sets that to
        // false to make opening fail without starting any program.
        previousOpener = exchange::setWorkbookOpener([this](const QString& path) {
            opened << path;
            return openerAnswer;
        });
        // `product` keeps the id of the dictionary entry. addSale stores that id in Sale.PName, so
        // every sale resolves to the same product text.
        product = addDict(QStringLiteral("pname"), 1, QStringLiteral("手工皂"));
        // Client 1's username "7" and phone "05718888" are digit strings. The first test expects
        // both as text cells, the phone keeping its leading 0.
        exec("INSERT INTO Client (ID, ClientClass, Username, Phone) VALUES (1, '1', '7', '05718888')");
    }
    void TearDown() override {
        exchange::setWorkbookOpener(std::move(previousOpener));
        home.reset();
        RecordsFixture::TearDown();
    }

    // Every sale belongs to client 1 and the one product, and gets the comment "留言<id>". The pay
    // time defaults to a fixed value; pass an empty Value to store no pay time.
    void addSale(int id, const char* orderNo, double qty, double amount,
                 const Value& payTime = QStringLiteral("2024-04-01 10:00:00")) {
        exec("INSERT INTO Sale (ID, OrderNo, ClientID, PName, Qty, Amount, Comments, PayTime) VALUES (?, ?, "
             "1, "
             "?, ?, ?, ?, ?)",
             {id, QString::fromLatin1(orderNo), product, qty, amount, QStringLiteral("留言%1").arg(id),
              payTime});
    }

    /// Reads the list as the main window does: its pick-list first, then its rows.
    std::unique_ptr<dw::DataStore> list(const dw::DataWindowDefinition& def = testList()) {
        // The pick-list child is bound and retrieved before the list itself. Its rows therefore
        // exist when the list's rows are read, and pname can show its text.
        auto ds = std::make_unique<dw::DataStore>(def);
        ds->SetTransObject(sqlca);
        dw::DataStore* child = nullptr;
        // GetChild answers 1 when the column has a drop-down child. On a failure, `child` stays
        // null and the next line would dereference it.
        EXPECT_EQ(ds->GetChild(QStringLiteral("pname"), child), 1);
        child->SetTransObject(sqlca);
        child->Retrieve(QStringLiteral("pname"));
        ds->Retrieve();
        return ds;
    }

    /// Exports and reads the written workbook back.
    xlsx_reader::Worksheet exportList(dw::DataStore& ds, const QString& title) {
        // `opened` is cleared first so that a count of 1 means this export alone called the
        // opener.
        opened.clear();
        EXPECT_EQ(exchange::gf_pb2excel(ds, title), 1);
        EXPECT_EQ(opened.size(), 1);
        // When the opener was never called there is no path to read back, so an empty worksheet is
        // returned. The EXPECT above has already recorded the failure.
        if (opened.isEmpty())
            return {};
        // The file goes straight into the home's documents folder and is named after the title
        // plus "_" and ".xlsx", whatever follows the title.
        EXPECT_EQ(QFileInfo(opened.front()).absolutePath(), home->documents());
        EXPECT_TRUE(QFileInfo(opened.front()).fileName().startsWith(title + u'_'));
        EXPECT_TRUE(opened.front().endsWith(QStringLiteral(".xlsx")));
        xlsx_reader::Worksheet sheet = xlsx_reader::read(opened.front());
        EXPECT_TRUE(sheet.valid);
        return sheet;
    }

    std::unique_ptr<ExportHome> home;
    exchange::WorkbookOpener previousOpener;
    QStringList opened;
    bool openerAnswer = true;
    std::int64_t product = 0;
};

// Two sales, amounts 5 and 7.5, give twelve exported columns A to L and rows 4 and 5. Row 1 holds
// the title, row 2 the totals and row 3 the captions.
TEST_F(ExportTest, WorkbookHoldsTitleTotalsCaptionsAndValuesAsShown) {
    addSale(1, "0012", 2, 5);
    addSale(2, "1002", 1, 7.5);
    auto ds = list();
    ASSERT_EQ(ds->RowCount(), 2);
    const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("卖出记录"));

    EXPECT_EQ(w.text("A1"), QStringLiteral("卖出记录"));
    // The totals line carries the amount total to two decimals: 5 + 7.5 = 12.50.
    EXPECT_EQ(w.text("A2"), QStringLiteral("支付金额合计：12.50"));
    // Both the title and the totals lines are merged across all twelve exported columns.
    EXPECT_EQ(w.merges, (QStringList{QStringLiteral("A1:L1"), QStringLiteral("A2:L2")}));
    // Captions in object-list order, the row number first; the member name's
    // label is named after its table and column.
    const QStringList captions{"序号",     "订单编号",   "商品名称", "数量", "支付金额", "手机",
                               "买家留言", "买家会员名", "付款时间", "!",    "!",        "!"};
    // Columns K and L are compute_1 and amount_sum, and J is status, whose label "t_status"
    // follows neither naming rule. The test expects "!" as each of their captions.
    for (int c = 0; c < captions.size(); ++c)
        EXPECT_EQ(w.text(QString(QChar(u'A' + c)) + u'3'), captions[c]) << c;
    // Values: row numbers, code-table text for the product, numbers as numbers,
    // digit strings with a leading 0 as text cells in the text format.
    struct Cell {
        const char* ref;
        const char* value;
        const char* type;
    };
    // The type "n" marks a number and "s" a string. K4 is sum(qty) = 2 + 1 = 3 and L5 is
    // sum(amount) = 12.5, each written on every row.
    const Cell cells[] = {
        {"A4", "1", "n"}, {"A5", "2", "n"},   {"B4", "0012", "s"},     {"C4", "手工皂", "s"},
        {"D4", "2", "n"}, {"E5", "7.5", "n"}, {"F4", "05718888", "s"}, {"G5", "留言2", "s"},
        {"H4", "7", "s"}, {"K4", "3", "n"},   {"L5", "12.5", "n"},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(w.text(QString::fromLatin1(c.ref)), QString::fromUtf8(c.value)) << c.ref;
        EXPECT_EQ(w.types.at(QString::fromLatin1(c.ref)), QString::fromLatin1(c.type)) << c.ref;
    }
    // No sale sets Status, so its cell is left out rather than written empty.
    EXPECT_TRUE(w.text("J4").isNull()); // no status
    // Number format 49 is the built-in text format. It is expected on the digit-string cells and
    // not on the number in D4.
    EXPECT_EQ(w.formats.at("B4").numFmtId, 49);
    EXPECT_EQ(w.formats.at("F4").numFmtId, 49);
    EXPECT_EQ(w.formats.at("H4").numFmtId, 49);
    EXPECT_EQ(w.formats.at("D4").numFmtId, 0);
    // The payment time is a date in the list's display format.
    EXPECT_EQ(w.types.at("I4"), QStringLiteral("n"));
    // 45383 is the day's serial number and 10 / 24 adds the 10 o'clock time.
    EXPECT_NEAR(w.text("I4").toDouble(), 45383 + 10 / 24.0, 1e-9);
    EXPECT_EQ(w.formats.at("I4").numFmtCode, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    EXPECT_TRUE(w.text("A6").isNull());
    // Formats: the title large and centred, the totals right-aligned, captions bold, cells not.
    EXPECT_EQ(w.formats.at("A1").fontSize, 24);
    EXPECT_EQ(w.formats.at("A1").horizontal, QStringLiteral("center"));
    EXPECT_EQ(w.formats.at("A2").fontSize, 11);
    EXPECT_EQ(w.formats.at("A2").horizontal, QStringLiteral("right"));
    EXPECT_TRUE(w.formats.at("B3").bold);
    EXPECT_FALSE(w.formats.at("B4").bold);
    EXPECT_EQ(w.formats.at("B4").horizontal, QStringLiteral("center"));
    EXPECT_EQ(w.formats.at("I4").horizontal, QStringLiteral("center"));
    // Widths: label width / 35; the column hidden in the grid keeps its width;
    // objects without a label of either name are hidden.
    struct Width {
        int column;
        double width; // 0: hidden
    };
    // For instance, the first column is 215 / 35 ≈ 6.14 wide. The check allows up to one character
    // more than the label width / 35, and the width-0 entries must be hidden.
    for (const Width c :
         {Width{1, 215 / 35.0}, Width{2, 800 / 35.0}, Width{3, 1806 / 35.0}, Width{7, 891 / 35.0},
          Width{8, 567 / 35.0}, Width{9, 640 / 35.0}, Width{10, 0}, Width{11, 0}, Width{12, 0}}) {
        const xlsx_reader::Column col = w.column(c.column);
        EXPECT_EQ(col.hidden, c.width == 0) << c.column;
        if (c.width > 0) {
            EXPECT_GE(col.width, c.width) << c.column;
            EXPECT_LT(col.width, c.width + 1) << c.column;
        }
    }
}

TEST_F(ExportTest, TotalsComeFromFooterOrSummaryOverAllRows) {
    struct Case {
        dw::Band band;
        std::vector<std::pair<const char*, double>> sales;
        QString totals;
    };
    const Case cases[] = {
        {dw::Band::Summary, {{"1", 5}}, QStringLiteral("支付金额合计：5.00")},
        {dw::Band::Footer, {{"1", 5}, {"2", 7.5}}, QStringLiteral("支付金额合计：12.50")},
        {dw::Band::Summary, {{"1", -3.456}}, QStringLiteral("支付金额合计：-3.46")},
        {dw::Band::Summary, {}, QStringLiteral("支付金额合计：0.00")},
        {dw::Band::Summary, {{"1", 1234567.5}}, QStringLiteral("支付金额合计：1234567.50")},
    };
    // Ids keep counting across cases, so a sale inserted after the DELETE never reuses an id.
    int id = 0;
    for (const Case& c : cases) {
        exec("DELETE FROM Sale");
        for (const auto& [no, amount] : c.sales)
            addSale(++id, no, 1, amount);
        auto ds = list(testList(c.band));
        const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("卖出记录"));
        EXPECT_EQ(w.text("A2"), c.totals) << c.totals.toStdString();
        EXPECT_EQ(w.text("A3"), QStringLiteral("序号"));
        // The row after the last sale is empty. With no sales that row is A4, just below the
        // captions.
        EXPECT_EQ(w.text(QStringLiteral("A%1").arg(4 + c.sales.size())), QString());
    }
}

// Without amount_sum the list has eleven columns, so the still-present totals line is empty but
// merged over A2:K2 and keeps the 11-point font.
TEST_F(ExportTest, ListWithoutTotalsKeepsAnEmptyMergedLine) {
    dw::DataWindowDefinition d = testList();
    // amount_sum was the last compute added by testList, so dropping the last element removes it.
    d.computes.removeLast(); // amount_sum
    addSale(1, "1001", 1, 5);
    auto ds = list(d);
    const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("买家客户"));
    EXPECT_TRUE(w.text("A2").isEmpty());
    EXPECT_EQ(w.formats.at("A2").fontSize, 11);
    EXPECT_TRUE(w.merges.contains(QStringLiteral("A2:K2")));
}

// Each column is hidden and loses its layout place, and only getrow is left of the computes. This
// leaves a single workbook column, where no merge is written for the title or totals.
TEST_F(ExportTest, OneColumnListIsWrittenWithoutMerges) {
    dw::DataWindowDefinition d = testList();
    for (dw::Column& c : d.columns) {
        c.visible = false;
        c.width = 0;
    }
    d.computes = {d.computes.front()}; // getrow only
    addSale(1, "1001", 1, 5);
    auto ds = list(d);
    const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("库存余量"));
    EXPECT_TRUE(w.merges.isEmpty());
    EXPECT_EQ(w.text("A1"), QStringLiteral("库存余量"));
    EXPECT_EQ(w.text("A3"), QStringLiteral("序号"));
    EXPECT_EQ(w.text("A4"), QStringLiteral("1"));
}

// Twenty computes placed past all other objects add to the twelve columns: 12 + 20 = 32, and
// column 32 is AF (26 for A to Z, plus 6).
TEST_F(ExportTest, ManyColumnsReachTwoLetterColumns) {
    dw::DataWindowDefinition d = testList();
    for (int i = 1; i <= 20; ++i) {
        d.computes << dw::Computed{.name = QStringLiteral("extra%1").arg(i),
                                   .expression = QStringLiteral("qty * %1").arg(i),
                                   .x = 9000 + i};
    }
    addSale(1, "1001", 2, 5);
    auto ds = list(d);
    const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("卖出记录"));
    // AF is extra20, qty * 20, and the sale's qty is 2, so 2 * 20 = 40.
    EXPECT_EQ(w.merges.front(), QStringLiteral("A1:AF1")); // 32 columns
    EXPECT_EQ(w.text("AF4"), QStringLiteral("40"));
}

// The filter amount > 2 keeps the sales of 5 and 7.5 and drops the one of 1. Both the rows and the
// total 12.50 come from the kept rows alone.
TEST_F(ExportTest, FilteredRowsAreTheRowsExported) {
    addSale(1, "1001", 1, 5);
    addSale(2, "1002", 1, 7.5);
    addSale(3, "1003", 1, 1);
    auto ds = list();
    ASSERT_EQ(ds->SetFilter(QStringLiteral("amount > 2")), 1);
    ASSERT_EQ(ds->Filter(), 1);
    const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("卖出记录"));
    EXPECT_EQ(w.text("B4"), QStringLiteral("1001"));
    EXPECT_EQ(w.text("B5"), QStringLiteral("1002"));
    EXPECT_TRUE(w.text("B6").isNull());
    EXPECT_EQ(w.text("A2"), QStringLiteral("支付金额合计：12.50"));
}

// Each display format is paired with the number format its cells must carry. The
// shortdate-and-time form and [general] both give the full date-time code, and a plain pattern
// passes unchanged.
TEST_F(ExportTest, DateTimesAreSpreadsheetDatesInTheListsFormat) {
    struct Case {
        const char* format; // the list's display format
        const char* code;   // the cells' number format
    };
    const Case formats[] = {{"[shortdate] [time]", "yyyy-mm-dd hh:mm:ss"},
                            {"[general]", "yyyy-mm-dd hh:mm:ss"},
                            {"[shortdate]", "yyyy-mm-dd"},
                            {"yyyy/mm/dd hh:mm", "yyyy/mm/dd hh:mm"}};
    // Serial numbers count days from 1899-12-30, with the spreadsheets'
    // 29 February 1900 that never was; earlier dates stay text.
    struct Day {
        Value payTime;
        const char* type;
        double serial;
        const char* text = nullptr;
    };
    // The 1900 cases show the spreadsheet count. The last day of February gives 59.5, then serial
    // 61 follows, skipping 60, the day that never was.
    const Day days[] = {
        {QStringLiteral("2024-04-01 10:00:00"), "n", 45383 + 10 / 24.0},
        {QStringLiteral("1900-03-01 00:00:00"), "n", 61},
        {QStringLiteral("1900-02-28 12:00:00"), "n", 59.5},
        {QStringLiteral("1900-01-01 00:00:00"), "n", 1},
        {QStringLiteral("1899-12-31 23:00:00"), "s", 0, "1899-12-31 23:00:00"},
    };
    int id = 0;
    for (const Day& d : days)
        addSale(++id, "1001", 1, 5, d.payTime);
    // The sale without a pay time is the row after the five days. Its cell is expected to be
    // absent.
    addSale(++id, "1001", 1, 5, Value()); // no payment time
    // Every format exports the same six sales, so the rows I4 to I8 follow the order of `days`.
    for (const Case& f : formats) {
        SCOPED_TRACE(f.format);
        dw::DataWindowDefinition def = testList();
        def.columns[def.columnIndex(QStringLiteral("paytime"))].format = QString::fromLatin1(f.format);
        auto ds = list(def);
        const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("卖出记录"));
        int row = 4;
        for (const Day& d : days) {
            const QString ref = QStringLiteral("I%1").arg(row++);
            EXPECT_EQ(w.types.at(ref), QString::fromLatin1(d.type)) << ref.toStdString();
            if (d.text) {
                EXPECT_EQ(w.text(ref), QString::fromLatin1(d.text));
            } else {
                EXPECT_NEAR(w.text(ref).toDouble(), d.serial, 1e-9) << ref.toStdString();
            }
            EXPECT_EQ(w.formats.at(ref).numFmtCode, QString::fromLatin1(f.code)) << ref.toStdString();
        }
        EXPECT_TRUE(w.text(QStringLiteral("I%1").arg(row)).isNull());
    }
}

// The amount needs 16 significant digits. It must come back exactly, whatever the display format,
// so the format changes only how the cell is shown, not its stored value.
TEST_F(ExportTest, NumbersAreSpreadsheetNumbersInTheListsFormat) {
    addSale(1, "1001", 1, 260.0799818511798);
    struct Case {
        const char* format; // the list's display format
        const char* code;   // the cells' number format; empty: the general one
    };
    // Number formats are copied over as they stand. [general], the empty format and [currency]
    // fall back to the general format, whose id is 0.
    const Case formats[] = {
        {"#,##0.00", "#,##0.00"}, {"0.00", "0.00"}, {"0.00;[red]-0.00", "0.00;[red]-0.00"},
        {"[general]", ""},        {"", ""},         {"[currency]", ""}};
    for (const Case& f : formats) {
        SCOPED_TRACE(f.format);
        dw::DataWindowDefinition def = testList();
        def.columns[def.columnIndex(QStringLiteral("amount"))].format = QString::fromLatin1(f.format);
        auto ds = list(def);
        const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("卖出记录"));
        EXPECT_EQ(w.text("E3"), QStringLiteral("支付金额"));
        EXPECT_EQ(w.types.at("E4"), QStringLiteral("n"));
        EXPECT_EQ(w.text("E4").toDouble(), 260.0799818511798);
        EXPECT_EQ(w.formats.at("E4").numFmtCode, QString::fromLatin1(f.code));
        if (!*f.code) {
            EXPECT_EQ(w.formats.at("E4").numFmtId, 0);
        }
    }
}

/// The file's type and permission bits, without following a link.
mode_t modeOf(const QString& path) {
    struct stat st {};
    // lstat reports on a link itself. A failed call gives 0, which has no file-type bits and no
    // permission bits, so the checks on it fail.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

/// The files in `folder` that the test holds open, removed ones included.
QStringList openFilesIn(const QString& folder) {
    QStringList files;
    // Each entry in /proc/self/fd is a link to an open file. A removed file's target still begins
    // with its old folder, so it is listed too.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target.startsWith(folder + u'/'))
            files << target;
    }
    return files;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    // An unreadable or missing file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ExportTest, WorkbookIsTheUsersAloneInTheDocumentsFolder) {
    addSale(1, "1001", 1, 5);
    auto ds = list();
    // The documents folder does not exist before the export, so the export itself has to create
    // it.
    ASSERT_FALSE(QFileInfo::exists(home->documents())); // made when missing
    exportList(*ds, QStringLiteral("卖出记录"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(),
              QDir(home->documents()).filePath(QStringLiteral("卖出记录_20240506_153000.xlsx")));
    EXPECT_TRUE(S_ISREG(modeOf(opened.front())));
    // Only the owner's read and write bits are set: 0600, with no setuid, setgid or sticky bit and
    // nothing for group or others.
    EXPECT_EQ(modeOf(opened.front()) & 07777, 0600u);
    // Nothing is left beside it: no draft, no private folder, no scratch file.
    EXPECT_EQ(home->documentNames(), QStringList{QStringLiteral("卖出记录_20240506_153000.xlsx")});
}

// Each case plants a link under the name the export would take, pointing once to an existing file
// and once to a path with no file yet.
TEST_F(ExportTest, LinkPlantedUnderTheNameIsNotFollowed) {
    addSale(1, "1001", 1, 5);
    auto ds = list();
    const QString name = QStringLiteral("卖出记录_20240506_153000.xlsx");
    struct Case {
        const char* what;
        bool targetExists;
    };
    for (const Case c : {Case{"to another user's file", true}, Case{"to no file yet", false}}) {
        SCOPED_TRACE(c.what);
        opened.clear();
        // The documents folder is rebuilt for each case so that the only thing under the name is
        // the freshly planted link.
        QDir(home->documents()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home->documents()));
        const QString target = QDir(home->home()).filePath(QStringLiteral("clients.txt"));
        QFile::remove(target);
        if (c.targetExists) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("someone else's");
        }
        const QString planted = QDir(home->documents()).filePath(name);
        // symlink answers 0 on success.
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(planted).constData()),
                  0);

        exportList(*ds, QStringLiteral("卖出记录"));
        ASSERT_EQ(opened.size(), 1);
        // The export steps past the taken name to the "_2" one rather than write through the link.
        EXPECT_EQ(opened.front(),
                  QDir(home->documents()).filePath(QStringLiteral("卖出记录_20240506_153000_2.xlsx")));
        EXPECT_EQ(modeOf(opened.front()) & 07777, 0600u);
        // The link and what it points to are as they were.
        EXPECT_EQ(QFileInfo(planted).symLinkTarget(), target);
        EXPECT_EQ(QFileInfo::exists(target), c.targetExists);
        EXPECT_EQ(contentOf(target), c.targetExists ? QByteArray("someone else's") : QByteArray());
    }
}

// Both cases make opening fail after the workbook is written. The export answers 0, keeps the
// file, and shows a single message naming the file's full path.
TEST_F(ExportTest, NothingToOpenTheWorkbookNamesItsPath) {
    addSale(1, "1001", 1, 5);
    auto ds = list();
    const QString noPrograms = QDir(db.dir()).filePath(QStringLiteral("empty-bin"));
    ASSERT_TRUE(QDir().mkpath(noPrograms));
    struct Case {
        const char* what;
        bool desktopOpener; // else the replaced opener, answering false
    };
    for (const Case c : {Case{"the handler refuses", false}, Case{"no xdg-open on the machine", true}}) {
        SCOPED_TRACE(c.what);
        messages.clear();
        opened.clear();
        // In the first case the recording opener refuses. In the second, setWorkbookOpener({})
        // brings back the default desktop opener and PATH leaves it no program to run.
        openerAnswer = false;
        std::optional<exchange::WorkbookOpener> replaced;
        if (c.desktopOpener) {
            home->set("PATH", noPrograms); // restored with the home
            replaced = exchange::setWorkbookOpener({});
        }
        // The recorded opener is restored before the checks, so an assertion that fails below
        // cannot leave the default opener in place for later cases.
        EXPECT_EQ(exchange::gf_pb2excel(*ds, QStringLiteral("卖出记录")), 0);
        if (replaced)
            exchange::setWorkbookOpener(std::move(*replaced));
        const QStringList files = home->documentNames();
        ASSERT_EQ(files.size(), 1);
        const QString file = QDir(home->documents()).filePath(files.front());
        EXPECT_EQ(modeOf(file) & 07777, 0600u);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
        EXPECT_EQ(messages.last().text, QStringLiteral("请检查Excel是否已安装 !\n导出的文件：") + file);
        // Removing the file leaves the documents folder empty for the next case, whose name check
        // expects exactly one file.
        QFile::remove(file);
    }
}

/// A stand-in for xdg-open first on the search path: it notes the file it was
/// given, waits until the test lets it go (at most a few seconds), then ends
/// with `exitCode`.
class WaitingOpener {
public:
    WaitingOpener(ExportHome& home, const QString& under, int exitCode)
        : m_bin(QDir(under).filePath(QStringLiteral("opener-bin"))) {
        QDir(m_bin).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(m_bin));
        QFile f(QDir(m_bin).filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file given is written whole before "started" appears, and the
        // wait for "go" outlasts a slow, loaded machine.
        f.write(QStringLiteral("#!/bin/sh\n"
                               "echo \"$1\" > '%1.part' && mv '%1.part' '%1'\n"
                               "i=0\n"
                               "while [ ! -e '%2' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                               "touch '%3'\n"
                               "exit %4\n")
                    .arg(file("started"), file("go"), file("ended"))
                    .arg(exitCode)
                    .toUtf8());
        // The script is closed before the owner-only execute bit is set. It must be complete on
        // disk before a shell can read it.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The script's folder comes first on the search path, so the default desktop opener finds
        // this xdg-open.
        home.set("PATH", m_bin + QStringLiteral(":/usr/bin:/bin"));
    }
    QString file(const char* name) const { return QDir(m_bin).filePath(QString::fromLatin1(name)); }
    // This waits for the "started" file. The script only renames it into place after writing the
    // path, so its content is complete once it exists.
    bool started() const {
        return QTest::qWaitFor([&] { return QFileInfo::exists(file("started")); }, 5000);
    }
    // trimmed() drops the newline that echo appends to the path.
    QString given() const { return QString::fromUtf8(contentOf(file("started"))).trimmed(); }
    // The opener is running between its "started" file and its "ended" file; before either exists
    // this answers false.
    bool running() const { return QFileInfo::exists(file("started")) && !QFileInfo::exists(file("ended")); }
    // The empty "go" file ends the script's poll, which otherwise gives up after 400 rounds of
    // 0.05 seconds, 20 seconds in all.
    void letGo() const { QFile(file("go")).open(QIODevice::WriteOnly); }
    bool ended() const {
        return QTest::qWaitFor([&] { return QFileInfo::exists(file("ended")); }, 5000);
    }

private:
    QString m_bin;
};

// The desktop's opener runs beside the program: the export returns while it
// still runs, the window answers keys meanwhile, and an opener that keeps
// running is never ended by the program. One that ends with an error (no
// program for the file type) brings the message naming the file.
TEST_F(ExportTest, TheDesktopOpenerRunsBesideTheWindowAndItsFailureNamesTheFile) {
    // The opener script is a shell script that waits for "go" and then exits with the case's code.
    // A code of 3 stands for no program for the file type, and 0 for success.
    addSale(1, "1001", 1, 5);
    auto ds = list();
    struct Case {
        const char* what;
        int exitCode;
    };
    for (const Case c :
         {Case{"a spreadsheet program takes the file", 0}, Case{"no program for the file type", 3}}) {
        SCOPED_TRACE(c.what);
        messages.clear();
        QDir(home->documents()).removeRecursively();
        // The opener's folder is made under db.dir(), beside the documents folder, so the checks
        // on documentNames and the folder removal above leave it alone.
        const WaitingOpener xdgOpen(*home, db.dir(), c.exitCode);
        // An empty opener makes the export use the default desktop opener, which finds the waiting
        // script first on PATH.
        const exchange::WorkbookOpener replaced = exchange::setWorkbookOpener({});
        QLineEdit window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        window.setFocus();

        // The export answers 1 while the script still waits for "go", so it did not wait for the
        // opener to end.
        EXPECT_EQ(exchange::gf_pb2excel(*ds, QStringLiteral("卖出记录")), 1);
        ASSERT_TRUE(xdgOpen.started());
        const QString file =
            QDir(home->documents()).filePath(QStringLiteral("卖出记录_20240506_153000.xlsx"));
        EXPECT_EQ(xdgOpen.given(), file);
        EXPECT_TRUE(xdgOpen.running()) << "the export waited for the opener";
        // The keys reach the line edit only if the event loop runs while the opener is still
        // running.
        QTest::keyClicks(&window, QStringLiteral("ok"));
        EXPECT_EQ(window.text(), QStringLiteral("ok"));
        EXPECT_TRUE(xdgOpen.running());
        EXPECT_EQ(messages.count(), 0);

        // After "go" the script exits. A failing exit code is only noticed later, so the message
        // is awaited through the event loop below rather than checked at once.
        xdgOpen.letGo();
        ASSERT_TRUE(xdgOpen.ended()) << "the opener was ended";
        if (c.exitCode == 0) {
            // 200 ms gives a late message time to arrive; for exit code 0 none may come.
            QTest::qWait(200);
            EXPECT_EQ(messages.count(), 0);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return messages.count() > 0; }, 5000));
            EXPECT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
            EXPECT_EQ(messages.last().text, QStringLiteral("请检查Excel是否已安装 !\n导出的文件：") + file);
        }
        // The workbook stays in place whether or not the opener failed.
        EXPECT_TRUE(QFileInfo::exists(file));
        exchange::setWorkbookOpener(replaced);
    }
}

// Either a plain file stands in place of the documents folder, or the folder exists with mode
// 0500. In both cases the export answers 0, opens nothing and shows a single message that begins
// with the write-failure text.
TEST_F(ExportTest, FolderThatCannotTakeTheWorkbookIsReported) {
    addSale(1, "1001", 1, 5);
    auto ds = list();
    struct Case {
        const char* what;
        bool documentsIsAFile;
    };
    for (const Case c : {Case{"documents is a file", true}, Case{"documents is read-only", false}}) {
        SCOPED_TRACE(c.what);
        // Skipping the read-only case under uid 0 keeps the test from expecting a failure that
        // cannot happen.
        if (!c.documentsIsAFile && ::geteuid() == 0)
            continue; // the superuser writes into any folder
        messages.clear();
        opened.clear();
        QDir(home->documents()).removeRecursively();
        // Either of these may be what was left in the folder's place, so both are removed before
        // the case sets up its own.
        QFile::remove(home->documents());
        if (c.documentsIsAFile) {
            QFile f(home->documents());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkpath(home->documents()));
            // 0500 lets the owner read and enter the folder but not create files in it.
            ASSERT_EQ(::chmod(QFile::encodeName(home->documents()).constData(), 0500), 0);
        }
        EXPECT_EQ(exchange::gf_pb2excel(*ds, QStringLiteral("卖出记录")), 0);
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
        EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("无法写入导出文件 !\n")))
            << messages.last().text.toStdString();
        if (!c.documentsIsAFile) {
            EXPECT_TRUE(home->documentNames().isEmpty());
            ::chmod(QFile::encodeName(home->documents()).constData(), 0700);
        }
    }
    // The last case could leave a plain file where documents should be, so it is removed for the
    // fixture's teardown.
    QFile::remove(home->documents());
}

// A disk that cannot take the workbook (here: a file size limit, which fails
// the writes as a full disk does) is reported in Chinese with the system's
// reason, naming the file; nothing is left behind.
TEST_F(ExportTest, AWriteThatFailsIsReportedWithTheReasonAndTheFile) {
    // 3000 rows make the workbook larger than the 32 KiB limit set below, so a write fails partway
    // through.
    for (int id = 1; id <= 3000; ++id)
        addSale(id, "1001", 1, 5);
    auto ds = list();
    ASSERT_TRUE(QDir().mkpath(home->documents()));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 32 * 1024;
    // SIGXFSZ is ignored so a write beyond the limit fails with EFBIG instead of ending the test
    // process.
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the signal are put back right after the export, before any check runs, so
    // later writes, such as the test's own output, are not cut off.
    const int answer = exchange::gf_pb2excel(*ds, QStringLiteral("卖出记录"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.count(), 1);
    // The message joins the write-failure text, the file's full path and the size reason with the
    // system's text for EFBIG in full-width brackets.
    EXPECT_EQ(messages.last().text,
              QStringLiteral("无法写入导出文件 !\n") +
                  QDir(home->documents()).filePath(QStringLiteral("卖出记录_20240506_153000.xlsx")) +
                  QStringLiteral("：文件超出允许的大小（") + QString::fromLocal8Bit(std::strerror(EFBIG)) +
                  QStringLiteral("）"));
    // The partial workbook and any working folder are gone after the failure.
    EXPECT_TRUE(home->documentNames().isEmpty()) << home->documentNames().join(u' ').toStdString();
}

TEST(ExportFailureReason, SaysWhyInChineseWithTheSystemsText) {
    struct Case {
        int errnum;
        const char* reason;
    } cases[] = {{ENOSPC, "磁盘空间不足"},
                 {EDQUOT, "超出磁盘配额"},
                 {EROFS, "磁盘是只读的"},
                 {EACCES, "没有写入权限"},
                 {EXDEV, "系统错误"}};
    for (const Case& c : cases) {
        // Each known errno maps to its own Chinese reason. Any other, such as EXDEV, gets the
        // general system-error reason. The system's text for the errno always follows in
        // full-width brackets.
        EXPECT_EQ(os::failureReason(c.errnum), QString::fromUtf8(c.reason) + QStringLiteral("（") +
                                                   QString::fromLocal8Bit(std::strerror(c.errnum)) +
                                                   QStringLiteral("）"));
    }
}

// The workbook's final write runs while the progress dialog paints: the
// write is held until the dialog has shown and painted, which it could not
// while the write held the window's thread.
TEST_F(ExportTest, TheProgressDialogPaintsWhileTheWorkbookIsFinished) {
    // Fifty rows give the export enough work to show its progress dialog.
    for (int id = 1; id <= 50; ++id)
        addSale(id, "1001", 1, 5);
    auto ds = list();
    // The filter counts paint events for any object inside a QProgressDialog, but only once the
    // final write has begun, and keeps the dialog's label. Its count is read by the timer on the
    // same thread.
    struct PaintWatch : QObject {
        std::atomic<bool> writing{false};
        int paints = 0;
        QString label;
        // Returning false lets every event go on to its target, so the filter only watches.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (writing && e->type() == QEvent::Paint) {
                for (QObject* p = o; p; p = p->parent()) {
                    if (auto* dialog = qobject_cast<QProgressDialog*>(p)) {
                        ++paints;
                        label = dialog->labelText();
                        break;
                    }
                }
            }
            return false;
        }
    } watch;
    // Installed on the application, the filter sees events for every object, including the
    // dialog's child widgets.
    qApp->installEventFilter(&watch);
    QSemaphore painted;
    QTimer look;
    look.setInterval(10);
    // Every 10 ms the timer releases the semaphore once a paint has been counted. It only fires
    // while the window's thread runs its event loop.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (watch.paints > 0)
            painted.release();
    });
    look.start();
    bool heldUntilPainted = false;
    // The probe runs at the final write and blocks for up to ten seconds on the semaphore. If the
    // write held the window's thread, the timer could never release it, and `heldUntilPainted`
    // would stay false.
    const auto previous = exchange::setFinalWriteProbe([&] {
        watch.writing = true;
        // `writing` is atomic because the probe sets it while the event filter reads it.
        heldUntilPainted = painted.tryAcquire(1, 10000);
    });
    EXPECT_EQ(exchange::gf_pb2excel(*ds, QStringLiteral("卖出记录")), 1);
    // The previous probe and the event filter are put back before the checks, so later tests run
    // without them.
    exchange::setFinalWriteProbe(previous);
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(heldUntilPainted) << "the dialog did not paint during the final write";
    EXPECT_EQ(watch.label, QStringLiteral("正在导出“卖出记录”：正在保存文件…"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(xlsx_reader::read(opened.front()).valid);
}

// Two exports of the same title keep both files. The second takes the "_2" name rather than
// overwrite the first.
TEST_F(ExportTest, EachExportIsANewFile) {
    addSale(1, "1001", 1, 5);
    auto ds = list();
    exportList(*ds, QStringLiteral("卖出记录"));
    const QString first = opened.front();
    exportList(*ds, QStringLiteral("卖出记录"));
    EXPECT_NE(opened.front(), first);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(QFileInfo(opened.front()).fileName(), QStringLiteral("卖出记录_20240506_153000_2.xlsx"));
}

// A killed export leaves its private folder with the partial workbook; the
// next export removes it, however fresh, but never the folder of an export
// still running (which holds its folder locked).
TEST_F(ExportTest, PrivateFoldersLeftByAKilledExportGoWithTheNextExport) {
    // Three working folders are made, each holding a 4096-byte draft. One is aged two hours, one
    // is fresh and one is kept locked, so only the locked one should survive the export.
    addSale(1, "1001", 1, 5);
    auto ds = list();
    const QDir documents(home->documents());
    // The names are used as they stand; the export treats folders with this prefix in documents as
    // its working folders.
    for (const char* name : {".korvane-export-o1dXyz", ".korvane-export-NewXyz", ".korvane-export-BusyXy"}) {
        ASSERT_TRUE(QDir().mkpath(documents.filePath(QString::fromLatin1(name))));
        QFile half(documents.filePath(QString::fromLatin1(name) + QStringLiteral("/draft.xlsx")));
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        half.write(QByteArray(4096, 'x'));
    }
    // Both the access and modification times go back two hours, so the folder is plainly older
    // than the fresh one.
    const utimbuf twoHoursAgo{time(nullptr) - 7200, time(nullptr) - 7200};
    ASSERT_EQ(
        ::utime(QFile::encodeName(documents.filePath(QStringLiteral(".korvane-export-o1dXyz"))).constData(),
                &twoHoursAgo),
        0);
    // Another export at work in its folder.
    const int busy =
        ::open(QFile::encodeName(documents.filePath(QStringLiteral(".korvane-export-BusyXy"))).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    // A non-blocking exclusive flock on the folder's descriptor is the lock that marks an export
    // still at work. The export has to skip this folder rather than wait for it.
    ASSERT_EQ(::flock(busy, LOCK_EX | LOCK_NB), 0);
    // The export removes the old and the fresh folder and leaves the locked one beside the new
    // workbook.
    exportList(*ds, QStringLiteral("卖出记录"));
    EXPECT_EQ(home->documentNames(), (QStringList{QStringLiteral(".korvane-export-BusyXy"),
                                                  QStringLiteral("卖出记录_20240506_153000.xlsx")}));
    ::close(busy);
    // Its export killed, its folder goes with the next start.
    exchange::removeAbandonedExports();
    // With the lock released by close, removeAbandonedExports also takes the last folder, leaving
    // only the workbook.
    EXPECT_EQ(home->documentNames(), QStringList{QStringLiteral("卖出记录_20240506_153000.xlsx")});
}

// Each case cancels the export as soon as its progress dialog shows, once with the dialog's button
// and once with Esc. The export answers 0, holds no file open, shows no message and leaves nothing
// in documents.
TEST_F(ExportTest, CancellingTheProgressLeavesNoFile) {
    // A list that is slow to read: each row's compute builds a long text.
    dw::DataWindowDefinition d = testList();
    // Filling 200000 characters for each of 5000 rows keeps the export busy long enough for the
    // dialog to show and be cancelled mid-way.
    d.computes << dw::Computed{
        .name = QStringLiteral("slow"), .expression = QStringLiteral("len(fill('x', 200000))"), .x = 9500};
    constexpr int kRows = 5000;
    for (int id = 1; id <= kRows; ++id)
        addSale(id, "1001", 1, 5);
    struct Case {
        const char* how;
        bool click; // else the Esc key
    };
    for (const Case c : {Case{"click on 取消", true}, Case{"Esc", false}}) {
        SCOPED_TRACE(c.how);
        opened.clear();
        dw::DataWindow grid;
        grid.setDefinition(d);
        grid.SetTransObject(sqlca);
        dw::DataStore* child = nullptr;
        // The grid reads its pick-list before its rows, as list() does for a DataStore.
        ASSERT_EQ(grid.store().GetChild(QStringLiteral("pname"), child), 1);
        child->SetTransObject(sqlca);
        child->Retrieve(QStringLiteral("pname"));
        ASSERT_EQ(grid.Retrieve(), kRows);
        grid.show();

        QString label;
        QTimer user;
        user.setInterval(5);
        // Every 5 ms the timer looks for a visible progress dialog. It stops itself before acting,
        // so the click or key is given only once.
        QObject::connect(&user, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                user.stop();
                label = dialog->labelText();
                // findChild takes the dialog's first push button, which is expected to be its
                // cancel button.
                if (c.click)
                    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                else
                    QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
        });
        user.start();
        // Cancelling makes the export answer 0.
        EXPECT_EQ(exchange::gf_pb2excel(grid, QStringLiteral("卖出记录")), 0);
        // No file in documents is still held open, not even one already removed, so the cancelled
        // export has closed what it wrote.
        EXPECT_EQ(openFilesIn(home->documents()), QStringList());
        EXPECT_FALSE(label.isEmpty()) << "no progress shown";
        // The label shows the rows written so far out of 5000, so the cancel came while rows were
        // being written.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^正在导出“卖出记录”：已写入 \\d+ / 5000 行$"))
                        .match(label)
                        .hasMatch())
            << label.toStdString();
        EXPECT_EQ(messages.count(), 0);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(home->documentNames().isEmpty()) << home->documentNames().join(u' ').toStdString();
    }
}

} // namespace
