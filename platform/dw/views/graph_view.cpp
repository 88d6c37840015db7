#include "platform/dw/views/graph_view.h"

#include "platform/dw/views/datawindow.h"
#include "platform/ui/fonts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace dw {

namespace {

// The layer's colours when the definition names none: calm, distinct, printable.
const std::uint32_t kDefaultColors[] = {0xB57A3C, 0x3C8CE0, 0x5BAA4E, 0x3C3CC8, 0x9A5FA8,
                                        0x2CB4C8, 0x6F6F6F, 0xA89A3C, 0x7A3CB5, 0x4E5BAA};

QColor colorOf(const Graph& g, int i) {
    const std::uint32_t c = g.colors.isEmpty()
                                ? kDefaultColors[static_cast<std::size_t>(i) % std::size(kDefaultColors)]
                                : g.colors[i % g.colors.size()];
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString percentText(double part, double whole) {
    const double share = whole == 0 ? 0 : part / whole * 100;
    return QString::number(std::round(share * 100) / 100, 'f', 2) + QLatin1Char('%');
}

bool stacked(GraphType type) {
    return type == GraphType::StackedColumn3D;
}

/// The fewest decimals that write every multiple of `step` exactly (up to 6).
int decimalsFor(double step) {
    for (int decimals = 0; decimals < 6; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::abs(scaled)))
            return decimals;
    }
    return 6;
}

/// A value axis from 0 (or below, for negative values) to just above the
/// highest value, on round steps written with as many decimals as the steps
/// need, so no two ticks read alike. Without any value other than 0 the axis
/// runs over the whole numbers 0 to 4.
void setValueRange(QValueAxis& axis, double low, double high) {
    if (high <= low) {
        axis.setRange(0, 4);
        axis.setTickCount(5);
        axis.setLabelFormat(QStringLiteral("%.0f"));
        return;
    }
    axis.setRange(low, high > 0 ? high * 1.08 : high);
    axis.applyNiceNumbers();
    const double step = (axis.max() - axis.min()) / std::max(1, axis.tickCount() - 1);
    axis.setLabelFormat(QStringLiteral("%.%1f").arg(decimalsFor(step)));
}

} // namespace

GraphView::GraphView(DataWindow& owner, DataStore& store, QWidget* parent)
    : QChartView(parent), m_owner(owner), m_store(store) {
    setObjectName(QStringLiteral("graph"));
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing);
    // The chart fills the control: no frame and no other colour around it.
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::white);
    showChart(new QChart);
    m_store.addObserver(this);
    rebuild();
}

GraphView::~GraphView() {
    m_store.removeObserver(this);
}

QString GraphView::graphName() const {
    const auto& graphs = m_store.definition().graphs;
    return graphs.isEmpty() ? QString() : graphs.front().name;
}

void GraphView::collect(const Graph& g) {
    m_data = {};
    const long rows = m_store.RowCount();
    if (g.series.isEmpty())
        m_data.series << QString();
    for (long row = 1; row <= rows; ++row) {
        const QString category = m_store.GetItemString(row, g.category);
        const QString series = g.series.isEmpty() ? QString() : m_store.GetItemString(row, g.series);
        qsizetype c = m_data.categories.indexOf(category);
        if (c < 0) {
            m_data.categories << category;
            c = m_data.categories.size() - 1;
        }
        qsizetype s = m_data.series.indexOf(series);
        if (s < 0) {
            m_data.series << series;
            s = m_data.series.size() - 1;
        }
        m_data.values.resize(static_cast<std::size_t>(m_data.series.size()));
        for (auto& line : m_data.values)
            line.resize(static_cast<std::size_t>(m_data.categories.size()), 0.0);
        if (!m_store.IsItemNull(row, g.value))
            m_data.values[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)] +=
                m_store.GetItemNumber(row, g.value);
    }
    m_data.values.resize(static_cast<std::size_t>(m_data.series.size()));
    if (g.type == GraphType::Pie)
        gatherSmallSlices(g);
}

