#include "main/w_main.h"

#include "access/permissions.h"
#include "access/w_login.h"
#include "app/korvane.h"
#include "exchange/w_import_taobao.h"
#include "main/help.h"
#include "main/list_viewer.h"
#include "platform/ui/answer_dialog.h"
#include "platform/ui/fonts.h"
#include "records/w_client.h"
#include "records/w_purchase.h"
#include "records/w_sale.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

w_main::w_main(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("w_main"));
    setWindowTitle(kMainWindowTitle);
    setWindowIcon(QApplication::windowIcon());
    setFont(ui::makeFont(QStringLiteral("微软雅黑"), 10));
    m_events.define(QStringLiteral("ue_select"), [this](const ui::EventParms& parms) {
        m_menu->checkView(static_cast<qint16>(parms.wordParm));
    });
    m_events.define(QStringLiteral("ue_help"), [](const ui::EventParms&) { openHelp(); });
    m_menu = new m_main(*this, m_events);

    m_entry = menuBar()->addMenu(QStringLiteral("录入(&E)"));
    m_entry->setObjectName(QStringLiteral("m_entry"));
    m_newsale = m_entry->addAction(QStringLiteral("新增销售"));
    m_newsale->setObjectName(QStringLiteral("m_newsale"));
    m_newpurchase = m_entry->addAction(QStringLiteral("新增采购"));
    m_newpurchase->setObjectName(QStringLiteral("m_newpurchase"));
    m_newclient = m_entry->addAction(QStringLiteral("新增客户"));
    m_newclient->setObjectName(QStringLiteral("m_newclient"));
    // The marketplace order import, until the toolbar strip offers "导入".
    m_entry->addSeparator();
    m_import = m_entry->addAction(QStringLiteral("导入"));
    m_import->setObjectName(QStringLiteral("m_import"));
    connect(m_import, &QAction::triggered, this, [this] {
        exchange::w_import_taobao dialog(nullptr, this);
        dialog.openModal();
    });
    connect(m_newsale, &QAction::triggered, this, [this] {
        ui::AnswerDialog::openWithParm<records::w_sale>(QStringLiteral("new"), nullptr, this);
    });
    connect(m_newpurchase, &QAction::triggered, this, [this] {
        ui::AnswerDialog::openWithParm<records::w_purchase>(QStringLiteral("new"), nullptr, this);
    });
    connect(m_newclient, &QAction::triggered, this, [this] {
        ui::AnswerDialog::openWithParm<records::w_client>(QStringLiteral("new"), nullptr, this);
    });

    m_query = menuBar()->addMenu(QStringLiteral("查询(&Q)"));
    m_query->setObjectName(QStringLiteral("m_query"));
    const struct {
        QAction** action;
        const char* name;
        const char* text;
        const char* list;
    } views[] = {{&m_querysale, "m_querysale", "卖出记录", "d_sale"},
                 {&m_querypurchase, "m_querypurchase", "进货记录", "d_purchase"},
                 {&m_querystock, "m_querystock", "库存余量", "d_stock"},
                 {&m_queryanalyse, "m_queryanalyse", "利润分析", "d_analyse"},
                 {&m_queryclient, "m_queryclient", "买家客户", "d_client"}};
    for (const auto& l : views) {
        *l.action = m_query->addAction(QString::fromUtf8(l.text));
        (*l.action)->setObjectName(QString::fromLatin1(l.name));
        const QString list = QString::fromLatin1(l.list), title = QString::fromUtf8(l.text);
        connect(*l.action, &QAction::triggered, this, [this, list, title] {
            ListViewer viewer(list, title, this);
            // The query window opens over the list as soon as the list is shown.
            QTimer::singleShot(0, &viewer, &ListViewer::query);
            viewer.exec();
        });
    }
    auto* note = new QLabel(
        QStringLiteral(
            "记录视图尚未完成：请从“录入”菜单新增销售、采购和客户，从“系统管理”菜单维护字典、操作员和密码。"),
        this);
    note->setObjectName(QStringLiteral("st_placeholder"));
    note->setAlignment(Qt::AlignCenter);
    setCentralWidget(note);
    resize(1000, 680);
}

w_main::~w_main() = default;

void w_main::openStep() {
    // Shown before the login window closes, so that the run always has a window.
    show();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (w_login* login = w_login::current())
        login->close();
    hide_menu(*m_menu);
}

QWidget* openMainWindow() {
    auto* window = new w_main;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->openStep();
    return window;
}
