/*
 * Runs the operator and permission dialog. dw_1 lists the operators offered at login, dw_2 lists
 * every function with a tick column, and the hidden dw_purview loads one operator's Purview rows
 * so loadOperator can tick dw_2. add, save and remove work on `sqlca` with parameterised
 * statements; on a failure they roll back and report through reportFailure, and after a commit
 * they re-retrieve dw_1. The shared state is ibnew, which chooses INSERT over UPDATE; ibsave,
 * which blocks loadOperator until afterRetrieve clears it; ilid, the shown operator's id; and
 * ilrow, the row afterRetrieve reselects.
 */
#include "access/w_operator.h"

#include "access/access_definitions.h"
#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/text/runtime.h"
#include "platform/ui/database_error.h"
#include "platform/ui/fonts.h"
#include "platform/ui/message_box.h"
#include "platform/ui/units.h"
#include "platform/ui/window_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("提示信息");
const QString kAdmin = QStringLiteral("Admin");
const QString kSaveFailed = QStringLiteral("保存数据失败!");
const QString kDeleteFailed = QStringLiteral("删除数据失败!");

QFont yahei() {
    return ui::makeFont(QStringLiteral("微软雅黑"), 10);
}

// Fixed size of 343 by 104. autoDefault is off, so a button does not become the Enter target just
// because it takes focus.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& face, int x,
                    int y) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(ui::unitRect(x, y, 343, 104));
    b->setFont(ui::makeFont(face, 10));
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(ui::unitRect(x, y, w, h));
    c->setFont(yahei());
    // NoFocus keeps the tab chain to the lists, the name box and the buttons.
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

dw::DataWindow* dataWindow(QWidget* parent, const char* name, const dw::DataWindowDefinition& def) {
    auto* d = new dw::DataWindow(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDefinition(def);
    return d;
}

} // namespace

w_operator::w_operator(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("w_operator"));
    setWindowTitle(QStringLiteral("操作员"));
    setWindowIcon(QApplication::windowIcon());
    ui::setupResponseWindow(this, 2322, 1704);

    // Controls in the order the window creates them.
    cb_exit = button(this, "cb_exit", QStringLiteral("关闭"), QStringLiteral("微软雅黑"), 1815, 32);
    dw_purview = dataWindow(this, "dw_purview", accessctl::d_purview());
    dw_purview->setGeometry(ui::unitRect(1051, 728, 686, 400));
    // Hidden: it only feeds loadOperator's lookups of granted functions.
    dw_purview->setVisible(false);
    st_2 = new QLabel(QStringLiteral("新增操作员密码为空，使用前请修改"), this);
    st_2->setObjectName(QStringLiteral("st_2"));
    st_2->setGeometry(ui::unitRect(37, 1528, 965, 76));
    st_2->setFont(yahei());
    st_2->setStyleSheet(QStringLiteral("color: #0000ff;"));
    cbx_2 = checkBox(this, "cbx_2", QStringLiteral("直接登录"), 1883, 180, 343, 96);
    cb_save = button(this, "cb_save", QStringLiteral("保存"), QStringLiteral("宋体"), 1472, 32);
    cb_del = button(this, "cb_del", QStringLiteral("删除"), QStringLiteral("宋体"), 1129, 32);
    cb_add = button(this, "cb_add", QStringLiteral("增加"), QStringLiteral("宋体"), 786, 32);
    st_1 = new QLabel(QStringLiteral("操作员"), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    st_1->setGeometry(ui::unitRect(805, 188, 206, 76));
    st_1->setFont(yahei());
    sle_opname = new QLineEdit(this);
    sle_opname->setObjectName(QStringLiteral("sle_opname"));
    sle_opname->setGeometry(ui::unitRect(1010, 172, 800, 116));
    sle_opname->setFont(yahei());
    dw_1 = dataWindow(this, "dw_1", accessctl::d_operator());
    dw_1->setGeometry(ui::unitRect(37, 36, 713, 1476));
    dw_2 = dataWindow(this, "dw_2", accessctl::d_func());
    dw_2->setGeometry(ui::unitRect(791, 328, 1477, 1184));
    // 全选 lies over the header cell "选择" of the tick column, on the header's blue.
    cbx_1 = checkBox(this, "cbx_1", QStringLiteral("全选"), 1765, 340, 224, 76);
    cbx_1->setStyleSheet(QStringLiteral("QCheckBox { background-color: rgb(100,153,194); }"));
    cbx_1->raise();

    setTabOrder(dw_1, sle_opname);
    setTabOrder(sle_opname, cb_add);
    setTabOrder(cb_add, dw_2);
    setTabOrder(dw_2, cb_del);
    setTabOrder(cb_del, cb_save);
    setTabOrder(cb_save, cb_exit);

    connect(cb_exit, &QPushButton::clicked, this, &QDialog::close);
    connect(cb_add, &QPushButton::clicked, this, &w_operator::add);
    connect(cb_save, &QPushButton::clicked, this, &w_operator::save);
    connect(cb_del, &QPushButton::clicked, this, &w_operator::remove);
    connect(cbx_1, &QCheckBox::clicked, this, &w_operator::selectAll);

    // Remembers the clicked row, so afterRetrieve can reselect it after the next retrieve.
    dw_1->clicked = [this](int, int, long row, const QString&) {
        ilrow = row;
        return 0L;
    };
    // A row change loads that operator into the name box, the 直接登录 box and the ticks, unless a
    // save's retrieve is under way.
    dw_1->rowfocuschanged = [this](long currentrow) { loadOperator(currentrow); };
    dw_1->retrieveend = [this](long) { afterRetrieve(); };
    // Keeps exactly one function row highlighted: the current one.
    dw_2->rowfocuschanged = [this](long currentrow) {
        dw_2->SelectRow(0, false);
        dw_2->SelectRow(currentrow, true);
    };
    // Clicks go to toggleTick, which decides from the column name and the operator whether a tick
    // changes.
    dw_2->clicked = [this](int, int, long row, const QString& object) {
        toggleTick(row, object);
        return 0L;
    };

    // The open step.
    dw_1->SetTransObject(sqlca);
    dw_2->SetTransObject(sqlca);
    dw_purview->SetTransObject(sqlca);
    dw_1->Retrieve();
    // The window only reads here; leave no transaction open behind the reads.
    sqlca.Commit();
}

