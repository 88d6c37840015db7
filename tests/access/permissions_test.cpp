/*
 * Checks `hide_menu` and `gfcheckgn` against a fresh database with `sqlca` connected. `FakeMenu`
 * records what `hide_menu` enables. `pruneFor` sets the logged-in name and ID that the pruning
 * reads. The operator item depends only on the exact name "Admin". The dictionary, backup and
 * restore items follow the `Purview` rows of the operator ID. A failed look-up counts as no right.
 */
#include "access/permissions.h"

#include "app/globals.h"
#include "tests/support/fresh_database.h"

#include <gtest/gtest.h>

namespace {

/// A stand-in for the main menu's four items; all start enabled, as the menu does.
struct FakeMenu : SystemMenu {
    bool operatorItem = true;
    bool dict = true;
    bool backup = true;
    bool restore = true;
    void setOperatorEnabled(bool e) override { operatorItem = e; }
    void setDictEnabled(bool e) override { dict = e; }
    void setBackupEnabled(bool e) override { backup = e; }
    void setRestoreEnabled(bool e) override { restore = e; }
    // The items are returned in the order that the `Items` type lists them.
    std::array<bool, 4> items() const { return {operatorItem, dict, backup, restore}; }
};

class Permissions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_EQ(m_db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
    }
    // Clears the globals the tests set, so the next test starts with no logged-in operator.
    void TearDown() override {
        sqlca.Disconnect();
        gsopname.clear();
        glopid = 0;
    }

    // A new operator with no `Purview` rows. The auto-increment ID is read back before the commit.
    std::int64_t addOperator(const QString& name) {
        EXPECT_EQ(sqlca.Execute(u"INSERT INTO Operators (OpName, AutoLogin) VALUES (?, 0)"_qs, {name}), 0)
            << sqlca.SQLErrText.toStdString();
        const std::int64_t id = sqlca.LastInsertId();
        EXPECT_EQ(sqlca.Commit(), 0);
        return id;
    }
    // The flag defaults to 1. Every insert is committed so that `hide_menu` sees it.
    void grant(std::int64_t oper, std::int64_t func, std::int64_t flag = 1) {
        EXPECT_EQ(sqlca.Execute(u"INSERT INTO Purview (OperID, FuncId, Flag) VALUES (?, ?, ?)"_qs,
                                {oper, func, flag}),
                  0);
        EXPECT_EQ(sqlca.Commit(), 0);
    }
    // `hide_menu` reads `gsopname` and `glopid`, so they are set before the pruning.
    FakeMenu pruneFor(const QString& name, long id) {
        gsopname = name;
        glopid = id;
        FakeMenu menu;
        hide_menu(menu);
        return menu;
    }

    FreshDatabase m_db;
};

using Items = std::array<bool, 4>; // operator, dictionary, backup, restore

TEST_F(Permissions, DeliveredAdminKeepsEveryItem) {
    // Operator 1 of the delivered database holds `Purview` rows for all three functions.
    EXPECT_EQ(pruneFor(u"Admin"_qs, 1).items(), (Items{true, true, true, true}));
}

TEST_F(Permissions, NewOperatorWithoutPurviewRowsLosesEveryItem) {
    const std::int64_t id = addOperator(u"Clerk"_qs);
    EXPECT_EQ(pruneFor(u"Clerk"_qs, static_cast<long>(id)).items(), (Items{false, false, false, false}));
}

TEST_F(Permissions, OperatorItemOnlyForExactlyAdmin) {
    // A case change, a trailing blank or an empty name costs only the operator item. The other
    // three still follow operator 1's rows.
    for (const QString& name : {u"admin"_qs, u"ADMIN"_qs, u"Admin "_qs, u""_qs})
        EXPECT_EQ(pruneFor(name, 1).items(), (Items{false, true, true, true})) << name.toStdString();
}

// Removing operator 1's rows shows that the operator item comes from the name alone.
TEST_F(Permissions, AdminWithoutPurviewRowsKeepsOnlyTheOperatorItem) {
    ASSERT_EQ(sqlca.Execute(u"DELETE FROM Purview WHERE OperID = 1"_qs), 0);
    ASSERT_EQ(sqlca.Commit(), 0);
    EXPECT_EQ(pruneFor(u"Admin"_qs, 1).items(), (Items{true, false, false, false}));
}

TEST_F(Permissions, EachItemFollowsItsOwnFunction) {
    const std::int64_t id = addOperator(u"Keeper"_qs);
    grant(id, kFuncBackup, 0); // a row grants whatever its flag says
    EXPECT_EQ(pruneFor(u"Keeper"_qs, static_cast<long>(id)).items(), (Items{false, false, true, false}));
}

TEST_F(Permissions, OperatorZeroHoldsNothing) {
    // ID 0 matches no `Purview` row, and "Nobody" is not "Admin".
    EXPECT_EQ(pruneFor(u"Nobody"_qs, 0).items(), (Items{false, false, false, false}));
}

TEST_F(Permissions, CheckCountsOperatorAndFunctionTheRightWayRound) {
    // The grant's arguments are operator, then function. `gfcheckgn` takes function, then
    // operator, so only `gfcheckgn(3, 7)` sees operator 7's grant of function 3.
    grant(7, 3);
    EXPECT_FALSE(gfcheckgn(7, 3));
    EXPECT_TRUE(gfcheckgn(3, 7));
    grant(3, 7);
    EXPECT_TRUE(gfcheckgn(7, 3));
}

TEST_F(Permissions, FailedLookUpRefuses) {
    sqlca.Disconnect();
    // With no connection, the check refuses. Admin keeps only the item that comes from its name.
    EXPECT_FALSE(gfcheckgn(kFuncDict, 1));
    FakeMenu menu = pruneFor(u"Admin"_qs, 1);
    EXPECT_EQ(menu.items(), (Items{true, false, false, false}));
}

} // namespace
