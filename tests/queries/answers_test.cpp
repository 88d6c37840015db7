/*
 * Checks the filter text each query window answers for a form state. The fixture opens a real
 * window, fills named fields, clicks OK and captures message boxes. Each answer starts with 1=1
 * and adds one clause per restricted field in a fixed order, with its own spacing, so expectations
 * must match character for character. A refused state keeps the window open and shows one notice
 * instead of answering. The last two tests change the dictionary table to show that only its All
 * class row means no restriction.
 */
#include "queries/w_query_analyse.h"
#include "queries/w_query_client.h"
#include "queries/w_query_purchase.h"
#include "queries/w_query_stock.h"

#include "tests/queries/queries_fixture.h"

#include <QCheckBox>

namespace {

// One form state and what it must produce: either an answer text, or a refusal with its message.
struct AnswerCase {
    const char* name;
    // Field names paired with the values set before the answer is read; fields not named keep the
    // window's defaults.
    std::initializer_list<FormValue> form;
    const char* answer; ///< nullptr: refused, the window stays open
    const char* message = nullptr;
};

template <class Window> class Answers : public QueryFixture<Window> {
protected:
    // Runs each case through a freshly opened window and checks either the answer with no notices,
    // or a refusal's single notice and its title.
    void check(const QString& parameter, std::initializer_list<AnswerCase> cases) {
        for (const AnswerCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Cleared for each case so that the count and texts below cover only this case's
            // notices.
            this->messages.clear();
            // A fresh window for each case, so no field set in an earlier case carries over.
            this->open(parameter);
            const QString answer = this->answerFor(c.form);
            if (c.answer) {
                EXPECT_EQ(answer, QString::fromUtf8(c.answer));
                EXPECT_EQ(this->messages.count(), 0);
            } else {
                EXPECT_TRUE(this->window->isVisible());
                // A refusal shows exactly one notice, with this text.
                EXPECT_EQ(this->messages.texts(), QStringList{QString::fromUtf8(c.message)});
                EXPECT_EQ(this->messages.last().title, QStringLiteral("提示信息"));
            }
        }
    }
};

using PurchaseAnswers = Answers<queries::w_query_purchase>;
using StockAnswers = Answers<queries::w_query_stock>;
using AnalyseAnswers = Answers<queries::w_query_analyse>;
using ClientAnswers = Answers<queries::w_query_client>;

TEST_F(PurchaseAnswers, PurchaseFormStateGivesItsAnswer) {
    // Parameter a is the purchase form, whose dates filter DealTime as text from the first day's
    // 00:00:00 to the last day's 23:59:59. A range adds its clause only when its end is not zero,
    // and a missing start counts as 0. The product code goes in unquoted and other codes in
    // quotes, and code 1 picks the All row and adds nothing. A tilde escapes quotes and tildes, so
    // O'Brien~1 becomes O~'Brien~~1. When a negative start and an inverted range come together,
    // the negative notice is the one shown.
    check(QStringLiteral("a"),
          {
              {"defaults", {}, "1=1"},
              {"period",
               {{"f_checkdate", "1"}, {"f_date1", day(2024, 3, 1)}, {"f_date2", day(2024, 3, 31)}},
               "1=1 and string(DealTime,'yyyy-mm-dd hh:mm:ss') >= '2024-03-01 00:00:00'  and "
               "string(DealTime,'yyyy-mm-dd hh:mm:ss') <= '2024-03-31 23:59:59' "},
              {"period switched off", {{"f_checkdate", "0"}, {"f_date1", day(2024, 3, 1)}}, "1=1"},
              {"period without a first day",
               {{"f_checkdate", "1"}, {"f_date1", Value()}, {"f_date2", day(2024, 3, 31)}},
               "1=1 and string(DealTime,'yyyy-mm-dd hh:mm:ss') <= '2024-03-31 23:59:59' "},
              {"product and quantity",
               {{"f_pname", "12"}, {"f_qty1", 1.0}, {"f_qty2", 100.0}},
               "1=1 and pname = 12  and qty >= 1 and qty <= 100"},
              {"fractional price and amount",
               {{"f_price2", 12.5}, {"f_amount1", 0.25}, {"f_amount2", 99.75}},
               "1=1 and price >= 0 and price <= 12.5 and amount >= 0.25 and amount <= 99.75"},
              {"equal bounds", {{"f_qty1", 5.0}, {"f_qty2", 5.0}}, "1=1 and qty >= 5 and qty <= 5"},
              {"start alone adds nothing", {{"f_qty1", 0.0}, {"f_qty2", 0.0}}, "1=1"},
              {"paid", {{"f_ispay", "1"}}, "1=1 and ispay = '1' "},
              {"not paid", {{"f_ispay", "0"}}, "1=1 and ispay = '0' "},
              {"paid or not", {{"f_ispay", ""}}, "1=1"},
              {"supplier, operator and remark",
               {{"f_supplier", "4"}, {"f_preparedby", "Admin"}, {"f_remark", "9"}},
               "1=1 and supplier = '4'  and preparedby = 'Admin'  and remark = '9' "},
              {"the all entry picked", {{"f_pname", "1"}, {"f_supplier", "1"}, {"f_remark", "1"}}, "1=1"},
              {"blank coded fields", {{"f_pname", ""}, {"f_supplier", Value()}, {"f_remark", ""}}, "1=1"},
              {"a quote in an operator's name",
               {{"f_preparedby", "O'Brien~1"}},
               "1=1 and preparedby = 'O~'Brien~~1' "},
              {"negative and inverted",
               {{"f_qty1", -1.0}, {"f_price1", 5.0}},
               nullptr,
               "数量、单价、金额应大于等于0 !"},
              {"inverted",
               {{"f_amount1", 5.0}, {"f_amount2", 2.0}},
               nullptr,
               "数量、单价、金额的起始值应小于截止值 !"},
          });
}

TEST_F(PurchaseAnswers, SalesFormStateGivesItsAnswer) {
    // Parameter b is the sales form. It filters PayTime instead of DealTime and sale_price instead
    // of price, and the text 全部 as operator adds nothing.
    check(QStringLiteral("b"),
          {
              {"defaults", {}, "1=1"},
              {"period by payment time",
               {{"f_checkdate", "1"}, {"f_date1", day(2024, 3, 1)}, {"f_date2", day(2024, 3, 31)}},
               "1=1 and string(PayTime,'yyyy-mm-dd hh:mm:ss') >= '2024-03-01 00:00:00'  and "
               "string(PayTime,'yyyy-mm-dd hh:mm:ss') <= '2024-03-31 23:59:59' "},
              {"unit price of a sale",
               {{"f_price1", 1.0}, {"f_price2", 9.9}},
               "1=1 and sale_price >= 1 and sale_price <= 9.9"},
              {"status and buyer",
               {{"f_pname", "13"}, {"f_status", "3"}, {"f_username", "30"}},
               "1=1 and pname = 13  and status = '3'  and username = '30' "},
              {"all entries", {{"f_status", "1"}, {"f_username", "1"}, {"f_preparedby", "全部"}}, "1=1"},
              {"negative", {{"f_price2", -3.0}}, nullptr, "数量、单价、金额应大于等于0 !"},
          });
}

TEST_F(StockAnswers, StockFormStateGivesItsAnswer) {
    // The stock window writes AND in capitals and quotes the product code. It lists its ranges in
    // a fixed order, Pqty, Sqty, Stock, Amount, whatever order the fields were set in. A start of
    // 5 with no end counts as inverted.
    check({}, {
                  {"defaults", {}, "1=1"},
                  {"product and stock",
                   {{"f_pname", "12"}, {"stock1", 0.0}, {"stock2", 5.0}},
                   "1=1 AND Pname = '12'  AND Stock >= 0 AND Stock <= 5"},
                  {"every range in order",
                   {{"amount2", 1000.5}, {"stock2", 3.0}, {"sqty1", 1.0}, {"sqty2", 2.0}, {"pqty2", 12.5}},
                   "1=1 AND Pqty >= 0 AND Pqty <= 12.5 AND Sqty >= 1 AND Sqty <= 2 AND Stock >= 0 AND "
                   "Stock <= 3 AND Amount >= 0 AND Amount <= 1000.5"},
                  {"the all entry picked", {{"f_pname", "1"}}, "1=1"},
                  {"negative and inverted",
                   {{"stock1", -1.0}, {"pqty1", 5.0}},
                   nullptr,
                   "进货数量、销售数量、库存余量、库存金额应大于等于0 !"},
                  {"inverted",
                   {{"sqty1", 5.0}},
                   nullptr,
                   "进货数量、销售数量、库存余量、库存金额的起始值应小于截止值 !"},
              });
}

TEST_F(AnalyseAnswers, ProfitFormStateGivesItsAnswer) {
    // The profit window checks six ranges in the order Sqty, Pprice, Pamount, Sprice, Samount,
    // Sprofit; a negative profit start is refused like any other negative start.
    check({}, {
                  {"defaults", {}, "1=1"},
                  {"product and sold quantity",
                   {{"f_pname", "12"}, {"sqty1", 1.0}, {"sqty2", 100.0}},
                   "1=1 AND Pname = '12'  AND Sqty >= 1 AND Sqty <= 100"},
                  {"every range in order",
                   {{"sprofit2", 50.0},
                    {"samount2", 7.0},
                    {"sprice2", 6.0},
                    {"pamount2", 5.0},
                    {"pprice2", 4.0},
                    {"sqty2", 3.0}},
                   "1=1 AND Sqty >= 0 AND Sqty <= 3 AND Pprice >= 0 AND Pprice <= 4 AND Pamount >= 0 AND "
                   "Pamount <= 5 AND Sprice >= 0 AND Sprice <= 6 AND Samount >= 0 AND Samount <= 7 AND "
                   "Sprofit >= 0 AND Sprofit <= 50"},
                  {"loss", {{"sprofit1", -10.0}}, nullptr, "数量、均价、金额、利润应大于等于0 !"},
                  {"negative and inverted",
                   {{"sprofit1", -10.0}, {"sqty1", 4.0}},
                   nullptr,
                   "数量、均价、金额、利润应大于等于0 !"},
                  {"inverted",
                   {{"pamount1", 4.0}, {"pamount2", 3.5}},
                   nullptr,
                   "数量、均价、金额、利润的起始值应小于截止值 !"},
              });
}

TEST_F(ClientAnswers, ClientFormStateGivesItsAnswer) {
    // Text fields match as like '%text%' with the text kept as typed, blanks and percent signs
    // included, while UserName and Consignee compare equal. A text of blanks alone adds nothing.
    check({}, {
                  {"defaults", {}, "1=1"},
                  {"consignee and phone",
                   {{"f_consignee", "7"}, {"f_phone", "138"}},
                   "1=1 AND Consignee = '7'  AND Phone like '%138%' "},
                  {"every field in order",
                   {{"f_clientremark", "vip"},
                    {"f_email", "@qq"},
                    {"f_alipay", "pay"},
                    {"f_phone", "139"},
                    {"f_tel", "0571"},
                    {"f_address", "杭州"},
                    {"f_qq", "123"},
                    {"f_consignee", "7"},
                    {"f_username", "30"}},
                   "1=1 AND UserName = '30'  AND Consignee = '7'  AND QQ like '%123%'  AND Address like "
                   "'%杭州%'  AND Tel like '%0571%'  AND Phone like '%139%'  AND Alipay like '%pay%'  AND "
                   "Email like '%@qq%'  AND ClientRemark like '%vip%' "},
                  {"blanks only", {{"f_qq", "   "}, {"f_address", ""}}, "1=1"},
                  {"blanks around the text kept", {{"f_tel", " 88 "}}, "1=1 AND Tel like '% 88 %' "},
                  {"a percent sign is a wildcard", {{"f_email", "a%b"}}, "1=1 AND Email like '%a%b%' "},
                  {"quotes and tildes escaped",
                   {{"f_address", "O'Neil ~5"}},
                   "1=1 AND Address like '%O~'Neil ~~5%' "},
                  {"the all entry and blanks", {{"f_username", "1"}, {"f_consignee", ""}}, "1=1"},
              });
}

/// A product named "全部" in its own class is an ordinary product: only the row
/// of class All means "no restriction".
TEST_F(PurchaseAnswers, OnlyTheAllClassRowMeansEverything) {
    // Moving the All row to ID 60 and naming product 50 全部 separates the All class row from that
    // text.
    exec(QStringLiteral("UPDATE DictDetail SET ID = 60 WHERE Class = 'All'"));
    exec(QStringLiteral("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (50, 'pname', 9, '全部')"));
    commit();
    open(QStringLiteral("a"));
    // Product 50 is restricted like any other, while remark 60, now the All row, adds nothing.
    EXPECT_EQ(answerFor({{"f_pname", "50"}, {"f_remark", "60"}}), QStringLiteral("1=1 and pname = 50 "));
}

TEST_F(PurchaseAnswers, WithoutAnAllRowOnlyAllAndBlankAddNothing) {
    // With no All row, the text 全部 and blanks still add nothing, but code 1 becomes an ordinary
    // remark.
    exec(QStringLiteral("DELETE FROM DictDetail WHERE Class = 'All'"));
    commit();
    open(QStringLiteral("a"));
    EXPECT_EQ(answerFor({{"f_pname", "全部"}, {"f_supplier", ""}, {"f_remark", "1"}}),
              QStringLiteral("1=1 and remark = '1' "));
}

} // namespace
