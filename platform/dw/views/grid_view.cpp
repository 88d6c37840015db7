/*
 * Connects a Qt table to a DataWindow's grid. GridTable passes clicks, double-clicks and keyboard
 * moves to the DataWindow before Qt acts on them. GridDelegate builds a CellEditor for each result
 * column and sends entries back through the DataWindow rather than the model. TotalsBar paints the
 * model's totals items lined up with the header sections. GridView puts these together and keeps
 * the table's current cell in step with the store's current row. Qt rows count from 0 and
 * DataWindow rows from 1, so every crossing adds or subtracts one.
 */
#include "platform/dw/views/grid_view.h"

#include "platform/dw/views/cell_editor.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/view_support.h"
#include "platform/ui/units.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dw {

namespace {

// Null when the view holds some other model, so callers test a single pointer. The const_cast lets
// the const pointer from index.model() reach qobject_cast's non-const result.
GridModel* gridModelOf(const QAbstractItemModel* model) {
    return qobject_cast<GridModel*>(const_cast<QAbstractItemModel*>(model));
}

/// The result column (from 1) under a grid section, 0 for a computed field.
int resultColumnAt(const GridModel* model, int section) {
    // A missing model or an out-of-range section answers 0, like a computed field. Callers
    // therefore treat all three alike: no editor, and moves keep the current column.
    if (!model || section < 0 || section >= static_cast<int>(model->gridColumns().size()))
        return 0;
    const GridColumn& g = model->gridColumns()[static_cast<size_t>(section)];
    return g.kind == GridColumn::Kind::Column ? g.column : 0;
}

} // namespace

// ---- GridTable ----------------------------------------------------------------------------------

GridTable::GridTable(DataWindow& owner, QWidget* parent) : QTableView(parent), m_owner(owner) {}

// The grid column's name is reported to the DataWindow as the clicked object. An invalid index,
// such as a click below the last row, gives an empty name.
QString GridTable::objectAt(const QModelIndex& index) const {
    const GridModel* model = gridModelOf(this->model());
    if (!index.isValid() || !model)
        return {};
    return model->gridColumns()[static_cast<size_t>(index.column())].name;
}

// The DataWindow sees the press before Qt does. If userClicked answers false, the press is
// swallowed. If userMoveTo refuses the move, the current cell stays. Only after both does
// QTableView move the current index.
void GridTable::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Example: a click on Qt row 2 reports DataWindow row 3. A click outside any cell reports row
    // 0.
    const long row = index.isValid() ? index.row() + 1 : 0;
    if (!m_owner.userClicked(pos.x(), pos.y(), row, objectAt(index))) {
        event->accept();
        return;
    }
    if (index.isValid()) {
        const int column = resultColumnAt(gridModelOf(model()), index.column());
        // A computed section has no result column, so the move keeps the column the DataWindow
        // already has.
        if (!m_owner.userMoveTo(row, column > 0 ? column : m_owner.GetColumn())) {
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
    // A click into the current cell gives its editor the focus, or opens one.
    if (!index.isValid())
        return;
    // An editor that is already open only needs the focus. The edit triggers set in GridView have
    // no single-click trigger for the cell that is already current, so an editable cell gets its
    // editor opened here.
    if (QWidget* editor = indexWidget(index))
        editor->setFocus(Qt::MouseFocusReason);
    else if (model()->flags(index) & Qt::ItemIsEditable)
        edit(index);
}

// The DataWindow is told of the double-click but cannot veto it. Qt's own handling, including the
// DoubleClicked edit trigger, always follows.
void GridTable::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    m_owner.userDoubleClicked(pos.x(), pos.y(), index.isValid() ? index.row() + 1 : 0, objectAt(index));
    QTableView::mouseDoubleClickEvent(event);
}

// Qt computes the keyboard target first, then the DataWindow may refuse it. A refusal answers the
// current index, so the cursor does not move. Running off the grid or staying on the same cell
// skips the DataWindow entirely.
QModelIndex GridTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex target = QTableView::moveCursor(action, modifiers);
    if (!target.isValid() || target == currentIndex())
        return target;
    const int column = resultColumnAt(gridModelOf(model()), target.column());
    if (!m_owner.userMoveTo(target.row() + 1, column > 0 ? column : m_owner.GetColumn()))
        return currentIndex();
    return target;
}

