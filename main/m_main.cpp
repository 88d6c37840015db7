/*
 * Builds the main window's menu from a fixed item table and wires each item's click. View items
 * report their view number through the parent's ue_select, and the hidden edit and query items
 * raise the parent event named in kRaised. System items open modal dialogs or run backup and
 * restore, tool items start desktop programs, and help items raise ue_help or show the about box.
 * The set…Enabled methods switch single items, and checkView leaves only the item of one view
 * checked.
 */
#include "main/m_main.h"

#include "access/permissions.h"
#include "access/w_operator.h"
#include "access/w_password.h"
#include "app/globals.h"
#include "main/backup_restore.h"
#include "main/help.h"
#include "main/w_about.h"
#include "records/w_dict.h"

#include <QMainWindow>

namespace {

using Def = ui::MenuItemDefinition;

// The view items and the numbers they raise `ue_select` with.
const struct {
    const char* item;
    // The first value that ue_select receives; checkView matches against the same numbers.
    long view;
} kViews[] = {
    {"m_purchase", 1}, {"m_sale", 2}, {"m_stock", 3}, {"m_analyse", 4}, {"m_report", 5},
};

// The hidden edit and query items and the events they raise.
const struct {
    const char* item;
    const char* event;
} kRaised[] = {
    {"m_modify", "ue_modify"}, {"m_delete", "ue_delete"},       {"m_find", "ue_find"},
    {"m_filter", "ue_filter"}, {"m_statistic", "ue_statistic"}, {"m_sort", "ue_sort"},
    {"m_export", "ue_export"},
};

} // namespace

// Built once, on the first call; each item names its parent group, and that group is listed before
// it.
const QList<ui::MenuItemDefinition>& m_main::table() {
    static const QList<Def> items = {
        // The view group, hidden: the side bar switches the views.
        {.name = "m_file", .text = "功能(&F) ", .visible = false},
        {.name = "m_purchase",
         .parent = "m_file",
         .text = "进货记录",
         .checked = true,
         .toolbarItemName = "src\\folder download.ico",
         .toolbarItemText = "进货",
         .menuImage = "src\\folder download.ico"},
        {.name = "m_sale",
         .parent = "m_file",
         .text = "销售记录",
         .toolbarItemName = "src\\open.ico",
         .toolbarItemText = "销售",
         .menuImage = "src\\open.ico"},
        {.name = "m_stock",
         .parent = "m_file",
         .text = "库存余量",
         .toolbarItemName = "src\\card edit.ico",
         .toolbarItemText = "库存",
         .menuImage = "src\\card edit.ico"},
        {.name = "m_analyse",
         .parent = "m_file",
         .text = "利润分析",
         .toolbarItemName = "src\\dollar.png",
         .toolbarItemText = "利润",
         .menuImage = "src\\dollar.png"},
        {.name = "m_report",
         .parent = "m_file",
         .text = "销售图表",
         .toolbarItemName = "src\\bar chart-2.ico",
         .toolbarItemText = "图表",
         .menuImage = "src\\bar chart-2.ico"},
        {.name = "m_line1", .parent = "m_file", .text = "-"},
        {.name = "m_exit",
         .parent = "m_file",
         .text = "退出(&Q)",
         .toolbarItemName = "exit!",
         .toolbarItemText = "退出",
         .toolbarItemOrder = 9,
         .toolbarItemSpace = 1,
         .menuImage = "Exit!"},
        // The edit group, hidden.
        {.name = "m_edit", .text = " 编辑(&E) ", .visible = false},
        {.name = "m_modify",
         .parent = "m_edit",
         .text = "修改(&M)",
         .toolbarItemName = "inkedit!",
         .toolbarItemText = "修改",
         .toolbarItemVisible = false,
         .toolbarItemSpace = 1,
         .menuImage = "InkEdit!"},
        {.name = "m_delete",
         .parent = "m_edit",
         .text = "删除(&D)",
         .toolbarItemName = "notfound!",
         .toolbarItemText = "删除",
         .toolbarItemVisible = false,
         .menuImage = "NotFound!"},
        // The system group.
        {.name = "m_system", .text = "系统管理(&S) "},
        {.name = "m_dict", .parent = "m_system", .text = "通用字典(&D)"},
        {.name = "m_printmodel", .parent = "m_system", .text = "打印格式(&M)", .visible = false},
        {.name = "m_operator", .parent = "m_system", .text = "操作员(&U)"},
        {.name = "m_password", .parent = "m_system", .text = "修改密码(&P)"},
        {.name = "m_line2", .parent = "m_system", .text = "-"},
        {.name = "m_backup", .parent = "m_system", .text = "备份数据(&B)"},
        {.name = "m_restore", .parent = "m_system", .text = "恢复备份(R)"},
        {.name = "m_0", .parent = "m_system", .text = "-"},
        {.name = "m_quit", .parent = "m_system", .text = "退出(&Q)"},
        // The tools group.
        {.name = "m_tool", .text = "常用工具(&T)"},
        {.name = "m_calculator", .parent = "m_tool", .text = "计算器(&C)"},
        {.name = "m_notepad", .parent = "m_tool", .text = "记事本(&N)"},
        // The query group, hidden.
        {.name = "m_query", .text = "查询统计(&S)", .visible = false},
        {.name = "m_find",
         .parent = "m_query",
         .text = "查找收据(&Q)",
         .toolbarItemName = "browseclasses!",
         .toolbarItemText = "查找",
         .toolbarItemVisible = false,
         .menuImage = "BrowseClasses!"},
        {.name = "m_filter",
         .parent = "m_query",
         .text = "过滤收据(&F)",
         .toolbarItemName = "src\\filter.bmp",
         .toolbarItemVisible = false,
         .menuImage = "src\\filter.bmp"},
        {.name = "m_statistic",
         .parent = "m_query",
         .text = "统计分析(&T)",
         .toolbarItemName = "custom073!",
         .toolbarItemVisible = false,
         .menuImage = "Custom073!"},
        {.name = "m_sort", .parent = "m_query", .text = "排序(&S)", .visible = false},
        {.name = "m_export",
         .parent = "m_query",
         .text = "导出Excel(&X)",
         .toolbarItemName = "src\\EXCEL.ICO",
         .toolbarItemVisible = false},
        // The help group.
        {.name = "m_help", .text = " 帮助(&H) "},
        {.name = "m_contents",
         .parent = "m_help",
         .text = "帮助(&H)",
         .toolbarItemText = "帮助",
         .toolbarItemSpace = 1},
        {.name = "m_about", .parent = "m_help", .text = "关于(&A)"},
    };
    return items;
}

