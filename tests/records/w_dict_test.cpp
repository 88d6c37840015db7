#include "records/w_dict.h"

#include "platform/dw/views/datawindow.h"
#include "tests/records/records_fixture.h"

#include <QComboBox>

using records::w_dict;

namespace {

class DictWindow : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        addDict("pname", 7, "丙");
        addDict("pname", 1, "甲");
        addDict("pname", 2, "乙");
        addDict("deliverycmp", 1, "顺丰");
        commit();
        window = std::make_unique<w_dict>();
    }
    void showWindow() {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QStringList names() const {
        QStringList out;
        for (long r = 1; r <= window->dw_list->RowCount(); ++r)
            out << window->dw_list->GetItemString(r, "dname");
        return out;
    }
    std::unique_ptr<w_dict> window;
};

TEST_F(DictWindow, OpensOnProductsOrderedByCode) {
    EXPECT_EQ(window->windowTitle(), "通用字典");
    EXPECT_EQ(window->ddlb_1->currentText(), "商品名称");
    EXPECT_EQ(window->ddlb_1->count(), 9);
    EXPECT_EQ(window->isclass, "pname");
    EXPECT_EQ(names(), QStringList({"甲", "乙", "丙"}));
    EXPECT_EQ(window->dw_list->store().definition().column("dcode")->tabOrder, 0);
}

TEST_F(DictWindow, OpensWithTheKeysInTheFirstRowsName) {
    showWindow();
    pressKeys(window.get(), "x");
    EXPECT_EQ(window->dw_list->GetRow(), 1);
    EXPECT_EQ(window->dw_list->GetColumnName(), "dname");
    EXPECT_TRUE(window->dw_list->GetText().endsWith("x")) << window->dw_list->GetText().toStdString();
    EXPECT_EQ(window->dw_list->AcceptText(), 1);
    EXPECT_TRUE(window->dw_list->GetItemString(1, "dname").endsWith("x"));
}

TEST_F(DictWindow, DownAndUpMoveTheCurrentRow) {
    showWindow();
    const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up};
    const long rows[] = {2, 3, 3, 2};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(window->windowHandle(), keys[i]);
        EXPECT_EQ(window->dw_list->GetRow(), rows[i]) << i;
        EXPECT_EQ(window->dw_list->GetColumnName(), "dname") << i;
    }
}

TEST_F(DictWindow, ClassChangeListsThatClassAndDropsUnsavedRows) {
    window->cb_add_clicked();
    showWindow();
    ASSERT_TRUE(pickWithMouse(window->ddlb_1, "物流公司"));
    EXPECT_EQ(window->isclass, "deliverycmp");
    EXPECT_EQ(names(), QStringList({"顺丰"}));
    ASSERT_TRUE(pickWithKeys(window->ddlb_1, "商品名称"));
    EXPECT_EQ(window->isclass, "pname");
    EXPECT_EQ(window->dw_list->RowCount(), 3);
}

TEST_F(DictWindow, AddedRowsTakeTheirPlaceAsCodeAndSaveIntoTheClass) {
    window->cb_add_clicked();
    window->cb_add_clicked();
    ASSERT_EQ(window->dw_list->RowCount(), 5);
    EXPECT_EQ(window->dw_list->GetItemNumber(4, "dcode"), 4);
    EXPECT_EQ(window->dw_list->GetItemNumber(5, "dcode"), 5);
    window->dw_list->SetItem(4, "dname", QStringLiteral("丁"));
    window->dw_list->SetItem(5, "dname", QStringLiteral("戊"));
    window->dw_list->SetItem(5, "referred", QStringLiteral("戊简"));
    window->cb_save_clicked();
    EXPECT_EQ(messages.texts(), QStringList({"保存成功!"}));
    EXPECT_EQ(
        scalar("SELECT count(*) FROM DictDetail WHERE Class = 'pname' AND DName IN ('丁', '戊')").toLong(),
        2);
    EXPECT_EQ(scalar("SELECT DCode FROM DictDetail WHERE DName = '戊'").toLong(), 5);
    // The grid learnt the generated IDs, so a saved row can be deleted at once.
    EXPECT_EQ(window->dw_list->GetItemString(5, "id"),
              scalar("SELECT ID FROM DictDetail WHERE DName = '戊'").toText());
    EXPECT_EQ(window->dw_list->ModifiedCount(), 0);
    // A save with nothing changed succeeds too.
    window->cb_save_clicked();
    EXPECT_EQ(messages.last().text, "保存成功!");
}

TEST_F(DictWindow, SaveRefusesARowWithoutAName) {
    window->cb_add_clicked();
    window->dw_list->SetItem(1, "dname", QStringLiteral("改名"));
    const auto before = count("DictDetail");
    window->cb_save_clicked();
    EXPECT_EQ(messages.texts(), QStringList({"内容不能为空 !"}));
    EXPECT_EQ(count("DictDetail"), before);
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE DName = '改名'").toLong(), 0);
    EXPECT_EQ(window->dw_list->GetRow(), 4);
    EXPECT_EQ(window->dw_list->GetColumnName(), "dname");
    window->dw_list->SetItem(4, "dname", QStringLiteral("  "));
    window->cb_save_clicked();
    EXPECT_EQ(messages.last().text, "内容不能为空 !");
}

TEST_F(DictWindow, RefusedSaveRollsBackAndKeepsTheTypedRows) {
    window->cb_add_clicked();
    window->dw_list->SetItem(4, "dname", QStringLiteral("丁"));
    window->dw_list->SetItem(1, "referred", QStringLiteral("12345678901")); // 11 characters
    window->cb_save_clicked();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith("保存失败!"));
    EXPECT_GT(messages.last().text.size(), QStringLiteral("保存失败!").size());
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE DName = '丁'").toLong(), 0);
    EXPECT_EQ(window->dw_list->RowCount(), 4);
    EXPECT_EQ(window->dw_list->GetItemString(1, "referred"), "12345678901");
    EXPECT_EQ(window->dw_list->ModifiedCount(), 2);
}

TEST_F(DictWindow, DeleteAsksAndRemovesOnlyOnOk) {
    ASSERT_EQ(window->dw_list->SetRow(2), 1);
    messages.answer(2);
    window->cb_del_clicked();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, "确定要删除 <乙> ?");
    EXPECT_EQ(messages.last().buttons, ui::Buttons::OKCancel);
    EXPECT_EQ(messages.last().defaultButton, 2);
    EXPECT_EQ(count("DictDetail"), 5);

    messages.answer(1);
    window->cb_del_clicked();
    EXPECT_EQ(count("DictDetail"), 4);
    EXPECT_EQ(names(), QStringList({"甲", "丙"}));
}

TEST_F(DictWindow, DeleteOfARowWithoutANameDoesNothing) {
    window->cb_add_clicked();
    window->dw_list->SetRow(4);
    window->cb_del_clicked();
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(window->dw_list->RowCount(), 4);
}

TEST_F(DictWindow, FailedDeleteIsRolledBackAndReported) {
    failOn("DictDetail", "DELETE");
    window->dw_list->SetRow(1);
    window->dw_list->SetItem(3, "dzjm", QStringLiteral("bing"));
    messages.answer(1);
    window->cb_del_clicked();
    ASSERT_EQ(messages.count(), 2);
    EXPECT_TRUE(messages.last().text.startsWith("删除失败!"));
    EXPECT_TRUE(messages.last().text.contains("refused by test"));
    EXPECT_EQ(count("DictDetail"), 5);
    // The grid keeps the unsaved change.
    EXPECT_EQ(window->dw_list->GetItemString(3, "dzjm"), "bing");
}

} // namespace
