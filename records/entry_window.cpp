/*
 * Provides the shared frame of the record entry dialogs and a guard that keeps one save's
 * statements in one transaction. open() fills the coded columns' pick-lists and then either
 * inserts a new row or retrieves the record whose ID was passed, which fixes isupdate for every
 * later save. The save helpers take a SaveTransaction and return false on failure, so a save can
 * chain them and pass the combined result to finishSave, which either commits or rolls back and
 * reports the error. m_programNames holds marks for the current record, and startNextRecord clears
 * them.
 */
#include "records/entry_window.h"

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/freeform_view.h"
#include "platform/os/clock.h"
#include "platform/text/runtime.h"
#include "platform/ui/database_error.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_frame.h"
#include "records/after_add.h"
#include "records/entry_rules.h"
#include "records/record_definitions.h"
#include "records/window_support.h"

#include <QPushButton>

namespace records {

// ---- SaveTransaction ----------------------------------------------------------------------------

SaveTransaction::~SaveTransaction() {
    // Any return before commit() or rollback() undoes the statements already run.
    if (!m_ended)
        m_trans.Rollback();
}

bool SaveTransaction::execute(const QString& sql, const SqlParams& params) {
    // A result of -1 is the connection's failure answer; the error text is copied before another
    // statement can replace it.
    if (m_trans.Execute(sql, params) == -1) {
        m_error = m_trans.SQLErrText;
        return false;
    }
    return true;
}

bool SaveTransaction::select(const QString& sql, const SqlParams& params, Value* out) {
    SqlResult result;
    if (m_trans.Select(sql, params, result) == -1) {
        m_error = m_trans.SQLErrText;
        return false;
    }
    *out = result.rows.empty() || result.rows.front().empty() ? Value() : result.rows.front().front();
    return true;
}

bool SaveTransaction::commit() {
    // Only a successful commit marks the guard as ended; after a failed commit the destructor
    // still rolls back.
    if (m_trans.Commit() != 0) {
        m_error = m_trans.SQLErrText;
        return false;
    }
    m_ended = true;
    return true;
}

void SaveTransaction::rollback() {
    m_trans.Rollback();
    // The guard is marked ended so that the destructor does not roll back a second time.
    m_ended = true;
}

// ---- EntryWindow --------------------------------------------------------------------------------

EntryWindow::EntryWindow(const QString& parameter, AfterAddListener* mainWindow, const QString& title,
                         const QString& dataObject, QStringList codedColumns, QWidget* parent)
    : ui::AnswerDialog(parameter, parent), m_main(mainWindow), m_dataObject(dataObject),
      m_codedColumns(std::move(codedColumns)) {
    // The definitions are registered before the form is created and given its data object below.
    registerRecordDefinitions();
    setWindowTitle(title);
    ui::setupResponseWindow(this, 2555, 1632);
    setBackground(this, QColor(244, 247, 252));
    setFont(windowFont());

    cb_quit = makeButton(this, QStringLiteral("取消(&C)"), 1801, 1392, 375, 104);
    cb_save = makeButton(this, QStringLiteral("保存(&S)"), 1289, 1392, 375, 104);
    dw_1 = new dw::DataWindow(this);
    dw_1->SetDataObject(m_dataObject);
    placeUnits(dw_1, 46, 48, 2446, 1280);
    setTabOrder(dw_1, cb_save);
    setTabOrder(cb_save, cb_quit);

    connect(cb_quit, &QPushButton::clicked, this, &QDialog::close);
    connect(cb_save, &QPushButton::clicked, this, [this] { cb_save_clicked(); });
}

EntryWindow::~EntryWindow() = default;

void EntryWindow::open() {
    const QString parm = parameter();
    wf_retrieve_dddw(dw_1);
    dw_1->SetTransObject(sqlca);
    // Any parameter other than "new" is taken as a record ID.
    if (parm == QLatin1String("new")) {
        isupdate = QStringLiteral("insert");
        cb_save->setText(QStringLiteral("新增(&A)"));
        // newRow runs only when the insert returns a row number above 0; afterSave false marks
        // this as the first row of the opening.
        const long row = dw_1->InsertRow(0);
        if (row > 0)
            newRow(row, false);
    } else {
        isupdate = QStringLiteral("update");
        cb_save->setText(QStringLiteral("保存(&S)"));
        // The pick-lists are already filled above, before the retrieved record reaches the form.
        dw_1->Retrieve(static_cast<std::int64_t>(rt::Long(parm)));
    }
    dw_1->setFocus();
}

void EntryWindow::wf_retrieve_dddw(dw::DataWindow* pdw) {
    const long n = rt::Long(pdw->Describe(QStringLiteral("datawindow.column.count")));
    // Columns are numbered from 1 up to the described count; only names listed in m_codedColumns
    // get a pick-list.
    for (long i = 1; i <= n; ++i) {
        const QString name = pdw->Describe(QStringLiteral("#%1.name").arg(i));
        if (!m_codedColumns.contains(name))
            continue;
        dw::DataStore* child = nullptr;
        if (pdw->GetChild(name, child) != 1 || !child) {
            // A column whose child cannot be obtained is reported and skipped; the remaining coded
            // columns are still filled.
            ui::MessageBox(kInfoTitle, QStringLiteral("获取帮助数据错误!"));
            continue;
        }
        child->SetTransObject(sqlca);
        // The column name is the retrieval argument, that is the code-table class, so column
        // "supplier" lists the rows of class supplier.
        child->Retrieve(name);
    }
    if (pdw->freeFormView())
        pdw->freeFormView()->refresh();
}

long EntryWindow::productFormItemChanged(long row, const QString& column, const QString& text,
                                         const std::function<void(std::int64_t productId)>& presetProduct) {
    if (row < 1 || column.isEmpty())
        return 0;
    // The name is lowercased, so "PName" and "Qty" take the same branches as "pname" and "qty".
    const QString name = column.toLower();
    if (name == QLatin1String("pname")) {
        // Only a product picked from the list is an ID; a typed name presets nothing.
        if (productWasPicked(*dw_1))
            presetProduct(rt::Long(text));
        return 0;
    }
    if (name == QLatin1String("qty") || name == QLatin1String("price"))
        return quantityOrPriceChanged(*dw_1, row, name, text);
    return 0;
}

void EntryWindow::presetLastPrice(long row, const Value& lastPrice) {
    // Quantity becomes 1, so amount equals price: a remembered "12.5" gives price 12.5, amount
    // 12.5 and quantity 1, while a null one empties price and amount.
    const Value price = lastPrice.isNull() ? Value() : Value(rt::Dec(lastPrice.toText()));
    dw_1->SetItem(row, "price", price);
    dw_1->SetItem(row, "amount", price);
    dw_1->SetItem(row, "qty", 1.0);
}

void EntryWindow::done(int result) {
    dw::acceptPendingText(this);
    ui::AnswerDialog::done(result);
}

long EntryWindow::acceptedRow() {
    if (!dw::acceptPendingText(this))
        return 0;
    const long row = dw_1->GetRow();
    // A current row outside 1..RowCount also gives 0, which ends the save like a refused entry.
    return row < 1 || row > dw_1->RowCount() ? 0 : row;
}

QString EntryWindow::fieldText(long row, const char* column) const {
    const QString s = dw_1->GetItemString(row, column);
    // Only text made of blanks collapses to ""; other text comes back untrimmed, so " ab " stays "
    // ab ".
    return rt::Trim(s).isEmpty() ? QStringLiteral("") : s;
}

double EntryWindow::fieldAmount(long row, const char* column) const {
    const Value v = dw_1->GetItemValue(row, column);
    if (v.isNull())
        return 0;
    const double d = v.toReal();
    // A negative value such as -5 is read as 0.
    return d < 0 ? 0 : d;
}

QString EntryWindow::fieldDateTime(long row, const char* column) const {
    const QDateTime t = dw_1->GetItemDateTime(row, column);
    // An empty or invalid field gives today's date without a time, through canonicalDate rather
    // than canonicalDateTime.
    return t.isValid() ? rt::canonicalDateTime(t) : rt::canonicalDate(os::today());
}

CodeValue EntryWindow::codeKind(long row, const char* column) const {
    const QString name = QString::fromLatin1(column);
    switch (dw_1->valueOrigin(row, name)) {
    case dw::ValueOrigin::FromList:
        return CodeValue::Picked;
    case dw::ValueOrigin::Typed:
        return CodeValue::Name;
    case dw::ValueOrigin::Program:
        break;
    }
    // A value the program set counts as a name only if markProgramName listed its column for this
    // record; otherwise it is taken as an ID.
    return m_programNames.contains(name) ? CodeValue::Name : CodeValue::Picked;
}

bool EntryWindow::resolveCode(SaveTransaction& tx, long row, const char* column, const QString& value,
                              QString* id) {
    const QString name = QString::fromLatin1(column);
    const QString found = gf_checkvalue(&dw_1->store(), name, value, codeKind(row, column));
    // `value` may be the caller's variable that `id` points at: test it first.
    const bool unresolved = !value.isEmpty() && found.isEmpty();
    // An empty value is not a failure: the call returns true with an empty id.
    if (unresolved)
        tx.fail(readableCodeError(column, codeFailureReason(name, value)));
    *id = found;
    return !unresolved;
}

QString EntryWindow::readableError(const QString& databaseText) const {
    return ui::readableDatabaseError(databaseText, fieldCaptions(dw_1->store().definition()));
}

QString EntryWindow::readableCodeError(const char* column, const QString& databaseText) const {
    // A name the code table refuses is the field's own text: the code table's
    // columns take the field's caption.
    QString caption;
    // Compares the part after the last dot without regard to case, so "Purchase.supplier" matches
    // "supplier"; the loop has no break, so the last matching caption wins.
    for (const ui::FieldCaption& f : fieldCaptions(dw_1->store().definition())) {
        if (f.column.section(u'.', -1).compare(QString::fromLatin1(column), Qt::CaseInsensitive) == 0)
            caption = f.caption;
    }
    // When the field has no caption, the database text is returned as it is.
    if (caption.isEmpty())
        return databaseText;
    return ui::readableDatabaseError(databaseText, {{QStringLiteral("DictDetail.DName"), caption},
                                                    {QStringLiteral("DictDetail.Referred"), caption}});
}

bool EntryWindow::nextId(SaveTransaction& tx, const QString& table, std::int64_t* id) {
    Value largest;
    // The next ID is max(ID) plus one: a largest ID of 41 gives 42, and null or a value of 0 or
    // below gives 1.
    if (!tx.select(QStringLiteral("SELECT max(ID) FROM ") + table, {}, &largest))
        return false;
    *id = (largest.isNull() || largest.toLong() <= 0 ? 0 : largest.toLong()) + 1;
    return true;
}

bool EntryWindow::writeRecord(SaveTransaction& tx, long row, const QString& table, const QString& insertSql,
                              const QString& updateSql, SqlParams values) {
    // In insert mode the new ID goes first, so insertSql's first placeholder is the ID; in edit
    // mode the record's own id is appended and matches updateSql's last placeholder.
    if (isupdate == QLatin1String("insert")) {
        std::int64_t id = 0;
        if (!nextId(tx, table, &id))
            return false;
        values.prepend(Value(id));
        return tx.execute(insertSql, values);
    }
    values.append(dw_1->GetItemValue(row, "id"));
    return tx.execute(updateSql, values);
}

bool EntryWindow::rememberRecent(SaveTransaction& tx, std::int64_t productId, RecentSide side,
                                 const QString& party, double price) {
    Value known;
    // The check reads null when the product has no RecentItem row, and that case takes INSERT
    // instead of UPDATE.
    if (!tx.select(QStringLiteral("SELECT 1 FROM RecentItem WHERE pID = ?"), {productId}, &known))
        return false;
    const bool purchase = side == RecentSide::Purchase;
    // An inserted row sets only this side's pair (col1/col2 for a purchase, col3/col4 for a sale),
    // and the price is stored as text through rt::String.
    if (known.isNull())
        return tx.execute(purchase
                              ? QStringLiteral("INSERT INTO RecentItem (pID, col1, col2) VALUES (?, ?, ?)")
                              : QStringLiteral("INSERT INTO RecentItem (pID, col3, col4) VALUES (?, ?, ?)"),
                          {productId, party, rt::String(price)});
    return tx.execute(purchase ? QStringLiteral("UPDATE RecentItem SET col1 = ?, col2 = ? WHERE pID = ?")
                               : QStringLiteral("UPDATE RecentItem SET col3 = ?, col4 = ? WHERE pID = ?"),
                      {party, rt::String(price), productId});
}

void EntryWindow::saveFailed(SaveTransaction& tx) {
    const QString reason = tx.error();
    tx.rollback();
    wf_retrieve_dddw(dw_1);
    ui::MessageBox(kInfoTitle, kSaveFailed + readableError(reason));
}

void EntryWindow::afterAdd() {
    if (m_main)
        m_main->ue_AfterAdd();
}

void EntryWindow::finishSave(SaveTransaction& tx, bool ok, const QString& editAnswer) {
    // Commit is tried only when ok is true; a failed statement and a failed commit both take
    // saveFailed.
    if (!ok || !tx.commit()) {
        saveFailed(tx);
        return;
    }
    if (isupdate == QLatin1String("insert")) {
        // The next blank record is ready before the main window re-reads its views.
        startNextRecord();
        afterAdd();
    } else {
        // In edit mode the main window is told before this dialog closes.
        afterAdd();
        closeWithAnswer(editAnswer);
    }
}

void EntryWindow::startNextRecord() {
    dw_1->Reset();
    // Marks from the saved record must not make the next record's program-set values count as
    // names.
    m_programNames.clear();
    const long row = dw_1->InsertRow(0);
    if (row > 0)
        newRow(row, true);
}

} // namespace records