void GraphView::gatherSmallSlices(const Graph& g) {
    const qsizetype n = m_data.categories.size();
    if (g.pieMostSlices <= 0 || n <= g.pieMostSlices || m_data.values.empty())
        return;
    const std::vector<double>& values = m_data.values.front();
    // The largest shares keep their names, in the order of their rows (the
    // first row wins a tie); the others add up to one slice after them.
    std::vector<qsizetype> order(static_cast<std::size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&values](qsizetype a, qsizetype b) {
        return values[static_cast<std::size_t>(a)] > values[static_cast<std::size_t>(b)];
    });
    std::vector<bool> kept(static_cast<std::size_t>(n), false);
    for (int i = 0; i < g.pieMostSlices; ++i)
        kept[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = true;
    QStringList categories;
    std::vector<double> shown;
    double others = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        if (kept[static_cast<std::size_t>(i)]) {
            categories << m_data.categories[i];
            shown.push_back(v);
        } else {
            others += v;
        }
    }
    categories << g.pieOthersText;
    shown.push_back(others);
    m_data.categories = categories;
    m_data.values = {shown};
}

void GraphView::rebuild() {
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
    const auto& graphs = m_store.definition().graphs;
    if (graphs.isEmpty()) {
        m_data = {};
        showChart(chart);
        return;
    }
    const Graph& g = graphs.front();
    m_type = g.type;
    collect(g);
    const QFont textFont = ui::makeFont(g.textFace, g.textPoints);
    chart->setTitle(g.title);
    chart->setTitleFont(ui::makeFont(g.titleFace, g.titlePoints, g.titleBold));
    chart->legend()->setFont(textFont);

    if (g.type == GraphType::Pie) {
        auto* pie = new QPieSeries;
        const std::vector<double> none;
        const std::vector<double>& values = m_data.values.empty() ? none : m_data.values.front();
        double total = 0;
        for (double v : values)
            total += v;
        for (qsizetype c = 0; c < m_data.categories.size(); ++c) {
            const double v = values[static_cast<std::size_t>(c)];
            QPieSlice* slice =
                pie->append(g.slicePercentLabels ? percentText(v, total) : m_data.categories[c], v);
            slice->setColor(colorOf(g, static_cast<int>(c)));
            slice->setLabelFont(textFont);
            slice->setLabelVisible(false);
        }
        pie->setPieSize(kPieSize);
        chart->addSeries(pie);
        // A slice carries its label only where the label has room beside its
        // neighbours' labels.
        if (g.slicePercentLabels)
            connect(chart, &QChart::plotAreaChanged, this,
                    [this, pie](const QRectF& area) { fitSliceLabels(*pie, area); });
        chart->legend()->setVisible(true);
        chart->legend()->setAlignment(Qt::AlignRight);
        const QString blanks(g.categorySuffixBlanks, QLatin1Char(' '));
        const QList<QLegendMarker*> markers = chart->legend()->markers(pie);
        for (qsizetype i = 0; i < markers.size() && i < m_data.categories.size(); ++i)
            markers[i]->setLabel(m_data.categories[i] + blanks);
    } else {
        QAbstractBarSeries* bars = stacked(g.type) ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                                   : static_cast<QAbstractBarSeries*>(new QBarSeries);
        double low = 0;
        double high = 0;
        for (qsizetype s = 0; s < m_data.series.size(); ++s) {
            auto* set = new QBarSet(m_data.series[s]);
            set->setColor(colorOf(g, static_cast<int>(s)));
            set->setBorderColor(colorOf(g, static_cast<int>(s)).darker(130));
            for (double v : m_data.values[static_cast<std::size_t>(s)])
                *set << v;
            // Without any category the axes still need one place to span, or
            // the category axis leaves its title in the chart's top corner.
            if (m_data.categories.isEmpty())
                *set << 0.0;
            bars->append(set);
        }
        for (qsizetype c = 0; c < m_data.categories.size(); ++c) {
            double up = 0;
            double down = 0;
            for (const auto& line : m_data.values) {
                const double v = line[static_cast<std::size_t>(c)];
                if (stacked(g.type)) {
                    (v >= 0 ? up : down) += v;
                } else {
                    up = std::max(up, v);
                    down = std::min(down, v);
                }
            }
            high = std::max(high, up);
            low = std::min(low, down);
        }
        chart->addSeries(bars);
        auto* categories = new QBarCategoryAxis;
        categories->append(m_data.categories);
        if (m_data.categories.isEmpty())
            categories->append(QStringLiteral(" ")); // an empty name would read "1"
        categories->setTitleText(g.categoryLabel);
        categories->setLabelsFont(textFont);
        categories->setTitleFont(textFont);
        categories->setTruncateLabels(false);
        chart->addAxis(categories, Qt::AlignBottom);
        bars->attachAxis(categories);
        // The slant of the category texts follows the room each column has.
        connect(chart, &QChart::plotAreaChanged, this,
                [this, categories](const QRectF& area) { fitCategoryLabels(*categories, area.width()); });
        auto* values = new QValueAxis;
        setValueRange(*values, low, high);
        values->setTitleText(g.valueLabel);
        values->setLabelsFont(textFont);
        values->setTitleFont(textFont);
        chart->addAxis(values, Qt::AlignLeft);
        bars->attachAxis(values);
        chart->legend()->setVisible(g.legend);
    }
    showChart(chart);
}

