#include "records/w_dict.h"

#include "platform/dw/views/datawindow.h"
#include "records/w_purchase.h"
#include "tests/records/records_fixture.h"
#include "tests/support/database_file.h"
#include "tests/support/grid_cell.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>
#include <string>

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
    /// Shows the window and waits until it is active, for the keys and clicks.
    void show() {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    /// Clicks the cell and types `text` over what it holds; Tab leaves the cell.
    void typeInCell(long row, const char* column, const QString& text) {
        clickGridCell(*window->dw_list, row, QString::fromLatin1(column));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << column;
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
        }
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    /// Clicks the cell and types `text` over what it holds, leaving the editor
    /// open with the text not yet taken.
    void startTyping(long row, const char* column, const QString& text) {
        clickGridCell(*window->dw_list, row, QString::fromLatin1(column));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << column;
        editor->selectAll();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
        }
        ASSERT_EQ(editor->text(), text);
    }
    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QStringList names() const {
        QStringList out;
        for (long r = 1; r <= window->dw_list->RowCount(); ++r)
            out << window->dw_list->GetItemString(r, "dname");
        return out;
    }
    /// The row showing `name`, 0 when none does.
    long rowOf(const QString& name) const {
        for (long r = 1; r <= window->dw_list->RowCount(); ++r) {
            if (window->dw_list->GetItemString(r, "dname") == name)
                return r;
        }
        return 0;
    }
    /// Picks the class, clicks the entry's row and 删除, answering OK to
    /// whatever is asked.
    void deleteEntry(const char* caption, const QString& name) {
        ASSERT_TRUE(pickWithMouse(window->ddlb_1, QString::fromUtf8(caption)));
        const long row = rowOf(name);
        ASSERT_GT(row, 0) << name.toStdString();
        clickGridCell(*window->dw_list, row, QStringLiteral("dname"));
        ASSERT_EQ(window->dw_list->GetRow(), row);
        messages.answer(1);
        click(window->cb_del);
    }
    /// Every row of the code table and of the records that name its entries,
    /// one line each.
    std::string tables() {
        QStringList rows;
        for (const char* table : {"DictDetail", "Sale", "Purchase", "Client"}) {
            SqlResult r;
            EXPECT_EQ(
                sqlca.Select(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(table)), {}, r),
                0);
            for (const auto& row : r.rows) {
                QStringList values{QString::fromLatin1(table)};
                for (const Value& v : row)
                    values << (v.isNull() ? QStringLiteral("<null>") : v.toText());
                rows << values.join(u'|');
            }
        }
        return rows.join(u'\n').toStdString();
    }
    std::unique_ptr<w_dict> window;
};

TEST_F(DictWindow, OpensOnProductsOrderedByCode) {
    EXPECT_EQ(window->windowTitle(), "通用字典");
    EXPECT_EQ(window->ddlb_1->currentText(), "商品名称");
    EXPECT_EQ(window->ddlb_1->count(), 9);
    EXPECT_EQ(window->isclass, "pname");
    EXPECT_EQ(names(), QStringList({"甲", "乙", "丙"}));
}

TEST_F(DictWindow, CodeColumnTakesNoTyping) {
    show();
    clickGridCell(*window->dw_list, 1, QStringLiteral("dcode"));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, QStringLiteral("9"));
    QTest::keyClick(focus, Qt::Key_Tab);
    EXPECT_EQ(window->dw_list->AcceptText(), 1);
    EXPECT_EQ(window->dw_list->GetItemNumber(1, "dcode"), 1);
    EXPECT_EQ(window->dw_list->ModifiedCount(), 0);
}

