#include "exchange/gf_pb2excel.h"

#include "platform/dw/datastore.h"
#include "tests/records/records_fixture.h"
#include "tests/support/xlsx_reader.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

using dw::ColumnType;

/// A list that follows the lists' naming rules: each exported object N under
/// its header label "N_t", the row number "getrow", totals in the summary band
/// with the amount's total named "amount_sum". It also holds a column hidden in
/// the grid, a column whose label is named otherwise, and a result column
/// without a place in the layout.
dw::DataWindowDefinition testList(dw::Band totalsBand = dw::Band::Summary) {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_test_export");
    d.select = QStringLiteral(
        "SELECT Sale.ID, Sale.OrderNo, Sale.PName, Sale.Qty, Sale.Amount, Client.Phone, "
        "Sale.Comments, Client.Username FROM Sale LEFT JOIN Client ON Sale.ClientID = Client.ID "
        "ORDER BY Sale.ID");
    struct ColumnPlan {
        const char* name;
        ColumnType type;
        int size;
        int width; // 0: no place in the layout
        const char* caption;
        bool visible = true;
        const char* label = nullptr; // the caption's object when not "<name>_t"
    };
    const ColumnPlan plans[] = {
        {"id", ColumnType::Long, 0, 0, nullptr, false},
        {"orderno", ColumnType::Char, 30, 800, "订单编号"},
        {"pname", ColumnType::Long, 0, 1806, "商品名称"},
        {"qty", ColumnType::Real, 0, 402, "数量"},
        {"amount", ColumnType::Real, 0, 439, "支付金额"},
        {"client_phone", ColumnType::Char, 20, 530, "手机"},
        {"comments", ColumnType::Char, 200, 891, "买家留言", false},
        {"username", ColumnType::Char, 100, 567, "买家会员名", true, "client_username_t"},
    };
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
        c.visible = s.visible;
        c.width = s.width;
        c.x = s.width > 0 ? x : 0;
        if (c.name == QLatin1String("pname")) {
            c.edit.kind = dw::EditKind::DropDownDW;
            c.edit.dddwName = QStringLiteral("d_dddw_dict");
            c.edit.dddwDataColumn = QStringLiteral("id");
            c.edit.dddwDisplayColumn = QStringLiteral("dname");
        }
        d.columns << c;
        if (s.caption) {
            dw::Text t;
            t.name = s.label ? QString::fromLatin1(s.label) : c.name + QStringLiteral("_t");
            t.text = QString::fromUtf8(s.caption);
            t.x = x;
            t.width = s.width;
            d.texts << t;
            x += s.width;
        }
    }
    dw::Text total;
    total.name = QStringLiteral("t_total");
    total.band = totalsBand;
    total.text = QStringLiteral("合计");
    d.texts << total;
    d.computes << dw::Computed{.name = QStringLiteral("getrow"),
                               .expression = QStringLiteral("getrow()"),
                               .type = ColumnType::Long,
                               .x = 9,
                               .width = 215};
    d.computes << dw::Computed{
        .name = QStringLiteral("compute_1"), .band = totalsBand, .expression = QStringLiteral("sum(qty)")};
    d.computes << dw::Computed{.name = QStringLiteral("amount_sum"),
                               .band = totalsBand,
                               .expression = QStringLiteral("sum(amount)")};
    d.rects << dw::Rect{.name = QStringLiteral("r_1"), .width = 9000, .height = 96};
    return d;
}

class ExportTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", db.dir().toLocal8Bit());
        previousOpener = exchange::setWorkbookOpener([this](const QString& path) {
            opened << path;
            return openerAnswer;
        });
        product = addDict(QStringLiteral("pname"), 1, QStringLiteral("手工皂"));
        exec("INSERT INTO Client (ID, ClientClass, Username, Phone) VALUES (1, '1', '7', '05718888')");
    }
    void TearDown() override {
        exchange::setWorkbookOpener(std::move(previousOpener));
        qputenv("TMPDIR", savedTmp);
        RecordsFixture::TearDown();
    }

    void addSale(int id, const char* orderNo, double qty, double amount) {
        exec("INSERT INTO Sale (ID, OrderNo, ClientID, PName, Qty, Amount, Comments) VALUES (?, ?, 1, ?, ?, "
             "?, ?)",
             {id, QString::fromLatin1(orderNo), product, qty, amount, QStringLiteral("留言%1").arg(id)});
    }

    /// Reads the list as the main window does: its pick-list first, then its rows.
    std::unique_ptr<dw::DataStore> list(const dw::DataWindowDefinition& def = testList()) {
        auto ds = std::make_unique<dw::DataStore>(def);
        ds->SetTransObject(sqlca);
        dw::DataStore* child = nullptr;
        EXPECT_EQ(ds->GetChild(QStringLiteral("pname"), child), 1);
        child->SetTransObject(sqlca);
        child->Retrieve(QStringLiteral("pname"));
        ds->Retrieve();
        return ds;
    }

    /// Exports and reads the written workbook back.
    xlsx_reader::Worksheet exportList(dw::DataStore& ds, const QString& title) {
        opened.clear();
        EXPECT_EQ(exchange::gf_pb2excel(ds, title), 1);
        EXPECT_EQ(opened.size(), 1);
        if (opened.isEmpty())
            return {};
        EXPECT_TRUE(QFileInfo(opened.front()).fileName().startsWith(title + u'_'));
        EXPECT_TRUE(opened.front().endsWith(QStringLiteral(".xlsx")));
        xlsx_reader::Worksheet sheet = xlsx_reader::read(opened.front());
        EXPECT_TRUE(sheet.valid);
        return sheet;
    }

    QByteArray savedTmp;
    exchange::WorkbookOpener previousOpener;
    QStringList opened;
    bool openerAnswer = true;
    std::int64_t product = 0;
};

TEST_F(ExportTest, WorkbookHoldsTitleTotalsCaptionsAndValuesAsShown) {
    addSale(1, "0012", 2, 5);
    addSale(2, "1002", 1, 7.5);
    auto ds = list();
    ASSERT_EQ(ds->RowCount(), 2);
    const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("卖出记录"));

    EXPECT_EQ(w.text("A1"), QStringLiteral("卖出记录"));
    EXPECT_EQ(w.text("A2"), QStringLiteral("支付金额合计：12.50"));
    EXPECT_EQ(w.merges, (QStringList{QStringLiteral("A1:J1"), QStringLiteral("A2:J2")}));
    // Captions in object-list order, the row number first.
    const QStringList captions{"序号", "订单编号", "商品名称", "数量", "支付金额",
                               "手机", "买家留言", "!",        "!",    "!"};
    for (int c = 0; c < captions.size(); ++c)
        EXPECT_EQ(w.text(QString(QChar(u'A' + c)) + u'3'), captions[c]) << c;
    // Values: row numbers, code-table text for the product, numbers as numbers,
    // digit strings with a leading 0 as text cells in the text format.
    struct Cell {
        const char* ref;
        const char* value;
        const char* type;
    };
    const Cell cells[] = {
        {"A4", "1", "n"}, {"A5", "2", "n"},    {"B4", "0012", "s"},     {"C4", "手工皂", "s"},
        {"D4", "2", "n"}, {"E5", "7.5", "n"},  {"F4", "05718888", "s"}, {"G5", "留言2", "s"},
        {"I4", "3", "n"}, {"J5", "12.5", "n"},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(w.text(QString::fromLatin1(c.ref)), QString::fromUtf8(c.value)) << c.ref;
        EXPECT_EQ(w.types.at(QString::fromLatin1(c.ref)), QString::fromLatin1(c.type)) << c.ref;
    }
    EXPECT_EQ(w.formats.at("B4").numFmtId, 49);
    EXPECT_EQ(w.formats.at("F4").numFmtId, 49);
    EXPECT_EQ(w.formats.at("D4").numFmtId, 0);
    EXPECT_TRUE(w.text("A6").isNull());
    // Formats: the title large and centred, the totals right-aligned, captions bold, cells not.
    EXPECT_EQ(w.formats.at("A1").fontSize, 24);
    EXPECT_EQ(w.formats.at("A1").horizontal, QStringLiteral("center"));
    EXPECT_EQ(w.formats.at("A2").fontSize, 11);
    EXPECT_EQ(w.formats.at("A2").horizontal, QStringLiteral("right"));
    EXPECT_TRUE(w.formats.at("B3").bold);
    EXPECT_FALSE(w.formats.at("B4").bold);
    EXPECT_EQ(w.formats.at("B4").horizontal, QStringLiteral("center"));
    // Widths: label width / 35; the column hidden in the grid keeps its width;
    // objects without a label of their own name are hidden.
    struct Width {
        int column;
        double width; // 0: hidden
    };
    for (const Width c : {Width{1, 215 / 35.0}, Width{2, 800 / 35.0}, Width{3, 1806 / 35.0},
                          Width{7, 891 / 35.0}, Width{8, 0}, Width{9, 0}, Width{10, 0}}) {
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
    int id = 0;
    for (const Case& c : cases) {
        exec("DELETE FROM Sale");
        for (const auto& [no, amount] : c.sales)
            addSale(++id, no, 1, amount);
        auto ds = list(testList(c.band));
        const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("卖出记录"));
        EXPECT_EQ(w.text("A2"), c.totals) << c.totals.toStdString();
        EXPECT_EQ(w.text("A3"), QStringLiteral("序号"));
        EXPECT_EQ(w.text(QStringLiteral("A%1").arg(4 + c.sales.size())), QString());
    }
}

