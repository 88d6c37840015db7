// The DataWindow control: its views, its edits, rows and events over the DataStore it shows.

#include "platform/dw/views/datawindow.h"

#include "platform/dw/views/freeform_view.h"
#include "platform/dw/views/graph_view.h"
#include "platform/dw/views/grid_view.h"

#include "platform/sql/failure_text.h"
#include "platform/text/runtime.h"
#include "platform/ui/message_box.h"
#include "platform/ui/printing.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPrinter>
#include <QStackedLayout>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace dw {

namespace {

bool isNumeric(ColumnType type) {
    return type == ColumnType::Long || type == ColumnType::Number || type == ColumnType::Decimal ||
           type == ColumnType::Real;
}

/// The entered text as a value of the column's type; false when it does not fit.
/// An emptied number or date is null; an empty entry of a char column is text.
bool convertEntry(const QString& text, ColumnType type, Value* out) {
    if (isNumeric(type)) {
        if (rt::Trim(text).isEmpty()) {
            *out = Value();
            return true;
        }
        if (!rt::IsNumber(text))
            return false;
        if (type == ColumnType::Long) {
            const std::optional<std::int64_t> n = rt::WholeNumber(text);
            if (!n)
                return false;
            *out = Value(*n);
        } else {
            // Too many digits for a number: infinite, and refused.
            const double d = rt::Dec(text);
            if (!std::isfinite(d))
                return false;
            *out = Value(d);
        }
        return true;
    }
    if (type == ColumnType::Date || type == ColumnType::DateTime || type == ColumnType::Time) {
        if (rt::Trim(text).isEmpty()) {
            *out = Value();
            return true;
        }
        const QDateTime dt = rt::parseDateTime(text.trimmed());
        if (!dt.isValid())
            return false;
        *out = Value(dt);
        return true;
    }
    *out = Value(text);
    return true;
}

} // namespace

/// Keeps the control's own per-row state (selection, value origins) in step
/// with the store's rows.
class DataWindowWatcher : public DataStoreObserver {
public:
    explicit DataWindowWatcher(std::function<void()> forget) : m_forget(std::move(forget)) {}
    void rowsReset() override { m_forget(); }
    void rowInserted(long) override { m_forget(); }
    void rowDeleted(long) override { m_forget(); }
    void filtered() override { m_forget(); }
    void sorted() override { m_forget(); }

private:
    std::function<void()> m_forget;
};

// The own store is created before anything else, so that setStore always has a store to attach the
// watcher and the accept-text handler to. Once they are attached, the first view is built.
DataWindow::DataWindow(QWidget* parent) : QWidget(parent), m_own(std::make_unique<DataStore>()) {
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    setStore(m_own.get());
}

// Delegates to the plain constructor, so a store and a view exist before the object is set. When
// SetDataObject does not answer 1, the control keeps its empty definition.
DataWindow::DataWindow(const QString& dataObject, QWidget* parent) : DataWindow(parent) {
    SetDataObject(dataObject);
}

// Each view is deleted before the watcher is detached. The watcher's callback captures this
// control, so a shared store that outlives the control must no longer reach it.
DataWindow::~DataWindow() {
    // The views observe the store; they go before a shared store might.
    delete m_grid;
    delete m_form;
    delete m_graph;
    if (m_store && m_watcher)
        m_store->removeObserver(m_watcher.get());
}

// Detaches from the old store before switching. Otherwise the old store would keep calling a
// watcher that is about to be replaced. A new watcher is made for each store, and the store's
// AcceptText requests are routed to this control's pending entry. The view is rebuilt because
// every view is bound to one store.
void DataWindow::setStore(DataStore* store) {
    if (m_store && m_watcher)
        m_store->removeObserver(m_watcher.get());
    m_store = store;
    m_watcher = std::make_unique<DataWindowWatcher>([this] { forgetOrigins(); });
    m_store->addObserver(m_watcher.get());
    m_store->setAcceptTextHandler([this] { return AcceptText(); });
    rebuildView();
}

