#pragma once

#include "platform/sql/transaction.h"
#include "platform/ui/answer_dialog.h"
#include "records/gf_checkvalue.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QPushButton;
struct AfterAddListener;

namespace dw {
class DataWindow;
}

namespace records {

/// One save's statements on a connection: each statement and the commit are
/// tested, the first failure's text is kept, and whatever is not committed is
/// rolled back when the guard goes.
class SaveTransaction {
public:
    explicit SaveTransaction(Transaction& trans) : m_trans(trans) {}
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    /// Runs a statement with bound values; false (error() set) when it fails.
    [[nodiscard]] bool execute(const QString& sql, const SqlParams& params);
    /// The first value of the first row a query answers (null for no row); false
    /// when the query fails.
    [[nodiscard]] bool select(const QString& sql, const SqlParams& params, Value* out);
    [[nodiscard]] bool commit();
    /// Takes everything back now.
    void rollback();
    /// Records a failure of the caller's own (a value that does not resolve).
    void fail(const QString& reason) { m_error = reason; }
    QString error() const { return m_error; }

private:
    Transaction& m_trans;
    QString m_error;
    bool m_ended = false;
};

/// The frame of the sale, purchase and client entry windows: a modal dialog with
/// the record form `dw_1`, the save button `cb_save` and the cancel button
/// `cb_quit`. Opened with "new" (insert mode: one new row with the form's
/// defaults) or a record's `ID` as text (edit mode: the form reads that record).
/// The coded columns' pick-lists are filled before the form gets its row. After
/// every committed save the window calls `ue_AfterAdd` on the main window once.
class EntryWindow : public ui::AnswerDialog {
    Q_OBJECT
public:
    ~EntryWindow() override;

    // Controls, in the order the window creates them.
    QPushButton* cb_quit = nullptr;
    QPushButton* cb_save = nullptr;
    dw::DataWindow* dw_1 = nullptr;

    /// "insert" or "update", fixed when the window opens.
    QString isupdate;

    /// Fills the pick-list of every coded column of `pdw`'s form from the code
    /// table, each with the class named like its column.
    void wf_retrieve_dddw(dw::DataWindow* pdw);

    /// The save button's script.
    virtual void cb_save_clicked() = 0;

protected:
    EntryWindow(const QString& parameter, AfterAddListener* mainWindow, const QString& title,
                const QString& dataObject, QStringList codedColumns, QWidget* parent);

    /// Every close (取消, Esc, the close box, an edit-mode save) takes the text
    /// being typed first; a refused entry does not hold the window open.
    void done(int result) override;

    /// The opening sequence; the derived window calls it at the end of its constructor.
    void open();
    /// Fills a new row with the form's defaults and makes its first column
    /// current; `afterSave` tells the row that follows a save from the first one.
    virtual void newRow(long row, bool afterSave) = 0;

    // ---- helpers of the sale and purchase forms ----------------------------------------------
    /// The item-change rule the sale and purchase forms share: a product picked
    /// from the list calls `presetProduct` with its ID (a typed name presets
    /// nothing); quantity and unit price keep the amount equal to their product.
    /// 0 accepts the entry, 1 refuses it.
    long productFormItemChanged(long row, const QString& column, const QString& text,
                                const std::function<void(std::int64_t productId)>& presetProduct);
    /// Presets a product's last unit price (a remembered text, or null) as price
    /// and amount, with quantity 1.
    void presetLastPrice(long row, const Value& lastPrice);

    // ---- helpers of the saves ----------------------------------------------------------------
    /// The row a save works on once the form has accepted the pending entry; 0
    /// when the entry is refused (the focus stays in its field) or no row is
    /// current, which ends the save.
    long acceptedRow();
    /// The text of a field, or "" when it is null or only blanks.
    QString fieldText(long row, const char* column) const;
    /// A number field, 0 when null or below 0.
    double fieldAmount(long row, const char* column) const;
    /// A date-time field as canonical text; today's date when the field is empty.
    QString fieldDateTime(long row, const char* column) const;
    /// Whether a coded field's value is an ID (picked from the list, read from the
    /// database, or set by the program as an ID) or a name (typed, or set by the
    /// program as a name).
    CodeValue codeKind(long row, const char* column) const;
    /// Resolves a coded field's value (cleaned) to its code-table ID: a value picked
    /// from the list or read from the database is an ID, a typed one a name. A
    /// non-empty value that does not resolve records the failure in `tx`.
    [[nodiscard]] bool resolveCode(SaveTransaction& tx, long row, const char* column, const QString& value,
                                   QString* id);
    /// The database's text of a failed statement, a refusal that the user
    /// caused naming the form's field by its caption.
    QString readableError(const QString& databaseText) const;
    /// As readableError(), for the code-table row that the lookup of the coded
    /// field `column` tried to add: the code table's refusal names that field.
    QString readableCodeError(const char* column, const QString& databaseText) const;
    /// The next ID of `table` ("Sale", "Purchase", "Client"): its largest ID plus
    /// one, 1 in an empty table; read inside the save's transaction.
    [[nodiscard]] static bool nextId(SaveTransaction& tx, const QString& table, std::int64_t* id);
    /// Writes the form's record `row` to `table`: in insert mode `insertSql` with
    /// the table's next ID before `values`, in edit mode `updateSql` with the
    /// record's ID after them.
    [[nodiscard]] bool writeRecord(SaveTransaction& tx, long row, const QString& table,
                                   const QString& insertSql, const QString& updateSql, SqlParams values);
    /// Which pair of `RecentItem` columns a save remembers.
    enum class RecentSide { Purchase, Sale };
    /// Remembers for the product the supplier (purchase) or the client (sale) and
    /// the unit price, updating the product's row or inserting it.
    [[nodiscard]] static bool rememberRecent(SaveTransaction& tx, std::int64_t productId, RecentSide side,
                                             const QString& party, double price);
    /// Marks a coded field whose value the program set as a name ("交易成功").
    void markProgramName(const char* column) { m_programNames.insert(QString::fromLatin1(column)); }
    /// The failure path: rolls back, reads the pick-lists again (a rolled-back
    /// code row must not stay offered) and reports "保存数据失败 !" with the reason.
    void saveFailed(SaveTransaction& tx);
    /// Tells the main window that a save was committed.
    void afterAdd();
    /// Ends a save: commits when every statement succeeded, else takes the failure
    /// path. After a commit, insert mode starts the next record and edit mode
    /// closes the window with `editAnswer`; either way the main window is told.
    void finishSave(SaveTransaction& tx, bool ok, const QString& editAnswer = {});
    /// Starts the next record in insert mode: an empty form with one new row.
    void startNextRecord();

private:
    AfterAddListener* m_main = nullptr;
    QString m_dataObject;
    QStringList m_codedColumns;
    QSet<QString> m_programNames;
};

} // namespace records