// The whole viewport is repainted because the model colours every cell of the current row.
// Repainting only the two changed cells would leave the old row's highlight on the rest of that
// row.
void GridTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    viewport()->update();
}

// ---- GridDelegate -------------------------------------------------------------------------------

GridDelegate::GridDelegate(DataWindow& owner, QObject* parent)
    : QStyledItemDelegate(parent), m_owner(owner) {}

// Computed sections get no editor. The editor's input widgets are filtered here so Tab and Enter
// pass through eventFilter. Its edits and commit requests go to the DataWindow, and the DataWindow
// is told this editor is now the active one, which destroyEditor later undoes.
QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const int column = resultColumnAt(gridModelOf(index.model()), index.column());
    if (column <= 0)
        return nullptr;
    auto* editor = new CellEditor(m_owner.store(), column, parent);
    editor->widget()->setFont(definitionFont(m_owner.store().definition()));
    // The const_cast is needed because createEditor is const while installEventFilter needs a
    // non-const filter object.
    for (QWidget* w : editor->inputWidgets())
        w->installEventFilter(const_cast<GridDelegate*>(this));
    connect(editor, &CellEditor::edited, &m_owner,
            [owner = &m_owner, editor](const QString& text) { owner->userEdited(editor, text); });
    connect(editor, &CellEditor::commitRequested, &m_owner,
            [owner = &m_owner, editor] { owner->commitEditor(editor); });
    m_owner.setActiveEditor(editor);
    return editor->widget();
}

// An editor holding unsaved text keeps it. Qt may load data into an open editor again, and without
// this check a repaint would overwrite the pending entry.
void GridDelegate::setEditorData(QWidget* widget, const QModelIndex& index) const {
    CellEditor* editor = CellEditor::of(widget);
    if (editor && !editor->isDirty())
        editor->showValue(index.row() + 1, true);
}

// The model and index are ignored because the editor already carries its store and column.
void GridDelegate::setModelData(QWidget* widget, QAbstractItemModel*, const QModelIndex&) const {
    // The entry goes through the DataWindow's events, never straight to the model.
    if (CellEditor* editor = CellEditor::of(widget))
        m_owner.commitEditor(editor);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    // The editor covers the cell's rectangle exactly.
    editor->setGeometry(option.rect);
}

// The active editor is cleared only if it is still this one, because a newer editor may already
// have replaced it. A CellEditor is deleted as a whole; any other widget is deleted by itself.
void GridDelegate::destroyEditor(QWidget* widget, const QModelIndex&) const {
    CellEditor* editor = CellEditor::of(widget);
    if (editor && m_owner.activeEditor() == editor)
        m_owner.setActiveEditor(nullptr);
    if (editor)
        editor->deleteLater();
    else
        widget->deleteLater();
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    CellEditor* editor = CellEditor::of(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    QWidget* widget = editor->widget();
    if (event->type() == QEvent::FocusOut) {
        // Leaving the control keeps the entry pending, as the runtime's edit
        // control does; AcceptText or a move inside the grid takes it.
        return false;
    }
    // For Tab, Backtab, Return and Enter, AcceptText runs first. If it does not answer 1 while
    // this editor is still active and unsaved, the key is eaten, so the focus stays in the refused
    // entry.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_owner.AcceptText() != 1 && m_owner.activeEditor() == editor && editor->isDirty())
                return true;
        }
    }
    // Only the editor's main widget goes on to the base filter. Events on its other input widgets
    // pass through untouched.
    return object == widget ? QStyledItemDelegate::eventFilter(object, event) : false;
}

// ---- TotalsBar ----------------------------------------------------------------------------------