void GraphView::fitCategoryLabels(QBarCategoryAxis& axis, double plotWidth) {
    const QStringList& texts = m_data.categories;
    if (texts.isEmpty() || plotWidth <= 0)
        return;
    const QFontMetricsF metrics(axis.labelsFont());
    double widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.boundingRect(text).width());
    // The room of one column, less the gaps the chart keeps beside a text.
    const double room = plotWidth / static_cast<double>(texts.size()) - kLabelGaps;
    const double high = metrics.height();
    // Level when the texts fit side by side; slanted when a slanted text fits
    // its column (a wider one would stand out past the chart's first or last
    // column, where it is not drawn at all); upright otherwise.
    int angle = -90;
    if (widest <= room)
        angle = 0;
    else if ((widest + high) * std::sqrt(0.5) <= room)
        angle = -45;
    if (axis.labelsAngle() != angle)
        axis.setLabelsAngle(angle);
    // Where even upright texts are wider on their side than their column, only
    // every n-th column shows its text, n the fewest columns one text needs.
    // The axis wants distinct texts: a column without one is named by as many
    // zero-width spaces as its place, which the chart draws as nothing.
    const double column = plotWidth / static_cast<double>(texts.size());
    // A text on its side takes its line's height and the margins the chart's
    // text item keeps around it.
    const double upright = high + 4;
    const int every = upright > column ? static_cast<int>(std::ceil(upright / column)) : 1;
    QStringList shown;
    for (qsizetype i = 0; i < texts.size(); ++i)
        shown << (i % every == 0 ? texts[i] : QString(i + 1, QChar(0x200B)));
    if (axis.categories() != shown) {
        axis.clear();
        axis.append(shown);
    }
}