w_operator::~w_operator() = default;

void w_operator::loadOperator(long currentrow) {
    if (ibsave)
        return;
    dw_1->SelectRow(0, false);
    dw_1->SelectRow(currentrow, true);
    // A null id clears ilid and stops here, leaving the name box and the ticks as they were; a
    // negative id also stops.
    const Value id = dw_1->GetItemValue(currentrow, "id");
    ilid = id.isNull() ? std::nullopt : std::optional<long>(id.toLong());
    if (!ilid || *ilid < 0)
        return;
    // Showing a stored operator ends the entry of a new one, so that a save
    // stores the operator shown and never inserts it a second time.
    ibnew = false;

    // Redraw is off for both grids while names, ticks and lookups change, and is switched back on
    // at the end.
    dw_1->SetRedraw(false);
    dw_2->SetRedraw(false);
    const QString name = dw_1->GetItemString(currentrow, "opname");
    sle_opname->setText(name);
    const Value autologin = dw_1->GetItemValue(currentrow, "autologin");
    cbx_2->setChecked(!autologin.isNull() && autologin.toLong() == 1);
    dw_2->Retrieve();
    // The operator named exactly Admin gets every tick and a ticked 全选, with the name box, 全选 and
    // 删除 disabled.
    if (name == kAdmin) {
        sle_opname->setEnabled(false);
        cbx_1->setEnabled(false);
        cbx_1->setChecked(true);
        cb_del->setEnabled(false);
        setAllTicks(1);
    } else {
        sle_opname->setEnabled(true);
        cbx_1->setEnabled(true);
        cb_del->setEnabled(true);
        // n is the number of Purview rows retrieved for this operator.
        const long n = dw_purview->Retrieve(static_cast<std::int64_t>(*ilid));
        for (long i = 1; i <= dw_2->RowCount(); ++i) {
            const QString funcid = dw_2->GetItemString(i, "funcid");
            // Find searches rows 1..n; any result outside 1..n leaves the tick at 0. For example,
            // with Purview rows for functions 6 and 8, the row for funcid 7 gets 0.
            const long r = n > 0 ? dw_purview->Find(QStringLiteral("Funcid = ") + funcid, 1, n) : 0;
            dw_2->SetItem(i, "f_sel", std::int64_t{r >= 1 && r <= n ? 1 : 0});
        }
        updateSelectAll();
    }
    // Commits the transaction that the retrieves opened.
    sqlca.Commit();
    dw_1->SetRedraw(true);
    dw_2->SetRedraw(true);
}