TEST_F(DictWindow, ResponseWindowOnWhichEscapeAndEnterClickNothing) {
    show();
    click(window->cb_add);
    typeInCell(4, "dname", QStringLiteral("丁"));
    typeInCell(1, "referred", QStringLiteral("甲简"));
    // Wherever the focus is, neither key closes the window nor clicks a button,
    // and the unsaved rows stay.
    for (QWidget* focus : std::initializer_list<QWidget*>{window->dw_list->gridTable(), window->ddlb_1,
                                                          window->cb_add, window->cb_save}) {
        focus->setFocus();
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(focus, key);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(names(), QStringList({"甲", "乙", "丙", "丁"}));
    EXPECT_EQ(window->dw_list->GetItemString(1, "referred"), "甲简");
    EXPECT_EQ(window->dw_list->ModifiedCount(), 2);
}

TEST_F(DictWindow, OpensWithTheKeysInTheFirstRowsName) {
    show();
    pressKeys(window.get(), "x");
    EXPECT_EQ(window->dw_list->GetRow(), 1);
    EXPECT_EQ(window->dw_list->GetColumnName(), "dname");
    EXPECT_TRUE(window->dw_list->GetText().endsWith("x")) << window->dw_list->GetText().toStdString();
    EXPECT_EQ(window->dw_list->AcceptText(), 1);
    EXPECT_TRUE(window->dw_list->GetItemString(1, "dname").endsWith("x"));
}

TEST_F(DictWindow, DownAndUpMoveTheCurrentRow) {
    show();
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
    show();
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

TEST_F(DictWindow, BlankAddedRowsAreDroppedAtSaveAndTheOtherRowsSaved) {
    show();
    click(window->cb_add); // left blank
    click(window->cb_add);
    click(window->cb_add); // left with blanks only
    typeInCell(5, "dname", QStringLiteral("戊"));
    typeInCell(6, "dname", QStringLiteral("  "));
    typeInCell(1, "dname", QStringLiteral("甲甲"));
    click(window->cb_save);
    EXPECT_EQ(messages.texts(), QStringList({"保存成功!"}));
    EXPECT_EQ(names(), QStringList({"甲甲", "乙", "丙", "戊"}));
    EXPECT_EQ(dictCount("pname"), 4);
    EXPECT_EQ(scalar("SELECT DCode FROM DictDetail WHERE DName = '戊'").toLong(), 5);
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE DName = '甲甲'").toLong(), 1);
    EXPECT_EQ(window->dw_list->ModifiedCount(), 0);
}

// Names typed into new rows and left with a click on a button, without Enter
// or Tab: each button first takes the text being typed, so every name is kept.
TEST_F(DictWindow, ButtonsTakeTheNameBeingTypedFirst) {
    show();
    const QStringList typed{"丁", "戊", "己", "庚", "辛", "壬"};
    for (const QString& name : typed) {
        click(window->cb_add);
        startTyping(window->dw_list->RowCount(), "dname", name);
    }
    // The last name is still being typed when 保存 is clicked.
    click(window->cb_save);
    EXPECT_EQ(messages.texts(), QStringList({"保存成功!"}));
    EXPECT_EQ(names(), QStringList({"甲", "乙", "丙"}) + typed);
    EXPECT_EQ(dictCount("pname"), 9);
    EXPECT_EQ(window->dw_list->ModifiedCount(), 0);
}

TEST_F(DictWindow, DeleteTakesTheNameBeingTypedFirst) {
    show();
    // 删除 on a new row whose name is being typed asks about that name.
    click(window->cb_add);
    startTyping(4, "dname", QStringLiteral("丁"));
    messages.answer(2);
    click(window->cb_del);
    EXPECT_EQ(messages.texts(), QStringList({"确定要删除 <丁> ?"}));
    EXPECT_EQ(names(), QStringList({"甲", "乙", "丙", "丁"}));
}

TEST_F(DictWindow, ClosingTakesTheTextBeingTypedAndWritesNothing) {
    show();
    startTyping(2, "referred", QStringLiteral("乙简"));
    click(window->cb_exit);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->dw_list->GetItemString(2, "referred"), "乙简");
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE Referred = '乙简'").toLong(), 0);
}

TEST_F(DictWindow, SaveRefusesARowWithoutANameThatHoldsSomethingElse) {
    struct Case {
        const char* what;
        long row;
        const char* column;
        const char* typed;
    } cases[] = {
        {"an added row with only a short name", 4, "referred", "丁简"},
        {"a stored row whose name was cleared", 2, "dname", ""},
    };
    for (const Case& c : cases) {
        window = std::make_unique<w_dict>();
        messages.clear();
        show();
        click(window->cb_add);
        typeInCell(c.row, c.column, QString::fromUtf8(c.typed));
        typeInCell(1, "dzjm", QStringLiteral("jia"));
        click(window->cb_save);
        EXPECT_EQ(messages.texts(), QStringList({"内容不能为空 !"})) << c.what;
        EXPECT_EQ(window->dw_list->GetRow(), c.row) << c.what;
        EXPECT_EQ(window->dw_list->GetColumnName(), "dname") << c.what;
        EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE DZJM = 'jia'").toLong(), 0) << c.what;
        EXPECT_EQ(dictCount("pname"), 3) << c.what;
    }
}

TEST_F(DictWindow, RefusedSaveRollsBackAndKeepsTheTypedRows) {
    window->cb_add_clicked();
    window->dw_list->SetItem(4, "dname", QStringLiteral("丁"));
    window->dw_list->SetItem(1, "referred", QStringLiteral("12345678901")); // 11 characters
    window->cb_save_clicked();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text,
              "保存失败!简称不能超过 10 个字符\nCHECK constraint failed: length(Referred) <= 10");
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

TEST_F(DictWindow, DeleteOfAStoredRowWithoutANameDoesNothing) {
    addDict("pname", 9, "");
    commit();
    window = std::make_unique<w_dict>();
    show();
    clickGridCell(*window->dw_list, 4, QStringLiteral("dname"));
    ASSERT_EQ(window->dw_list->GetRow(), 4);
    click(window->cb_del);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(window->dw_list->RowCount(), 4);
    EXPECT_EQ(dictCount("pname"), 4);
}

TEST_F(DictWindow, AnAddedRowLeavesTheGridAloneWhenDeleted) {
    show();
    typeInCell(1, "dname", QStringLiteral("甲甲")); // an unsaved change that must stay
    click(window->cb_add);
    clickGridCell(*window->dw_list, 4, QStringLiteral("dname"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // A blank row goes without a question.
    click(window->cb_del);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(names(), QStringList({"甲甲", "乙", "丙"}));

    // A named one is asked about first; Cancel keeps it.
    click(window->cb_add);
    typeInCell(4, "dname", QStringLiteral("丁"));
    clickGridCell(*window->dw_list, 4, QStringLiteral("referred"));
    messages.answers({2, 1});
    click(window->cb_del);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, "确定要删除 <丁> ?");
    EXPECT_EQ(names(), QStringList({"甲甲", "乙", "丙", "丁"}));
    click(window->cb_del);
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(names(), QStringList({"甲甲", "乙", "丙"}));
    // Nothing was deleted in the database, and the other change is still unsaved.
    EXPECT_EQ(dictCount("pname"), 3);
    EXPECT_EQ(window->dw_list->ModifiedCount(), 1);
    click(window->cb_save);
    EXPECT_EQ(messages.last().text, "保存成功!");
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE DName = '甲甲'").toLong(), 1);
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

// A count that fails says nothing about the records holding the entry: the
// delete stops there, keeps the entry and reports the database's text.
TEST_F(DictWindow, FailedCountOfTheRecordsHoldingAnEntryKeepsIt) {
    const std::int64_t farm = addDict("supplier", 1, QStringLiteral("果园"));
    exec("INSERT INTO Purchase (ID, PName, Qty, Supplier) VALUES (1, 1, 1, ?)", {QString::number(farm)});
    // The purchases, the only records a supplier is counted in, cannot be read.
    exec("ALTER TABLE Purchase RENAME TO PurchaseAside");
    commit();
    show();
    deleteEntry("供应商", QStringLiteral("果园"));
    EXPECT_EQ(messages.texts(),
              QStringList{"删除失败!数据文件缺少本系统需要的数据表或字段（no such table: Purchase）"});
    EXPECT_EQ(names(), QStringList{"果园"});
    EXPECT_EQ(recordValue("DictDetail", "DName", farm).toText(), "果园");
}

// A supplier that only a product's remembered last purchase still holds goes,
// and takes the remembered supplier with it: the next purchase of the product
// starts without one and saves, where the bare number would have been refused.
TEST_F(DictWindow, DeletedSupplierLeavesNoRememberedSupplierBehind) {
    const auto product = [this](const char* name) {
        return scalar("SELECT ID FROM DictDetail WHERE DName = ?", {QString::fromUtf8(name)}).toLong();
    };
    const auto recent = [this](std::int64_t pid) {
        return scalar(
                   "SELECT coalesce(col1, '-') || '/' || coalesce(col2, '-') || '/' || coalesce(col3, '-') "
                   "|| '/' || coalesce(col4, '-') FROM RecentItem WHERE pID = ?",
                   {pid})
            .toText()
            .toStdString();
    };
    const std::int64_t jia = product("甲"), yi = product("乙");
    const QString farm = QString::number(addDict("supplier", 1, QStringLiteral("果园")));
    const QString market = QString::number(addDict("supplier", 2, QStringLiteral("市场")));
    exec("INSERT INTO RecentItem (pID, col1, col2, col3, col4) VALUES (?, ?, '2.5', '5', '9'), (?, ?, '3', "
         "NULL, NULL)",
         {jia, farm, yi, market});
    commit();
    show();
    deleteEntry("供应商", QStringLiteral("果园"));
    EXPECT_EQ(messages.texts(), QStringList{"确定要删除 <果园> ?"});
    EXPECT_EQ(names(), QStringList{"市场"});
    // Only the deleted supplier goes; the product's price and sale side stay.
    EXPECT_EQ(recent(jia), "-/2.5/5/9");
    EXPECT_EQ(recent(yi), (market + "/3/-/-").toStdString());
    // Both are in the file, committed with the delete: a connection of its own
    // reads them, and no rollback of the run's connection brings them back.
    const QString presets =
        QStringLiteral("SELECT pID || ':' || coalesce(col1, '-') FROM RecentItem ORDER BY pID");
    const QStringList committed{QStringLiteral("%1:-").arg(jia), QStringLiteral("%1:%2").arg(yi).arg(market)};
    EXPECT_EQ(firstColumnIn(db.path(), presets), committed);
    EXPECT_EQ(
        firstColumnIn(db.path(), QStringLiteral("SELECT DName FROM DictDetail WHERE Class = 'supplier'")),
        QStringList{"市场"});
    ASSERT_EQ(sqlca.Rollback(), 0);
    EXPECT_EQ(recent(jia), "-/2.5/5/9");
    click(window->cb_exit);
    ASSERT_FALSE(window->isVisible());

    messages.clear();
    records::w_purchase purchase(QStringLiteral("new"), &mainWindow);
    purchase.show();
    QApplication::setActiveWindow(&purchase);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&purchase));
    const auto field = [&](const char* column) {
        return purchase.dw_1->editorWidget(QString::fromLatin1(column));
    };
    ASSERT_TRUE(pickWithMouse(field("pname"), QStringLiteral("甲")));
    EXPECT_EQ(lineOf(field("supplier"))->text().toStdString(), "");
    EXPECT_EQ(lineOf(field("price"))->text().toStdString(), "2.50");
    click(purchase.cb_save);
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    ASSERT_EQ(count("Purchase"), 1);
    EXPECT_EQ(recordValue("Purchase", "PName", 1).toLong(), jia);
    EXPECT_EQ(recordValue("Purchase", "Supplier", 1).toText(), "");
}

// A delete whose clearing of the remembered supplier fails deletes nothing:
// the supplier and the product's preset stay together, and the database's
// text is reported.
TEST_F(DictWindow, ADeleteWhoseClearingOfThePresetFailsKeepsTheEntry) {
    const std::int64_t jia = scalar("SELECT ID FROM DictDetail WHERE DName = '甲'").toLong();
    const QString farm = QString::number(addDict("supplier", 1, QStringLiteral("果园")));
    exec("INSERT INTO RecentItem (pID, col1, col2) VALUES (?, ?, '2.5')", {jia, farm});
    commit();
    failOn("RecentItem", "UPDATE");
    show();
    deleteEntry("供应商", QStringLiteral("果园"));
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.last().text, "删除失败!refused by test");
    EXPECT_EQ(names(), QStringList{"果园"});
    EXPECT_EQ(
        firstColumnIn(db.path(), QStringLiteral("SELECT DName FROM DictDetail WHERE Class = 'supplier'")),
        QStringList{"果园"});
    EXPECT_EQ(firstColumnIn(db.path(), QStringLiteral("SELECT col1 FROM RecentItem")), QStringList{farm});
}

