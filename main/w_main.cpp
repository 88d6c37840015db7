#include "main/w_main.h"

#include "access/permissions.h"
#include "access/w_login.h"
#include "app/korvane.h"
#include "main/help.h"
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
    connect(m_newsale, &QAction::triggered, this, [this] {
        ui::AnswerDialog::openWithParm<records::w_sale>(QStringLiteral("new"), nullptr, this);
    });
    connect(m_newpurchase, &QAction::triggered, this, [this] {
        ui::AnswerDialog::openWithParm<records::w_purchase>(QStringLiteral("new"), nullptr, this);
    });
    connect(m_newclient, &QAction::triggered, this, [this] {
        ui::AnswerDialog::openWithParm<records::w_client>(QStringLiteral("new"), nullptr, this);
    });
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
