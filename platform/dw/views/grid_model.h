#pragma once

#include "platform/dw/datastore.h"
#include "platform/dw/views/pick_list_watch.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>

#include <memory>
#include <vector>

namespace dw {

class DataWindow;

/// One shown column of a grid: a result column or a detail computed field (the
/// row number "getrow()"), with its caption, place and format.
struct GridColumn {
    enum class Kind { Column, Computed };
    Kind kind = Kind::Column;
    int column = 0; ///< result column from 1 (Kind::Column)
    QString name;
    QString header;
    int x = 0;     ///< layout units
    int width = 0; ///< layout units
    QString format;
    ColumnType type = ColumnType::Char;
    int alignment = 0;
    std::shared_ptr<const Expression> expression; ///< computed value
    std::shared_ptr<const Expression> color;      ///< text colour
};

/// One item of the totals line: a summary text ("合计") or a summary computed
/// field (sum(qty)), placed under the grid column whose span holds its x.
struct TotalItem {
    int gridColumn = -1; ///< 0-based GridColumn index
    QString text;        ///< fixed text, or empty for a computed value
    std::shared_ptr<const Expression> expression;
    QString format;
    ColumnType type = ColumnType::Number;
    int alignment = 0;
};

/// The shown columns of a grid definition, left to right: ordered by x, or by
/// definition order (computed fields first) when no x is given.
std::vector<GridColumn> gridColumnsOf(const DataStore& store);
std::vector<TotalItem> totalItemsOf(const DataStore& store, const std::vector<GridColumn>& columns);

/// Thin table model over a DataStore for the grid view: the row store answers
/// everything; the model only maps roles to it (display text, check state, row
/// colours, current-row and selection highlight, text colour, alignment, font).
/// Any change of rows resets the model, because row numbers and colours of every
/// row after a change move with it.
class GridModel : public QAbstractTableModel, private DataStoreObserver {
    Q_OBJECT
public:
    GridModel(DataWindow& owner, DataStore& store, QObject* parent = nullptr);
    ~GridModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<GridColumn>& gridColumns() const { return m_columns; }
    const std::vector<TotalItem>& totals() const { return m_totals; }
    /// The text of one totals item over the rows the grid shows now. Items that
    /// read nothing but the rows are computed once per change of the rows.
    QString totalText(const TotalItem& item) const;
    /// Whether the column at `section` takes input (tab order, protect, read-only).
    bool isEditable(int section, long row) const;
    /// Repaints every row (selection or read-only mode changed).
    void refreshAll();

signals:
    /// Rows or items changed: the totals line repaints.
    void totalsChanged();
    /// The store's current row changed.
    void storeRowChanged(long row);

private:
    void rowsReset() override;
    void rowInserted(long row) override;
    void rowDeleted(long row) override;
    void itemChanged(long row, int column) override;
    void currentRowChanged(long oldRow, long newRow) override;
    void filtered() override;
    void sorted() override;
    void definitionChanged() override;

    void rebuild();
    /// The child of the drop-down column `column` changed its rows: the column repaints.
    void pickListChanged(int column);
    /// Forgets the totals computed so far and tells the totals line.
    void totalsOutdated();
    QString displayText(const GridColumn& column, long row) const;
    QVariant background(long row) const;
    QVariant foreground(const GridColumn& column, long row) const;
    QVariant checkState(const GridColumn& column, long row) const;

    DataWindow& m_owner;
    DataStore& m_store;
    std::vector<GridColumn> m_columns;
    std::vector<TotalItem> m_totals;
    /// Per item of m_totals: its text since the rows last changed (null: not yet).
    mutable std::vector<QString> m_totalTexts;
    std::shared_ptr<const Expression> m_rowColor;
    struct Highlight {
        std::shared_ptr<const Expression> visible;
        QColor color;
    };
    std::vector<Highlight> m_highlights;
    QFont m_font;
    /// Repaints a drop-down column when its pick-list's rows change; mutable
    /// because a child is watched once a cell of its column is first read.
    mutable PickListWatch m_picks;
};

} // namespace dw
