#pragma once

#include "platform/dw/definition.h"
#include "platform/dw/views/datawindow.h"

#include <QRect>
#include <QWidget>

#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class Transaction;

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

/// The main window's sales chart view: the column chart `dw_report` of the
/// sales per month and, in a white frame beside it, the pie `dw_pie` of the
/// products' shares, over the backdrop `gb_graph`; above them the period fields
/// `em_1` and `em_2` (shown only) and the button `cb_report` that reads the
/// column chart again. Resting the pointer on a column shows its amount in the
/// label `st_help` above the pointer; clicking while it shows turns the pie into
/// that month's shares (only for a "yyyy年mm月" column), clicking elsewhere on
/// the chart back into the shares of all sales. Every read of the column chart
/// forgets the column under the pointer, so the label never shows a column
/// that is gone. The period-kind selector and the print button are created
/// hidden.
///
/// The main window places the controls from its own layout (`layoutControls`);
/// alone, the view lays itself out over its whole area.
class ChartsView : public QWidget {
    Q_OBJECT
public:
    explicit ChartsView(QWidget* parent = nullptr);

    /// The open step's part: binds both charts to `trans` and reads them with
    /// their statements, sets the period kind to "月", `em_1` to the first of
    /// January of this year and `em_2` to today.
    void open(Transaction& trans);
    /// Reads both charts again with the statements they hold.
    void reread();

    /// Places the controls for the view area `area` (units, in this widget's
    /// coordinates) with the period controls on the row `toolbarTop` + 240.
    void layoutControls(const QRect& area, int toolbarTop);

    // The controls, named as the main window names them.
    QGroupBox* gb_graph = nullptr;
    dw::DataWindow* dw_report = nullptr;
    QLabel* st_border = nullptr;
    dw::DataWindow* dw_pie = nullptr;
    QLabel* st_4 = nullptr;
    QLabel* st_5 = nullptr;
    QDateEdit* em_1 = nullptr;
    QLabel* st_3 = nullptr;
    QDateEdit* em_2 = nullptr;
    QPushButton* cb_report = nullptr;
    QPushButton* cb_print = nullptr;
    QLabel* st_1 = nullptr;
    QComboBox* ddlb_graph = nullptr;
    QLabel* st_2 = nullptr;
    QLabel* st_help = nullptr;

    ChartBehaviour& behaviour() { return *m_behaviour; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void periodKindChanged();

    std::unique_ptr<ChartBehaviour> m_behaviour;
};
