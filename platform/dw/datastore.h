#pragma once

#include "platform/dw/definition.h"
#include "platform/dw/expression.h"
#include "platform/sql/transaction.h"
#include "platform/text/value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

/// The row store of the DataWindow layer: the runtime's non-visual DataWindow.
///
/// A DataStore holds a copy of its definition (Modify changes that copy only), the
/// rows of its three buffers (primary: the rows shown; filter: rows a filter put
/// aside; delete: rows deleted since the last Update) and each row's status. Rows
/// count from 1. Operations keep the runtime's names and results: 1 for success,
/// -1 for failure (Retrieve answers the number of rows), and the text of the last
/// failure, the database's own where it came from the database, is `errorText()`.
///
/// Programmatic changes (SetItem, InsertRow, …) fire no user events; they only tell
/// the registered observers, which the Qt views use to repaint.
namespace dw {

enum class Buffer { Primary, Filter, Delete };

/// The runtime's row and item status.
enum class ItemStatus { NotModified, DataModified, New, NewModified };

/// Addresses a column by name (case ignored) or by number (from 1).
struct ColumnRef {
    ColumnRef(int columnNumber) : number(columnNumber) {}
    ColumnRef(const QString& columnName) : name(columnName) {}
    ColumnRef(const char* columnName) : name(QString::fromUtf8(columnName)) {}
    int number = 0;
    QString name;
};

/// Change notifications for views. Rows are primary-buffer rows counted from 1.
class DataStoreObserver {
public:
    virtual ~DataStoreObserver() = default;
    virtual void rowsReset() {} ///< Retrieve, Reset, Import, Filter, Sort: everything changed
    virtual void rowInserted(long /*row*/) {}
    virtual void rowDeleted(long /*row*/) {}
    virtual void itemChanged(long /*row*/, int /*column*/) {} ///< column from 1
    virtual void currentRowChanged(long /*oldRow*/, long /*newRow*/) {}
    virtual void filtered() {}
    virtual void sorted() {}
    virtual void definitionChanged() {} ///< Modify changed a property
};

class DataStore : public ExpressionContext {
public:
    DataStore();
    explicit DataStore(const DataWindowDefinition& definition);
    ~DataStore() override;
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    /// Loads the definition registered under `name` (DataObject); rows are dropped.
    /// 1, or -1 when no definition bears the name.
    int SetDataObject(const QString& name);
    void setDefinition(const DataWindowDefinition& definition);
    const DataWindowDefinition& definition() const { return m_def; }
    QString DataObject() const { return m_def.name; }

    // Database.
    int SetTransObject(Transaction& trans);
    Transaction* transObject() const { return m_trans; }
    /// Runs the SELECT with the retrieval arguments bound in order; replaces the
    /// rows, applies the filter and sort in force, makes row 1 current. Answers the
    /// number of rows in the primary buffer, or -1.
    long Retrieve(const SqlParams& args = {});
    template <typename... A>
    requires(sizeof...(A) > 0 &&
             (!std::is_same_v<std::decay_t<A>, SqlParams> && ...)) long Retrieve(const A&... args) {
        return Retrieve(SqlParams{Value(args)...});
    }
    /// Writes the changes: DELETE for the delete buffer, INSERT for new rows with
    /// changes, UPDATE of changed updatable columns by key. Generated keys are read
    /// back. On success all statuses reset and the delete buffer empties; on failure
    /// -1, the database's text in errorText() and no status changes. Commit and
    /// rollback are the caller's.
    int Update(bool acceptText = true, bool resetFlags = true);
    int ResetUpdate();

    // Rows.
    long RowCount() const;
    long FilteredCount() const;
    long DeletedCount() const;
    /// The bytes the rows of the three buffers take: their storage, the texts they
    /// keep and the values they hold on the heap (the allocator's own overhead
    /// aside). Reading items leaves it as it is.
    std::size_t rowBytes() const;
    long ModifiedCount() const;
    long GetRow() const { return m_currentRow; }
    int SetRow(long row);
    long InsertRow(long beforeRow); ///< 0 appends; answers the new row's number or -1
    int DeleteRow(long row);        ///< 0 deletes the current row
    int Reset();

