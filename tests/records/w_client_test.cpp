/*
 * Drives the client entry window with keys and clicks, as a user would. It opens a new client or a
 * stored one by ID, picks or types the member name and the consignee, and saves them into Client
 * as code-table IDs. A typed name that has no code yet is added during the save; a refusal or a
 * failed insert leaves no such row and keeps the form as it was typed. A new client's save clears
 * the form and is counted through ue_AfterAdd. An edited client's save notifies the main window,
 * closes the window and answers "ok".
 */
#include "records/w_client.h"

#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/freeform_view.h"
#include "tests/records/records_fixture.h"

#include <QPushButton>

using records::w_client;

namespace {

// Adds one member name and one consignee, committed, so every test can pick them from the two
// lists.
class ClientWindow : public EntryWindowFixture<w_client> {
protected:
    void SetUp() override {
        EntryWindowFixture::SetUp();
        member = addDict("username", 1, "tom");
        receiver = addDict("consignee", 1, "张三");
        commit();
    }
    // Reads one column of the Client row with ID `id`.
    Value client(const char* column, std::int64_t id) { return recordValue("Client", column, id); }

    std::int64_t member = 0, receiver = 0;
};

// A new client starts as one row with every field null and the member name current. The editors
// are reached in a fixed tab order, and their lengths match the database columns.
TEST_F(ClientWindow, NewClientIsAnEmptyRowWithTheMemberNameCurrent) {
    open("new");
    EXPECT_EQ(window->windowTitle(), "买家客户");
    EXPECT_EQ(window->cb_save->text(), "新增(&A)");
    ASSERT_EQ(window->dw_1->RowCount(), 1);
    for (const char* c :
         {"username", "consignee", "qq", "address", "tel", "phone", "alipay", "email", "clientremark"})
        EXPECT_TRUE(window->dw_1->IsItemNull(1, c)) << c;
    EXPECT_EQ(window->dw_1->GetColumnName(), "username");
    QStringList order;
    for (dw::CellEditor* e : window->dw_1->freeFormView()->tabChain())
        order << e->columnName();
    EXPECT_EQ(order, QStringList({"username", "consignee", "qq", "address", "tel", "phone", "alipay", "email",
                                  "clientremark"}));
    EXPECT_EQ(lineOf(field("tel"))->maxLength(), 20);
    EXPECT_EQ(lineOf(field("address"))->maxLength(), 255);
    EXPECT_EQ(lineOf(field("alipay"))->maxLength(), 100);
}

TEST_F(ClientWindow, FirstKeystrokeLandsInTheMemberName) {
    expectFirstKeystrokeIn("username");
}

// The member name and the consignee picked from their open lists, with the
// mouse and with the keys, are shown, kept when the field is left, and saved as
// their codes.
TEST_F(ClientWindow, MemberNameAndConsigneePickedFromTheirListsAreSaved) {
    // Runs the same steps once with mouse picks and once with key picks. Each new client takes the
    // ID after the count before its save.
    for (const bool mouse : {true, false}) {
        const auto pick = mouse ? pickWithMouse : pickWithKeys;
        const long before = count("Client");
        open("new");
        ASSERT_TRUE(pick(field("username"), "tom")) << mouse;
        ASSERT_TRUE(pick(field("consignee"), "张三")) << mouse;
        // Leaving the consignee field checks that both picks survive losing the focus.
        focus(field("qq"));
        EXPECT_EQ(shown("username"), "tom") << mouse;
        EXPECT_EQ(shown("consignee"), "张三") << mouse;
        save();
        EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
        ASSERT_EQ(count("Client"), before + 1) << mouse;
        EXPECT_EQ(client("Username", before + 1).toText(), QString::number(member)) << mouse;
        EXPECT_EQ(client("Consignee", before + 1).toText(), QString::number(receiver)) << mouse;
    }
}

// "jerry" is no code yet, so the save adds it. The address keeps its spaces, a QQ of blanks only
// is saved as "", an untouched email as "", and ClientClass stays null.
TEST_F(ClientWindow, NewClientsLandWithTheirCodes) {
    open("new");
    type(field("username"), "jerry");
    ASSERT_TRUE(pickWithMouse(field("consignee"), "张三"));
    type(field("address"), " O'Neil Road 5 ");
    type(field("qq"), "   ");
    type(field("tel"), "0571-1234");
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    ASSERT_EQ(count("Client"), 1);
    EXPECT_EQ(mainWindow.afterAdds, 1);
    const Value jerry = scalar("SELECT ID FROM DictDetail WHERE Class = 'username' AND DName = 'jerry'");
    EXPECT_EQ(client("Username", 1).toText(), jerry.toText());
    EXPECT_EQ(client("Consignee", 1).toText(), QString::number(receiver));
    EXPECT_EQ(client("Address", 1).toText(), " O'Neil Road 5 ");
    EXPECT_EQ(client("QQ", 1).toText(), "");
    EXPECT_EQ(client("Tel", 1).toText(), "0571-1234");
    EXPECT_EQ(client("Email", 1).toText(), "");
    EXPECT_TRUE(client("ClientClass", 1).isNull());
    // Cleared for the next client, whose member name is typed in other letter case.
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "username"));
    EXPECT_TRUE(window->dw_1->IsItemNull(1, "address"));
    EXPECT_EQ(window->dw_1->GetColumnName(), "username");
    // "JERRY" matches jerry regardless of letter case, so it reuses jerry's code and the username
    // class keeps two rows.
    type(field("username"), "JERRY");
    save();
    ASSERT_EQ(count("Client"), 2);
    EXPECT_EQ(client("Username", 2), client("Username", 1));
    EXPECT_EQ(client("Consignee", 2).toText(), "");
    EXPECT_EQ(dictCount("username"), 2);
    EXPECT_EQ(mainWindow.afterAdds, 2);
}

