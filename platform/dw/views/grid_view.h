#pragma once

#include "platform/dw/views/grid_model.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

namespace dw {

class DataWindow;
class GridModel;

/// The table of a grid: routes the user's clicks and moves through the
/// DataWindow first, so that clicked, a refused entry and rowfocuschanging can
/// keep the focus where it is.
class GridTable : public QTableView {
    Q_OBJECT
public:
    GridTable(DataWindow& owner, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    QString objectAt(const QModelIndex& index) const;
    DataWindow& m_owner;
};

/// Creates the column's editor for a grid cell and hands entries to the
/// DataWindow; Tab and Enter are held back when the entry is refused.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(DataWindow& owner, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DataWindow& m_owner;
};

/// The totals line under the grid: each summary item painted under its column,
/// following the header's sections and horizontal scrolling.
class TotalsBar : public QWidget {
    Q_OBJECT
public:
    TotalsBar(GridModel& model, QTableView& table, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    /// The texts the bar shows, per grid column (empty where nothing stands).
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridModel& m_model;
    QTableView& m_table;
};

/// The grid presentation: header, rows and totals line.
class GridView : public QWidget {
    Q_OBJECT
public:
    GridView(DataWindow& owner, DataStore& store, QWidget* parent = nullptr);

    GridTable* table() const { return m_table; }
    GridModel* model() const { return m_model; }
    TotalsBar* totals() const { return m_totals; }
    /// Column widths from the definition (after a definition change).
    void applyLayout();
    void scrollToRow(long row);
    /// Gives the focus to the current row's cell of the current column (the
    /// first editable column when the current one is not), opening its editor.
    void focusCurrentCell(Qt::FocusReason reason);

private:
    DataWindow& m_owner;
    GridModel* m_model = nullptr;
    GridTable* m_table = nullptr;
    TotalsBar* m_totals = nullptr;
};

} // namespace dw
