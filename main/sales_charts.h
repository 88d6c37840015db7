// The sales charts of the main window: the column chart d_report_sale, the share
// pie d_pie, and what the two do together (ChartBehaviour).
#pragma once

#include "platform/dw/definition.h"
#include "platform/dw/views/datawindow.h"

class QDateEdit;
class QLabel;

/// The column chart of the sales amount per period (a month by default) within
/// the bounds `first_day` and `last_day` (text times), and the sales without a
/// pay time: categories from `stime`, values from `samount`.
const dw::DataWindowDefinition& d_report_sale();
/// The pie of each product's share, by short name, of the sales amount the
/// column chart covers for the same bounds: the sales paid within them and
/// those without a pay time. A sale counts only when its product has a row in
/// the code table.
const dw::DataWindowDefinition& d_pie();

/// What the sales charts do, on controls their owner made: the value label
/// `st_help` over a column of `dw_report`, the month pie `dw_pie` on a click,
/// the period kind of the column chart and the re-reads. The label is placed
/// in the coordinates of its own parent, which also holds `dw_report`. Every
/// read of the column chart forgets the column under the pointer, so the label
/// never shows a column that is gone, and reads the pie again (once it is
/// bound to a transaction), so the pie always covers the sales of the columns:
/// those of the period last taken from the fields `from` and `to`, or, after a
/// click on a month's column, that month's. A month's pie whose month is no
/// longer among the columns gives way to the period's.
class ChartBehaviour {
public:
    ChartBehaviour(dw::DataWindow& report, dw::DataWindow& pie, QLabel& help, QDateEdit& from, QDateEdit& to);

    /// Reads both charts again with the statements they hold and the period
    /// last taken (the pie for its month, when it shows one).
    void reread();
    /// Takes the period from the fields for the next reads; a start after the
    /// end is refused with a message and the period stays (false).
    bool takePeriod();
    /// Installs the column chart's statement for the period kind `entry`
    /// ("年", "月" or "日"), to be read with the next period; answers the
    /// period's text pattern ("yyyy年mm月" for "月"), or nothing for another
    /// entry.
    QString changePeriodKind(const QString& entry);
    /// The period last taken, as the text times the charts are read with.
    const QString& firstDay() const { return m_firstDay; }
    const QString& lastDay() const { return m_lastDay; }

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
    bool reportHolds(const QString& category) const;
    void readReport();

    dw::DataWindow& m_report;
    dw::DataWindow& m_pie;
    QLabel& m_help;
    QDateEdit& m_from;
    QDateEdit& m_to;
    QString m_format = QStringLiteral("yyyy年mm月"); ///< the period fields' pattern
    QString m_firstDay;                              ///< the period's bounds, as text times
    QString m_lastDay;
    bool m_readingPeriod = false;
    QString m_pieMonth; ///< the month the pie shows; empty: the period's sales
    bool m_readingPie = false;
};
