// The sales charts of the main window: the column chart d_report_sale, the share
// pie d_pie, and what the two do together (ChartBehaviour).
#include "main/sales_charts.h"

#include "app/helpers.h"
#include "platform/dw/columns.h"
#include "platform/text/runtime.h"
#include "platform/ui/message_box.h"
#include "platform/ui/units.h"

#include <QDateEdit>
#include <QLabel>
#include <QRegularExpression>

namespace {

const QString kMonthPattern = QStringLiteral("yyyy年mm月");
// The sales both charts cover: those paid within the period, its first and last
// moments included, and those without a pay time, which have no period and
// stand under a category of their own after the periods. The period's bounds
// are bound, never written into the text.
const QString kPeriodSales =
    QStringLiteral("(PayTime IS NULL OR (PayTime >= :first_day AND PayTime <= :last_day))");
const QString kReportSelect =
    QStringLiteral(
        "SELECT coalesce(Format(PayTime,'yyyy年mm月'),'无付款时间') as Stime,sum(Amount) as Samount "
        "FROM Sale WHERE %1 GROUP BY Format(PayTime,'yyyy年mm月') ORDER BY Stime")
        .arg(kPeriodSales);
// A product without a short name shows under its own name.
const QString kPieName = QStringLiteral("coalesce(nullif(trim(DictDetail.Referred),''),DictDetail.DName)");
const QString kPieSelect = QStringLiteral("SELECT %1 AS SName, SUM(Amount) AS SAmount FROM Sale,DictDetail  "
                                          "WHERE Sale.PName = DictDetail.ID AND %2 GROUP BY %1")
                               .arg(kPieName, kPeriodSales);
// The month's pie: the month's bounds are bound, never written into the text.
const QString kMonthPieSelect =
    QStringLiteral("SELECT %1 AS SName, SUM(Amount) AS SAmount FROM Sale,DictDetail  WHERE Sale.PName = "
                   "DictDetail.ID AND PayTime >= :first_day AND PAYTIME <= :last_day GROUP BY %1")
        .arg(kPieName);
const QString kPieTitle = QStringLiteral("销售金额占比");

using dw::column;

dw::DataWindowDefinition makeReportSale() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_report_sale");
    d.presentation = dw::Presentation::Graph;
    d.readOnly = true;
    d.select = kReportSelect;
    d.arguments = {{QStringLiteral("first_day"), dw::ColumnType::Char},
                   {QStringLiteral("last_day"), dw::ColumnType::Char}};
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
    // Beyond a dozen products the small shares are one slice "其他".
    g.pieMostSlices = 12;
    g.pieOthersText = QStringLiteral("其他");
    g.categorySuffixBlanks = 5;
    d.graphs = {g};
    return d;
}

/// Whether a category text is a month as the monthly chart writes it.
bool isMonth(const QString& category) {
    static const QRegularExpression month(QStringLiteral("^\\d{4}年(0[1-9]|1[0-2])月$"));
    return month.match(category).hasMatch();
}

} // namespace

const dw::DataWindowDefinition& d_report_sale() {
    static const dw::DataWindowDefinition d = makeReportSale();
    return d;
}

const dw::DataWindowDefinition& d_pie() {
    static const dw::DataWindowDefinition d = makePie();
    return d;
}

ChartBehaviour::ChartBehaviour(dw::DataWindow& report, dw::DataWindow& pie, QLabel& help, QDateEdit& from,
                               QDateEdit& to)
    : m_report(report), m_pie(pie), m_help(help), m_from(from), m_to(to) {
    // The pie is read with the columns, whoever reads them, so the two always
    // show the same sales. Other parts of the window re-read the columns as
    // they re-read any grid, without the period's bounds; the columns then
    // read themselves again with them.
    m_report.retrieveend = [this](long) {
        if (!m_readingPeriod) {
            readReport();
            return;
        }
        forgetColumn();
        if (!m_pie.store().transObject())
            return;
        // A month's pie stands only beside the column of its month.
        if (!m_pieMonth.isEmpty() && !reportHolds(m_pieMonth))
            showPie({});
        else
            readPie();
    };
    m_report.mousemove = [this](int x, int y) { reportMouseMove(x, y); };
    m_report.clicked = [this](int, int, long, const QString&) {
        reportClicked();
        return 0L;
    };
    // Other parts of the window re-read the pie as they re-read any grid,
    // without its bounds; the pie then reads itself again with them.
    m_pie.retrieveend = [this](long) {
        if (!m_readingPie)
            readPie();
    };
}

void ChartBehaviour::reread() {
    readReport();
}

bool ChartBehaviour::takePeriod() {
    const QDate from = m_from.date();
    const QDate to = m_to.date();
    if (from > to) {
        ui::MessageBox(QStringLiteral("提示"), QStringLiteral("起始时间不能晚于结束时间。"),
                       ui::Icon::Exclamation);
        return false;
    }
    // The fields show a year, a month or a day: the period runs from the start
    // of the first field's one to the end of the second field's one.
    QDate first = from;
    QDate last = to;
    if (m_format == QStringLiteral("yyyy年")) {
        first = QDate(from.year(), 1, 1);
        last = QDate(to.year(), 12, 31);
    } else if (m_format == kMonthPattern) {
        first = QDate(from.year(), from.month(), 1);
        last = QDate(to.year(), to.month(), to.daysInMonth());
    }
    m_firstDay = first.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    m_lastDay = last.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    return true;
}

void ChartBehaviour::readReport() {
    m_readingPeriod = true;
    m_report.Retrieve(m_firstDay, m_lastDay);
    m_readingPeriod = false;
}

void ChartBehaviour::readPie() {
    QString first = m_firstDay;
    QString last = m_lastDay;
    if (!m_pieMonth.isEmpty()) {
        const QDate day(m_pieMonth.left(4).toInt(), m_pieMonth.mid(5, 2).toInt(), 1);
        first = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        last = gf_getmonthlastday(day).value_or(day).toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    }
    m_readingPie = true;
    m_pie.Retrieve(first, last);
    m_readingPie = false;
}

bool ChartBehaviour::reportHolds(const QString& category) const {
    for (long row = 1; row <= m_report.RowCount(); ++row) {
        if (m_report.GetItemString(row, QStringLiteral("stime")) == category)
            return true;
    }
    return false;
}

void ChartBehaviour::forgetColumn() {
    // The columns may have changed under the pointer: a remembered column
    // number could now be another month.
    m_help.hide();
    ii_datapoint = 0;
    ii_aseries = 0;
    is_catevalue.clear();
}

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
    m_format = format;
    m_report.Modify(QStringLiteral("datawindow.table.select = \"%1\" ").arg(statement));
    return format;
}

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

void ChartBehaviour::reportClicked() {
    // Only the label tells whether the click hit a column.
    showPie(m_help.isVisible() && isMonth(is_catevalue) ? is_catevalue : QString());
}

void ChartBehaviour::showPie(const QString& month) {
    m_pieMonth = month;
    m_pie.Modify(QStringLiteral("datawindow.table.select = \"%1\" ")
                     .arg(month.isEmpty() ? kPieSelect : kMonthPieSelect));
    readPie();
    m_pie.Modify(month.isEmpty() ? QStringLiteral("gr_1.title='%1'").arg(kPieTitle)
                                 : QStringLiteral("gr_1.title='%1 %2'").arg(month, kPieTitle));
}
