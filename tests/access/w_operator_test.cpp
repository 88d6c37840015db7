/*
 * Tests the operator window w_operator against a fresh database by clicking grid cells and
 * buttons, then checking the widgets, the window's state members (ilrow, ilid, ibnew, ibsave) and
 * the Operators and Purview tables. The fixture adds operator bob with a grant of function 7 on
 * top of AdminFixture's administrator, ID 1. The expectations rely on the function grid dw_2
 * listing three rows with function IDs 6, 7 and 8 in that order. Message boxes go to the boxes
 * recorder, which also answers confirmations. Parameterized cases make one statement of a save
 * fail at a time and check that the whole save rolls back.
 */
#include "access/w_operator.h"

#include "app/globals.h"
#include "tests/access/window_support.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"
#include "tests/support/window_layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

using namespace access_test;

namespace {

class OperatorWindow : public AdminFixture {
protected:
    // bob is added after the administrator, so his ID is higher than hers, and each new operator a
    // test saves must get an ID above bob's. With only function 7 granted, showing bob gives ticks
    // {0, 1, 0}.
    void SetUp() override {
        AdminFixture::SetUp();
        bob = addOperator(QStringLiteral("bob"));
        exec(QStringLiteral("INSERT INTO Purview (OperID, FuncId, Flag) VALUES (?, 7, 1)"), {bob});
    }
    void TearDown() override {
        // The window is destroyed before the base teardown runs, while the fixture's database is
        // still in place.
        window.reset();
        AdminFixture::TearDown();
    }

    // Each call replaces any earlier window, and the returned reference stays valid until the next
    // open or TearDown.
    w_operator& open() {
        window = std::make_unique<w_operator>();
        window->show();
        return *window;
    }
    // Reads f_sel of every dw_2 row from row 1 up, so element 0 is function 6, element 1 is
    // function 7 and element 2 is function 8.
    std::vector<long> ticks() const {
        std::vector<long> t;
        for (long i = 1; i <= window->dw_2->RowCount(); ++i)
            t.push_back(window->dw_2->GetItemValue(i, "f_sel").toLong());
        return t;
    }
    // Returns the granted function IDs sorted, so a comparison against a literal list does not
    // depend on insert order; the read is committed at once so the check leaves no transaction
    // open on sqlca.
    std::vector<std::int64_t> purviewOf(std::int64_t id) {
        SqlResult r;
        EXPECT_EQ(sqlca.Select(QStringLiteral("SELECT FuncId FROM Purview WHERE OperID = ? ORDER BY FuncId"),
                               {id}, r),
                  0);
        sqlca.Commit();
        std::vector<std::int64_t> f;
        for (const auto& row : r.rows)
            f.push_back(row[0].toLong());
        return f;
    }
    // COLLATE BINARY makes the match exact in letter case, overriding any case-blind collation on
    // the column; a name with no row leaves id at 0, which the tests use as "not stored".
    std::int64_t idOf(const QString& name) {
        std::int64_t id = 0;
        sqlca.SelectInto(QStringLiteral("SELECT ID FROM Operators WHERE OpName = ? COLLATE BINARY"), {name},
                         id);
        sqlca.Commit();
        return id;
    }