void DataWindow::shareStore(DataStore* shared) {
    // A null pointer returns the control to its own store.
    setStore(shared ? shared : m_own.get());
}

int DataWindow::SetDataObject(const QString& name) {
    // The view is rebuilt only when the store answers 1. Any other answer leaves the old view and
    // its current column as they were.
    const int r = m_store->SetDataObject(name);
    if (r == 1)
        rebuildView();
    return r;
}

void DataWindow::setDefinition(const DataWindowDefinition& definition) {
    m_store->setDefinition(definition);
    rebuildView();
}

void DataWindow::rebuildView() {
    // The editor is dropped first, because it belongs to a view that is deleted just below. The
    // current column and the per-row state are reset with it.
    setActiveEditor(nullptr);
    m_currentColumn = 0;
    forgetOrigins();
    delete m_grid;
    delete m_form;
    delete m_graph;
    m_grid = nullptr;
    m_form = nullptr;
    m_graph = nullptr;
    // The first column with a tab stop is current, as when the control is shown.
    const auto& columns = m_store->definition().columns;
    // `best` is a 1-based column number, with 0 meaning no column has a tab stop. Example: tab
    // orders 0, 20, 10 give best 2 at i = 1, then 3 at i = 2, since 10 < 20. Column 3 becomes
    // current.
    int best = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].tabOrder > 0 && (best == 0 || columns[i].tabOrder < columns[best - 1].tabOrder))
            best = i + 1;
    }
    m_currentColumn = best;
    // A control without an object yet shows an empty grid, made when it is
    // needed: most controls are given their object before they are shown.
    m_viewPending = (m_viewWhenShown || m_store->definition().name.isEmpty()) && !isVisible();
    if (!m_viewPending)
        makeView();
}

void DataWindow::makeViewWhenShown() {
    m_viewWhenShown = true;
}

// The method is const so that const getters can make the view on demand. The deferred build is
// done through const_cast. viewMade is emitted only for a view that was waiting, never for one
// made directly by rebuildView.
void DataWindow::ensureView() const {
    if (!m_viewPending)
        return;
    auto* self = const_cast<DataWindow*>(this);
    self->makeView();
    emit self->viewMade();
}

void DataWindow::showEvent(QShowEvent* event) {
    // The view is made before the base handler runs, so it exists by the time the control is
    // shown.
    ensureView();
    QWidget::showEvent(event);
}

void DataWindow::makeView() {
    // The flag is cleared before anything else, because gridTable below calls ensureView. With the
    // flag still set, that call would build a second view.
    m_viewPending = false;
    // Graph and free form are chosen explicitly. Any other presentation gets the grid.
    if (m_store->definition().presentation == Presentation::Graph) {
        m_graph = new GraphView(*this, *m_store, this);
        m_stack->addWidget(m_graph);
        m_stack->setCurrentWidget(m_graph);
    } else if (m_store->definition().presentation == Presentation::FreeForm) {
        m_form = new FreeFormView(*this, *m_store, this);
        m_stack->addWidget(m_form);
        m_stack->setCurrentWidget(m_form);
    } else {
        m_grid = new GridView(*this, *m_store, this);
        m_stack->addWidget(m_grid);
        m_stack->setCurrentWidget(m_grid);
    }
    // A view made while the control is shown takes the control's room at once,
    // as one made with the control would have.
    QWidget* view = m_stack->currentWidget();
    if (view && isVisible())
        view->setGeometry(contentsRect());
    // The wheel reaches `other` before the view scrolls.
    if (QTableView* table = gridTable())
        table->viewport()->installEventFilter(this);
    if (m_form)
        m_form->installEventFilter(this);
}

void DataWindow::forgetOrigins() {
    // Both the value origins and the selection are keyed by row number. They are cleared whenever
    // the rows are renumbered, so stale entries cannot point at other rows.
    m_origins.clear();
    m_selected.clear();
}

// ---- database -----------------------------------------------------------------------------------

