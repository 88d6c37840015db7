#include "records/w_dict.h"

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/sql/failure_text.h"
#include "platform/text/runtime.h"
#include "platform/ui/database_error.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_frame.h"
#include "records/code_classes.h"
#include "records/record_definitions.h"
#include "records/window_support.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableView>

#include <cstdint>

namespace records {

namespace {

/// A record column that holds the ID of an entry of a class, and how the
/// refusal names the records that hold one.
struct CodeUse {
    const char* key;
    const char* table;
    const char* column;
    const char* records;
};

// Every column of a sale, a purchase or a client that holds an entry's ID.
// Deleting an entry that one of them still holds would leave the record with
// a bare number in place of its name.
constexpr CodeUse kCodeUses[] = {
    {"pname", "Sale", "PName", "条卖出记录"},
    {"pname", "Purchase", "PName", "条进货记录"},
    {"supplier", "Purchase", "Supplier", "条进货记录"},
    {"status", "Sale", "Status", "条卖出记录"},
    {"shippingmethod", "Sale", "ShippingMethod", "条卖出记录"},
    {"deliverycmp", "Sale", "DeliveryCmp", "条卖出记录"},
    {"remark", "Sale", "Remark", "条卖出记录"},
    {"remark", "Purchase", "Remark", "条进货记录"},
    {"username", "Client", "Username", "个买家客户"},
    {"consignee", "Client", "Consignee", "个买家客户"},
};

/// A remembered value that holds the ID of an entry of a class, and presets a
/// form from it.
struct CodePreset {
    const char* key;
    const char* table;
    const char* column;
};

// The purchase form presets a product's supplier from its last purchase. The
// deleted entry goes from there too: the next purchase of the product starts
// with no supplier, not with a bare number that no save takes.
constexpr CodePreset kCodePresets[] = {
    {"supplier", "RecentItem", "col1"},
};

/// Empties on `sqlca`, uncommitted, every preset that holds the entry `id` of
/// class `cls`; false when a statement fails (`sqlca` has the database's text).
bool clearPresets(const QString& cls, const Value& id) {
    for (const CodePreset& preset : kCodePresets) {
        if (cls.compare(QLatin1String(preset.key), Qt::CaseInsensitive) != 0)
            continue;
        // The preset holds the ID as decimal text; the column's text affinity
        // compares the bound ID as that text.
        if (sqlca.Execute(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = ?")
                              .arg(QLatin1String(preset.table), QLatin1String(preset.column)),
                          {id}) != 0)
            return false;
    }
    return true;
}

} // namespace

w_dict::w_dict(QWidget* parent) : QDialog(parent) {
    registerRecordDefinitions();
    setWindowTitle(QStringLiteral("通用字典"));
    ui::setupResponseWindow(this, 2825, 1704);
    setBackground(this, QColor(236, 235, 231));
    setFont(windowFont());

    cb_exit = makeButton(this, QStringLiteral("关闭"), 2432, 56, 343, 104);
    st_1 = new QLabel(QStringLiteral("选择类别："), this);
    st_1->setFont(windowFont());
    st_1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    placeUnits(st_1, 55, 68, 457, 92);
    cb_save = makeButton(this, QStringLiteral("保存"), 2089, 56, 343, 104);
    cb_del = makeButton(this, QStringLiteral("删除"), 1746, 56, 343, 104);
    cb_add = makeButton(this, QStringLiteral("增加"), 1403, 56, 343, 104);
    dw_list = new dw::DataWindow(this);
    dw_list->setDefinition(d_dict());
    placeUnits(dw_list, 41, 212, 2729, 1312);
    // The grid scrolls down only; the right part of its last column stays hidden.
    if (QTableView* table = dw_list->gridTable())
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ddlb_1 = new QComboBox(this);
    ddlb_1->setFont(windowFont());
    ddlb_1->setEditable(false);
    placeUnits(ddlb_1, 338, 56, 969, 104);
    ddlb_1->raise();

    setTabOrder(dw_list, ddlb_1);
    setTabOrder(ddlb_1, cb_add);
    setTabOrder(cb_add, cb_del);
    setTabOrder(cb_del, cb_save);
    setTabOrder(cb_save, cb_exit);

    connect(cb_exit, &QPushButton::clicked, this, &QDialog::close);
    connect(cb_save, &QPushButton::clicked, this, &w_dict::cb_save_clicked);
    connect(cb_del, &QPushButton::clicked, this, &w_dict::cb_del_clicked);
    connect(cb_add, &QPushButton::clicked, this, &w_dict::cb_add_clicked);
    ue_open();
    connect(ddlb_1, &QComboBox::currentIndexChanged, this, &w_dict::ddlb_1_selectionchanged);
    dw_list->setFocus();
}

void w_dict::ue_open() {
    dw_list->SetTransObject(sqlca);
    for (const CodeClass& c : codeClasses())
        ddlb_1->addItem(QString::fromUtf8(c.caption));
    ddlb_1->setCurrentIndex(0);
    isclass = QStringLiteral("pname");
    retrieve();
}

void w_dict::retrieve() {
    dw_list->Retrieve(isclass);
}

void w_dict::ddlb_1_selectionchanged() {
    const QString caption = ddlb_1->currentText();
    for (const CodeClass& c : codeClasses()) {
        if (caption == QString::fromUtf8(c.caption)) {
            isclass = QString::fromLatin1(c.key);
            break;
        }
    }
    retrieve();
}

void w_dict::cb_add_clicked() {
    // The row being typed into would lose its text when the grid takes a row.
    if (!dw::acceptPendingText(this))
        return;
    const long row = dw_list->InsertRow(0);
    if (row < 1)
        return;
    dw_list->SetItem(row, "dcode", static_cast<std::int64_t>(row));
    dw_list->SetItem(row, "class", isclass);
}

bool w_dict::isUnsaved(long row) const {
    return dw_list->IsItemNull(row, "id");
}

bool w_dict::isBlank(long row) const {
    for (const char* column : {"dname", "referred", "dzjm"}) {
        if (!rt::Trim(dw_list->GetItemString(row, column)).isEmpty())
            return false;
    }
    return true;
}

void w_dict::keyPressEvent(QKeyEvent* event) {
    // The window has no cancel button: Esc must not drop the unsaved rows.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void w_dict::done(int result) {
    // Closing drops the unsaved rows, but never the text being typed unseen:
    // it is taken like any other entry, and a refused one does not hold the
    // window open.
    dw::acceptPendingText(this);
    QDialog::done(result);
}

void w_dict::cb_save_clicked() {
    // A refused entry ends the save; the focus stays in its cell.
    if (!dw::acceptPendingText(this))
        return;
    // An added row left blank holds nothing to keep: it goes, rather than
    // holding back the other rows.
    for (long row = dw_list->RowCount(); row >= 1; --row) {
        if (isUnsaved(row) && isBlank(row))
            dw_list->DeleteRow(row);
    }
    // A row without a name could never be picked nor deleted here: refuse it.
    for (long row = 1; row <= dw_list->RowCount(); ++row) {
        const dw::ItemStatus status = dw_list->GetItemStatus(row, 0);
        if (status != dw::ItemStatus::NewModified && status != dw::ItemStatus::DataModified)
            continue;
        if (rt::Trim(dw_list->GetItemString(row, "dname")).isEmpty()) {
            ui::MessageBox(kInfoTitle, QStringLiteral("内容不能为空 !"));
            dw_list->SetRow(row);
            dw_list->SetColumn("dname");
            return;
        }
    }
    // Flags are only reset once the commit has succeeded, so that a failed
    // commit leaves every row still counted as unsaved.
    QString error;
    if (dw_list->Update(false, false) != 1)
        error = dw_list->errorText();
    else if (sqlca.Commit() != 0)
        error = sqlca.SQLErrText;
    if (!error.isEmpty()) {
        sqlca.Rollback();
        ui::MessageBox(kInfoTitle, QStringLiteral("保存失败!") +
                                       ui::readableDatabaseError(error, fieldCaptions(d_dict())));
        return;
    }
    dw_list->ResetUpdate();
    ui::MessageBox(kInfoTitle, QStringLiteral("保存成功!"));
}

void w_dict::cb_del_clicked() {
    if (!dw::acceptPendingText(this))
        return;
    const long row = dw_list->GetRow();
    if (dw_list->RowCount() < 1 || row < 1)
        return;
    const Value id = dw_list->GetItemValue(row, "id");
    const QString name = dw_list->GetItemString(row, "dname");
    // A row that was never saved only leaves the grid; the other unsaved rows
    // stay. A blank one goes without a question: nothing is lost with it.
    if (isUnsaved(row)) {
        if (!isBlank(row) &&
            ui::MessageBox(kInfoTitle, QStringLiteral("确定要删除 <") + name + QStringLiteral("> ?"),
                           ui::Icon::Question, ui::Buttons::OKCancel, 2) != 1)
            return;
        dw_list->DeleteRow(row);
        return;
    }
    if (rt::Trim(name).isEmpty())
        return;
    const QString cls = dw_list->GetItemString(row, "class");
    QStringList uses;
    for (const CodeUse& use : kCodeUses) {
        if (cls.compare(QLatin1String(use.key), Qt::CaseInsensitive) != 0)
            continue;
        std::int64_t records = 0;
        if (sqlca.SelectInto(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                 .arg(QLatin1String(use.table), QLatin1String(use.column)),
                             {id}, records) != 0) {
            const QString error = sqlca.SQLErrText;
            sqlca.Rollback();
            ui::MessageBox(kInfoTitle, QStringLiteral("删除失败!") + sql::failureText(error));
            return;
        }
        if (records > 0)
            uses << QString::number(records) + QStringLiteral(" ") + QString::fromUtf8(use.records);
    }
    if (!uses.isEmpty()) {
        ui::MessageBox(kInfoTitle,
                       QStringLiteral("%1 <%2> 还有 %3使用，不能删除 !")
                           .arg(codeClassCaption(cls), name, uses.join(QStringLiteral("、"))),
                       ui::Icon::Exclamation);
        return;
    }
    if (ui::MessageBox(kInfoTitle, QStringLiteral("确定要删除 <") + name + QStringLiteral("> ?"),
                       ui::Icon::Question, ui::Buttons::OKCancel, 2) != 1)
        return;
    QString error;
    if (sqlca.Execute(QStringLiteral("DELETE FROM DictDetail WHERE ID = ?"), {id}) != 0)
        error = sqlca.SQLErrText;
    else if (!clearPresets(cls, id))
        error = sqlca.SQLErrText;
    else if (sqlca.Commit() != 0)
        error = sqlca.SQLErrText;
    if (!error.isEmpty()) {
        // The grid keeps its rows and unsaved changes; nothing was deleted.
        sqlca.Rollback();
        ui::MessageBox(kInfoTitle, QStringLiteral("删除失败!") + sql::failureText(error));
        return;
    }
    retrieve();
}

} // namespace records