// Every text field takes at most what its column holds, so an over-long entry
// never reaches the database to be refused there.
TEST_F(ClientWindow, TextFieldsTakeAtMostTheirColumnsWidth) {
    struct Case {
        const char* column;
        const char* dbColumn;
        int width;
    };
    const Case cases[] = {{"qq", "QQ", 30},
                          {"email", "Email", 50},
                          {"tel", "Tel", 20},
                          {"phone", "Phone", 20},
                          {"alipay", "Alipay", 100},
                          {"address", "Address", 255},
                          {"clientremark", "ClientRemark", 255}};
    open("new");
    type(field("username"), "jerry");
    for (const Case& c : cases) {
        type(field(c.column), QString(u'9').repeated(c.width + 5));
        EXPECT_EQ(shown(c.column).size(), c.width) << c.column;
    }
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    ASSERT_EQ(count("Client"), 1);
    for (const Case& c : cases)
        EXPECT_EQ(client(c.dbColumn, 1).toText(), QString(u'9').repeated(c.width)) << c.column;
}

TEST_F(ClientWindow, TypedDigitsAreAMemberName) {
    // Takes ID 7 so the next client gets ID 8.
    exec("INSERT INTO Client (ID, Username) VALUES (7, 'x')");
    commit();
    open("new");
    // The member's ID typed as digits is a new name, whose row's DName is those digits.
    type(field("username"), QString::number(member));
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    const Value code = client("Username", 8);
    EXPECT_NE(code.toText(), QString::number(member));
    EXPECT_EQ(scalar("SELECT DName FROM DictDetail WHERE ID = ?", {code.toText().toLongLong()}).toText(),
              QString::number(member));
}

