/*
 * Exercises mainwin::CommandDispatcher, which turns a button label and a view number into opened
 * windows, message boxes and grid re-reads, against the rows MainFixture sets up. Each test drives
 * wf_button or editFromList and then checks the fixture's reads list, message boxes and database
 * counts. ScriptedWindows acts as the window opener: its answer is what an opened window returns,
 * and its log records what opened. ue_afteradd and wf_retrieve_dddw, through which grids are
 * refreshed, are also called directly.
 */
#include "tests/main/main_fixture.h"

#include "main/list_definitions.h"

using mainwin::CommandDispatcher;

namespace {

class Dispatcher : public MainFixture {
protected:
    ScriptedWindows windows;
    // The dispatcher takes the windows member, so windows must stay declared before dispatcher to
    // be built first.
    CommandDispatcher dispatcher{grids, windows, trans};
};

// One row of the label table: the button label, the view number, the scripted window's answer, the
// windows expected to open and the grids expected to be re-read, in order.
struct Case {
    const char* label;
    long view;
    const char* answer;
    QStringList opened;
    QStringList reread;
};

TEST_F(Dispatcher, EachLabelRunsItsCommandInTheCurrentView) {
    // The lists derived from the records, re-read after a saved sale or purchase.
    const QStringList derived{"dw_stock", "dw_analyse", "dw_report"};
    // Labels are tried in views that use them and in views that ignore them. An "ok" answer
    // re-reads, while an empty answer or "cancel" does not. Labels the dispatcher does not know,
    // such as the button names and the empty label, run nothing.
    const Case cases[] = {
        {"导入", 3, "", {"import"}, {}},
        {"导入", 1, "ok", {"import"}, QStringList{"dw_sale"} + derived + QStringList{"dw_pie", "dw_client"}},
        {"新增", 1, "", {"entry 1 new"}, {}},
        {"新增", 2, "ok", {"entry 2 new"}, QStringList{"dw_purchase"} + derived},
        {"新增", 6, "", {"entry 6 new"}, {}},
        {"新增", 3, "ok", {}, {}},
        {"新增", 5, "ok", {}, {}},
        {"修改", 1, "", {"entry 1 1"}, {}},
        {"修改", 2, "ok", {"entry 2 1"}, QStringList{"dw_purchase"} + derived},
        {"修改", 6, "ok", {"entry 6 1"}, {"dw_client"}},
        {"修改", 3, "ok", {}, {}},
        {"修改", 5, "ok", {}, {}},
        {"删除", 4, "", {}, {}},
        {"查询", 1, "cancel", {"query 1"}, {}},
        {"查询", 3, "", {"query 3"}, {}},
        {"查询", 5, "1=1", {}, {}},
        {"导出", 4, "", {"export t_dw_analyse 利润分析"}, {}},
        {"导出", 6, "", {"export t_dw_client 买家客户"}, {}},
        {"导出", 5, "", {}, {}},
        {"刷新", 2, "", {}, {"dw_purchase"}},
        {"刷新", 5, "", {}, {"dw_report"}},
        {"b_new", 1, "ok", {}, {}},
        {"b_delete", 1, "ok", {}, {}},
        {"导入淘宝记录", 1, "ok", {}, {}},
        {"", 1, "ok", {}, {}},
        {"刷新", 7, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " in view " + std::to_string(c.view));
        // Both logs are cleared per row, so each case checks only what its own call opened and
        // read.
        windows.log.clear();
        reads.clear();
        windows.answer = QString::fromUtf8(c.answer);
        dispatcher.wf_button(QString::fromUtf8(c.label), c.view);
        EXPECT_EQ(windows.log, c.opened);
        EXPECT_EQ(reads, c.reread);
    }
    EXPECT_EQ(boxes.count(), 0);
    // Neither the "删除" row nor the "1=1" query in the table changed the sales list; its three
    // fixture rows remain.
    EXPECT_EQ(grids.dw_sale->RowCount(), 3);
}

TEST_F(Dispatcher, RefreshReadsThePickListsAgain) {
    exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (13, 'pname', 3, '梨')");
    ASSERT_EQ(trans.Commit(), 0);
    // Before the refresh, the purchase list's product pick list still holds the two rows read at
    // start.
    EXPECT_EQ(pickListRows(grids.dw_purchase, "pname"), 2);
    dispatcher.wf_button(QStringLiteral("刷新"), mainwin::Purchases);
    EXPECT_EQ(pickListRows(grids.dw_purchase, "pname"), 3);
    // The refresh re-reads the pick lists of the current view's grid only, so the sales list keeps
    // two rows.
    EXPECT_EQ(pickListRows(grids.dw_sale, "pname"), 2);
}

TEST_F(Dispatcher, QueryFiltersTheRowsReadAndARefusedFilterKeepsTheOldOne) {
    // The answer becomes the list's filter: with pname = 11, two of the three sales pass.
    windows.answer = QStringLiteral("1=1 and pname = 11");
    dispatcher.wf_button(QStringLiteral("查询"), mainwin::Sales);
    EXPECT_EQ(grids.dw_sale->RowCount(), 2);
    // A filter naming an unknown column is refused. The box text begins with the fixed notice, and
    // the error detail follows the newline.
    windows.answer = QStringLiteral("1=1 and nosuchcolumn = 3");
    dispatcher.wf_button(QStringLiteral("查询"), mainwin::Sales);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示信息"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("查询条件无法使用，列表保持原样。\n")))
        << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, ui::Icon::Exclamation);
    EXPECT_EQ(grids.dw_sale->RowCount(), 2);
    EXPECT_EQ(grids.dw_sale->GetFilter(), QStringLiteral("1=1 and pname = 11"));
    // A refresh keeps the filter; "1=1" alone brings every row back without a read.
    dispatcher.wf_button(QStringLiteral("刷新"), mainwin::Sales);
    EXPECT_EQ(grids.dw_sale->RowCount(), 2);
    // Cleared so the last check can show that going back to "1=1" re-filters the rows already held
    // instead of reading them again.
    reads.clear();
    windows.answer = QStringLiteral("1=1");
    dispatcher.wf_button(QStringLiteral("查询"), mainwin::Sales);
    EXPECT_EQ(grids.dw_sale->RowCount(), 3);
    EXPECT_TRUE(reads.isEmpty());
}