    std::unique_ptr<w_operator> window;
    std::int64_t bob = 0;
};

// The administrator's row is current and selected on opening, and its name, select-all box and
// delete button are locked while the auto-login box stays usable.
TEST_F(OperatorWindow, AdministratorIsLockedWithEveryFunctionTicked) {
    // Even without Purview rows the administrator shows every function granted.
    exec(QStringLiteral("DELETE FROM Purview WHERE OperID = 1"));
    w_operator& w = open();
    EXPECT_EQ(w.dw_1->GetRow(), 1);
    EXPECT_TRUE(w.dw_1->IsSelected(1));
    EXPECT_EQ(w.sle_opname->text(), QStringLiteral("Admin"));
    EXPECT_FALSE(w.sle_opname->isEnabled());
    EXPECT_FALSE(w.cbx_1->isEnabled());
    EXPECT_TRUE(w.cbx_1->isChecked());
    EXPECT_FALSE(w.cb_del->isEnabled());
    EXPECT_TRUE(w.cbx_2->isEnabled());
    // All three are ticked even though the DELETE above removed every Purview row of operator 1.
    EXPECT_EQ(ticks(), (std::vector<long>{1, 1, 1}));
    EXPECT_EQ(w.ilid, 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("操作员"));
    EXPECT_TRUE(w.isModal());
}

// The layout helpers check that the only title-bar button is close and that every control lies
// inside the window.
TEST_F(OperatorWindow, ResponseWindowWithACloseBoxHoldsItsWholeLayout) {
    w_operator& w = open();
    expectCloseBoxOnly(w);
    expectControlsInside(w);
}

TEST_F(OperatorWindow, ClickingAnOperatorLoadsItsPermissions) {
    // AutoLogin is set first so that a checked cbx_2 shows it was read from bob's row.
    exec(QStringLiteral("UPDATE Operators SET AutoLogin = 1 WHERE ID = ?"), {bob});
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    EXPECT_EQ(w.ilrow, 2);
    EXPECT_EQ(w.ilid, bob);
    EXPECT_EQ(w.sle_opname->text(), QStringLiteral("bob"));
    EXPECT_TRUE(w.sle_opname->isEnabled());
    EXPECT_TRUE(w.cb_del->isEnabled());
    EXPECT_TRUE(w.cbx_1->isEnabled());
    // Only one of three functions is ticked, so select-all stays unchecked.
    EXPECT_FALSE(w.cbx_1->isChecked());
    EXPECT_TRUE(w.cbx_2->isChecked());
    EXPECT_EQ(ticks(), (std::vector<long>{0, 1, 0}));
    EXPECT_TRUE(w.dw_1->IsSelected(2));
    EXPECT_FALSE(w.dw_1->IsSelected(1));
}

// Ticking rows 1 and 3 beside bob's 7 completes the set, which checks select-all; unticking row 2
// then clears it again.
TEST_F(OperatorWindow, TickClicksToggleAndDriveSelectAll) {
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    clickGridCell(*w.dw_2, 1, QStringLiteral("f_sel"));
    clickGridCell(*w.dw_2, 3, QStringLiteral("f_sel"));
    EXPECT_EQ(ticks(), (std::vector<long>{1, 1, 1}));
    EXPECT_TRUE(w.cbx_1->isChecked());
    clickGridCell(*w.dw_2, 2, QStringLiteral("f_sel"));
    EXPECT_EQ(ticks(), (std::vector<long>{1, 0, 1}));
    EXPECT_FALSE(w.cbx_1->isChecked());
    // Other cells change nothing.
    clickGridCell(*w.dw_2, 2, QStringLiteral("funcname"));
    clickGridCell(*w.dw_2, 2, QStringLiteral("funcid"));
    EXPECT_EQ(ticks(), (std::vector<long>{1, 0, 1}));
}

TEST_F(OperatorWindow, SelectAllTicksAndClearsEveryFunction) {
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    // Each click on select-all writes its new state to every row: 1 on the first click, 0 on the
    // second.
    w.cbx_1->click();
    EXPECT_EQ(ticks(), (std::vector<long>{1, 1, 1}));
    w.cbx_1->click();
    EXPECT_EQ(ticks(), (std::vector<long>{0, 0, 0}));
}

TEST_F(OperatorWindow, OperatorOneKeepsItsTicksAgainstClicks) {
    w_operator& w = open();
    // The administrator is shown on opening, so this click on a tick leaves all three ticked.
    clickGridCell(*w.dw_2, 2, QStringLiteral("f_sel"));
    EXPECT_EQ(ticks(), (std::vector<long>{1, 1, 1}));
}

TEST_F(OperatorWindow, AddThenSaveInsertsTheOperatorWithItsTicks) {
    w_operator& w = open();
    // Adding appends row 3 and points ilrow at it, but row 1 stays current, and the entry starts
    // with no ticks.
    w.cb_add->click();
    EXPECT_TRUE(w.ibnew);
    EXPECT_EQ(w.ilrow, 3);
    EXPECT_EQ(w.dw_1->RowCount(), 3);
    EXPECT_EQ(w.dw_1->GetRow(), 1); // the new row is not made current
    EXPECT_TRUE(w.sle_opname->isEnabled());
    EXPECT_TRUE(w.cbx_1->isEnabled());
    EXPECT_TRUE(w.cb_del->isEnabled());
    EXPECT_EQ(ticks(), (std::vector<long>{0, 0, 0}));

    // Blanks around the name go: the login finds an operator by the trimmed name.
    QTest::keyClicks(w.sle_opname, QStringLiteral(" o'neil "));
    w.cbx_2->setChecked(true);
    clickGridCell(*w.dw_2, 1, QStringLiteral("f_sel"));
    clickGridCell(*w.dw_2, 3, QStringLiteral("f_sel"));
    w.cb_save->click();

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    // The untrimmed name matches no row, which shows the blanks were removed rather than stored.
    EXPECT_EQ(idOf(QStringLiteral(" o'neil ")), 0);
    const std::int64_t id = idOf(QStringLiteral("o'neil"));
    ASSERT_GT(id, bob);
    // countOf returns the selected AutoLogin value itself here, so 1 means the ticked cbx_2 was
    // saved.
    EXPECT_EQ(countOf(QStringLiteral("SELECT AutoLogin FROM Operators WHERE ID = ?"), {id}), 1);
    // Rows 1 and 3 were ticked, which map to functions 6 and 8.
    EXPECT_EQ(purviewOf(id), (std::vector<std::int64_t>{6, 8}));
    EXPECT_FALSE(w.ibnew);
    EXPECT_FALSE(w.ibsave);
    EXPECT_EQ(w.ilid, id);
    // The list is read again and the saved row is current and shown.
    EXPECT_EQ(w.dw_1->RowCount(), 3);
    EXPECT_EQ(w.dw_1->GetRow(), 3);
    EXPECT_TRUE(w.dw_1->IsSelected(3));
    EXPECT_EQ(w.dw_1->GetItemString(3, "opname"), QStringLiteral("o'neil"));
    EXPECT_EQ(w.sle_opname->text(), QStringLiteral("o'neil"));
    EXPECT_EQ(ticks(), (std::vector<long>{1, 0, 1}));
}

// The name is still being typed when 保存 is clicked with the mouse.
TEST_F(OperatorWindow, SaveTakesTheNameBeingTyped) {
    w_operator& w = open();
    // The window is made active so the mouse clicks and keys below go through real focus changes,
    // with the name box still focused when save is clicked.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.cb_add, Qt::LeftButton);
    QTest::mouseClick(w.sle_opname, Qt::LeftButton);
    QTest::keyClicks(w.sle_opname, QStringLiteral("carol"));
    QTest::mouseClick(w.cb_save, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_GT(idOf(QStringLiteral("carol")), bob);
}

// bob is renamed rather than copied: his ID keeps the trimmed new name and the operator count
// stays at 2.
TEST_F(OperatorWindow, SaveUpdatesTheShownOperatorAndReplacesItsPermissions) {
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    w.sle_opname->selectAll();
    QTest::keyClicks(w.sle_opname, QStringLiteral("  robert "));
    clickGridCell(*w.dw_2, 2, QStringLiteral("f_sel")); // untick 7
    clickGridCell(*w.dw_2, 1, QStringLiteral("f_sel")); // tick 6
    w.cb_save->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(idOf(QStringLiteral("robert")), bob);
    // The save replaces bob's grants, so 7 is gone and only 6 is left.
    EXPECT_EQ(purviewOf(bob), (std::vector<std::int64_t>{6}));
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM Operators")), 2);
}

// Unticking bob's only function and saving leaves him no Purview rows at all.
TEST_F(OperatorWindow, SavingWithNoTickRemovesEveryPermission) {
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    clickGridCell(*w.dw_2, 2, QStringLiteral("f_sel"));
    w.cb_save->click();
    EXPECT_TRUE(purviewOf(bob).empty());
}

// 增加 starts from a clean entry whatever the shown operator had: a new
// operator is not let in without a password unless the box is ticked for it.
TEST_F(OperatorWindow, AddClearsTheShownOperatorsAutoLogin) {
    // bob has auto-login on, so the add has something to clear.
    exec(QStringLiteral("UPDATE Operators SET AutoLogin = 1 WHERE ID = ?"), {bob});
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    ASSERT_TRUE(w.cbx_2->isChecked());
    w.cb_add->click();
    EXPECT_FALSE(w.cbx_2->isChecked());
    EXPECT_TRUE(w.sle_opname->text().isEmpty());
    QTest::keyClicks(w.sle_opname, QStringLiteral("carol"));
    w.cb_save->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    const std::int64_t carol = idOf(QStringLiteral("carol"));
    ASSERT_GT(carol, bob);
    // The new operator is stored with AutoLogin 0, and bob's own value of 1 is not touched by the
    // add.
    EXPECT_EQ(countOf(QStringLiteral("SELECT AutoLogin FROM Operators WHERE ID = ?"), {carol}), 0);
    EXPECT_EQ(countOf(QStringLiteral("SELECT AutoLogin FROM Operators WHERE ID = ?"), {bob}), 1);
}

TEST_F(OperatorWindow, BlankNameIsRefused) {
    w_operator& w = open();
    w.cb_add->click();
    // Three blanks trim to an empty name, which is refused like no name at all.
    w.sle_opname->setText(QStringLiteral("   "));
    w.cb_save->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示信息"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("请录入操作员!"));
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM Operators")), 2);
    // The entry stays new after the refusal, so the user can correct the name and save again.
    EXPECT_TRUE(w.ibnew);
}

TEST_F(OperatorWindow, ShowingAStoredOperatorEndsTheNewEntry) {
    // An add followed by a click on a stored operator saves that operator, never
    // a second row of its name.
    w_operator& w = open();
    w.cb_add->click();
    // Clicking bob ends the new entry, so the save that follows updates bob instead of inserting a
    // second row.
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    EXPECT_FALSE(w.ibnew);
    w.cbx_2->setChecked(true);
    w.cb_save->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM Operators")), 2);
    EXPECT_EQ(countOf(QStringLiteral("SELECT AutoLogin FROM Operators WHERE ID = ?"), {bob}), 1);
}

TEST_F(OperatorWindow, MakingTheNewRowCurrentChangesNothingShown) {
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    w.cb_add->click();
    w.sle_opname->setText(QStringLiteral("carol"));
    // Clicking the unsaved row 3 leaves the typed name and the new-entry state as they were, and
    // ilid holds no ID.
    clickGridCell(*w.dw_1, 3, QStringLiteral("opname"));
    EXPECT_FALSE(w.ilid.has_value());
    EXPECT_EQ(w.sle_opname->text(), QStringLiteral("carol"));
    EXPECT_TRUE(w.ibnew);
    w.cb_save->click();
    EXPECT_GT(idOf(QStringLiteral("carol")), bob);
}

// Failures: every statement is tested and the first failure rolls the whole
// save back, showing the database's text after the window's message; a name
// the database refuses is named in words before it.
struct SaveFailure {
    // Also names the test case through the generator passed to the instantiation.
    const char* name;
    const char* trigger;  // makes one statement of the save fail
    const char* newName;  // typed for a new operator; nullptr: bob is saved
    const char* expected; // the text after "保存数据失败!"
};

// Combines the operator fixture with one SaveFailure per test instance.
class OperatorSaveFailure : public OperatorWindow, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(OperatorSaveFailure, RollsBackAndKeepsTheEntry) {
    const SaveFailure& c = GetParam();
    // Cases with an empty trigger rely on the typed data alone to make the save fail.
    if (*c.trigger)
        exec(QString::fromUtf8(c.trigger));
    // The operator count and bob's grants are taken before the window opens so the test can check
    // that the failed save changed neither.
    const std::int64_t before = countOf(QStringLiteral("SELECT count(*) FROM Operators"));
    const auto bobBefore = purviewOf(bob);
    w_operator& w = open();
    if (c.newName) {
        w.cb_add->click();
        QTest::keyClicks(w.sle_opname, QString::fromUtf8(c.newName));
    } else {
        clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    }
    // Select-all is unchecked both for a new entry and for bob, so this click ticks all three
    // functions and the save has grants to write.
    w.cbx_1->click();
    w.cb_save->click();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示信息"));
    // Only the start of the text is compared, so the database's message need only follow the
    // window's own text.
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("保存数据失败!") + QString::fromUtf8(c.expected)))
        << boxes.last().text.toStdString();
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM Operators")), before);
    EXPECT_EQ(purviewOf(bob), bobBefore);
    // A new entry stays new and an existing one stays existing, so the user can retry the same
    // save.
    EXPECT_EQ(w.ibnew, c.newName != nullptr);
    EXPECT_FALSE(w.ibsave);
    // The ticks set before the save stay on screen after the rollback.
    EXPECT_EQ(ticks(), (std::vector<long>{1, 1, 1}));
    if (c.newName) {
        EXPECT_EQ(w.sle_opname->text(), QString::fromUtf8(c.newName));
    }
}