TotalsBar::TotalsBar(GridModel& model, QTableView& table, QWidget* parent)
    : QWidget(parent), m_model(model), m_table(table) {
    setAutoFillBackground(false);
    // Each of these triggers a repaint: new totals, a resized column, or horizontal scrolling.
    // paintEvent places every item from the header's current section positions.
    connect(&model, &GridModel::totalsChanged, this, qOverload<>(&QWidget::update));
    connect(table.horizontalHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(table.horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize TotalsBar::sizeHint() const {
    // The bar is as tall as a default row; applyLayout then fixes its actual height.
    return {100, m_table.verticalHeader()->defaultSectionSize()};
}

QStringList TotalsBar::texts() const {
    QStringList out;
    for (size_t i = 0; i < m_model.gridColumns().size(); ++i)
        out << QString();
    // There is one slot per grid column. Items placed outside the columns are dropped, and when
    // two items share a column the later one wins.
    for (const TotalItem& item : m_model.totals()) {
        if (item.gridColumn >= 0 && item.gridColumn < out.size())
            out[item.gridColumn] = m_model.totalText(item);
    }
    return out;
}

void TotalsBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // runtimeColor reads 0x08000002 through its system-colour branch, which gives index 2 the
    // colour (153, 180, 209).
    p.fillRect(rect(), runtimeColor(0x08000002));
    p.setPen(QColor(160, 160, 160));
    p.drawLine(0, 0, width(), 0);
    QHeaderView* header = m_table.horizontalHeader();
    // Example: frame width 1, hidden vertical header, and a section at 120 scrolled by 40 give x =
    // 1 + 80 = 81. The text box then starts at 84 and is 6 pixels narrower than the section.
    const int origin = m_table.frameWidth() +
                       (m_table.verticalHeader()->isVisible() ? m_table.verticalHeader()->width() : 0);
    p.setPen(Qt::black);
    for (const TotalItem& item : m_model.totals()) {
        // Items with no column (-1) and items under hidden sections are not painted.
        if (item.gridColumn < 0 || header->isSectionHidden(item.gridColumn))
            continue;
        const int x = origin + header->sectionViewportPosition(item.gridColumn);
        const QRect cell(x + 3, 0, header->sectionSize(item.gridColumn) - 6, height());
        // Alignment 1 maps to right, 2 to centre, and any other value to left.
        const Qt::Alignment h = item.alignment == 1   ? Qt::AlignRight
                                : item.alignment == 2 ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
        const QString text =
            p.fontMetrics().elidedText(m_model.totalText(item), Qt::ElideRight, cell.width());
        p.drawText(cell, int(h | Qt::AlignVCenter), text);
    }
}

// ---- GridView -----------------------------------------------------------------------------------

GridView::GridView(DataWindow& owner, DataStore& store, QWidget* parent) : QWidget(parent), m_owner(owner) {
    // The model is built first so the table, delegate and totals bar can all be tied to it.
    m_model = new GridModel(owner, store, this);
    m_table = new GridTable(owner, this);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new GridDelegate(owner, m_table));
    // NoSelection leaves highlighting to the model's own row colours. The CurrentChanged trigger
    // opens an editor whenever the current cell changes.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->setWordWrap(false);
    m_totals = new TotalsBar(*m_model, *m_table, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_totals);

    // A header press is reported as a click on row 0 whose object is the column's name with "_t"
    // appended. The cursor position is read at that moment because sectionPressed carries no
    // point.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int section) {
        const auto& columns = m_model->gridColumns();
        if (section >= 0 && section < static_cast<int>(columns.size())) {
            const QPoint pos = m_table->mapFromGlobal(QCursor::pos());
            m_owner.userClicked(pos.x(), pos.y(), 0,
                                columns[static_cast<size_t>(section)].name + QStringLiteral("_t"));
        }
    });
    // The table follows the store's current row but keeps its own column, or column 0 when none is
    // current. Nothing is set when the row already matches, so the column and any open editor in
    // that row stay as they are.
    connect(m_model, &GridModel::storeRowChanged, this, [this](long row) {
        if (row >= 1 && row <= m_model->rowCount()) {
            const int column = qMax(0, m_table->currentIndex().column());
            if (m_table->currentIndex().row() != row - 1)
                m_table->setCurrentIndex(m_model->index(int(row) - 1, column));
        }
    });
    // A model reset loses the current index. It is put back on the DataWindow's row in column 0,
    // and NoUpdate moves the cursor without selecting anything.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const long row = m_owner.GetRow();
        if (row >= 1 && row <= m_model->rowCount())
            m_table->selectionModel()->setCurrentIndex(m_model->index(int(row) - 1, 0),
                                                       QItemSelectionModel::NoUpdate);
    });
    // totalsChanged fires on every change of rows or items. applyLayout resizes sections and
    // replaces the style sheet only when a value differs, which keeps repeated calls cheap.
    connect(m_model, &GridModel::totalsChanged, this, &GridView::applyLayout);
    applyLayout();
}

