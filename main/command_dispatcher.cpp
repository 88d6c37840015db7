/*
 * Runs the toolbar's commands against a numbered view. Each command looks up the view's grid and a
 * per-view table of what it allows, and does nothing when the table has no entry. New and edit
 * open the modal entry window and re-read only when it answers "ok". Delete confirms, runs its
 * statements with the record's ID bound, then commits, or rolls back and reports. Query hands the
 * query form's answer to applyQueryAnswer.
 */
#include "main/command_dispatcher.h"

#include "platform/dw/views/datawindow.h"
#include "platform/sql/failure_text.h"
#include "platform/sql/transaction.h"
#include "platform/ui/message_box.h"
#include "queries/apply_answer.h"

namespace mainwin {

namespace {

/// What each view offers: its entry window, delete question, name column and export title.
struct ViewCommands {
    // Whether "新增" and editing open an entry window for the view.
    bool entry;
    // Null means the view has no delete.
    const char* deleteQuestion;
    // The column whose lookup display names the record in the delete question.
    const char* nameColumn;
    // Null also turns off query for the view, not only export.
    const char* exportTitle;
};

const ViewCommands* commandsOf(long view) {
    static const ViewCommands views[] = {
        {true, "确定删除卖出记录", "pname", "卖出记录"},
        {true, "确定删除进货记录", "pname", "进货记录"},
        {false, nullptr, nullptr, "库存余量"},
        {false, nullptr, nullptr, "利润分析"},
        {false, nullptr, nullptr, nullptr},
        {true, "确定删除买家客户", "username", "买家客户"},
    };
    // Numbers 1 to 6 map to entries 0 to 5. Any other number answers null, and every caller treats
    // null as no command. View 5 allows nothing.
    return view >= 1 && view <= 6 ? &views[view - 1] : nullptr;
}

/// The statements that delete a record of view 1, 2 or 6, each with the
/// record's ID bound as ?1 wherever it is compared. A client's member-name and consignee
/// code rows go first, because they are found through the client row, and
/// only when no other client still uses them (a client that sales name is
/// not deleted at all).
QStringList deleteStatements(long view) {
    switch (view) {
    case Sales:
        return {QStringLiteral("DELETE FROM Sale WHERE ID = ?1")};
    case Purchases:
        return {QStringLiteral("DELETE FROM Purchase WHERE ID = ?1")};
    case Clients: {
        const QString code = QStringLiteral(
            "DELETE FROM DictDetail WHERE Class = '%1' "
            "AND CAST(DictDetail.ID AS TEXT) = (SELECT Client.%2 FROM Client WHERE Client.ID = ?1) "
            "AND NOT EXISTS (SELECT 1 FROM Client AS other WHERE other.%2 = CAST(DictDetail.ID AS TEXT) "
            "AND other.ID <> ?1)");
        // The first line becomes "Class = 'username'" compared against Client.Username. The ID is
        // cast to text because the client column is compared as text.
        return {code.arg(QStringLiteral("username"), QStringLiteral("Username")),
                code.arg(QStringLiteral("consignee"), QStringLiteral("Consignee")),
                QStringLiteral("DELETE FROM Client WHERE ID = ?1")};
    }
    default:
        return {};
    }
}

} // namespace

void CommandDispatcher::wf_button(const QString& ps_button, long ilfuncno) {
    const long vlseltab = ilfuncno;
    dw::DataWindow* vdw = m_grids.grid(vlseltab);
    if (ps_button == QStringLiteral("导入")) {
        // On "ok", the current grid's pick lists and rows are read again, then the derived views,
        // the pie and the client list.
        if (m_windows.openImport() == QStringLiteral("ok")) {
            m_grids.readPickLists(vdw, m_trans);
            m_grids.reread(vdw);
            rereadDerived();
            m_grids.reread(m_grids.dw_pie);
            m_grids.reread(m_grids.dw_client);
        }
    } else if (ps_button == QStringLiteral("新增")) {
        const ViewCommands* view = commandsOf(vlseltab);
        if (!view || !view->entry)
            return;
        if (m_windows.openEntry(vlseltab, QStringLiteral("new")) == QStringLiteral("ok")) {
            m_grids.reread(vdw);
            rereadDerived();
        }
    } else if (ps_button == QStringLiteral("修改")) {
        edit(vlseltab);
    } else if (ps_button == QStringLiteral("删除")) {
        remove(vlseltab);
    } else if (ps_button == QStringLiteral("查询")) {
        query(vlseltab);
    } else if (ps_button == QStringLiteral("导出")) {
        const ViewCommands* view = commandsOf(vlseltab);
        if (vdw && view && view->exportTitle)
            m_windows.exportGrid(*vdw, QString::fromUtf8(view->exportTitle));
    } else if (ps_button == QStringLiteral("刷新")) {
        // The charts view reads no pick lists, only its rows.
        if (vlseltab != Charts)
            m_grids.readPickLists(vdw, m_trans);
        m_grids.reread(vdw);
    }
}

long CommandDispatcher::currentId(dw::DataWindow* grid) const {
    if (!grid)
        return 0;
    const long row = grid->GetRow();
    // Rows are 1-based, and 0 or a row past the end means no current record. The ID itself is
    // truncated to long, and an ID of 0 is treated like no row.
    if (row < 1 || row > grid->RowCount())
        return 0;
    return long(grid->GetItemNumber(row, QStringLiteral("id")));
}

void CommandDispatcher::rereadDerived() {
    m_grids.reread(m_grids.dw_stock);
    m_grids.reread(m_grids.dw_analyse);
    m_grids.reread(m_grids.dw_report);
}

void CommandDispatcher::edit(long view) {
    const ViewCommands* commands = commandsOf(view);
    dw::DataWindow* vdw = m_grids.grid(view);
    const long vlid = currentId(vdw);
    if (!commands || !commands->entry || vlid == 0)
        return;
    if (m_windows.openEntry(view, QString::number(vlid)) != QStringLiteral("ok"))
        return;
    m_grids.reread(vdw);
    // A client's changes do not reach stock, profit or the sales chart, so only the list is read
    // again.
    if (view != Clients)
        rereadDerived();
}

void CommandDispatcher::editFromList(long view) {
    edit(view);
}

void CommandDispatcher::remove(long view) {
    const ViewCommands* commands = commandsOf(view);
    dw::DataWindow* vdw = m_grids.grid(view);
    const long vlid = currentId(vdw);
    if (!commands || !commands->deleteQuestion || vlid == 0)
        return;
    const long vlrow = vdw->GetRow();
    // The name shown in both messages comes from the lookup display of the view's name column on
    // the current row.
    const QString vspname = vdw->Describe(QStringLiteral("evaluate('lookupdisplay( %1 )', %2)")
                                              .arg(QLatin1String(commands->nameColumn))
                                              .arg(vlrow));
    // A client that sales still name stays: its sales show the buyer through
    // its row and its code rows, and would be left without one.
    if (view == Clients) {
        std::int64_t sales = 0;
        // A non-zero answer from SelectInto is a failed count. The delete stops there, before the
        // operator is asked.
        if (m_trans.SelectInto(QStringLiteral("SELECT count(*) FROM Sale WHERE ClientID = ?"), {Value(vlid)},
                               sales) != 0) {
            ui::MessageBox(
                QStringLiteral("提示信息"),
                QStringLiteral("删除失败：\n%1").arg(sql::failureText(m_trans.SQLErrText, m_trans.SQLDBCode)),
                ui::Icon::StopSign);
            return;
        }
        if (sales > 0) {
            ui::MessageBox(
                QStringLiteral("提示信息"),
                QStringLiteral("买家客户 <%1> 还有 %2 条卖出记录，不能删除 !").arg(vspname).arg(sales),
                ui::Icon::Exclamation);
            return;
        }
    }
    // For example, "确定删除卖出记录 3 <name> ?", with the row number and the looked-up name.
    const QString question = QStringLiteral("%1 %2 <%3> ?")
                                 .arg(QString::fromUtf8(commands->deleteQuestion))
                                 .arg(vlrow)
                                 .arg(vspname);
    // The last argument preselects the second button, Cancel. Only an answer of 1 goes on.
    if (ui::MessageBox(QStringLiteral("提示信息"), question, ui::Icon::Question, ui::Buttons::OKCancel, 2) !=
        1)
        return;
    bool failed = false;
    for (const QString& sql : deleteStatements(view)) {
        if (m_trans.Execute(sql, {Value(vlid)}) != 0) {
            failed = true;
            break;
        }
    }
    if (!failed && m_trans.Commit() != 0)
        failed = true;
    if (failed) {
        // The error text is read before Rollback, so the message keeps the failing statement's
        // cause.
        const QString error = sql::failureText(m_trans.SQLErrText, m_trans.SQLDBCode);
        m_trans.Rollback();
        ui::MessageBox(QStringLiteral("提示信息"), QStringLiteral("删除失败：\n%1").arg(error),
                       ui::Icon::StopSign);
    }
    // The grids are read again even after a failure, so they show what the database holds after
    // the rollback.
    m_grids.reread(vdw);
    rereadDerived();
}

void CommandDispatcher::query(long view) {
    dw::DataWindow* vdw = m_grids.grid(view);
    const ViewCommands* commands = commandsOf(view);
    // Needs an export title, so query runs only for views 1, 2, 3, 4 and 6. The applied answer is
    // not used further here.
    if (!vdw || !commands || !commands->exportTitle)
        return;
    (void)queries::applyQueryAnswer(*vdw, m_windows.openQuery(view));
}

} // namespace mainwin