TEST_F(ExportTest, ListWithoutTotalsKeepsAnEmptyMergedLine) {
    dw::DataWindowDefinition d = testList();
    d.computes.removeLast(); // amount_sum
    addSale(1, "1001", 1, 5);
    auto ds = list(d);
    const xlsx_reader::Worksheet w = exportList(*ds, QStringLiteral("买家客户"));
    EXPECT_TRUE(w.text("A2").isEmpty());
    EXPECT_EQ(w.formats.at("A2").fontSize, 11);
    EXPECT_TRUE(w.merges.contains(QStringLiteral("A2:I2")));
}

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
    EXPECT_EQ(w.merges.front(), QStringLiteral("A1:AD1")); // 30 columns
    EXPECT_EQ(w.text("AD4"), QStringLiteral("40"));
}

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

TEST_F(ExportTest, UnwritableFileOrNoHandlerAsksAboutTheSpreadsheetProgram) {
    addSale(1, "1001", 1, 5);
    auto ds = list();
    struct Case {
        const char* what;
        bool writable;
        bool handler;
    };
    const Case cases[] = {{"no handler", true, false},
                          {"temporary folder is a file", false, true},
                          {"temporary folder missing", false, true}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        opened.clear();
        openerAnswer = c.handler;
        if (!c.writable)
            qputenv("TMPDIR", (QString::fromLatin1(c.what).endsWith(QLatin1String("file"))
                                   ? db.path()
                                   : db.dir() + QStringLiteral("/missing/folder"))
                                  .toLocal8Bit());
        EXPECT_EQ(exchange::gf_pb2excel(*ds, QStringLiteral("卖出记录")), 0);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, QStringLiteral("提示信息"));
        EXPECT_EQ(messages.last().text, QStringLiteral("请检查Excel是否已安装 !"));
        EXPECT_EQ(opened.size(), c.writable ? 1 : 0);
    }
}

TEST_F(ExportTest, EachExportIsANewFile) {
    addSale(1, "1001", 1, 5);
    auto ds = list();
    exportList(*ds, QStringLiteral("卖出记录"));
    const QString first = opened.front();
    exportList(*ds, QStringLiteral("卖出记录"));
    EXPECT_NE(opened.front(), first);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo(opened.front()).absolutePath() == QFileInfo(db.dir()).absoluteFilePath());
}

} // namespace
