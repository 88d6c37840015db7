/*
 * Checks how gf_checkvalue turns a value from a form or an import into the ID of a DictDetail row
 * of a given class. Digits that are picked are taken as an ID that must belong to that class. A
 * name is matched without regard to letter case, and an unknown name is added with the class's
 * next code. Rows added this way stay in the caller's open transaction, so a rollback removes
 * them. codeFailureReason explains an empty answer, and the last test checks that the pick list of
 * a grid's column is read again after an addition.
 */
#include "records/gf_checkvalue.h"

#include "platform/dw/datastore.h"
#include "tests/records/records_fixture.h"

using records::CodeValue;
using records::gf_checkvalue;

namespace {

/// The ID a name resolves to, whatever it looks like.
QString named(dw::DataStore* pdw, const char* pclass, const QString& value) {
    // Passing CodeValue::Name makes the value a typed name, so digits are looked up or added as a
    // name and never taken for an ID.
    return gf_checkvalue(pdw, QString::fromLatin1(pclass), value, CodeValue::Name);
}

// Seeds two products and a supplier that shares the apple's name, then commits them so later
// rollbacks keep them. Pear has code 7, so the next product code is 8.
class CheckValue : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        apple = addDict("pname", 1, "苹果");
        pear = addDict("pname", 7, "Pear");
        sup = addDict("supplier", 1, "苹果");
        commit();
    }
    // The IDs that addDict answered; the cases compare gf_checkvalue's answer with their decimal
    // text.
    std::int64_t apple = 0, pear = 0, sup = 0;
};

// The cases run in order on one transaction, and the order matters: "123" takes code 8, so ABCDEFG
// gets 9, and the last case finds the deliverycmp row the case before it added.
TEST_F(CheckValue, TheCodeOfAValueAsTheFormsAndTheImportHandItOver) {
    // Left uncommitted. Its code of -4 makes the largest remark code negative, and the remark case
    // still expects code 1.
    addDict("remark", -4, "负");
    const QString appleId = QString::number(apple);
    // FirstNewRow makes the first such case remember its ID, so the second lookup must answer the
    // same ID.
    enum class Answer { Empty, Same, Apple, Pear, Supplier, NewRow, FirstNewRow };
    const struct Case {
        const char* what;
        CodeValue kind;
        const char* cls;
        QString value;
        Answer answer;
        long addedRows; // code rows added by this call
        int dcode = 0;  // of the added row
        // In these cases only pname rows get a short name: "ABCDEFG" keeps its last five letters
        // "CDEFG", and the other classes get an empty one.
        const char* referred = "";
    } cases[] = {
        {"the empty text reads nothing", CodeValue::Picked, "pname", QStringLiteral(""), Answer::Empty, 0},
        {"a null value adds no row", CodeValue::Name, "pname", QString(), Answer::Empty, 0},
        {"a picked ID of the class", CodeValue::Picked, "pname", appleId, Answer::Same, 0},
        {"leading zeros name the same row", CodeValue::Picked, "pname", "00" + appleId, Answer::Apple, 0},
        {"an ID of another class", CodeValue::Picked, "pname", QString::number(sup), Answer::Empty, 0},
        {"digits are taken for an ID, never added", CodeValue::Picked, "pname", "123", Answer::Empty, 0},
        {"a known name", CodeValue::Picked, "pname", "苹果", Answer::Apple, 0},
        {"a known name, other letter case", CodeValue::Name, "pname", "pEAR", Answer::Pear, 0},
        {"the same name in its own class", CodeValue::Name, "supplier", "苹果", Answer::Supplier, 0},
        {"typed digits are a name", CodeValue::Name, "pname", "123", Answer::NewRow, 1, 8, "123"},
        {"a new product: next code, short name", CodeValue::Name, "pname", "ABCDEFG", Answer::NewRow, 1, 9,
         "CDEFG"},
        {"a name held only by another class", CodeValue::Picked, "supplier", "Pear", Answer::NewRow, 1, 2,
         ""},
        {"a class whose codes are below 1", CodeValue::Picked, "remark", "加急", Answer::NewRow, 1, 1, ""},
        {"an empty class", CodeValue::Picked, "deliverycmp", "顺丰", Answer::FirstNewRow, 1, 1, ""},
        {"a second call finds the row just added", CodeValue::Picked, "deliverycmp", "顺丰",
         Answer::FirstNewRow, 0},
    };
    // Empty until the first FirstNewRow case stores its answer here.
    QString firstNew;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = count("DictDetail");
        // No grid is passed, so there is no pick list to read again.
        const QString id = gf_checkvalue(nullptr, QString::fromLatin1(c.cls), c.value, c.kind);
        EXPECT_EQ(count("DictDetail"), before + c.addedRows);
        switch (c.answer) {
        case Answer::Empty:
            // Even a null input must answer an empty but non-null QString.
            EXPECT_EQ(id, QString());
            EXPECT_FALSE(id.isNull());
            break;
        case Answer::Same:
            EXPECT_EQ(id, c.value);
            break;
        case Answer::Apple:
            EXPECT_EQ(id, appleId);
            break;
        case Answer::Pear:
            EXPECT_EQ(id, QString::number(pear));
            break;
        case Answer::Supplier:
            EXPECT_EQ(id, QString::number(sup));
            break;
        case Answer::FirstNewRow:
            if (firstNew.isEmpty())
                firstNew = id;
            EXPECT_EQ(id, firstNew);
            // The first call of the pair also added a row, so it goes on to check that row like
            // any NewRow case.
            [[fallthrough]];
        case Answer::NewRow:
            // The second call of the pair added nothing and has no row of its own to check.
            if (c.addedRows == 0)
                break;
            ASSERT_FALSE(id.isEmpty());
            // The four columns are joined with '|', for example "pname|9|ABCDEFG|CDEFG" for the
            // second product added.
            EXPECT_EQ(
                scalar("SELECT Class || '|' || DCode || '|' || DName || '|' || Referred FROM DictDetail "
                       "WHERE ID = ?",
                       {id.toLongLong()})
                    .toText(),
                QStringLiteral("%1|%2|%3|%4").arg(c.cls).arg(c.dcode).arg(c.value, c.referred));
            break;
        }
    }
    // The rows added belong to the caller's transaction.
    sqlca.Rollback();
    EXPECT_EQ(count("DictDetail"), 4);
}