    // Items.
    Value GetItemValue(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary,
                       bool original = false) const;
    /// Null reads as a null QString (isNull()); numbers as plain text.
    QString GetItemString(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const;
    double GetItemNumber(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const;
    double GetItemDecimal(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const;
    QDateTime GetItemDateTime(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const;
    bool IsItemNull(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const;
    /// Converts to the column's declared type; 1, or -1 for a bad row/column or a
    /// value of the wrong kind.
    int SetItem(long row, const ColumnRef& column, const Value& value);

    ItemStatus GetItemStatus(long row, const ColumnRef& column, Buffer buffer = Buffer::Primary) const;
    /// Column 0 addresses the row's own status.
    int SetItemStatus(long row, const ColumnRef& column, Buffer buffer, ItemStatus status);

    // Expressions.
    /// First row in [start, end] where `expression` is true; 0 for none, -1 for a bad
    /// expression. `end` beyond the last row means the last row; start > end searches backwards.
    long Find(const QString& expression, long start, long end);
    int SetSort(const QString& sort); ///< "paytime D, id A"; "#3 D" by number
    int Sort();
    int SetFilter(const QString& expression); ///< -1 keeps the filter in force
    int Filter();
    QString GetFilter() const { return m_def.filter; }
    QString GetSort() const { return m_def.sort; }
    /// Value of `expression` at `row` (a null Value on error, with errorText()).
    Value Evaluate(const QString& expression, long row);
    /// Compiled form for views that evaluate an expression per painted row.
    std::shared_ptr<const Expression> compile(const QString& expression, QString* error = nullptr) const;
    Value evaluate(const Expression& expression, long row) const { return expression.evaluate(*this, row); }

    // Properties.
    /// The runtime's property language: "datawindow.column.count", "#3.name",
    /// "<obj>.type|band|text|width|x|…", "datawindow.objects", "datawindow.table.select",
    /// "evaluate('expr', row)"; several requests separated by blanks/tabs answer one
    /// line each. "!" answers an unknown property.
    QString Describe(const QString& request);
    /// "name.property=value …" (value quoted or bare); "" on success, else an error text.
    QString Modify(const QString& request);

    // Drop-down children.
    /// The child DataStore of a drop-down DataWindow column (created on first use
    /// from the registry). 1, or -1 when the column has no drop-down DataWindow.
    int GetChild(const ColumnRef& column, DataStore*& child);
    /// The child already made for the drop-down column `column` (lower case), or
    /// nullptr; unlike GetChild it makes none.
    DataStore* existingChild(const QString& column) const {
        for (const auto& [name, store] : m_children) {
            if (name == column)
                return store.get();
        }
        return nullptr;
    }
    /// The text a column shows at a row: the code table's or the child's display
    /// value for a stored code, the value itself when no entry matches.
    QString LookupDisplay(long row, const ColumnRef& column) const;
    /// The value formatted by the column's display format.
    QString displayText(long row, const ColumnRef& column) const;

    // Import.
    /// Delimited (tab or comma) text: lines startRow..endRow (0/-1: to the end),
    /// fields startCol..endCol into columns from dwStartCol. Answers rows imported
    /// or a negative code (-1 no rows, -2 empty file, -4 bad arguments, -8 unreadable file).
    long ImportFile(const QString& path, long startRow = 1, long endRow = -1, int startCol = 1,
                    int endCol = -1, int dwStartCol = 1);
    long ImportString(const QString& text, long startRow = 1, long endRow = -1, int startCol = 1,
                      int endCol = -1, int dwStartCol = 1);

    /// Views register an accept handler so that AcceptText can push the editor's text.
    int AcceptText();
    void setAcceptTextHandler(std::function<int()> handler) { m_acceptText = std::move(handler); }

    void addObserver(DataStoreObserver* observer);
    void removeObserver(DataStoreObserver* observer);

    /// The failure text of the last operation that failed.
    QString errorText() const { return m_error; }

    // Introspection for the views.
    int columnCount() const { return static_cast<int>(m_def.columns.size()); }
    /// 1-based column number, 0 when absent.
    int columnNumber(const ColumnRef& column) const;

    // ExpressionContext.
    int columnIndex(const QString& name) const override;
    QString computedExpression(const QString& name) const override;
    ColumnType columnType(int index) const override;
    Value item(long row, int index) const override;
    long rowCount() const override { return RowCount(); }
    long currentRow() const override { return m_currentRow; }
    QString lookupDisplay(long row, int index) const override;
    QString describe(const QString& what) const override;

private:
    struct Row;
    class RowBlock;
    struct DisplayIndex;
    /// Rows live in blocks shared with the rows made together with them.
    struct RowDeleter {
        void operator()(Row* row) const;
    };
    using RowPtr = std::unique_ptr<Row, RowDeleter>;
    static RowPtr makeRow(std::size_t items);
    /// Drop-down children that take no argument and hold no rows read
    /// themselves through this store's transaction (when it has one).
    void readEmptyChildren();
    /// Reads result column `i` of `st` as the next item of `row`.
    static void readItem(sqlite3_stmt* st, int i, const Column& col, Row& row);

    std::vector<RowPtr>& buffer(Buffer b);
    const std::vector<RowPtr>& buffer(Buffer b) const;
    const Row* rowAt(long row, Buffer b) const;
    Row* rowAt(long row, Buffer b);
    Value convert(const Value& v, int column) const;
    void applyFilter();
    void applySort();
    /// The sort by one column of numbers or date-times; false (nothing done)
    /// when the column holds other values.
    bool sortByNumbers();
    void setCurrent(long row);
    /// Keeps `text` as the failure text (errorText()) and answers -1, what the
    /// functions of the row store return when they fail.
    int fail(const QString& text);
    QString describeOne(const QString& request) const;
    QString modifyOne(const QString& target, const QString& value);
    void notifyReset();
    /// The display index of this store as a drop-down child, by 0-based data and
    /// display column; built when it is not current.
    const DisplayIndex& displayIndex(int dataColumn, int displayColumn) const;
    /// The display text for `value` as this store's drop-down rows name it, or
    /// nullptr when no row holds it (or a column is unknown).
    const QString* displayOf(const QString& dataColumn, const QString& displayColumn,
                             const Value& value) const;
    /// The rows changed in a way that may change what display indexes answer:
    /// every index, or those reading the 0-based `column`.
    void displayIndexesOutdated(int column = -1);
    long importRecords(const QList<QStringList>& records, long startRow, long endRow, int startCol,
                       int endCol, int dwStartCol);

    DataWindowDefinition m_def;
    Transaction* m_trans = nullptr;
    std::vector<RowPtr> m_primary;
    std::vector<RowPtr> m_filter;
    std::vector<RowPtr> m_delete;
    long m_currentRow = 0;
    std::shared_ptr<const Expression> m_filterExpr;
    struct SortKey {
        int column; // 0-based column, or -1 with an expression
        std::shared_ptr<const Expression> expr;
        bool descending;
    };
    std::vector<SortKey> m_sortKeys;
    std::vector<std::pair<QString, std::unique_ptr<DataStore>>> m_children;
    mutable std::vector<std::unique_ptr<DisplayIndex>> m_displayIndexes;
    QList<DataStoreObserver*> m_observers;
    std::function<int()> m_acceptText;
    mutable QString m_error;
};

} // namespace dw