bool DataWindow::eventFilter(QObject* watched, QEvent* event) {
    // The wheel is swallowed only when `other` answers exactly 1. Any other answer, or no hook,
    // lets the view scroll as usual.
    if (event->type() == QEvent::Wheel && other && other(WM_MOUSEWHEEL) == 1) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataWindow::wheelEvent(QWheelEvent* event) {
    // This handles a wheel on the control itself, outside the filtered children, with the same
    // rule as eventFilter.
    if (other && other(WM_MOUSEWHEEL) == 1) {
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

long DataWindow::Retrieve(const SqlParams& args) {
    // The editor is dropped before the read, because the rows it edits are about to be replaced.
    setActiveEditor(nullptr);
    if (retrievestart)
        retrievestart();
    const long rows = m_store->Retrieve(args);
    // A negative count means the read failed. dberror always receives -1 as the code, along with
    // the store's error text and the definition's select statement.
    if (rows < 0) {
        // A read the database refused is reported with the database's text,
        // unless the owner's dberror handles it (answers 1).
        const QString text = m_store->errorText();
        if (!dberror || dberror(-1, text, m_store->definition().select) != 1)
            ui::MessageBox(QStringLiteral("数据窗口错误"),
                           QStringLiteral("读取数据出错：\n%1").arg(sql::failureText(text)),
                           ui::Icon::StopSign);
        return -1;
    }
    // Reading makes row 1 current and reports it before the end of the read.
    if (rows > 0 && rowfocuschanged)
        rowfocuschanged(m_store->GetRow());
    if (retrieveend)
        retrieveend(rows);
    return rows;
}

int DataWindow::Update(bool acceptText, bool resetFlags) {
    // The pending entry is accepted here, so the store is told not to accept it again (false). A
    // refused entry stops the update with -1 before anything is written.
    if (acceptText && AcceptText() != 1)
        return -1;
    return m_store->Update(false, resetFlags);
}

// ---- rows ---------------------------------------------------------------------------------------

int DataWindow::changeRow(long row) {
    // Moving to the row that is already current raises no events. If rowfocuschanging answers 1,
    // the move is vetoed. If the store refuses SetRow, -1 is returned and rowfocuschanged is never
    // raised.
    const long current = m_store->GetRow();
    if (row == current)
        return 1;
    if (rowfocuschanging && rowfocuschanging(current, row) == 1)
        return -1;
    if (m_store->SetRow(row) != 1)
        return -1;
    if (rowfocuschanged)
        rowfocuschanged(row);
    return 1;
}

int DataWindow::SetRow(long row) {
    if (row < 1 || row > m_store->RowCount())
        return -1;
    // A failed AcceptText blocks the move only while the editor still holds an unstored entry. An
    // entry whose editor is no longer dirty lets the row change go on.
    if (row != m_store->GetRow() && AcceptText() != 1 && m_editor && m_editor->isDirty())
        return -1;
    return changeRow(row);
}

int DataWindow::ScrollToRow(long row) {
    if (row < 1 || row > m_store->RowCount())
        return -1;
    const int r = SetRow(row);
    // The grid scrolls to the row even when SetRow was refused, but the refusal still comes back
    // as the result. ensureView makes sure m_grid exists when the view was deferred.
    ensureView();
    if (m_grid)
        m_grid->scrollToRow(row);
    return r;
}

long DataWindow::InsertRow(long beforeRow) {
    // rowfocuschanged runs only when the insert moved the current row. Example: the first insert
    // into an empty store moves the current row from 0 to 1 and raises rowfocuschanged(1). An
    // insert that leaves the current row alone raises nothing.
    const long before = m_store->GetRow();
    const long row = m_store->InsertRow(beforeRow);
    const long after = m_store->GetRow();
    if (row > 0 && after != before && after > 0 && rowfocuschanged)
        rowfocuschanged(after);
    return row;
}

int DataWindow::DeleteRow(long row) {
    const long before = m_store->GetRow();
    // Row 0 addresses the current row. Deleting the current row drops the editor first, since its
    // item disappears.
    const long target = row == 0 ? before : row;
    if (m_editor && target == before)
        setActiveEditor(nullptr);
    const int r = m_store->DeleteRow(row);
    const long after = m_store->GetRow();
    // The event runs when the current row itself was deleted, even if the same number now holds
    // the next row. It also runs when the current row's number shifted. Example: current row 5,
    // delete row 2; if the store renumbers it to 4, rowfocuschanged(4) is raised.
    if (r == 1 && after > 0 && (target == before || after != before) && rowfocuschanged)
        rowfocuschanged(after);
    return r;
}

int DataWindow::Reset() {
    // The editor is dropped because every row it could edit is removed.
    setActiveEditor(nullptr);
    return m_store->Reset();
}

// ---- items --------------------------------------------------------------------------------------

int DataWindow::SetItem(long row, const ColumnRef& column, const Value& value) {
    // The recorded origin is erased only when the store took the value. valueOrigin then reports
    // Program for this item.
    const int r = m_store->SetItem(row, column, value);
    if (r == 1)
        m_origins.erase({row, m_store->columnNumber(column)});
    return r;
}

ValueOrigin DataWindow::valueOrigin(long row, const ColumnRef& column) const {
    const auto it = m_origins.find({row, m_store->columnNumber(column)});
    // An item with no recorded origin counts as set by the program. This covers retrieved values
    // too.
    return it == m_origins.end() ? ValueOrigin::Program : it->second;
}

bool DataWindow::lastEditWasPicked(long row, const ColumnRef& column) const {
    return valueOrigin(row, column) == ValueOrigin::FromList;
}

// ---- current item and the edit control ----------------------------------------------------------

QString DataWindow::GetColumnName() const {
    // m_currentColumn is 1-based, and 0 means no current column. Outside 1..columnCount an empty
    // name is returned.
    if (m_currentColumn < 1 || m_currentColumn > m_store->columnCount())
        return {};
    return m_store->definition().columns[m_currentColumn - 1].name;
}

int DataWindow::SetColumn(const ColumnRef& column) {
    // A number below 1 means the reference named no column of the store.
    const int number = m_store->columnNumber(column);
    if (number < 1)
        return -1;
    if (number != m_currentColumn && AcceptText() != 1 && m_editor && m_editor->isDirty())
        return -1;
    m_currentColumn = number;
    ensureView();
    if (m_grid) {
        QTableView* table = m_grid->table();
        const auto& columns = m_grid->model()->gridColumns();
        // Grid columns can be other kinds than store columns, so the grid index of store column
        // `number` is searched for. The current row is kept, and nothing moves when the table has
        // no current index.
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].kind == GridColumn::Kind::Column && columns[i].column == number &&
                table->currentIndex().isValid())
                table->setCurrentIndex(table->model()->index(table->currentIndex().row(), int(i)));
        }
    }
    if (m_form) {
        // In a free form, the column's editor becomes the active one. It takes keyboard focus only
        // when the control is visible.
        if (CellEditor* e = m_form->editor(m_store->definition().columns[number - 1].name)) {
            setActiveEditor(e);
            if (isVisible())
                e->widget()->setFocus(Qt::OtherFocusReason);
        }
    }
    return 1;
}