// Both kinds are tried with a null value, and neither may add a row.
TEST_F(CheckValue, EmptyValueAnswersEmptyWithoutTouchingTheDatabase) {
    const auto before = count("DictDetail");
    for (CodeValue kind : {CodeValue::Picked, CodeValue::Name})
        EXPECT_TRUE(gf_checkvalue(nullptr, "pname", QString(), kind).isEmpty());
    EXPECT_EQ(count("DictDetail"), before);
}

// Only plain decimal text of an ID in the class resolves: "00" plus apple's ID answers apple,
// while "-1", "1.5", "999" and the supplier's ID answer empty, each with the same reason text.
TEST_F(CheckValue, PickedNumberMustBeAnIdOfTheClass) {
    struct Case {
        QString value;
        QString id; // empty: not resolved
    };
    const Case cases[] = {
        {QString::number(apple), QString::number(apple)},
        {"00" + QString::number(apple), QString::number(apple)}, // written as plain decimal text
        {QString::number(sup), {}},                              // an ID of another class
        {"999", {}},
        {"-1", {}},
        {"1.5", {}},
    };
    const auto before = count("DictDetail");
    for (const Case& c : cases) {
        EXPECT_EQ(gf_checkvalue(nullptr, "pname", c.value), c.id) << c.value.toStdString();
        if (c.id.isEmpty()) {
            EXPECT_EQ(records::codeFailureReason("pname", c.value),
                      QStringLiteral("类别 商品名称 没有编号为 %1 的代码").arg(c.value));
        }
    }
    // The reason names the class as the user knows it.
    EXPECT_EQ(gf_checkvalue(nullptr, "supplier", QString::number(apple)), "");
    // The reason names the class by its caption, not by its class key.
    EXPECT_EQ(records::codeFailureReason("supplier", QString::number(apple)),
              QStringLiteral("类别 供应商 没有编号为 %1 的代码").arg(apple));
    EXPECT_EQ(count("DictDetail"), before);
}

TEST_F(CheckValue, KnownNameAnswersItsIdIgnoringLetterCase) {
    EXPECT_EQ(gf_checkvalue(nullptr, "pname", "苹果"), QString::number(apple));
    EXPECT_EQ(named(nullptr, "pname", "pEAR"), QString::number(pear));
    EXPECT_EQ(named(nullptr, "supplier", "苹果"), QString::number(sup));
    EXPECT_EQ(count("DictDetail"), 4);
}

// The row added first has code 2 and the smaller ID, so the smallest ID wins over the smallest
// code.
TEST_F(CheckValue, NameHeldTwiceAnswersTheSmallestId) {
    const auto second = addDict("status", 2, "已发货");
    const auto first = addDict("status", 1, "已发货");
    ASSERT_LT(second, first);
    EXPECT_EQ(named(nullptr, "status", "已发货"), QString::number(second));
}