// Client 3 holds '999', which is no member code, and client 4 holds '888' as its consignee. Each
// refusal shows one message, keeps the window open and leaves no new consignee row, so 李四 typed
// for client 3 is not kept.
TEST_F(ClientWindow, RefusalsWriteNothingAndTakeBackAddedCodes) {
    exec("INSERT INTO Client (ID, Username, Consignee) VALUES (3, '999', '')");
    exec("INSERT INTO Client (ID, Username, Consignee) VALUES (4, ?, '888')", {QString::number(member)});
    commit();
    struct Case {
        const char* parameter;
        const char* consigneeTyped;
        const char* message;
    };
    const Case cases[] = {
        {"new", nullptr, "买家会员名不能为空 !"},
        {"3", "李四", "买家会员名不能为数字 !"}, // a stored member code that is no code
        {"4", nullptr, "收货人不能为数字 !"},
    };
    for (const Case& c : cases) {
        messages.clear();
        open(QString::fromLatin1(c.parameter));
        if (c.consigneeTyped)
            type(field("consignee"), QString::fromUtf8(c.consigneeTyped));
        save();
        EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8(c.message)})) << c.parameter;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(dictCount("consignee"), 1) << c.parameter;
        EXPECT_EQ(mainWindow.afterAdds, 0);
    }
    EXPECT_EQ(client("Username", 3).toText(), "999");
    EXPECT_EQ(count("Client"), 2);
}

TEST_F(ClientWindow, FailuresRollBackTheCodeRowsAndKeepTheForm) {
    open("new");
    // The message joins the field's limit in words to the database's CHECK text.
    type(field("username"), QString(51, QChar(u'长'))); // longer than a code-table name
    save();
    // The code table takes names of 50 characters: the message names the field.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text,
              "保存数据失败 !买家会员名不能超过 50 个字符\nCHECK constraint failed: length(DName) <= 50");
    EXPECT_EQ(count("Client"), 0);

    // From here every insert into Client is refused by a trigger, so the save fails after jerry
    // and 王五 were looked up.
    failOn("Client");
    type(field("username"), "jerry");
    type(field("consignee"), "王五");
    save();
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.last().text, "保存数据失败 !refused by test");
    EXPECT_EQ(count("Client"), 0);
    // The code rows for jerry and 王五 are rolled back with the refused client, yet the form still
    // shows what was typed.
    EXPECT_EQ(dictCount("username"), 1);
    EXPECT_EQ(dictCount("consignee"), 1);
    EXPECT_EQ(shown("username"), "jerry");
    EXPECT_EQ(shown("consignee"), "王五");
    EXPECT_EQ(mainWindow.afterAdds, 0);
    dw::DataStore* child = nullptr;
    ASSERT_EQ(window->dw_1->GetChild("username", child), 1);
    // The member name's pick list still holds only tom, with no row for the rolled-back name.
    EXPECT_EQ(child->RowCount(), 1);
}

TEST_F(ClientWindow, EditSaveRewritesTheClientAndAnswersOk) {
    // A stored client whose member and consignee are held as code IDs, which the form must show as
    // their names.
    exec("INSERT INTO Client (ID, ClientClass, Username, Consignee, Phone) VALUES (3, '1', ?, ?, '139')",
         {QString::number(member), QString::number(receiver)});
    commit();
    open("3");
    EXPECT_EQ(window->cb_save->text(), "保存(&S)");
    EXPECT_EQ(shown("username"), "tom");
    EXPECT_EQ(shown("consignee"), "张三");
    type(field("phone"), "138");
    int seenOpen = -1;
    // Records whether the window is still visible when the main window is told of the save.
    mainWindow.onAfterAdd = [&] { seenOpen = window->isVisible(); };
    save();
    EXPECT_EQ(messages.count(), 0) << messages.last().text.toStdString();
    EXPECT_EQ(client("Phone", 3).toText(), "138");
    EXPECT_EQ(client("Username", 3).toText(), QString::number(member));
    EXPECT_EQ(client("ClientClass", 3).toText(), "1");
    EXPECT_EQ(mainWindow.afterAdds, 1);
    EXPECT_EQ(seenOpen, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->answer(), "ok");
}

// Closing without a save answers a null string and tells the main window nothing.
TEST_F(ClientWindow, CancelAnswersNothing) {
    open("new");
    window->cb_quit->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->answer(), QString());
    EXPECT_EQ(mainWindow.afterAdds, 0);
}

} // namespace
