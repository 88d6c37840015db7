#pragma once

#include "platform/dw/datastore.h"
#include "platform/dw/views/cell_editor.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QStackedLayout;
class QTableView;

namespace dw {

class GridView;
class FreeFormView;
class GraphView;
class DataWindowWatcher;

/// The DataWindow control: a widget that shows a DataStore as a grid (header,
/// rows, row numbers, totals line) or as a free form (labels and editors placed
/// from the definition), lets the user edit the items through the column's edit
/// style, and raises the runtime's events, synchronously and in its order.
///
/// The control owns its DataStore unless `shareStore` hands it one that the
/// caller keeps alive. Every operation of the runtime is forwarded under its own
/// name; rows count from 1. Programmatic operations raise no user events except
/// where the runtime does: SetRow and a Retrieve (row 1 becomes current and
/// rowfocuschanged runs before retrieveend), and a DeleteRow or InsertRow that
/// moves the current row.
///
/// Entered text reaches the store only through AcceptText: the text is converted
/// to the column's type (a failure raises itemerror), then itemchanged decides,
/// then SetItem stores it. A refused entry keeps the editor's text and focus.
class DataWindow : public QWidget {
    Q_OBJECT
public:
    explicit DataWindow(QWidget* parent = nullptr);
    explicit DataWindow(const QString& dataObject, QWidget* parent = nullptr);
    ~DataWindow() override;

    // ---- events ------------------------------------------------------------------------------
    // Column arguments are the column's (or clicked object's) name. Unset hooks
    // answer 0.

    /// 0 accept, 1 refuse (the editor keeps text and focus), 2 refuse but let the
    /// focus move (the editor shows the item again).
    std::function<long(long row, const QString& column, const QString& data)> itemchanged;
    /// The entered text does not fit the column's type. 0 refuse with the
    /// standard message, 1 refuse silently, 2 accept (what cannot be converted is
    /// stored as null), 3 refuse but let the focus move. Both refusals that keep
    /// the focus keep the editor's text. The standard message is a box titled
    /// "数据窗口错误" through platform/ui's message service.
    std::function<long(long row, const QString& column, const QString& data)> itemerror;
    std::function<void(long row, const QString& column)> itemfocuschanged;
    /// 1 keeps the current row.
    std::function<long(long currentRow, long newRow)> rowfocuschanging;
    std::function<void(long currentRow)> rowfocuschanged;
    std::function<void()> retrievestart;
    std::function<void(long rows)> retrieveend;
    /// `object` is the clicked column or computed field, "<name>_t" for a header
    /// caption, empty elsewhere; `row` is 0 outside the rows. 1 keeps the focus
    /// where it is.
    std::function<long(int x, int y, long row, const QString& object)> clicked;
    std::function<void(int x, int y, long row, const QString& object)> doubleclicked;
    /// A Retrieve the database refused: the database's error code and text and
    /// the statement. 0 shows the standard message (a box titled "数据窗口错误"
    /// with the database's text), 1 shows nothing. Retrieve then answers -1.
    std::function<long(long code, const QString& text, const QString& statement)> dberror;
    /// A window message the control maps to no other event, by its number: the
    /// mouse wheel arrives as WM_MOUSEWHEEL (522). 1 marks it handled, so the
    /// wheel does not scroll the control.
    std::function<long(std::uint32_t message)> other;
    static constexpr std::uint32_t WM_MOUSEWHEEL = 522;
    /// Every keystroke in an editor.
    std::function<void(long row, const QString& column, const QString& text)> editchanged;
    /// A button object was clicked: the row it stands in (0 for none), the
    /// button's action result (0: the buttons run no action of their own) and
    /// its name.
    std::function<long(long row, long actionreturncode, const QString& object)> buttonclicked;
    /// The pointer moves over a graph (x, y in the control's pixels).
    std::function<void(int x, int y)> mousemove;

    // ---- object and store --------------------------------------------------------------------
    int SetDataObject(const QString& name);
    void setDefinition(const DataWindowDefinition& definition);
    QString DataObject() const { return store().DataObject(); }
    DataStore& store() { return *m_store; }
    const DataStore& store() const { return *m_store; }
    /// Shows `shared` (kept alive by the caller) instead of the own store.
    void shareStore(DataStore* shared);