void GraphView::fitSliceLabels(QPieSeries& pie, const QRectF& plotArea) {
    // Each label stands at the end of its slice's arm, outside the slice's
    // middle, underlined by the arm's level part. It is drawn only where it
    // shows whole: within its own slice's angle there (measured across the
    // arm), so no two labels meet, and within the plot area, where the chart
    // cuts a label short (beside the legend) or leaves it out. The pie is made
    // smaller, down to a floor, while that shows more labels.
    const double side = std::min(plotArea.width(), plotArea.height());
    if (side <= 0)
        return;
    // The plot area's own coordinates, in which the chart places the slices.
    const QRectF area(QPointF(0, 0), plotArea.size());
    const QList<QPieSlice*> slices = pie.slices();
    // Whether each label fits a pie of `size`; `cut` tells whether any label
    // that has room beside its neighbours stands out of the plot area.
    auto fitting = [&](double size, bool& cut) {
        const double radius = side * size / 2;
        std::vector<bool> fits;
        cut = false;
        for (QPieSlice* slice : slices) {
            const QFontMetricsF metrics(slice->labelFont());
            const QSizeF box(metrics.horizontalAdvance(slice->label()) + 2 * kSliceLabelMargin,
                             metrics.height() + 2 * kSliceLabelMargin);
            const double armLength = radius * slice->labelArmLengthFactor();
            const double labelRadius = radius + kSliceLabelGap + armLength;
            const double middleDegrees = slice->startAngle() + slice->angleSpan() / 2;
            const double middle = middleDegrees * M_PI / 180;
            // Across the arm: the direction of the circle at the slice's middle.
            const double across =
                box.width() * std::abs(std::cos(middle)) + box.height() * std::abs(std::sin(middle));
            const double room = slice->angleSpan() * M_PI / 180 * labelRadius;
            if (slice->value() <= 0 || across > room) {
                fits.push_back(false);
                continue;
            }
            // The chart turns an arm pointing nearly straight down a little
            // aside; the label stands on the arm's end, to its right on the
            // pie's right half and to its left on the left half.
            double degrees = std::fmod(middleDegrees, 360.0);
            if (degrees < 0)
                degrees += 360;
            if (degrees > 170 && degrees < 180)
                degrees = 170;
            if (degrees > 180 && degrees < 190)
                degrees = 190;
            const double arm = degrees * M_PI / 180;
            const QPointF centre = area.center();
            const QPointF armEnd(
                centre.x() + std::sin(middle) * (radius + kSliceLabelGap) + std::sin(arm) * armLength,
                centre.y() - std::cos(middle) * (radius + kSliceLabelGap) - std::cos(arm) * armLength);
            QRectF label(QPointF(0, 0), box);
            label.moveBottomLeft(degrees < 180 ? armEnd : armEnd - QPointF(box.width(), 0));
            const bool inside = area.contains(label);
            cut = cut || !inside;
            fits.push_back(inside);
        }
        return fits;
    };
    double best = kPieSize;
    std::vector<bool> shown;
    long most = -1;
    for (int step = 0;; ++step) {
        const double size = kPieSize - step * kPieSizeStep;
        if (size < kSmallestPieSize - 1e-9)
            break;
        bool cut = false;
        std::vector<bool> fits = fitting(size, cut);
        const long count = std::count(fits.begin(), fits.end(), true);
        if (count > most) {
            most = count;
            best = size;
            shown = std::move(fits);
        }
        // A smaller pie only takes room from the labels beside one another.
        if (!cut)
            break;
    }
    if (!qFuzzyCompare(pie.pieSize(), best))
        pie.setPieSize(best);
    for (qsizetype i = 0; i < slices.size(); ++i) {
        if (slices[i]->isLabelVisible() != shown[std::size_t(i)])
            slices[i]->setLabelVisible(shown[std::size_t(i)]);
    }
}

void GraphView::showChart(QChart* chart) {
    QChart* shown = this->chart();
    setChart(chart);
    m_retiredChart.reset(shown);
    settleLayout();
}

void GraphView::placePieLegend() {
    QChart* chart = this->chart();
    QLegend* legend = chart->legend();
    if (m_type != GraphType::Pie || !legend->isVisible() || legend->markers().isEmpty())
        return;
    const QSizeF whole = chart->size();
    // One marker with its whole name, as the legend stacks them: the legend's
    // own preferred size is the widest marker within the legend's margins.
    qreal left = 0, top = 0, right = 0, bottom = 0;
    legend->layout()->getContentsMargins(&left, &top, &right, &bottom);
    const QSizeF preferred = legend->effectiveSizeHint(Qt::PreferredSize);
    const QSizeF marker(preferred.width() - left - right, preferred.height() - top - bottom);
    // Beside the pie in a narrow chart the legend would take the room the pie
    // and its labels need, and the chart would cut the names short to a share
    // of the width. Under the pie the names stand whole, in as many columns as
    // the chart's width holds, unless that leaves the pie too little height.
    QSizeF under;
    if (!whole.isEmpty() && !marker.isEmpty() && preferred.width() > whole.width() * kLegendBesideShare) {
        const qsizetype count = legend->markers().size();
        const double room = whole.width() - 2 * kChartMargin - left - right;
        const qsizetype most = std::clamp<qsizetype>(static_cast<qsizetype>(room / marker.width()), 1, count);
        const qsizetype rows = (count + most - 1) / most;
        const qsizetype columns = (count + rows - 1) / rows;
        // The legend starts a new column where the next marker would reach
        // past its bottom margin; a pixel to spare keeps rounding from
        // starting it early.
        under = QSizeF(static_cast<double>(columns) * marker.width() + left + right,
                       static_cast<double>(rows) * marker.height() + top + bottom + 1);
        if (under.height() > whole.height() * kLegendUnderShare)
            under = QSizeF();
    }
    if (under.isEmpty()) {
        // Beside the pie, the chart lays the legend out itself.
        if (!legend->isAttachedToChart()) {
            legend->attachToChart();
            legend->setAlignment(Qt::AlignRight);
            chart->layout()->setContentsMargins(m_chartSpacing.left(), m_chartSpacing.top(),
                                                m_chartSpacing.right(), m_chartSpacing.bottom());
            chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
        }
        return;
    }
    // Under the pie the chart keeps no space of its own at its sides, where
    // the title needs it.
    if (legend->isAttachedToChart()) {
        qreal l = 0, t = 0, r = 0, b = 0;
        chart->layout()->getContentsMargins(&l, &t, &r, &b);
        m_chartSpacing = QMarginsF(l, t, r, b);
        legend->detachFromChart();
        // Down one column after another, in the order of the slices.
        legend->setAlignment(Qt::AlignLeft);
        chart->layout()->setContentsMargins(0, 0, 0, 0);
    }
    legend->setGeometry(QRectF(
        QPointF((whole.width() - under.width()) / 2, whole.height() - kChartMargin - under.height()), under));
    const int below = kChartMargin + static_cast<int>(std::ceil(under.height()));
    if (chart->margins().bottom() != below)
        chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, below));
}