// " Bob " trims to "Bob", which clashes with bob under the case-blind index. The long name is 26
// plus 25 letters, 51 in all, one over the limit of 50. Saving bob deletes his old grants, so the
// delete trigger stops that save, and the new operator dave reaches the insert of grants.
INSTANTIATE_TEST_SUITE_P(
    Statements, OperatorSaveFailure,
    ::testing::Values(
        // The unique index compares names without letter case.
        SaveFailure{"DuplicateName", "", " Bob ",
                    "操作员名称已存在\nUNIQUE constraint failed: Operators.OpName"},
        SaveFailure{"NameTooLong", "", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxy",
                    "操作员名称不能超过 50 个字符\nCHECK constraint failed: length(OpName) <= 50"},
        SaveFailure{"PurviewDelete",
                    "CREATE TRIGGER no_purview_delete BEFORE DELETE ON Purview BEGIN "
                    "SELECT RAISE(ABORT, 'purview delete refused'); END",
                    nullptr, "purview delete refused"},
        SaveFailure{"PurviewInsert",
                    "CREATE TRIGGER no_purview_insert BEFORE INSERT ON Purview BEGIN "
                    "SELECT RAISE(ABORT, 'purview insert refused'); END",
                    "dave", "purview insert refused"},
        SaveFailure{"OperatorUpdate",
                    "CREATE TRIGGER no_operator_update BEFORE UPDATE ON Operators BEGIN "
                    "SELECT RAISE(ABORT, 'operator update refused'); END",
                    nullptr, "operator update refused"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(OperatorWindow, EscapeAndEnterKeepTheWindowAndWhatWasTyped) {
    w_operator& w = open();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    clickGridCell(*w.dw_2, 1, QStringLiteral("f_sel"));
    w.sle_opname->setFocus();
    // The name box already holds "bob", so typing appends to it and gives "bobert".
    QTest::keyClicks(w.sle_opname, QStringLiteral("ert"));
    // Wherever the focus is, neither key closes the window nor clicks a button.
    for (QWidget* focus : std::initializer_list<QWidget*>{w.sle_opname, w.dw_2->gridTable(), w.cb_save}) {
        focus->setFocus();
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(focus, key);
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(w.sle_opname->text(), QStringLiteral("bobert"));
    // Only row 1 was ticked beside bob's existing 7, and nothing was saved, so bob's stored name
    // is unchanged.
    EXPECT_EQ(ticks(), (std::vector<long>{1, 1, 0}));
    EXPECT_EQ(idOf(QStringLiteral("bob")), bob);
}

TEST_F(OperatorWindow, UpdateOfAVanishedOperatorFails) {
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    // bob's row is deleted behind the window's back, so the update at save time has no row to
    // match.
    exec(QStringLiteral("DELETE FROM Operators WHERE ID = ?"), {bob});
    w.cb_save->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("保存数据失败!")));
    // Its permissions stay as they were: the whole save was rolled back.
    EXPECT_EQ(purviewOf(bob), (std::vector<std::int64_t>{7}));
}

TEST_F(OperatorWindow, DeleteRemovesTheCurrentOperatorAndItsPermissions) {
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    // Answer 1 confirms the question the delete asks.
    boxes.answer(1);
    w.cb_del->click();
    ASSERT_EQ(boxes.count(), 1);
    const MessageRecorder::Box ask = boxes.last();
    EXPECT_EQ(ask.title, QStringLiteral("提示信息"));
    EXPECT_EQ(ask.text, QStringLiteral("确定要删除操作员 <bob> ?"));
    EXPECT_EQ(ask.icon, ui::Icon::Exclamation);
    EXPECT_EQ(ask.buttons, ui::Buttons::OKCancel);
    // The question's default button is the second one, so pressing Enter on it does not delete.
    EXPECT_EQ(ask.defaultButton, 2);
    EXPECT_EQ(idOf(QStringLiteral("bob")), 0);
    EXPECT_TRUE(purviewOf(bob).empty());
    // Only bob's grants go; the administrator's three stay.
    EXPECT_EQ(purviewOf(1), (std::vector<std::int64_t>{6, 7, 8}));
    EXPECT_EQ(w.dw_1->RowCount(), 1);
    EXPECT_EQ(w.dw_1->GetRow(), 1);
    // After the delete the list shrinks to the administrator, who becomes current and is shown.
    EXPECT_EQ(w.sle_opname->text(), QStringLiteral("Admin"));
}

TEST_F(OperatorWindow, DeleteUsesTheCurrentRowsIdEvenAfterAnAdd) {
    // After an add the window's own ID is 0; the permissions of the current
    // row's operator go with it all the same.
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    // After the add, ilid no longer holds bob's ID, but row 2 is still current and the delete
    // follows it.
    w.cb_add->click();
    boxes.answer(1);
    w.cb_del->click();
    EXPECT_EQ(idOf(QStringLiteral("bob")), 0);
    EXPECT_TRUE(purviewOf(bob).empty());
}

TEST_F(OperatorWindow, DeleteCancelledChangesNothing) {
    w_operator& w = open();
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    // Answer 2 declines, so neither bob nor his grant is removed.
    boxes.answer(2);
    w.cb_del->click();
    EXPECT_EQ(idOf(QStringLiteral("bob")), bob);
    EXPECT_EQ(purviewOf(bob), (std::vector<std::int64_t>{7}));
}

TEST_F(OperatorWindow, DeleteRefusesTheAdministratorAndTheLoggedInOperator) {
    w_operator& w = open();
    w.cb_add->click(); // unlocks 删除 while Admin's row is current
    ASSERT_TRUE(w.cb_del->isEnabled());
    w.cb_del->click();
    ASSERT_EQ(boxes.count(), 1);
    // The administrator is refused with a box that offers only OK, and no question is asked.
    EXPECT_EQ(boxes.last().buttons, ui::Buttons::OK);
    EXPECT_EQ(idOf(QStringLiteral("Admin")), 1);
    EXPECT_EQ(purviewOf(1), (std::vector<std::int64_t>{6, 7, 8}));

    // glopid is set to bob's ID to make bob the logged-in operator, who must not delete himself.
    glopid = static_cast<long>(bob);
    clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
    boxes.answer(1);
    w.cb_del->click();
    // Although the recorder was told to answer 1, the second box is again OK-only and bob is kept.
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().buttons, ui::Buttons::OK);
    EXPECT_EQ(idOf(QStringLiteral("bob")), bob);
}

TEST_F(OperatorWindow, DeleteOfAnUnsavedRowDoesNothing) {
    w_operator& w = open();
    w.cb_add->click();
    // The unsaved row 3 is made current, and a delete of it asks nothing and removes nothing.
    clickGridCell(*w.dw_1, 3, QStringLiteral("opname"));
    w.cb_del->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM Operators")), 2);
}

TEST_F(OperatorWindow, DeleteWithoutAnyRowDoesNothing) {
    // Setting Flag to '1' on every operator leaves the list empty.
    exec(QStringLiteral("UPDATE Operators SET Flag = '1'"));
    w_operator& w = open();
    EXPECT_EQ(w.dw_1->RowCount(), 0);
    // remove is called directly, and with no row it shows no box.
    w.remove();
    EXPECT_EQ(boxes.count(), 0);
}

// A delete the database refuses says that the delete failed, with the
// database's text, and rolls both statements back: refused by the table
// itself, or while another program holds the data file for its own write.
TEST_F(OperatorWindow, DeleteFailureIsReportedAsADeleteAndRollsBackBothStatements) {
    exec(QStringLiteral("CREATE TRIGGER no_operator_delete BEFORE DELETE ON Operators BEGIN "
                        "SELECT RAISE(ABORT, 'operator delete refused'); END"));
    // A second connection to the same database, used to hold the write lock in the second case.
    Transaction other;
    ASSERT_EQ(m_db.connect(other), 0) << other.SQLErrText.toStdString();
    const struct {
        const char* name;
        bool otherWrites;
        const char* expected;
    } cases[] = {
        {"refused by the table", false, "删除数据失败!operator delete refused"},
        {"file held by another program", true, "删除数据失败!数据文件正被占用（database is locked）"},
    };
    w_operator& w = open();
    // Both cases run on one window; the recorder is cleared each round, and each round expects two
    // boxes, the confirmation and the failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        if (c.otherWrites) {
            // This write is left open on the other connection, so it holds the database while the
            // window tries to delete, and it is rolled back once the click returns.
            ASSERT_EQ(other.Execute(QStringLiteral("UPDATE Func SET FuncName = FuncName")), 0)
                << other.SQLErrText.toStdString();
        }
        clickGridCell(*w.dw_1, 2, QStringLiteral("opname"));
        boxes.answer(1);
        w.cb_del->click();
        if (c.otherWrites)
            other.Rollback();
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.last().title, QStringLiteral("提示信息"));
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.expected));
        EXPECT_EQ(idOf(QStringLiteral("bob")), bob);
        // bob's row and his grant of 7 both survive, so the Purview delete was rolled back
        // together with the refused Operators delete.
        EXPECT_EQ(purviewOf(bob), (std::vector<std::int64_t>{7}));
    }
    other.Disconnect();
}

TEST_F(OperatorWindow, OperatorsNotOfferedAtLoginAreNotListed) {
    // The hidden operator is added alongside bob and must not appear among the two listed rows.
    addOperator(QStringLiteral("hidden"), 0, QStringLiteral("1"));
    w_operator& w = open();
    EXPECT_EQ(w.dw_1->RowCount(), 2);
}

} // namespace
