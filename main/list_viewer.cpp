/*
 * Shows one registered list in a read-only grid dialog with query, export and close buttons. The
 * constructor registers the lists, binds the grid to the named list and to sqlca, and reads the
 * coded columns' pick-lists before it reads the rows. query picks the query window by the list's
 * name and passes its answer to applyQueryAnswer, which works on the rows already read.
 */
#include "main/list_viewer.h"

#include "app/globals.h"
#include "exchange/gf_pb2excel.h"
#include "main/list_definitions.h"
#include "platform/dw/views/datawindow.h"
#include "platform/text/runtime.h"
#include "platform/ui/answer_dialog.h"
#include "platform/ui/fonts.h"
#include "platform/ui/message_box.h"
#include "queries/apply_answer.h"
#include "queries/w_query_analyse.h"
#include "queries/w_query_client.h"
#include "queries/w_query_purchase.h"
#include "queries/w_query_stock.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void readListPickLists(dw::DataWindow* pdw) {
    // Only columns with these names get a pick-list read, and each name is also the class passed
    // to the child's Retrieve.
    static const QStringList classes = {
        QStringLiteral("status"),     QStringLiteral("shippingmethod"), QStringLiteral("deliverycmp"),
        QStringLiteral("accounting"), QStringLiteral("payee"),          QStringLiteral("supplier"),
        QStringLiteral("remark"),     QStringLiteral("pname"),          QStringLiteral("measureunit"),
        QStringLiteral("username"),   QStringLiteral("consignee")};
    // Columns are numbered from 1 to the count Describe reports, as the "#n" form expects.
    const long count = rt::Long(pdw->Describe(QStringLiteral("datawindow.column.count")));
    for (long i = 1; i <= count; ++i) {
        const QString name = pdw->Describe(QStringLiteral("#%1.name").arg(i));
        if (!classes.contains(name))
            continue;
        dw::DataStore* child = nullptr;
        // A listed column with no child pick-list gets the message and is skipped; the remaining
        // columns are still read.
        if (pdw->GetChild(name, child) != 1 || !child) {
            ui::MessageBox(QStringLiteral("提示信息"), QStringLiteral("获取帮助数据错误!"));
            continue;
        }
        // The child needs the same transaction before it can read.
        child->SetTransObject(sqlca);
        child->Retrieve(name);
    }
}

ListViewer::ListViewer(const QString& list, const QString& title, QWidget* parent)
    : QDialog(parent), m_list(list) {
    lists::registerListDefinitions();
    setWindowTitle(title);
    setFont(ui::makeFont(QStringLiteral("微软雅黑"), 10));
    dw_list = new dw::DataWindow(this);
    dw_list->SetDataObject(list);
    dw_list->setReadOnly(true);
    dw_list->SetTransObject(sqlca);
    readListPickLists(dw_list);
    dw_list->Retrieve();
    cb_query = new QPushButton(QStringLiteral("查询(&Q)"), this);
    // Not auto-default, so pressing Enter in the dialog presses none of the buttons.
    cb_query->setAutoDefault(false);
    cb_export = new QPushButton(QStringLiteral("导出(&E)"), this);
    cb_export->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cb_query);
    buttons->addWidget(cb_export);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dw_list, 1);
    layout->addLayout(buttons);
    connect(cb_query, &QPushButton::clicked, this, &ListViewer::query);
    connect(cb_export, &QPushButton::clicked, this,
            [this] { exchange::gf_pb2excel(*dw_list, windowTitle()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(1100, 620);
}

void ListViewer::query() {
    QString answer;
    // The sale list also opens the purchase query window, with "b" instead of "a". A name outside
    // the five leaves the answer empty, and that empty answer is still passed on.
    if (m_list == QLatin1String("d_sale"))
        answer = ui::AnswerDialog::openWithParm<queries::w_query_purchase>(QStringLiteral("b"), this);
    else if (m_list == QLatin1String("d_purchase"))
        answer = ui::AnswerDialog::openWithParm<queries::w_query_purchase>(QStringLiteral("a"), this);
    else if (m_list == QLatin1String("d_stock"))
        answer = ui::AnswerDialog::openWithParm<queries::w_query_stock>(QString(), this);
    else if (m_list == QLatin1String("d_analyse"))
        answer = ui::AnswerDialog::openWithParm<queries::w_query_analyse>(QString(), this);
    else if (m_list == QLatin1String("d_client"))
        answer = ui::AnswerDialog::openWithParm<queries::w_query_client>(QString(), this);
    queries::applyQueryAnswer(*dw_list, answer);
}
