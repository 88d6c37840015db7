/*
 * Builds the sales charts panel: two read-only graph definitions (sales amount per pay-time period
 * as columns, and each product's share as a pie), the widget that creates and places their
 * controls, and ChartBehaviour, which hooks the two data windows' events. open binds the column
 * chart and reads it before binding the pie, so the column chart's retrieveend hook skips the pie
 * on that first read and open then reads the pie itself. After that, every read of the columns
 * re-reads the pie. Hovering a column shows its value in a floating label. Clicking a month column
 * switches the pie to that month's statement, and changing the period kind rewrites the column
 * chart's statement.
 */
#include "main/charts_view.h"

#include "app/helpers.h"
#include "platform/os/clock.h"
#include "platform/sql/transaction.h"
#include "platform/text/runtime.h"
#include "platform/ui/fonts.h"
#include "platform/ui/units.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Used both as the fields' display mask and as the exact text changePeriodKind replaces in
// kReportSelect, so it must match both Format(...) calls there character for character.
const QString kMonthPattern = QStringLiteral("yyyy年mm月");
// Sales without a pay time have no period: they stand under a category of their
// own, after the periods.
const QString kReportSelect = QStringLiteral(
    "SELECT coalesce(Format(PayTime,'yyyy年mm月'),'无付款时间') as Stime,sum(Amount) as Samount "
    "FROM Sale GROUP BY Format(PayTime,'yyyy年mm月') ORDER BY Stime");
// A product without a short name shows under its own name.
const QString kPieName = QStringLiteral("coalesce(nullif(trim(DictDetail.Referred),''),DictDetail.DName)");
// Grouping by the display expression merges products that share a short name into one slice.
const QString kPieSelect = QStringLiteral("SELECT %1 AS SName, SUM(Amount) AS SAmount FROM Sale,DictDetail  "
                                          "WHERE Sale.PName = DictDetail.ID GROUP BY %1")
                               .arg(kPieName);
// The month's pie: the month's bounds are bound, never written into the text.
const QString kMonthPieSelect =
    QStringLiteral("SELECT %1 AS SName, SUM(Amount) AS SAmount FROM Sale,DictDetail  WHERE Sale.PName = "
                   "DictDetail.ID AND PayTime >= :first_day AND PAYTIME <= :last_day GROUP BY %1")
        .arg(kPieName);
// Reused as the plain pie title and, in showPie, after the month, as in "2024年05月 销售金额占比".
const QString kPieTitle = QStringLiteral("销售金额占比");

// Design-time sizes of the period controls, in units.
constexpr int kFieldWidth = 430;
constexpr int kFieldHeight = 84;
constexpr int kToWidth = 80;
constexpr int kButtonWidth = 320;
constexpr int kButtonHeight = 92;

// Builds one column of a definition: name is the data window's column name, and dbName is the
// result column it is read from.
dw::Column column(const char* name, dw::ColumnType type, int size, const char* dbName) {
    dw::Column c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    c.dbName = QString::fromLatin1(dbName);
    return c;
}

// A single-graph definition with no arguments, so Retrieve() is called on it without bounds. Its
// categories are the stime texts and its values the samount sums.
dw::DataWindowDefinition makeReportSale() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_report_sale");
    d.presentation = dw::Presentation::Graph;
    d.readOnly = true;
    d.select = kReportSelect;
    d.columns = {column("stime", dw::ColumnType::Char, 20, "Stime"),
                 column("samount", dw::ColumnType::Real, 0, "Samount")};
    dw::Graph g;
    g.type = dw::GraphType::StackedColumn3D;
    g.category = QStringLiteral("stime");
    g.value = QStringLiteral("samount");
    g.title = QStringLiteral("销售分析");
    g.categoryLabel = QStringLiteral("销售月份");
    g.valueLabel = QStringLiteral("销售金额(元)");
    d.graphs = {g};
    return d;
}

// Declares first_day and last_day as arguments. Only kMonthPieSelect uses them, as :first_day and
// :last_day, which readPie binds.
dw::DataWindowDefinition makePie() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_pie");
    d.presentation = dw::Presentation::Graph;
    d.readOnly = true;
    d.select = kPieSelect;
    d.arguments = {{QStringLiteral("first_day"), dw::ColumnType::Char},
                   {QStringLiteral("last_day"), dw::ColumnType::Char}};
    d.columns = {column("dictdetail_sname", dw::ColumnType::Char, 50, "DictDetail.SName"),
                 column("samount", dw::ColumnType::Real, 0, "SAmount")};
    dw::Graph g;
    g.type = dw::GraphType::Pie;
    g.category = QStringLiteral("dictdetail_sname");
    g.value = QStringLiteral("samount");
    g.title = kPieTitle;
    g.slicePercentLabels = true;
    g.categorySuffixBlanks = 5;
    d.graphs = {g};
    return d;
}