ui::MenuAppearance m_main::appearanceBlock() {
    // The values every object of the menu sets (the platform's defaults are the same).
    return {};
}

m_main::m_main(QMainWindow& window, ui::EventTable& events)
    : ui::Menu(window, table(), &events, appearanceBlock()) {
    setObjectName(QStringLiteral("m_main"));
    Text = QStringLiteral("m_mdi");

    for (const auto& v : kViews) {
        const long view = v.view;
        // Each click captures its own view number by value.
        at(QString::fromLatin1(v.item)).clicked = [this, view] { viewChosen(view); };
    }
    // m_exit and m_quit both close the parent window.
    at("m_exit").clicked = [this] { CloseParent(); };
    for (const auto& r : kRaised) {
        const QString event = QString::fromLatin1(r.event);
        // The event name is copied into the lambda; the result of TriggerParentEvent is dropped.
        at(QString::fromLatin1(r.item)).clicked = [this, event] { (void)TriggerParentEvent(event); };
    }

    // The window is captured by reference, so it must outlive the menu; each dialog is modal and
    // is destroyed when exec returns.
    at("m_dict").clicked = [&window] {
        records::w_dict dialog(&window);
        dialog.exec();
    };
    at("m_operator").clicked = [&window] {
        w_operator dialog(&window);
        dialog.exec();
    };
    at("m_password").clicked = [&window] {
        w_password dialog(&window);
        dialog.exec();
    };
    at("m_backup").clicked = [] { (void)backupCommand(sqlca); };
    // A restore brings the backup's operators and permissions with it: the
    // items follow them at once, so that a permission the restored database
    // does not give (or an operator it does not know) opens nothing more.
    at("m_restore").clicked = [this] {
        (void)restoreCommand(sqlca, [this] {
            // The callback is optional; when set, it runs before hide_menu.
            if (m_afterRestore)
                m_afterRestore();
            hide_menu(*this);
        });
    };
    at("m_quit").clicked = [this] { CloseParent(); };

    // A program that is not installed starts nothing, and a message says which is missing.
    at("m_calculator").clicked = [] {
        // calc.exe stands for the calculator; startDesktopProgram looks for an installed
        // equivalent and, failing that, names the programs that would do.
        startDesktopProgram(QStringLiteral("calc.exe"), QStringLiteral("计算器"));
    };
    at("m_notepad").clicked = [] {
        startDesktopProgram(QStringLiteral("notepad.exe"), QStringLiteral("文本编辑器"));
    };

    // The parent window handles ue_help by opening the help file through openHelp.
    at("m_contents").clicked = [this] { (void)TriggerParentEvent(QStringLiteral("ue_help")); };
    at("m_about").clicked = [&window] {
        w_about about(&window);
        about.exec();
    };
}

// Every name passed here must be in table(); the assertion catches a misspelt name only in debug
// builds.
ui::MenuItem& m_main::at(const QString& name) const {
    ui::MenuItem* it = item(name);
    Q_ASSERT(it);
    return *it;
}

// Each setter switches one item only; its group and the other items stay as they are.
void m_main::setOperatorEnabled(bool enabled) {
    at("m_operator").setEnabled(enabled);
}
void m_main::setDictEnabled(bool enabled) {
    at("m_dict").setEnabled(enabled);
}
void m_main::setBackupEnabled(bool enabled) {
    at("m_backup").setEnabled(enabled);
}
void m_main::setRestoreEnabled(bool enabled) {
    at("m_restore").setEnabled(enabled);
}

// Views 1, 3 and 4 mark nothing here. For n = 5, the stock item is unmarked and the report item
// marked before the event is raised. The event carries n, 0 and an empty third value.
void m_main::viewChosen(long n) {
    // The sales and chart items mark themselves first; ue_select then leaves
    // exactly the chosen item marked.
    if (n == 2)
        at("m_sale").setChecked(true);
    if (n == 5) {
        at("m_stock").setChecked(false);
        at("m_report").setChecked(true);
    }
    (void)TriggerParentEvent(QStringLiteral("ue_select"), {n, 0, {}});
}

// Two passes: first every view item is cleared, then each item whose number is n is marked. An n
// outside 1 to 5 leaves all five unchecked.
void m_main::checkView(long n) {
    for (const auto& v : kViews)
        at(QString::fromLatin1(v.item)).setChecked(false);
    for (const auto& v : kViews) {
        if (v.view == n)
            at(QString::fromLatin1(v.item)).setChecked(true);
    }
}