TEST_F(Dispatcher, EditAndDeleteWithoutACurrentRowDoNothing) {
    // A filter that no row passes leaves the list without a current row.
    ASSERT_EQ(grids.dw_sale->SetFilter(QStringLiteral("id = 99")), 1);
    ASSERT_EQ(grids.dw_sale->Filter(), 1);
    ASSERT_EQ(grids.dw_sale->RowCount(), 0);
    // With no current row, neither label opens an entry window or asks about deletion.
    for (const char* label : {"修改", "删除"})
        dispatcher.wf_button(QString::fromUtf8(label), mainwin::Sales);
    dispatcher.editFromList(mainwin::Sales);
    EXPECT_TRUE(windows.log.isEmpty());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Sale"), 3);
}

TEST_F(Dispatcher, DeleteAsksWithTheRowsPositionAndNameAndCancelKeepsTheRecord) {
    ASSERT_EQ(grids.dw_sale->SetRow(2), 1);
    // Answer 2 is the box's default button, Cancel, so nothing is deleted and nothing is re-read.
    boxes.answer(2);
    dispatcher.wf_button(QStringLiteral("删除"), mainwin::Sales);
    ASSERT_EQ(boxes.count(), 1);
    const auto box = boxes.last();
    EXPECT_EQ(box.title, QStringLiteral("提示信息"));
    EXPECT_EQ(box.text, QStringLiteral("确定删除卖出记录 2 <香蕉> ?"));
    EXPECT_EQ(box.icon, ui::Icon::Question);
    EXPECT_EQ(box.buttons, ui::Buttons::OKCancel);
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_EQ(count("SELECT count(*) FROM Sale"), 3);
    EXPECT_TRUE(reads.isEmpty());

    boxes.answer(1);
    dispatcher.wf_button(QStringLiteral("删除"), mainwin::Sales);
    EXPECT_EQ(count("SELECT count(*) FROM Sale WHERE ID = 2"), 0);
    // After a confirmed delete, the sales list and the three lists derived from it are read again,
    // in this order.
    EXPECT_EQ(reads, (QStringList{"dw_sale", "dw_stock", "dw_analyse", "dw_report"}));
    EXPECT_EQ(grids.dw_sale->RowCount(), 2);
}

