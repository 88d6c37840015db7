#include "main/w_main.h"

#include "access/permissions.h"
#include "access/w_login.h"
#include "access/w_operator.h"
#include "access/w_password.h"
#include "app/korvane.h"
#include "exchange/w_import_taobao.h"
#include "main/list_viewer.h"
#include "platform/ui/answer_dialog.h"
#include "platform/ui/fonts.h"
#include "platform/ui/message_box.h"
#include "records/w_client.h"
#include "records/w_dict.h"
#include "records/w_purchase.h"
#include "records/w_sale.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

namespace {

void notYetBuilt() {
    ui::MessageBox(QStringLiteral("提示信息"), QStringLiteral("该功能尚未完成。"));
}

} // namespace

m_main::m_main(QMainWindow& window) : QObject(&window) {
    setObjectName(QStringLiteral("m_main"));
    m_system = window.menuBar()->addMenu(QStringLiteral("系统管理(&S) "));
    m_system->setObjectName(QStringLiteral("m_system"));
    m_operator = m_system->addAction(QStringLiteral("操作员(&U)"));
    m_operator->setObjectName(QStringLiteral("m_operator"));
    m_dict = m_system->addAction(QStringLiteral("通用字典(&D)"));
    m_dict->setObjectName(QStringLiteral("m_dict"));
    m_backup = m_system->addAction(QStringLiteral("备份数据(&B)"));
    m_backup->setObjectName(QStringLiteral("m_backup"));
    m_restore = m_system->addAction(QStringLiteral("恢复备份(R)"));
    m_restore->setObjectName(QStringLiteral("m_restore"));
    m_system->addSeparator();
    m_password = m_system->addAction(QStringLiteral("修改密码"));
    m_password->setObjectName(QStringLiteral("m_password"));
    m_system->addSeparator();
    m_exit = m_system->addAction(QStringLiteral("退出(&X)"));
    m_exit->setObjectName(QStringLiteral("m_exit"));

    connect(m_operator, &QAction::triggered, &window, [&window] {
        w_operator dialog(&window);
        dialog.exec();
    });
    connect(m_dict, &QAction::triggered, &window, [&window] {
        records::w_dict dialog(&window);
        dialog.exec();
    });
    connect(m_backup, &QAction::triggered, this, &notYetBuilt);
    connect(m_restore, &QAction::triggered, this, &notYetBuilt);
    connect(m_password, &QAction::triggered, &window, [&window] {
        w_password dialog(&window);
        dialog.exec();
    });
    connect(m_exit, &QAction::triggered, &window, &QWidget::close);

    // Until the record views arrive, new records are entered from this group.
    m_entry = window.menuBar()->addMenu(QStringLiteral("录入(&E)"));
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
    connect(m_import, &QAction::triggered, &window, [&window] {
        exchange::w_import_taobao dialog(nullptr, &window);
        dialog.openModal();
    });
    connect(m_newsale, &QAction::triggered, &window, [&window] {
        ui::AnswerDialog::openWithParm<records::w_sale>(QStringLiteral("new"), nullptr, &window);
    });
    connect(m_newpurchase, &QAction::triggered, &window, [&window] {
        ui::AnswerDialog::openWithParm<records::w_purchase>(QStringLiteral("new"), nullptr, &window);
    });
    connect(m_newclient, &QAction::triggered, &window, [&window] {
        ui::AnswerDialog::openWithParm<records::w_client>(QStringLiteral("new"), nullptr, &window);
    });

    m_query = window.menuBar()->addMenu(QStringLiteral("查询(&Q)"));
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
        connect(*l.action, &QAction::triggered, &window, [&window, list, title] {
            ListViewer viewer(list, title, &window);
            // The query window opens over the list as soon as the list is shown.
            QTimer::singleShot(0, &viewer, &ListViewer::query);
            viewer.exec();
        });
    }
}

void m_main::setOperatorEnabled(bool enabled) {
    m_operator->setEnabled(enabled);
}
void m_main::setDictEnabled(bool enabled) {
    m_dict->setEnabled(enabled);
}
void m_main::setBackupEnabled(bool enabled) {
    m_backup->setEnabled(enabled);
}
void m_main::setRestoreEnabled(bool enabled) {
    m_restore->setEnabled(enabled);
}

w_main::w_main(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("w_main"));
    setWindowTitle(kMainWindowTitle);
    setWindowIcon(QApplication::windowIcon());
    setFont(ui::makeFont(QStringLiteral("微软雅黑"), 10));
    m_menu = new m_main(*this);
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