QString DataWindow::GetText() const {
    // While an editor is active, its unstored text is returned. Otherwise the stored string of the
    // current item is returned, or empty when there is no current row or column.
    if (m_editor)
        return m_editor->text();
    const long row = m_store->GetRow();
    return row > 0 && m_currentColumn > 0 ? m_store->GetItemString(row, m_currentColumn) : QString();
}

int DataWindow::SetText(const QString& text) {
    // Only the editor's text is changed. Nothing reaches the store until AcceptText, and without
    // an editor the answer is -1.
    if (!m_editor)
        return -1;
    m_editor->setText(text);
    return 1;
}

void DataWindow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus goes on to the free form's current item or to the grid's current cell, with the same
    // reason. The control itself never keeps it.
    if (m_form)
        m_form->focusCurrentItem(event->reason());
    else if (m_grid)
        m_grid->focusCurrentCell(event->reason());
}

void DataWindow::setActiveEditor(CellEditor* editor) {
    m_editor = editor;
}

// Without an editor there is nothing pending, so the answer is 1. A Dropped entry counts as -1,
// the same as a refusal.
int DataWindow::AcceptText() {
    if (!m_editor)
        return 1;
    return commit(m_editor) == Outcome::Accepted ? 1 : -1;
}

int DataWindow::commitEditor(CellEditor* editor) {
    if (!editor || !editor->isDirty())
        return 1;
    // The item of another editor must become current before its entry is judged. If the move is
    // refused, nothing is committed.
    if (editor != m_editor) {
        // A check box or a drop-down of another item: that item becomes current first.
        if (!userMoveTo(m_store->GetRow(), editor->column()))
            return -1;
        setActiveEditor(editor);
    }
    const Outcome outcome = commit(editor);
    // After a refusal, an editor that no longer holds an entry shows the stored value again.
    if (outcome != Outcome::Accepted && !editor->isDirty())
        editor->showValue(m_store->GetRow(), true);
    return outcome == Outcome::Accepted ? 1 : -1;
}

