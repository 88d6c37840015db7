#pragma once

#include "platform/dw/datastore.h"
#include "platform/dw/views/cell_editor.h"
#include "platform/dw/views/pick_list_watch.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace dw {

class DataWindow;

/// The free-form presentation of one row: labels, computed fields and one
/// editor per shown column, each placed at the definition's x/y/width/height
/// (layout units converted to pixels). Tab moves through the editors in the
/// definition's tab order (0 means no tab stop); a refused entry holds the focus.
class FreeFormView : public QWidget, private DataStoreObserver {
    Q_OBJECT
public:
    FreeFormView(DataWindow& owner, DataStore& store, QWidget* parent = nullptr);
    ~FreeFormView() override;

    /// The editor of a column by name (case ignored), or nullptr.
    CellEditor* editor(const QString& column) const;
    /// The editors in tab order (tab stops only).
    std::vector<CellEditor*> tabChain() const;
    /// The row the form shows: the current row, or 0 without rows.
    long shownRow() const;
    /// Loads values, protection, colours and geometry from the store again.
    void refresh();
    /// Gives the focus to the current column's editor, or to the first field
    /// that takes input when the current column has no such editor.
    void focusCurrentItem(Qt::FocusReason reason);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rowsReset() override { refresh(); }
    void rowInserted(long) override { refresh(); }
    void rowDeleted(long) override { refresh(); }
    void itemChanged(long, int) override { refresh(); }
    void currentRowChanged(long, long) override { refresh(); }
    void filtered() override { refresh(); }
    void sorted() override { refresh(); }
    void definitionChanged() override {
        m_picks.forget(); // a new definition drops the children
        refresh();
    }

    void build();
    /// The editors a user can tab to now, in tab order.
    std::vector<CellEditor*> tabStops() const;
    bool moveByTab(CellEditor* from, bool backwards);

    DataWindow& m_owner;
    DataStore& m_store;
    /// Shows the row again when a drop-down's pick-list changes the names it shows.
    PickListWatch m_picks;
    std::vector<CellEditor*> m_editors;
    struct ComputedLabel {
        QLabel* label;
        std::shared_ptr<const Expression> expression;
        int index; ///< into definition().computes
    };
    std::vector<ComputedLabel> m_computed;
    std::vector<QLabel*> m_labels; ///< captions of columns without a text object of their own
    std::vector<QWidget*> m_texts; ///< one per text object (label or button), in the definition's order
    std::shared_ptr<const Expression> m_background;
};

} // namespace dw