    int SetTransObject(Transaction& trans) { return m_store->SetTransObject(trans); }
    long Retrieve(const SqlParams& args = {});
    template <typename... A>
    requires(sizeof...(A) > 0 &&
             (!std::is_same_v<std::decay_t<A>, SqlParams> && ...)) long Retrieve(const A&... args) {
        return Retrieve(SqlParams{Value(args)...});
    }
    int Update(bool acceptText = true, bool resetFlags = true);
    int ResetUpdate() { return m_store->ResetUpdate(); }

    // ---- rows --------------------------------------------------------------------------------
    long RowCount() const { return m_store->RowCount(); }
    long FilteredCount() const { return m_store->FilteredCount(); }
    long DeletedCount() const { return m_store->DeletedCount(); }
    long ModifiedCount() const { return m_store->ModifiedCount(); }
    long GetRow() const { return m_store->GetRow(); }
    /// Raises rowfocuschanging/rowfocuschanged when the row changes; 1, or -1 for
    /// a bad row, a refused pending entry or a refusal of rowfocuschanging.
    int SetRow(long row);
    int ScrollToRow(long row);
    long InsertRow(long beforeRow);
    int DeleteRow(long row);
    int Reset();
    /// Prints what the control shows, scaled to fit one page, with the default
    /// print settings and no dialog: 1, or -1 when it could not be printed (no
    /// printer, or the printer refused the page).
    int Print();

