/*
 * Checks the registered drop-down definitions against a fresh database. Each test inserts rows
 * through one connected transaction, builds a DataStore on a named definition and retrieves,
 * passing the class where the list takes one. It then compares a column's values row by row. The
 * last test wires a coded column to the dictionary list and reads back the name its code shows.
 */
#include "records/dddw_definitions.h"

#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"
#include "tests/support/fresh_database.h"

#include <gtest/gtest.h>

using dw::DataStore;

class DddwDefinitions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.isValid()) << db.error().toStdString();
        ASSERT_EQ(db.connect(trans), 0) << trans.SQLErrText.toStdString();
        // Registered before any test names a definition in SetDataObject.
        records::registerDddwDefinitions();
    }
    void exec(const QString& sql, const SqlParams& params) {
        ASSERT_EQ(trans.Execute(sql, params), 0) << trans.SQLErrText.toStdString();
    }
    // DZJM and Referred get empty strings; the ID is not given.
    void addDict(const QString& cls, int dcode, const QString& name) {
        exec(QStringLiteral(
                 "INSERT INTO DictDetail (Class, DCode, DName, DZJM, Referred) VALUES (?, ?, ?, '', '')"),
             {cls, dcode, name});
    }
    // A column's values in row order, rows counted from 1, as GetItemString reads them.
    QStringList column(DataStore& ds, const char* name) {
        QStringList out;
        for (long r = 1; r <= ds.RowCount(); ++r)
            out << ds.GetItemString(r, name);
        return out;
    }

    FreshDatabase db;
    Transaction trans;
};

TEST_F(DddwDefinitions, DictListsOneClassByCode) {
    addDict("pname", 2, "乙");
    addDict("pname", 1, "甲");
    addDict("supplier", 1, "供货商");
    DataStore ds;
    ASSERT_EQ(ds.SetDataObject("d_dddw_dict"), 1);
    ds.SetTransObject(trans);
    // Only the two pname rows, ordered by code: 甲 (1) before 乙 (2), though 乙 was inserted first.
    ASSERT_EQ(ds.Retrieve(QStringLiteral("pname")), 2) << ds.errorText().toStdString();
    EXPECT_EQ(column(ds, "dname"), QStringList({"甲", "乙"}));
    // The dictionary list has three columns.
    EXPECT_EQ(ds.Describe("datawindow.column.count"), "3");
    // A class without rows lists nothing, not even the "全部" row.
    EXPECT_EQ(ds.Retrieve(QStringLiteral("remark")), 0);
}

TEST_F(DddwDefinitions, DictAllAddsTheAllRowsInCodeOrder) {
    addDict("pname", 0, "零号");
    addDict("pname", 5, "五号");
    DataStore ds;
    ASSERT_EQ(ds.SetDataObject("d_dddw_dict_all"), 1);
    ds.SetTransObject(trans);
    // Three rows: the two pname rows and the delivered 全部 row of class "All".
    ASSERT_EQ(ds.Retrieve(QStringLiteral("pname")), 3) << ds.errorText().toStdString();
    // The delivered "全部" row (code 1) stands between codes 0 and 5.
    EXPECT_EQ(column(ds, "dname"), QStringList({"零号", "全部", "五号"}));
    EXPECT_EQ(column(ds, "class"), QStringList({"pname", "All", "pname"}));
    // A class with no rows of its own still gets the 全部 row.
    EXPECT_EQ(ds.Retrieve(QStringLiteral("consignee")), 1);
    // The fourth column of this definition is dname.
    EXPECT_EQ(ds.Describe("#4.name"), "dname");
}

TEST_F(DddwDefinitions, OperatorListsEveryOperatorGreaterFlagFirst) {
    exec(QStringLiteral("INSERT INTO Operators (OpName, OpPassword, AutoLogin, Flag) VALUES (?, '', 0, ?)"),
         {"hidden", "1"});
    exec(QStringLiteral("INSERT INTO Operators (OpName, OpPassword, AutoLogin, Flag) VALUES (?, '', 0, ?)"),
         {"clerk", "0"});
    DataStore ds;
    ASSERT_EQ(ds.SetDataObject("d_dddw_operator"), 1);
    ds.SetTransObject(trans);
    // Three rows: the delivered Admin and the two inserted, whatever their flag.
    ASSERT_EQ(ds.Retrieve(), 3) << ds.errorText().toStdString();
    // "hidden", with flag "1", comes first; the others are compared sorted, since their order is
    // not checked.
    EXPECT_EQ(ds.GetItemString(1, "opname"), "hidden");
    QStringList names = column(ds, "opname");
    names.sort();
    EXPECT_EQ(names, QStringList({"Admin", "clerk", "hidden"}));
}

TEST_F(DddwDefinitions, CodedColumnShowsTheNameOfItsCode) {
    addDict("pname", 1, "苹果");
    dw::DataWindowDefinition form;
    // A Long column shown through d_dddw_dict: the id is stored and dname is shown.
    form.columns = {dw::Column{.name = QStringLiteral("pname"), .type = dw::ColumnType::Long}};
    form.columns[0].edit.kind = dw::EditKind::DropDownDW;
    form.columns[0].edit.dddwName = QStringLiteral("d_dddw_dict");
    form.columns[0].edit.dddwDataColumn = QStringLiteral("id");
    form.columns[0].edit.dddwDisplayColumn = QStringLiteral("dname");
    DataStore ds(form);
    ds.SetTransObject(trans);
    DataStore* child = nullptr;
    ASSERT_EQ(ds.GetChild("pname", child), 1);
    // The child gets the transaction and is retrieved by hand with the class as argument.
    child->SetTransObject(trans);
    ASSERT_EQ(child->Retrieve(QStringLiteral("pname")), 1);
    ds.InsertRow(0);
    // Stores the ID read from the child, so the lookup finds that row and shows its name.
    ds.SetItem(1, "pname", child->GetItemNumber(1, "id"));
    EXPECT_EQ(ds.LookupDisplay(1, "pname"), "苹果");
}
