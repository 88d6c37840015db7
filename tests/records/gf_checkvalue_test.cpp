#include "records/gf_checkvalue.h"

#include "platform/dw/datastore.h"
#include "tests/records/records_fixture.h"

using records::CodeValue;
using records::lookupCode;

namespace {

/// The ID a value handed over by a pick-list resolves to on `sqlca`.
QString picked(dw::DataStore* pdw, const char* pclass, const QString& value) {
    return lookupCode(sqlca, pdw, QString::fromLatin1(pclass), value, CodeValue::Picked).id;
}

/// The ID a name resolves to on `sqlca`, whatever it looks like.
QString named(dw::DataStore* pdw, const char* pclass, const QString& value) {
    return lookupCode(sqlca, pdw, QString::fromLatin1(pclass), value, CodeValue::Name).id;
}

class CheckValue : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        apple = addDict("pname", 1, "苹果");
        pear = addDict("pname", 7, "Pear");
        sup = addDict("supplier", 1, "苹果");
        commit();
    }
    std::int64_t apple = 0, pear = 0, sup = 0;
};

TEST_F(CheckValue, EmptyValueAnswersEmptyWithoutTouchingTheDatabase) {
    const auto before = count("DictDetail");
    for (CodeValue kind : {CodeValue::Picked, CodeValue::Name}) {
        const auto r = lookupCode(sqlca, nullptr, "pname", QString(), kind);
        EXPECT_TRUE(r.id.isEmpty());
        EXPECT_TRUE(r.error.isEmpty());
    }
    EXPECT_EQ(count("DictDetail"), before);
}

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
        const auto r = lookupCode(sqlca, nullptr, "pname", c.value, CodeValue::Picked);
        EXPECT_EQ(r.id, c.id) << c.value.toStdString();
        EXPECT_EQ(r.error.isEmpty(), !c.id.isEmpty()) << c.value.toStdString();
        EXPECT_EQ(picked(nullptr, "pname", c.value), c.id) << c.value.toStdString();
    }
    EXPECT_EQ(count("DictDetail"), before);
}

TEST_F(CheckValue, KnownNameAnswersItsIdIgnoringLetterCase) {
    EXPECT_EQ(picked(nullptr, "pname", "苹果"), QString::number(apple));
    EXPECT_EQ(named(nullptr, "pname", "pEAR"), QString::number(pear));
    EXPECT_EQ(named(nullptr, "supplier", "苹果"), QString::number(sup));
    EXPECT_EQ(count("DictDetail"), 4);
}

TEST_F(CheckValue, NameHeldTwiceAnswersTheSmallestId) {
    const auto second = addDict("status", 2, "已发货");
    const auto first = addDict("status", 1, "已发货");
    ASSERT_LT(second, first);
    EXPECT_EQ(named(nullptr, "status", "已发货"), QString::number(second));
}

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
        const auto r = lookupCode(sqlca, nullptr, c.cls, c.name, CodeValue::Name);
        ASSERT_FALSE(r.id.isEmpty()) << c.name << r.error.toStdString();
        EXPECT_TRUE(r.added);
        const Value row = scalar("SELECT Class || '|' || DCode || '|' || DName || '|' || Referred FROM "
                                 "DictDetail WHERE ID = ?",
                                 {r.id.toLongLong()});
        EXPECT_EQ(row.toText(),
                  QStringLiteral("%1|%2|%3|%4").arg(c.cls).arg(c.dcode).arg(c.name, c.referred));
    }
}

TEST_F(CheckValue, DigitsAreAnIdWhenPickedAndANameWhenTyped) {
    // Picked: "123" is row 123, which does not exist; nothing is added.
    EXPECT_EQ(picked(nullptr, "pname", "123"), QString());
    EXPECT_EQ(count("DictDetail"), 4);
    // By name: "123" becomes a product of that name; the same digits as an
    // existing ID still name a new row rather than that ID.
    const QString id = named(nullptr, "pname", "123");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(scalar("SELECT DName FROM DictDetail WHERE ID = ?", {id.toLongLong()}).toText(), "123");
    const QString other = named(nullptr, "pname", QString::number(apple));
    EXPECT_NE(other, QString::number(apple));
    EXPECT_EQ(count("DictDetail"), 6);
}

TEST_F(CheckValue, SecondLookupOfANewNameInOneTransactionFindsTheFirst) {
    const QString a = named(nullptr, "consignee", "张三");
    const QString b = picked(nullptr, "consignee", "张三");
    EXPECT_EQ(a, b);
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE Class = 'consignee'").toLong(), 1);
    // The row belongs to the caller's transaction.
    sqlca.Rollback();
    EXPECT_EQ(scalar("SELECT count(*) FROM DictDetail WHERE Class = 'consignee'").toLong(), 0);
}

TEST_F(CheckValue, FailedInsertAnswersEmptyWithTheDatabasesReason) {
    const QString tooLong(51, QChar(u'长'));
    const auto r = lookupCode(sqlca, nullptr, "pname", tooLong, CodeValue::Name);
    EXPECT_TRUE(r.id.isEmpty());
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(count("DictDetail"), 4);
}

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