// The cases run in order: "ABCDEFG" takes 8 after the largest code 7, then "ABC" takes 9.
TEST_F(CheckValue, NewNameIsAddedWithTheNextCodeAndItsShortName) {
    struct Case {
        const char* cls;
        const char* name;
        int dcode;
        const char* referred;
    };
    addDict("remark", -4, "负");
    const Case cases[] = {
        {"pname", "ABCDEFG", 8, "CDEFG"}, // largest code 7
        {"pname", "ABC", 9, "ABC"},       {"supplier", "新供应商", 2, ""},
        {"remark", "加急", 1, ""},      // a negative largest code counts as 0
        {"deliverycmp", "顺丰", 1, ""}, // an empty class
    };
    for (const Case& c : cases) {
        const auto before = count("DictDetail");
        const QString id = named(nullptr, c.cls, c.name);
        // On failure the database's error text is shown, to explain why the ID is empty.
        ASSERT_FALSE(id.isEmpty()) << c.name << sqlca.SQLErrText.toStdString();
        EXPECT_EQ(count("DictDetail"), before + 1);
        const Value row = scalar("SELECT Class || '|' || DCode || '|' || DName || '|' || Referred FROM "
                                 "DictDetail WHERE ID = ?",
                                 {id.toLongLong()});
        EXPECT_EQ(row.toText(),
                  QStringLiteral("%1|%2|%3|%4").arg(c.cls).arg(c.dcode).arg(c.name, c.referred));
    }
}

TEST_F(CheckValue, DigitsAreAnIdWhenPickedAndANameWhenTyped) {
    // Picked: "123" is row 123, which does not exist; nothing is added.
    EXPECT_EQ(gf_checkvalue(nullptr, "pname", "123"), QString());
    EXPECT_EQ(count("DictDetail"), 4);
    // By name: "123" becomes a product of that name; the same digits as an
    // existing ID still name a new row rather than that ID.
    const QString id = named(nullptr, "pname", "123");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(scalar("SELECT DName FROM DictDetail WHERE ID = ?", {id.toLongLong()}).toText(), "123");
    // Apple's ID typed as a name still adds a new row, so two rows have been added in all.
    const QString other = named(nullptr, "pname", QString::number(apple));
    EXPECT_NE(other, QString::number(apple));
    EXPECT_EQ(count("DictDetail"), 6);
}

// The second call passes no kind and finds the uncommitted row the first call added, instead of
// adding another.
TEST_F(CheckValue, SecondLookupOfANewNameInOneTransactionFindsTheFirst) {
    const QString a = named(nullptr, "consignee", "张三");
    const QString b = gf_checkvalue(nullptr, "consignee", "张三");
    EXPECT_EQ(a, b);
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE Class = 'consignee'").toLong(), 1);
    // The row belongs to the caller's transaction.
    sqlca.Rollback();
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE Class = 'consignee'").toLong(), 0);
}

TEST_F(CheckValue, FailedInsertAnswersEmptyWithTheDatabasesReason) {
    // 51 characters, one more than the code table's limit of 50 characters for a name.
    const QString tooLong(51, QChar(u'长'));
    EXPECT_TRUE(named(nullptr, "pname", tooLong).isEmpty());
    EXPECT_EQ(sqlca.SQLCode, -1);
    EXPECT_FALSE(sqlca.SQLErrText.isEmpty());
    // The reason for a failed insert is the database's own text, and no message box is shown.
    EXPECT_EQ(records::codeFailureReason("pname", tooLong), sqlca.SQLErrText);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(count("DictDetail"), 4);
}

// The form's pname column is a drop-down filled from the code table. Its child holds the two
// products, and the child must gain the new name as row 3 with the answered ID.
TEST_F(CheckValue, AdditionReadsThePickListOfItsColumnAgain) {
    dw::DataWindowDefinition form;
    form.columns = {dw::Column{.name = QStringLiteral("pname"), .type = dw::ColumnType::Char, .size = 50}};
    form.columns[0].edit.kind = dw::EditKind::DropDownDW;
    form.columns[0].edit.dddwName = QStringLiteral("d_dddw_dict");
    form.columns[0].edit.dddwDataColumn = QStringLiteral("id");
    form.columns[0].edit.dddwDisplayColumn = QStringLiteral("dname");
    dw::DataStore ds(form);
    dw::DataStore* child = nullptr;
    ASSERT_EQ(ds.GetChild("pname", child), 1);
    child->SetTransObject(sqlca);
    ASSERT_EQ(child->Retrieve(QStringLiteral("pname")), 2);

    const QString id = named(&ds, "pname", "荔枝");
    ASSERT_EQ(child->RowCount(), 3);
    EXPECT_EQ(child->GetItemString(3, "dname"), "荔枝");
    EXPECT_EQ(child->GetItemString(3, "id"), id);
    // A grid without such a column is left alone, and the ID still comes back.
    dw::DataStore plain;
    EXPECT_FALSE(named(&plain, "supplier", "新").isEmpty());
}

} // namespace
