#pragma once

#include "platform/dw/datastore.h"

#include <QChartView>
#include <QMarginsF>
#include <QStringList>

#include <memory>
#include <vector>

class QBarCategoryAxis;
class QPieSeries;

namespace dw {

class DataWindow;

/// The graph presentation of a DataWindow: the store's rows drawn as the
/// definition's first graph object on Qt Charts. Rows of one category and
/// series add up; categories and series keep the order in which the rows first
/// name them. Title, axis labels, legend, fonts and colours come from the
/// definition, and a Modify of them shows at once. Read-only: the graph is drawn
/// afresh whenever the rows change (Retrieve, Reset, Filter, Sort).
///
/// The pointer over the graph raises the owner's `mousemove` and a press its
/// `clicked` with the graph's name as the object. Series and data points count
/// from 1, as the runtime's graph functions count them.
class GraphView : public QChartView, public DataStoreObserver {
    Q_OBJECT
public:
    GraphView(DataWindow& owner, DataStore& store, QWidget* parent = nullptr);
    ~GraphView() override;

    /// What the graph shows: `values[s][p]` is series s + 1 at data point p + 1.
    struct Data {
        QStringList categories;
        QStringList series;
        std::vector<std::vector<double>> values;
    };
    const Data& data() const { return m_data; }
    QString graphName() const;

    /// The series and data point under `pos` (view coordinates), or {0, 0}.
    std::pair<int, int> hitTest(const QPoint& pos) const;
    /// Where the pointer last moved over the view (view coordinates).
    QPoint pointerPosition() const { return m_pointer; }
    /// Where a column is drawn (view coordinates); empty for a pie or an
    /// unknown point.
    QRect dataPointRect(int series, int point) const;

    // DataStoreObserver
    void rowsReset() override { rebuild(); }
    void rowInserted(long) override { rebuild(); }
    void rowDeleted(long) override { rebuild(); }
    void itemChanged(long, int) override { rebuild(); }
    void filtered() override { rebuild(); }
    void sorted() override { rebuild(); }
    void definitionChanged() override { rebuild(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();
    /// Shows `chart` in place of the current one. The view gives up, but does
    /// not delete, the chart it showed before; that one is kept until the next
    /// change (no event can reach it by then) or the view's end.
    void showChart(QChart* chart);
    /// Lays the chart out now rather than at the next turn of the event loop.
    void settleLayout();
    /// Puts a pie's legend beside the pie, or under it where the chart is too
    /// narrow for both side by side.
    void placePieLegend();
    void collect(const Graph& graph);
    /// Sets the slant of the category texts for a plot area `plotWidth` pixels
    /// wide, so that every category shows its whole text.
    void fitCategoryLabels(QBarCategoryAxis& axis, double plotWidth);
    /// Shows the label of each slice of `pie` that has room for it.
    void fitSliceLabels(QPieSeries& pie, const QRectF& plotArea);
    /// Gathers a pie's smallest categories into one, as the graph asks.
    void gatherSmallSlices(const Graph& graph);
    QRectF columnArea(int series, int point) const;

    DataWindow& m_owner;
    DataStore& m_store;
    Data m_data;
    GraphType m_type = GraphType::Column;
    QPoint m_pointer;
    std::unique_ptr<QChart> m_retiredChart;
    /// The space a pie chart keeps at its edges with its legend beside the
    /// pie, while the legend stands under it.
    QMarginsF m_chartSpacing;
    /// Pixels the chart keeps free on either side of a category text.
    static constexpr double kLabelGaps = 12;
    /// A pie's share of its plot area's shorter side: as drawn, and the
    /// smallest it is made, in steps, to leave its labels room.
    static constexpr double kPieSize = 0.62;
    static constexpr double kSmallestPieSize = 0.4;
    static constexpr double kPieSizeStep = 0.02;
    /// Pixels between a pie's edge and its labels' arms, and the margin the
    /// chart's text item keeps around a label's text (with some to spare).
    static constexpr double kSliceLabelGap = 5;
    static constexpr double kSliceLabelMargin = 3;
    /// Pixels the chart keeps free at its edges.
    static constexpr int kChartMargin = 4;
    /// The most of a pie chart's width its legend takes beside the pie, and
    /// the most of its height the legend takes under the pie.
    static constexpr double kLegendBesideShare = 0.25;
    static constexpr double kLegendUnderShare = 0.5;
};

} // namespace dw
