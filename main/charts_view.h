#pragma once

#include "platform/dw/definition.h"
#include "platform/dw/views/datawindow.h"

class QLabel;

/// The column chart of the sales amount per period (a month by default):
/// categories from `stime`, values from `samount`.
const dw::DataWindowDefinition& d_report_sale();
/// The pie of each product's share of the sales amount, by short name.
const dw::DataWindowDefinition& d_pie();

/// What the sales charts do, on controls their owner made: the value label
/// `st_help` over a column of `dw_report`, the month pie `dw_pie` on a click,
/// the period kind of the column chart and the re-reads. The label is placed
/// in the coordinates of its own parent, which also holds `dw_report`. Every
/// read of the column chart forgets the column under the pointer, so the label
/// never shows a column that is gone, and reads the pie again (once it is
/// bound to a transaction), so the pie always agrees with the columns.
class ChartBehaviour {
public:
    ChartBehaviour(dw::DataWindow& report, dw::DataWindow& pie, QLabel& help);

    /// Reads both charts again with the statements they hold (the pie for its
    /// month, when it shows one).
    void reread();
    /// Installs the column chart's statement for the period kind `entry`
    /// ("年", "月" or "日") and reads it; answers the period's text pattern
    /// ("yyyy年mm月" for "月"), or nothing for another entry.
    QString changePeriodKind(const QString& entry);

    // The value label's state.
    int ii_datapoint = 0;
    int ii_aseries = 0;
    QString is_catevalue;

private:
    void reportMouseMove(int x, int y);
    void reportClicked();
    void forgetColumn();
    void showPie(const QString& month);
    void readPie();

    dw::DataWindow& m_report;
    dw::DataWindow& m_pie;
    QLabel& m_help;
    QString m_pieMonth; ///< the month the pie shows; empty: all sales
    bool m_readingMonth = false;
};