    // ---- items -------------------------------------------------------------------------------
    Value GetItemValue(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary,
                       bool original = false) const {
        return m_store->GetItemValue(row, column, buffer, original);
    }
    QString GetItemString(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const {
        return m_store->GetItemString(row, column, buffer);
    }
    double GetItemNumber(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const {
        return m_store->GetItemNumber(row, column, buffer);
    }
    double GetItemDecimal(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const {
        return m_store->GetItemDecimal(row, column, buffer);
    }
    QDateTime GetItemDateTime(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const {
        return m_store->GetItemDateTime(row, column, buffer);
    }
    bool IsItemNull(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const {
        return m_store->IsItemNull(row, column, buffer);
    }
    /// No events; the item's origin becomes ValueOrigin::Program.
    int SetItem(long row, const ColumnRef& column, const Value& value);
    ItemStatus GetItemStatus(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const {
        return m_store->GetItemStatus(row, column, buffer);
    }
    int SetItemStatus(long row, const ColumnRef& column, Buffer buffer, ItemStatus status) {
        return m_store->SetItemStatus(row, column, buffer, status);
    }

    /// Whether the item's value came from its drop-down's list (picked, or typed
    /// exactly as an entry's display text) by the user's last accepted edit.
    /// False for typed free text and for values the program set or retrieved.
    bool lastEditWasPicked(long row, const ColumnRef& column) const;
    ValueOrigin valueOrigin(long row, const ColumnRef& column) const;

    // ---- current item and edit control -------------------------------------------------------
    int GetColumn() const { return m_currentColumn; }
    QString GetColumnName() const;
    /// Makes a column current (no itemfocuschanged from code); 1, or -1.
    int SetColumn(const ColumnRef& column);
    /// The text of the edit control over the current item.
    QString GetText() const;
    int SetText(const QString& text);
    /// Runs the pending entry through itemerror/itemchanged and stores it:
    /// 1 when there was nothing to accept or it was stored, -1 when refused.
    int AcceptText();

    // ---- expressions, properties, children ---------------------------------------------------
    long Find(const QString& expression, long start, long end) {
        return m_store->Find(expression, start, end);
    }
    int SetSort(const QString& sort) { return m_store->SetSort(sort); }
    int Sort() { return m_store->Sort(); }
    int SetFilter(const QString& expression) { return m_store->SetFilter(expression); }
    int Filter() { return m_store->Filter(); }
    QString GetFilter() const { return m_store->GetFilter(); }
    QString GetSort() const { return m_store->GetSort(); }
    Value Evaluate(const QString& expression, long row) { return m_store->Evaluate(expression, row); }
    QString Describe(const QString& request) { return m_store->Describe(request); }
    QString Modify(const QString& request) { return m_store->Modify(request); }
    int GetChild(const ColumnRef& column, DataStore*& child) { return m_store->GetChild(column, child); }
    long ImportFile(const QString& path, long startRow = 1, long endRow = -1, int startCol = 1,
                    int endCol = -1, int dwStartCol = 1) {
        return m_store->ImportFile(path, startRow, endRow, startCol, endCol, dwStartCol);
    }
    long ImportString(const QString& text, long startRow = 1, long endRow = -1, int startCol = 1,
                      int endCol = -1, int dwStartCol = 1) {
        return m_store->ImportString(text, startRow, endRow, startCol, endCol, dwStartCol);
    }
    QString errorText() const { return m_store->errorText(); }

    // ---- selection, painting, mode -----------------------------------------------------------
    /// Highlights (or not) a row; row 0 addresses every row.
    int SelectRow(long row, bool select);
    bool IsSelected(long row) const;
    /// The first selected row after `startRow`, 0 for none.
    long GetSelectedRow(long startRow) const;
    int SetRedraw(bool redraw);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // ---- graphs ------------------------------------------------------------------------------
    /// The series and data point (from 1) of the graph `graph` under the
    /// pointer, 0 where there is none; answers 1 over a data point, else 0.
    int ObjectAtPointer(const QString& graph, int& series, int& dataPoint) const;
    /// The text of category `n` (from 1); empty when there is none.
    QString CategoryName(const QString& graph, int n) const;
    /// The value at series `series` and data point `dataPoint`; 0 when there is none.
    double GetData(const QString& graph, int series, int dataPoint) const;
    int SeriesCount(const QString& graph) const;
    int CategoryCount(const QString& graph) const;

    /// From now on the view (grid, free form or graph) of each data object is
    /// made when the control is first shown or first asked for, not when the
    /// object is set: a window holding many controls, most of them hidden,
    /// opens without making the views it does not show.
    void makeViewWhenShown();

signals:
    /// A view waiting to be shown was made.
    void viewMade();

public:
    // ---- for the views and for tests ---------------------------------------------------------
    GridView* gridView() const {
        ensureView();
        return m_grid;
    }
    FreeFormView* freeFormView() const {
        ensureView();
        return m_form;
    }
    GraphView* graphView() const {
        ensureView();
        return m_graph;
    }
    /// The grid's table (nullptr for a free form).
    QTableView* gridTable() const;
    /// The free form's editor widget of a column (nullptr when there is none).
    QWidget* editorWidget(const QString& column) const;

    /// A user's click: raises clicked; false when it answered 1.
    bool userClicked(int x, int y, long row, const QString& object);
    /// A click on the button object `object` in `row`: raises buttonclicked.
    void userButtonClicked(long row, const QString& object);
    void userDoubleClicked(int x, int y, long row, const QString& object);
    /// A user's move to another item: accepts the pending entry, raises
    /// rowfocuschanging/rowfocuschanged and itemfocuschanged; false when refused.
    bool userMoveTo(long row, int column);
    /// The editor over the current item (the views register and drop it).
    void setActiveEditor(CellEditor* editor);
    CellEditor* activeEditor() const { return m_editor; }
    /// An editor asks for its entry to be taken now (check box click, list pick).
    int commitEditor(CellEditor* editor);
    void userEdited(CellEditor* editor, const QString& text);

protected:
    /// The control takes no keys itself: focus given to it goes on to the
    /// editor of the current item (a free form's field, a grid's current cell).
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Outcome { Accepted, Refused, Dropped };
    Outcome commit(CellEditor* editor);
    void rebuildView();
    /// Makes the view of the data object now when it waits to be shown.
    void ensureView() const;
    void makeView();
    void setStore(DataStore* store);
    void forgetOrigins();
    int changeRow(long row);

    std::unique_ptr<DataStore> m_own;
    std::unique_ptr<DataWindowWatcher> m_watcher;
    DataStore* m_store = nullptr;
    QStackedLayout* m_stack = nullptr;
    GridView* m_grid = nullptr;
    FreeFormView* m_form = nullptr;
    GraphView* m_graph = nullptr;
    bool m_viewWhenShown = false;
    bool m_viewPending = false;
    QPointer<CellEditor> m_editor;
    int m_currentColumn = 0;
    bool m_readOnly = false;
    QSet<long> m_selected;
    std::map<std::pair<long, int>, ValueOrigin> m_origins;
};

/// Accepts the text being typed in the current item of every DataWindow inside
/// `window`, as moving to another item would: each pending entry runs through
/// itemerror and itemchanged and is stored. Every button, menu item and close
/// of a window that holds an editable DataWindow calls this before it acts, so
/// that nothing typed is lost to an action that reads, adds or re-reads rows.
/// false when an entry was refused: its editor keeps the text and the focus,
/// and the caller does not act.
bool acceptPendingText(QWidget* window);

} // namespace dw