TEST_F(Dispatcher, DeletingAClientKeepsTheCodeRowsAnotherClientStillUses) {
    const struct {
        long row;
        const char* name;
        long usernameRows, consigneeRows;
    } cases[] = {
        // Client 1 alone uses alice and 甲: both go with it.
        {1, "alice", 1, 1},
        // Client 2 shares bob and 乙 with client 3: both stay.
        {1, "bob", 1, 1},
    };
    // No sale names these clients here: a client with sales is not deleted.
    exec("UPDATE Sale SET ClientID = 0");
    ASSERT_EQ(trans.Commit(), 0);
    // Both cases use row 1: once alice's client is gone, bob's client moves to row 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(grids.dw_client->SetRow(c.row), 1);
        boxes.clear();
        boxes.answer(1);
        dispatcher.wf_button(QStringLiteral("删除"), mainwin::Clients);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("确定删除买家客户 %1 <%2> ?").arg(c.row).arg(c.name));
        // One username row and one consignee row remain after each delete. After the first delete
        // these are bob's pair; after the second, the same pair remains because client 3 still
        // uses it.
        EXPECT_EQ(count("SELECT count(*) FROM DictDetail WHERE Class = 'username'"), c.usernameRows);
        EXPECT_EQ(count("SELECT count(*) FROM DictDetail WHERE Class = 'consignee'"), c.consigneeRows);
    }
    // Of the three clients only client 3 remains, and no sale went with the deleted ones.
    EXPECT_EQ(count("SELECT count(*) FROM Client"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Sale"), 3);
    EXPECT_EQ(pickListRows(grids.dw_client, "username"), 2);
}

TEST_F(Dispatcher, AFailedDeleteRollsBackEveryStatementAndSaysSo) {
    exec("UPDATE Sale SET ClientID = 0");
    // The trigger aborts every delete on Client, which runs after the client's code rows were
    // deleted in the same transaction.
    exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Client BEGIN SELECT RAISE(ABORT, 'client is locked'); "
         "END");
    ASSERT_EQ(trans.Commit(), 0);
    boxes.answer(1);
    dispatcher.wf_button(QStringLiteral("删除"), mainwin::Clients);
    // Two boxes appear: the confirmation, then the failure report carrying the database's message.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示信息"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("删除失败")));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("client is locked")));
    EXPECT_EQ(boxes.last().icon, ui::Icon::StopSign);
    // The code rows deleted before the refusal are back.
    EXPECT_EQ(count("SELECT count(*) FROM DictDetail WHERE ID IN (501, 601)"), 2);
    // The client and its grid row are left as they were.
    EXPECT_EQ(count("SELECT count(*) FROM Client"), 3);
    EXPECT_EQ(grids.dw_client->RowCount(), 3);
}

TEST_F(Dispatcher, TheRefreshPassesOverAGridWithoutItsObject) {
    // This grid has no definition or transaction set; the refresh must pass over it without a box.
    dw::DataWindow unset;
    grids.dw_report = &unset;
    mainwin::ue_afteradd(grids, mainwin::Sales, trans);
    dispatcher.wf_button(QStringLiteral("刷新"), mainwin::Charts);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(reads.contains(QStringLiteral("dw_report")));
    // dw_client still appears, so reading went on for the other grids.
    EXPECT_TRUE(reads.contains(QStringLiteral("dw_client")));
}

TEST_F(Dispatcher, ADoubleClickedRecordOpensWithItsIdAndOkReReadsItsList) {
    ASSERT_EQ(grids.dw_purchase->SetRow(2), 1);
    windows.answer = QStringLiteral("ok");
    // The double-click opens the entry window on the current row (row 2 of purchases), and the
    // "ok" answer re-reads purchases and the lists derived from them.
    dispatcher.editFromList(mainwin::Purchases);
    EXPECT_EQ(windows.log, QStringList{"entry 2 2"});
    EXPECT_EQ(reads, (QStringList{"dw_purchase", "dw_stock", "dw_analyse", "dw_report"}));
    windows.log.clear();
    reads.clear();
    // The stock view has no entry window, so a double-click there opens and reads nothing.
    dispatcher.editFromList(mainwin::Stock);
    EXPECT_TRUE(windows.log.isEmpty());
    EXPECT_TRUE(reads.isEmpty());
}