void DataWindow::userEdited(CellEditor* editor, const QString& text) {
    if (editchanged)
        editchanged(m_store->GetRow(), editor->columnName(), text);
}

DataWindow::Outcome DataWindow::commit(CellEditor* editor) {
    if (!editor || !editor->isDirty())
        return Outcome::Accepted;
    const long row = m_store->GetRow();
    const int column = editor->column();
    // With no valid current row or column there is no item to store into. This counts as accepted,
    // so moves are not blocked.
    if (row < 1 || row > m_store->RowCount() || column < 1)
        return Outcome::Accepted;
    const Column& def = m_store->definition().columns[column - 1];
    const QString entry = editor->dataText();
    const ValueOrigin origin = editor->origin();

    // A refusal that keeps the entry puts focus back on the editor when it is visible, so the user
    // can correct the text.
    auto keep = [editor] {
        if (editor->widget() && editor->widget()->isVisible())
            editor->widget()->setFocus(Qt::OtherFocusReason);
        return Outcome::Refused;
    };
    // A drop discards the entry: the editor shows the stored value again, and the caller is told
    // the entry did not reach the store.
    auto drop = [this, editor, row] {
        editor->showValue(row, true);
        return Outcome::Dropped;
    };

    Value value;
    if (!convertEntry(entry, def.type, &value)) {
        // Text that does not fit the column raises itemerror. A missing hook answers 0, and 0 or
        // any unlisted answer shows the standard box and keeps the entry.
        const long answer = itemerror ? itemerror(row, def.name, entry) : 0;
        switch (answer) {
        case 1:
            return keep();
        case 2:
            // Answer 2 accepts the entry by storing null in its place.
            value = Value();
            break;
        case 3:
            return drop();
        default: {
            const QString text = QStringLiteral("项目 '%1' 不能通过有效性检查。").arg(entry);
            ui::MessageBox(QStringLiteral("数据窗口错误"), text, ui::Icon::Exclamation);
            return keep();
        }
        }
    } else {
        // itemchanged sees only entries that converted. Answer 1 keeps the entry, 2 drops it, and
        // anything else lets it be stored.
        const long answer = itemchanged ? itemchanged(row, def.name, entry) : 0;
        if (answer == 1)
            return keep();
        if (answer == 2)
            return drop();
    }
    // The handlers may have moved or removed the row.
    if (row > m_store->RowCount())
        return drop();
    if (m_store->SetItem(row, column, value) != 1)
        return keep();
    // The origin is recorded only after the store took the value. A later SetItem from code erases
    // it again.
    m_origins[{row, column}] = origin;
    // The second argument tells showValue whether the editor, or one of its input widgets, has
    // focus at this moment.
    editor->showValue(row, editor->inputWidgets().contains(focusWidget()) || editor->widget()->hasFocus());
    return Outcome::Accepted;
}