void w_operator::afterRetrieve() {
    // Clears the flag set by save, so later row changes load operators again.
    ibsave = false;
    // An ilrow of 0, or one past the last row, leaves the selection as the retrieve left it.
    if (ilrow == 0)
        return;
    if (ilrow > dw_1->RowCount())
        return;
    dw_1->SelectRow(0, false);
    dw_1->SelectRow(ilrow, true);
    // Makes the remembered row the current one as well as highlighting it.
    dw_1->SetRow(ilrow);
}

void w_operator::toggleTick(long row, const QString& object) {
    // Ticks cannot be changed by clicking while ilid is 1.
    if (ilid && *ilid == 1)
        return;
    // Only clicks on the f_sel column of a data row toggle; a row below 1 is ignored.
    if (object.compare(QLatin1String("f_sel"), Qt::CaseInsensitive) != 0 || row < 1)
        return;
    const long v = dw_2->GetItemValue(row, "f_sel").toLong();
    dw_2->SetItem(row, "f_sel", std::int64_t{v == 0 ? 1 : 0});
    updateSelectAll();
}

void w_operator::selectAll() {
    // QCheckBox::clicked fires on user clicks, not on setChecked, so the setChecked inside
    // updateSelectAll never calls back here.
    setAllTicks(cbx_1->isChecked() ? 1 : 0);
}

void w_operator::setAllTicks(long value) {
    for (long i = 1; i <= dw_2->RowCount(); ++i)
        dw_2->SetItem(i, "f_sel", static_cast<std::int64_t>(value));
}

void w_operator::updateSelectAll() {
    // With no function at all there is nothing to select: the box stays unticked.
    const long rows = dw_2->RowCount();
    // The box is ticked only when every row is ticked. For example, 4 ticks in 4 rows ticks it,
    // while 3 in 4 clears it.
    cbx_1->setChecked(rows > 0 && dw_2->Evaluate(QStringLiteral("f_all"), 1).toLong() == rows);
}

void w_operator::add() {
    // Stops when the text being edited is not accepted.
    if (!dw::acceptPendingText(this))
        return;
    // The new operator exists only in the dialog until save inserts it; ibnew makes that save use
    // INSERT.
    ibnew = true;
    // ilrow takes the number of the inserted row, so afterRetrieve reselects that position after
    // the next retrieve.
    ilrow = dw_1->InsertRow(0);
    sle_opname->clear();
    cbx_2->setChecked(false);
    sle_opname->setEnabled(true);
    cbx_1->setEnabled(true);
    cbx_1->setChecked(false);
    cb_del->setEnabled(true);
    ilid = 0;
    setAllTicks(0);
}

void w_operator::keyPressEvent(QKeyEvent* event) {
    // The window has no cancel button: Esc must not drop what was typed.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void w_operator::done(int result) {
    // Every way of closing the dialog passes through done, so text still being typed is accepted
    // first; the result is ignored and the dialog closes anyway.
    dw::acceptPendingText(this);
    QDialog::done(result);
}

void w_operator::reportFailure(const QString& message, QString text) {
    // `text` is a copy: the rollback replaces the database's text.
    sqlca.Rollback();
    const QList<ui::FieldCaption> captions = {
        {QStringLiteral("Operators.OpName"), QStringLiteral("操作员名称")}};
    ui::MessageBox(kTitle, message + ui::readableDatabaseError(text, captions));
}