TEST_F(Dispatcher, ASaveDuringTheCommandRefreshesTheViewsItTouched) {
    const struct {
        long view;
        QStringList reread;
    } cases[] = {
        {1, {"dw_sale", "dw_purchase", "dw_stock", "dw_analyse", "dw_client", "dw_report"}},
        {2, {"dw_purchase", "dw_stock", "dw_analyse", "dw_client", "dw_report"}},
        {6, {"dw_client"}},
        // No list of its own: only what derives from the records.
        {3, {"dw_stock", "dw_analyse", "dw_client", "dw_report"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        reads.clear();
        // ue_afteradd re-reads the grids a save in the given view can affect; its order differs
        // from the dispatcher's own re-read after an answer.
        mainwin::ue_afteradd(grids, c.view, trans);
        EXPECT_EQ(reads, c.reread);
    }
    // A save inside an entry window refreshes before the command sees its answer.
    reads.clear();
    // With an empty answer the command itself re-reads nothing, so the checks below come only from
    // the hook's refresh.
    windows.answer.clear();
    // The hook runs while the entry window is open. It saves a new product and a sale, then
    // refreshes as a save in an entry window does.
    windows.onOpen = [this] {
        exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (13, 'pname', 3, '梨')");
        exec("INSERT INTO Sale (ID, PName, Qty) VALUES (4, 13, 1)");
        ASSERT_EQ(trans.Commit(), 0);
        mainwin::ue_afteradd(grids, mainwin::Sales, trans);
    };
    dispatcher.wf_button(QStringLiteral("新增"), mainwin::Sales);
    EXPECT_EQ(grids.dw_sale->RowCount(), 4);
    // The new sale shows its product's name, and the stock list's pick list gained the row, so
    // pick lists were re-read along with the rows.
    EXPECT_EQ(grids.dw_sale->Describe(QStringLiteral("evaluate('lookupdisplay( pname )', 4)")),
              QStringLiteral("梨"));
    EXPECT_EQ(pickListRows(grids.dw_stock, "pname"), 3);
}

} // namespace

namespace {

// The sales list as the window shows it, with one coded column whose
// pick-list cannot be had: that column is reported once and passed over, and
// the coded columns after it in the list still get theirs.
TEST_F(MainFixture, APickListThatCannotBeHadIsReportedAndTheOthersAreStillRead) {
    lists::registerListDefinitions();
    dw::DataWindowDefinition def = lists::d_sale();
    def.name = QStringLiteral("t_sale_without_status_list");
    for (dw::Column& c : def.columns) {
        // Only the status column is pointed at a pick-list name that has no definition.
        if (c.name == QLatin1String("status"))
            c.edit.dddwName = QStringLiteral("d_no_such_list");
    }
    dw::DataWindow grid;
    grid.setDefinition(def);
    grid.SetTransObject(trans);
    mainwin::wf_retrieve_dddw(&grid, trans);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示信息"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("获取帮助数据错误!"));
    // -1 marks the status column's pick list as never read.
    EXPECT_EQ(pickListRows(&grid, "status"), -1);
    // Each other coded column's pick list holds as many rows as DictDetail has rows of the class
    // named after the column.
    for (const char* column : {"username", "shippingmethod", "consignee", "deliverycmp", "remark", "pname"}) {
        const long rows = count(QStringLiteral("SELECT count(*) FROM DictDetail WHERE Class = '%1'")
                                    .arg(QLatin1String(column))
                                    .toUtf8()
                                    .constData());
        EXPECT_EQ(pickListRows(&grid, column), rows) << column;
    }
    // The grid still reads all three sales and resolves their product names.
    ASSERT_EQ(grid.Retrieve(), 3);
    EXPECT_EQ(grid.Describe(QStringLiteral("evaluate('lookupdisplay( pname )', 1)")).isEmpty(), false);
}

} // namespace