void DataWindow::userButtonClicked(long row, const QString& object) {
    if (buttonclicked)
        buttonclicked(row, 0, object);
}

bool DataWindow::userClicked(int x, int y, long row, const QString& object) {
    // Returns true unless clicked answered 1, which keeps the focus where it is.
    return !(clicked && clicked(x, y, row, object) == 1);
}

void DataWindow::userDoubleClicked(int x, int y, long row, const QString& object) {
    if (doubleclicked)
        doubleclicked(x, y, row, object);
}

bool DataWindow::userMoveTo(long row, int column) {
    // A row outside 1..RowCount counts as no row change. Example: userMoveTo(0, 3) with column 2
    // current only changes the column.
    const long current = m_store->GetRow();
    const bool rowChanges = row != current && row >= 1 && row <= m_store->RowCount();
    const bool columnChanges = column >= 1 && column != m_currentColumn;
    if (!rowChanges && !columnChanges)
        return true;
    if (m_editor && m_editor->isDirty()) {
        // Only a Refused entry stops the move. A Dropped entry has already been reset, so the move
        // continues.
        const Outcome outcome = commit(m_editor);
        if (outcome == Outcome::Refused)
            return false;
    }
    if (rowChanges) {
        // In a grid, the editor belongs to the old row's cell and is dropped before the row
        // changes. A free form's editors stay in place.
        if (m_grid)
            setActiveEditor(nullptr);
        if (changeRow(row) != 1)
            return false;
    }
    if (columnChanges || rowChanges) {
        if (columnChanges)
            m_currentColumn = column;
        // itemfocuschanged runs after any row or column change and reports the row that is current
        // afterwards.
        if (itemfocuschanged && m_currentColumn > 0)
            itemfocuschanged(m_store->GetRow(), GetColumnName());
    }
    return true;
}

// ---- selection, painting, mode ------------------------------------------------------------------

int DataWindow::SelectRow(long row, bool select) {
    // Row 0 clears the selection and then, when selecting, adds every row 1..RowCount. Selection
    // is kept by row number, so the watcher clears it on reset, insert, delete, filter and sort.
    if (row < 0 || row > m_store->RowCount())
        return -1;
    if (row == 0) {
        m_selected.clear();
        if (select) {
            for (long r = 1; r <= m_store->RowCount(); ++r)
                m_selected.insert(r);
        }
    } else if (select) {
        m_selected.insert(row);
    } else {
        m_selected.remove(row);
    }
    // The grid repaints every row, since the selection can change many rows at once.
    if (m_grid)
        m_grid->model()->refreshAll();
    return 1;
}

bool DataWindow::IsSelected(long row) const {
    return m_selected.contains(row);
}

long DataWindow::GetSelectedRow(long startRow) const {
    // Starting at startRow + 1, a startRow of 0 finds the first selected row.
    for (long r = startRow + 1; r <= m_store->RowCount(); ++r) {
        if (m_selected.contains(r))
            return r;
    }
    return 0;
}

int DataWindow::SetRedraw(bool redraw) {
    // Turning redraw back on also schedules one repaint, so changes made while it was off become
    // visible.
    setUpdatesEnabled(redraw);
    if (redraw)
        update();
    return 1;
}

void DataWindow::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    if (m_grid)
        m_grid->model()->refreshAll();
    if (m_form)
        m_form->refresh();
}

bool DataWindow::isReadOnly() const {
    // The control is read-only when either the control's flag or the definition's flag says so.
    return m_readOnly || m_store->definition().readOnly;
}