void GraphView::settleLayout() {
    placePieLegend();
    // The chart lays itself out later, and the slant its category texts take
    // for the new plot area lays it out once more: done now, the columns
    // stand where the pointer finds them from the first move on.
    QGraphicsLayout* layout = chart()->layout();
    for (int pass = 0; layout && pass < 3 && !layout->isActivated(); ++pass)
        layout->activate();
}

void GraphView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    settleLayout();
}

QRectF GraphView::columnArea(int series, int point) const {
    if (m_type == GraphType::Pie || series < 1 || point < 1 || series > m_data.series.size() ||
        point > m_data.categories.size() || chart()->series().isEmpty())
        return {};
    auto* bars = qobject_cast<QAbstractBarSeries*>(chart()->series().front());
    if (!bars)
        return {};
    const double width = bars->barWidth();
    const double centre = point - 1;
    const std::size_t p = static_cast<std::size_t>(point - 1);
    const double value = m_data.values[static_cast<std::size_t>(series - 1)][p];
    double left = centre - width / 2;
    double right = centre + width / 2;
    double base = 0;
    if (stacked(m_type)) {
        for (int s = 0; s < series - 1; ++s) {
            const double below = m_data.values[static_cast<std::size_t>(s)][p];
            if ((below >= 0) == (value >= 0))
                base += below;
        }
    } else {
        const double share = width / static_cast<double>(m_data.series.size());
        left = centre - width / 2 + share * (series - 1);
        right = left + share;
    }
    const QPointF a = chart()->mapToPosition(QPointF(left, base), bars);
    const QPointF b = chart()->mapToPosition(QPointF(right, base + value), bars);
    const QRectF inChart = QRectF(a, b).normalized();
    return mapFromScene(chart()->mapToScene(inChart)).boundingRect();
}

QRect GraphView::dataPointRect(int series, int point) const {
    return columnArea(series, point).toAlignedRect();
}

std::pair<int, int> GraphView::hitTest(const QPoint& pos) const {
    for (int s = 1; s <= m_data.series.size(); ++s) {
        for (int p = 1; p <= m_data.categories.size(); ++p) {
            if (columnArea(s, p).contains(pos))
                return {s, p};
        }
    }
    return {0, 0};
}

void GraphView::mouseMoveEvent(QMouseEvent* event) {
    m_pointer = event->position().toPoint();
    QChartView::mouseMoveEvent(event);
    if (m_owner.mousemove)
        m_owner.mousemove(m_pointer.x(), m_pointer.y());
}

void GraphView::mousePressEvent(QMouseEvent* event) {
    m_pointer = event->position().toPoint();
    QChartView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_owner.userClicked(m_pointer.x(), m_pointer.y(), 0, graphName());
}

} // namespace dw