/// The runtime's date mask as a Qt display format ("yyyy年mm月" -> "yyyy年MM月").
QString qtDateFormat(const QString& mask) {
    // Every "mm" becomes "MM", because in Qt "mm" is minutes and "MM" is the month. For example,
    // "yyyy年mm月dd日" becomes "yyyy年MM月dd日". This works because the masks used here write "mm" only
    // for months.
    return QString(mask).replace(QStringLiteral("mm"), QStringLiteral("MM"));
}

QLabel* staticText(QWidget* parent, const char* name, const QString& text, int points = 10) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(ui::makeFont(QStringLiteral("微软雅黑"), points));
    return l;
}

// Starts with the month mask. periodKindChanged swaps it for the year or day mask later.
QDateEdit* periodField(QWidget* parent, const char* name) {
    auto* e = new QDateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(qtDateFormat(kMonthPattern));
    e->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    e->setFont(ui::makeFont(QStringLiteral("微软雅黑"), 10));
    return e;
}

/// Whether a category text is a month as the monthly chart writes it.
bool isMonth(const QString& category) {
    // Only "yyyy年MM月" with a month from 01 to 12 matches. Year categories ("2024年"), day
    // categories ("2024年05月03日") and the no-pay-time category all fail, so clicking them gives the
    // all-sales pie.
    static const QRegularExpression month(QStringLiteral("^\\d{4}年(0[1-9]|1[0-2])月$"));
    return month.match(category).hasMatch();
}

} // namespace

// Built once on first call and shared by every caller through the returned reference.
const dw::DataWindowDefinition& d_report_sale() {
    static const dw::DataWindowDefinition d = makeReportSale();
    return d;
}

const dw::DataWindowDefinition& d_pie() {
    static const dw::DataWindowDefinition d = makePie();
    return d;
}