int DataWindow::Print() {
    const std::unique_ptr<QPrinter> printer = ui::defaultPrinter();
    QPainter painter;
    // If the painter cannot start on the printer, nothing is printed and the answer is -1.
    if (!painter.begin(printer.get()))
        return -1;
    const QSizeF page = printer->pageRect(QPrinter::DevicePixel).size();
    const QSizeF shown = size();
    // A control with no size prints an empty page and still answers 1.
    if (shown.isEmpty()) {
        painter.end();
        return 1;
    }
    // One factor keeps the aspect ratio and fits both sides. Example: a 4960×7016 page and an
    // 800×600 control give min(6.2, 11.69) = 6.2, so the target is 4960×3720.
    const double scale = std::min(page.width() / shown.width(), page.height() / shown.height());
    const QRectF target(QPointF(0, 0), shown * scale);
    ensureView();
    if (m_graph) {
        // A graph prints as drawings, sharp at the printer's resolution.
        m_graph->render(&painter, target, m_graph->viewport()->rect());
    } else {
        painter.scale(scale, scale);
        render(&painter);
    }
    return painter.end() ? 1 : -1;
}

QTableView* DataWindow::gridTable() const {
    ensureView();
    return m_grid ? m_grid->table() : nullptr;
}

QWidget* DataWindow::editorWidget(const QString& column) const {
    ensureView();
    if (!m_form)
        return nullptr;
    CellEditor* e = m_form->editor(column);
    return e ? e->widget() : nullptr;
}

// ---- the window's pending entries ---------------------------------------------------------------

bool acceptPendingText(QWidget* window) {
    if (!window)
        return true;
    // The window itself is checked first when it is a DataWindow, then its children. The loop
    // stops at the first refusal, so controls after it keep their pending text.
    QList<DataWindow*> controls = window->findChildren<DataWindow*>();
    if (auto* self = qobject_cast<DataWindow*>(window))
        controls.prepend(self);
    for (DataWindow* control : controls) {
        const CellEditor* editor = control->activeEditor();
        if (editor && editor->isDirty() && control->AcceptText() != 1)
            return false;
    }
    return true;
}

// ---- graphs -------------------------------------------------------------------------------------

namespace {

/// The graph view when `graph` names the shown graph object, else nullptr.
GraphView* shownGraph(GraphView* view, const QString& graph) {
    // The graph's name is matched without regard to case.
    return view && view->graphName().compare(graph, Qt::CaseInsensitive) == 0 ? view : nullptr;
}

} // namespace

int DataWindow::ObjectAtPointer(const QString& graph, int& series, int& dataPoint) const {
    // Both outputs are zeroed first, so they read 0 when no matching graph is shown.
    series = 0;
    dataPoint = 0;
    GraphView* view = shownGraph(graphView(), graph);
    if (!view)
        return 0;
    // hitTest gives the series and data point under the pointer. Only a data point above 0 counts
    // as a hit.
    std::tie(series, dataPoint) = view->hitTest(view->pointerPosition());
    return dataPoint > 0 ? 1 : 0;
}

QString DataWindow::CategoryName(const QString& graph, int n) const {
    GraphView* view = shownGraph(graphView(), graph);
    // Categories are numbered from 1. Out of range, or with no matching graph, the name is empty.
    if (!view || n < 1 || n > view->data().categories.size())
        return {};
    return view->data().categories[n - 1];
}

double DataWindow::GetData(const QString& graph, int series, int dataPoint) const {
    GraphView* view = shownGraph(graphView(), graph);
    if (!view || series < 1 || dataPoint < 1 || series > view->data().series.size() ||
        dataPoint > view->data().categories.size())
        return 0;
    // Values are indexed by series, then by category, both converted to 0-based indexes.
    return view->data().values[static_cast<std::size_t>(series - 1)][static_cast<std::size_t>(dataPoint - 1)];
}

int DataWindow::SeriesCount(const QString& graph) const {
    GraphView* view = shownGraph(graphView(), graph);
    return view ? static_cast<int>(view->data().series.size()) : 0;
}

int DataWindow::CategoryCount(const QString& graph) const {
    GraphView* view = shownGraph(graphView(), graph);
    return view ? static_cast<int>(view->data().categories.size()) : 0;
}

} // namespace dw