// An entry that records still hold keeps its row: deleting it would turn
// their names into bare numbers. The refusal says how many records hold it,
// and nothing changes; an entry no record holds goes.
TEST_F(DictWindow, DeleteRefusesAnEntryThatRecordsStillHold) {
    const std::int64_t product = scalar("SELECT ID FROM DictDetail WHERE DName = '甲'").toLong();
    const std::int64_t member = addDict("username", 1, QStringLiteral("买家甲"));
    exec("INSERT INTO Client (ID, Username, Alipay) VALUES (1, ?, '')", {QString::number(member)});
    exec("INSERT INTO Sale (ID, PName, ClientID, Qty) VALUES (1, ?, 1, 1), (2, ?, 1, 2)", {product, product});
    exec("INSERT INTO Purchase (ID, PName, Qty) VALUES (1, ?, 10)", {product});
    commit();
    const std::string before = tables();
    show();

    deleteEntry("商品名称", QStringLiteral("甲"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, "提示信息");
    EXPECT_EQ(messages.last().text, "商品名称 <甲> 还有 2 条卖出记录、1 条进货记录使用，不能删除 !");
    EXPECT_EQ(messages.last().icon, ui::Icon::Exclamation);
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(names(), QStringList({"甲", "乙", "丙"}));

    deleteEntry("买家会员名", QStringLiteral("买家甲"));
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.last().text, "买家会员名 <买家甲> 还有 1 个买家客户使用，不能删除 !");
    EXPECT_EQ(tables(), before);

    // No record holds 乙: it is asked about and goes.
    deleteEntry("商品名称", QStringLiteral("乙"));
    ASSERT_EQ(messages.count(), 3);
    EXPECT_EQ(messages.last().text, "确定要删除 <乙> ?");
    EXPECT_EQ(names(), QStringList({"甲", "丙"}));
    EXPECT_EQ(dictCount("pname"), 2);
    EXPECT_EQ(count("Sale"), 2);
    EXPECT_EQ(count("Purchase"), 1);
}