ChartsView::ChartsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("charts"));
    gb_graph = new QGroupBox(this);
    gb_graph->setObjectName(QStringLiteral("gb_graph"));

    dw_report = new dw::DataWindow(this);
    dw_report->setObjectName(QStringLiteral("dw_report"));
    dw_report->setDefinition(d_report_sale());
    st_border = staticText(this, "st_border", {});
    st_border->setFrameShape(QFrame::Box);
    st_border->setAutoFillBackground(true);
    QPalette white = st_border->palette();
    white.setColor(QPalette::Window, Qt::white);
    st_border->setPalette(white);
    dw_pie = new dw::DataWindow(this);
    dw_pie->setObjectName(QStringLiteral("dw_pie"));
    dw_pie->setDefinition(d_pie());
    st_4 = staticText(this, "st_4", QStringLiteral("点击销售月份，可显示对应月份的金额占比"), 12);
    st_5 = staticText(this, "st_5", QStringLiteral("显示名称为自动生成的简称，可到通用字典中修改"), 12);
    st_4->setEnabled(false);
    st_5->setEnabled(false);

    em_1 = periodField(this, "em_1");
    st_3 = staticText(this, "st_3", QStringLiteral("至"));
    em_2 = periodField(this, "em_2");
    cb_report = new QPushButton(QStringLiteral("统计(&R)"), this);
    cb_report->setObjectName(QStringLiteral("cb_report"));
    cb_print = new QPushButton(QStringLiteral("打印(&P)"), this);
    cb_print->setObjectName(QStringLiteral("cb_print"));
    cb_print->hide();
    st_1 = staticText(this, "st_1", QStringLiteral("按"));
    st_1->hide();
    ddlb_graph = new QComboBox(this);
    ddlb_graph->setObjectName(QStringLiteral("ddlb_graph"));
    ddlb_graph->addItems({QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")});
    ddlb_graph->hide();
    st_2 = staticText(this, "st_2", QStringLiteral("统计"));
    st_2->hide();

    // "none" is only a placeholder; reportMouseMove sets the text. The label's height in units is
    // read back each time it is placed.
    st_help = staticText(this, "st_help", QStringLiteral("none"));
    st_help->setFrameShape(QFrame::Box);
    st_help->setAlignment(Qt::AlignCenter);
    st_help->setAutoFillBackground(true);
    QPalette tip = st_help->palette();
    tip.setColor(QPalette::Window, QColor(255, 255, 225));
    st_help->setPalette(tip);
    st_help->resize(ui::unitsToPixels(QSize(494, 76)));
    st_help->hide();

    // Created last because it keeps references to dw_report, dw_pie and st_help. The view owns it,
    // so the hooks it installs live as long as those controls.
    m_behaviour = std::make_unique<ChartBehaviour>(*dw_report, *dw_pie, *st_help);
    // Reading the columns also re-reads the pie, through the retrieveend hook.
    connect(cb_report, &QPushButton::clicked, this, [this] { dw_report->Retrieve(); });
    connect(ddlb_graph, &QComboBox::activated, this, [this] { periodKindChanged(); });
}

// The pie is bound after the first read of the columns. On that read the hook sees no transaction
// on the pie and skips it, and the explicit read at the end fills the pie.
void ChartsView::open(Transaction& trans) {
    dw_report->SetTransObject(trans);
    dw_report->Retrieve();
    ddlb_graph->setCurrentText(QStringLiteral("月"));
    const QDate today = os::today();
    em_1->setDate(QDate(today.year(), 1, 1));
    em_2->setDate(today);
    dw_pie->SetTransObject(trans);
    dw_pie->Retrieve();
}

void ChartsView::reread() {
    m_behaviour->reread();
}

// An empty answer means the entry named no known kind, and the fields keep their mask and dates.
// Otherwise the range is reset to January 1 of this year through today.
void ChartsView::periodKindChanged() {
    const QString format = m_behaviour->changePeriodKind(ddlb_graph->currentText());
    if (format.isEmpty())
        return;
    em_1->setDisplayFormat(qtDateFormat(format));
    em_2->setDisplayFormat(qtDateFormat(format));
    const QDate today = os::today();
    em_1->setDate(QDate(today.year(), 1, 1));
    em_2->setDate(today);
}

// The hooks capture this; they stay valid only while the behaviour outlives both data windows.
ChartBehaviour::ChartBehaviour(dw::DataWindow& report, dw::DataWindow& pie, QLabel& help)
    : m_report(report), m_pie(pie), m_help(help) {
    // The pie is read with the columns, whoever reads them, so the two always
    // show the same sales.
    m_report.retrieveend = [this](long) {
        forgetColumn();
        if (m_pie.store().transObject())
            readPie();
    };
    m_report.mousemove = [this](int x, int y) { reportMouseMove(x, y); };
    m_report.clicked = [this](int, int, long, const QString&) {
        reportClicked();
        return 0L;
    };
    // Other parts of the window re-read the pie as they re-read any grid, without
    // the month's bounds; a month's pie then reads itself again with them.
    m_pie.retrieveend = [this](long) {
        // m_readingMonth tells apart readPie's own bounded read, whose retrieveend would otherwise
        // call readPie again without end.
        if (!m_pieMonth.isEmpty() && !m_readingMonth)
            readPie();
    };
}

void ChartBehaviour::reread() {
    m_report.Retrieve();
}

// Month text "2024年05月": left(4) is "2024", and "年" is one character, so mid(5,2) is "05". first
// is then 2024-05-01, bound as "2024-05-01 00:00:00". last is gf_getmonthlastday's answer, or
// first when it answers nothing, and it is bound with "23:59:59".
void ChartBehaviour::readPie() {
    if (m_pieMonth.isEmpty()) {
        m_pie.Retrieve();
        return;
    }
    const QDate first(m_pieMonth.left(4).toInt(), m_pieMonth.mid(5, 2).toInt(), 1);
    const QDate last = gf_getmonthlastday(first).value_or(first);
    m_readingMonth = true;
    m_pie.Retrieve(first.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                   last.toString(QStringLiteral("yyyy-MM-dd 23:59:59")));
    m_readingMonth = false;
}

void ChartBehaviour::forgetColumn() {
    // The columns may have changed under the pointer: a remembered column
    // number could now be another month.
    m_help.hide();
    // A zero point makes the next mouse move rebuild the label even when it lands on the same
    // point and series numbers as before.
    ii_datapoint = 0;
    ii_aseries = 0;
    is_catevalue.clear();
}

// An entry with no match returns empty before any Modify, so the chart keeps its statement. Each
// kind's statement is rebuilt from kReportSelect rather than from the current one, so kinds can be
// switched in any order. For example, "日" puts 'yyyy年mm月dd日' into both Format calls.
QString ChartBehaviour::changePeriodKind(const QString& entry) {
    static const struct {
        const char* entry;
        const char* format;
    } kinds[] = {{"年", "yyyy年"}, {"月", "yyyy年mm月"}, {"日", "yyyy年mm月dd日"}};
    QString format;
    for (const auto& k : kinds) {
        if (entry == QString::fromUtf8(k.entry))
            format = QString::fromUtf8(k.format);
    }
    if (format.isEmpty())
        return {};
    QString statement = kReportSelect;
    statement.replace(kMonthPattern, format);
    m_report.Modify(QStringLiteral("datawindow.table.select = \"%1\" ").arg(statement));
    m_report.Retrieve();
    return format;
}

// ObjectAtPointer leaves series or point at 0 when the pointer is not on a data point, and the
// label then hides. A move within the same point and series does nothing, so the label is not
// re-placed on every pixel.
void ChartBehaviour::reportMouseMove(int x, int y) {
    int series = 0;
    int point = 0;
    m_report.ObjectAtPointer(QStringLiteral("gr_1"), series, point);
    const QString category = m_report.CategoryName(QStringLiteral("gr_1"), point);
    if (category.isEmpty() || point == 0 || series == 0) {
        m_help.hide();
        ii_datapoint = 0;
        return;
    }
    if (point == ii_datapoint && series == ii_aseries)
        return;
    ii_datapoint = point;
    ii_aseries = series;
    is_catevalue = category;
    const double value = rt::Round(m_report.GetData(QStringLiteral("gr_1"), series, point), 2);
    const QString text = rt::String(value) + QStringLiteral("元");
    m_help.setText(text);
    // The label is not measured: 50 units a character.
    const int width = 50 * static_cast<int>(text.size());
    const int height = ui::pixelsToUnitsY(m_help.height());
    QWidget* area = m_help.parentWidget();
    const QPoint pointer = ui::pixelsToUnits(m_report.mapTo(area, QPoint(x, y)));
    m_help.setGeometry(ui::unitRect(pointer.x() - width / 2, pointer.y() - height - 40, width, height));
    m_help.show();
    m_help.raise();
}

// The label is visible only while the last move found a point, so a click off the columns resets
// the pie to all sales.
void ChartBehaviour::reportClicked() {
    // Only the label tells whether the click hit a column.
    showPie(m_help.isVisible() && isMonth(is_catevalue) ? is_catevalue : QString());
}

// m_pieMonth is set before any read, so the pie's retrieveend hook sees the new state. With an
// empty month the hook leaves the plain read alone. With a month, the bounded statement is
// installed before readPie binds its bounds, and the title follows the read.
void ChartBehaviour::showPie(const QString& month) {
    m_pieMonth = month;
    if (month.isEmpty()) {
        m_pie.Modify(QStringLiteral("datawindow.table.select = \"%1\" ").arg(kPieSelect));
        m_pie.Retrieve();
        m_pie.Modify(QStringLiteral("gr_1.title='%1'").arg(kPieTitle));
        return;
    }
    m_pie.Modify(QStringLiteral("datawindow.table.select = \"%1\" ").arg(kMonthPieSelect));
    readPie();
    m_pie.Modify(QStringLiteral("gr_1.title='%1 %2'").arg(month, kPieTitle));
}

// All values are in units. The report takes the left half of the area, starting 300 units below
// its top and 600 units shorter than it. The frame starts 3 units left of the report's right edge
// and is as large as the report. The pie sits inside the frame, 200 units in and 500 units
// narrower: with an area 4000 wide, the report is 2000 wide and the pie 1500.
void ChartsView::layoutControls(const QRect& area, int toolbarTop) {
    auto place = [](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(ui::unitRect(x, y, width, height));
    };
    place(gb_graph, area.x(), area.y() - 30, area.width(), area.height() + 30);
    const QRect report(area.x() + 6, area.y() + 300, area.width() / 2, area.height() - 600);
    place(dw_report, report.x(), report.y(), report.width(), report.height());
    const QRect border(report.x() + report.width() - 3, report.y(), report.width(), report.height());
    place(st_border, border.x(), border.y(), border.width(), border.height());
    place(dw_pie, report.x() + report.width() + 200, report.y() + 10, report.width() - 500,
          report.height() - 100);
    const int row = toolbarTop + 240;
    place(em_1, area.x() + 20, row, kFieldWidth, kFieldHeight);
    place(st_3, area.x() + 20 + kFieldWidth, row + 15, kToWidth, kFieldHeight - 15);
    place(em_2, area.x() + 20 + kFieldWidth + kToWidth, row, kFieldWidth, kFieldHeight);
    // 20 + 430 + 80 + 430 + 40 puts the button 1000 units from the area's left edge.
    const int buttonX = area.x() + 20 + 2 * kFieldWidth + kToWidth + 40;
    place(cb_report, buttonX, row, kButtonWidth, kButtonHeight);
    place(cb_print, buttonX + kButtonWidth + 40, row, kButtonWidth, kButtonHeight);
    const int hintY = report.y() + report.height() + 180;
    place(st_4, area.x() + 20, hintY, border.x() - area.x() - 40, 80);
    place(st_5, border.x(), hintY, border.width(), 80);
    // Stacking: backdrop, frame, charts, then the texts over them.
    gb_graph->lower();
    st_border->stackUnder(dw_pie);
    st_help->raise();
}

void ChartsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize units = ui::pixelsToUnits(size());
    // The area starts 30 units down. gb_graph is placed 30 units above it, so the group box still
    // begins at the widget's top. A toolbarTop of 0 puts the period row at 240.
    layoutControls(QRect(0, 30, units.width(), units.height() - 30), 0);
}