void w_operator::save() {
    if (!dw::acceptPendingText(this))
        return;
    // The login offers names as stored and finds the operator by the trimmed
    // choice: blanks around a name would lock its operator out.
    const QString name = rt::Trim(sle_opname->text());
    if (name.isEmpty()) {
        ui::MessageBox(kTitle, QStringLiteral("请录入操作员!"));
        return;
    }
    const std::int64_t autologin = cbx_2->isChecked() ? 1 : 0;

    std::int64_t id = 0;
    // A new operator is inserted; otherwise the row of ilid is updated, and an empty ilid gives id
    // 0. An SQLNRows other than 1 means no single row matched that id.
    if (ibnew) {
        if (sqlca.Execute(QStringLiteral("INSERT INTO Operators (OpName, AutoLogin) VALUES (?, ?)"),
                          {name, autologin}) != 0)
            return reportFailure(kSaveFailed, sqlca.SQLErrText);
        id = sqlca.LastInsertId();
    } else {
        id = ilid.value_or(0);
        if (sqlca.Execute(QStringLiteral("UPDATE Operators SET OpName = ?, AutoLogin = ? WHERE ID = ?"),
                          {name, autologin, id}) != 0)
            return reportFailure(kSaveFailed, sqlca.SQLErrText);
        if (sqlca.SQLNRows != 1)
            return reportFailure(kSaveFailed, QStringLiteral("找不到要修改的操作员。"));
    }
    // Permissions are rewritten in full: all of the operator's rows are deleted, then one row is
    // inserted per ticked function, all in one transaction committed at the end.
    if (sqlca.Execute(QStringLiteral("DELETE FROM Purview WHERE OperID = ?"), {id}) != 0)
        return reportFailure(kSaveFailed, sqlca.SQLErrText);
    for (long i = 1; i <= dw_2->RowCount(); ++i) {
        const Value sel = dw_2->GetItemValue(i, "f_sel");
        // Only a tick of exactly 1 grants a function; null or any other value skips it.
        if (sel.isNull() || sel.toLong() != 1)
            continue;
        const Value funcid = dw_2->GetItemValue(i, "funcid");
        if (sqlca.Execute(QStringLiteral("INSERT INTO Purview (OperID, FuncId, Flag) VALUES (?, ?, ?)"),
                          {id, funcid, std::int64_t{1}}) != 0)
            return reportFailure(kSaveFailed, sqlca.SQLErrText);
    }
    if (sqlca.Commit() != 0)
        return reportFailure(kSaveFailed, sqlca.SQLErrText);

    // ibsave holds off loadOperator while the list is retrieved again; afterRetrieve clears the
    // flag and reselects ilrow.
    ilid = id;
    ibnew = false;
    ibsave = true;
    dw_1->Retrieve();
    sqlca.Commit();
    ui::MessageBox(kTitle, QStringLiteral("保存成功!"));
}

void w_operator::remove() {
    if (!dw::acceptPendingText(this))
        return;
    // Deletes the current row of dw_1, which is not necessarily the row last clicked.
    const long row = dw_1->GetRow();
    if (row < 1 || row > dw_1->RowCount())
        return;
    const Value idValue = dw_1->GetItemValue(row, "id");
    if (idValue.isNull())
        return; // a new row that was never saved: nothing to delete
    const std::int64_t id = idValue.toLong();
    const QString opname = dw_1->GetItemString(row, "opname");
    // Admin is protected by name and the logged-in operator by id, and both checks come before the
    // confirmation.
    if (opname == kAdmin) {
        ui::MessageBox(kTitle, QStringLiteral("系统管理员 Admin 不能删除!"));
        return;
    }
    if (id == glopid) {
        ui::MessageBox(kTitle, QStringLiteral("不能删除当前登录的操作员!"));
        return;
    }
    // Only a return of 1 from the OK and Cancel question goes on to delete.
    if (ui::MessageBox(kTitle, QStringLiteral("确定要删除操作员 <") + opname + QStringLiteral("> ?"),
                       ui::Icon::Exclamation, ui::Buttons::OKCancel, 2) != 1)
        return;

    // The Purview rows go first, then the operator; both stay in one transaction until the commit.
    if (sqlca.Execute(QStringLiteral("DELETE FROM Purview WHERE OperID = ?"), {id}) != 0)
        return reportFailure(kDeleteFailed, sqlca.SQLErrText);
    if (sqlca.Execute(QStringLiteral("DELETE FROM Operators WHERE ID = ?"), {id}) != 0)
        return reportFailure(kDeleteFailed, sqlca.SQLErrText);
    if (sqlca.SQLNRows != 1)
        return reportFailure(kDeleteFailed, QStringLiteral("找不到要删除的操作员。"));
    if (sqlca.Commit() != 0)
        return reportFailure(kDeleteFailed, sqlca.SQLErrText);

    // After the delete, afterRetrieve reselects the first row once the retrieve ends.
    ilrow = 1;
    dw_1->Retrieve();
    sqlca.Commit();
}