// Every column of a sale, a purchase or a client that holds an entry keeps
// that entry from being deleted.
TEST_F(DictWindow, EveryRecordColumnThatHoldsAnEntryKeepsIt) {
    const struct {
        const char* caption;
        const char* cls;
        const char* name;
        const char* table;
        const char* column;
        const char* held;
    } cases[] = {
        {"商品名称", "pname", "苹果", "Sale", "PName", "1 条卖出记录"},
        {"商品名称", "pname", "梨", "Purchase", "PName", "1 条进货记录"},
        {"供应商", "supplier", "批发市场", "Purchase", "Supplier", "1 条进货记录"},
        {"订单状态", "status", "已发货", "Sale", "Status", "1 条卖出记录"},
        {"运送方式", "shippingmethod", "快递", "Sale", "ShippingMethod", "1 条卖出记录"},
        {"物流公司", "deliverycmp", "顺丰", "Sale", "DeliveryCmp", "1 条卖出记录"},
        {"备注", "remark", "加急", "Sale", "Remark", "1 条卖出记录"},
        {"备注", "remark", "退货", "Purchase", "Remark", "1 条进货记录"},
        {"买家会员名", "username", "买家乙", "Client", "Username", "1 个买家客户"},
        {"收货人", "consignee", "张三", "Client", "Consignee", "1 个买家客户"},
    };
    exec("INSERT INTO Sale (ID, Qty) VALUES (1, 1)");
    exec("INSERT INTO Purchase (ID, Qty) VALUES (1, 1)");
    exec("INSERT INTO Client (ID, Alipay) VALUES (1, '')");
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        std::int64_t id = scalar("SELECT ID FROM DictDetail WHERE Class = ? AND DName = ?",
                                 {QString::fromLatin1(c.cls), name})
                              .toLong();
        if (id == 0)
            id = addDict(QString::fromLatin1(c.cls), 5, name);
        // A product is held as a number, every other entry as its number's text.
        const Value held =
            QLatin1String(c.column) == QLatin1String("PName") ? Value(id) : Value(QString::number(id));
        exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = 1")
                 .arg(QLatin1String(c.table), QLatin1String(c.column)),
             {held});
    }
    commit();
    window = std::make_unique<w_dict>();
    const std::string before = tables();
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        deleteEntry(c.caption, QString::fromUtf8(c.name));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().text, QStringLiteral("%1 <%2> 还有 %3使用，不能删除 !")
                                            .arg(QString::fromUtf8(c.caption), QString::fromUtf8(c.name),
                                                 QString::fromUtf8(c.held)));
        EXPECT_EQ(tables(), before);
    }
    // The class no record column holds keeps no entry back.
    const std::int64_t shop = addDict(QStringLiteral("client"), 1, QStringLiteral("老客户"));
    commit();
    messages.clear();
    deleteEntry("客户", QStringLiteral("老客户"));
    EXPECT_EQ(messages.texts(), QStringList{"确定要删除 <老客户> ?"});
    EXPECT_TRUE(recordValue("DictDetail", "ID", shop).isNull());
}

} // namespace