void GridView::applyLayout() {
    const DataWindowDefinition& def = m_owner.store().definition();
    const QFont font = definitionFont(def);
    m_table->setFont(font);
    m_table->horizontalHeader()->setFont(font);
    m_totals->setFont(font);
    const auto& columns = m_model->gridColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const int px = ui::unitsToPixelsX(columns[i].width);
        if (m_table->horizontalHeader()->sectionSize(int(i)) != px)
            m_table->horizontalHeader()->resizeSection(int(i), px);
    }
    // Heights missing from the definition fall back to 96 units for rows and totals and 92 for the
    // header. No height ends up below 18 pixels.
    const int rowHeight = qMax(18, ui::unitsToPixelsY(def.detailHeight > 0 ? def.detailHeight : 96));
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_table->verticalHeader()->setMinimumSectionSize(rowHeight);
    m_table->horizontalHeader()->setFixedHeight(
        qMax(18, ui::unitsToPixelsY(def.headerHeight > 0 ? def.headerHeight : 92)));
    // An empty sheet, whether from no header colour or a transparent one giving an invalid QColor,
    // removes any earlier sheet and leaves the header in the style's default look.
    QString sheet;
    if (def.headerColor != 0) {
        const QColor c = runtimeColor(def.headerColor);
        if (c.isValid())
            sheet = QStringLiteral(
                        "QHeaderView::section { background-color: %1; border: 0px; border-right: 1px solid "
                        "#a0a0a0; border-bottom: 1px solid #a0a0a0; padding-left: 3px; }")
                        .arg(c.name());
    }
    if (m_table->horizontalHeader()->styleSheet() != sheet)
        m_table->horizontalHeader()->setStyleSheet(sheet);
    // The totals bar is shown only when the definition yields at least one totals item.
    const bool hasTotals = !m_model->totals().empty();
    m_totals->setFixedHeight(qMax(18, ui::unitsToPixelsY(def.summaryHeight > 0 ? def.summaryHeight : 96)));
    m_totals->setVisible(hasTotals);
}

// The chosen section is the DataWindow's current column if it is visible and has a positive tab
// order; otherwise it is the first visible section that has one. Computed sections never qualify.
// Example: tab orders 0, 2, 1 with current column 1 picks section 1 (column 2).
void GridView::focusCurrentCell(Qt::FocusReason reason) {
    const long row = m_owner.GetRow();
    const auto& columns = m_model->gridColumns();
    const auto& definition = m_owner.store().definition().columns;
    int section = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].kind != GridColumn::Kind::Column || m_table->isColumnHidden(int(i)))
            continue;
        const bool takesInput = definition[columns[i].column - 1].tabOrder > 0;
        if (columns[i].column == m_owner.GetColumn() && takesInput) {
            section = int(i);
            break;
        }
        if (section < 0 && takesInput)
            section = int(i);
    }
    // Setting the current index may open an editor through the CurrentChanged trigger, and that
    // editor then takes the focus. With no valid row, no input column or no editor, the table
    // itself takes the focus.
    if (row >= 1 && row <= m_model->rowCount() && section >= 0) {
        const QModelIndex index = m_model->index(int(row) - 1, section);
        if (m_table->currentIndex() != index)
            m_table->setCurrentIndex(index);
        if (QWidget* editor = m_table->indexWidget(index)) {
            editor->setFocus(reason);
            return;
        }
    }
    m_table->setFocus(reason);
}

void GridView::scrollToRow(long row) {
    // Rows outside 1..rowCount are ignored. A valid row is scrolled into view at its first
    // section.
    if (row >= 1 && row <= m_model->rowCount())
        m_table->scrollTo(m_model->index(int(row) - 1, 0));
}

} // namespace dw
