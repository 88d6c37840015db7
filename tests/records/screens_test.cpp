#include "records/w_client.h"
#include "records/w_dict.h"
#include "records/w_purchase.h"
#include "records/w_sale.h"

#include "platform/dw/views/datawindow.h"

#include "platform/ui/fonts.h"
#include "tests/records/records_fixture.h"
#include "tests/support/window_layout.h"

namespace {

/// Grabs each record window into a PNG under the build tree, for a look, and
/// checks that every caption fits its label, that the window is a response
/// window with a close box only and that its frame cuts none of its controls.
class Screens : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        ui::installFontSubstitutions();
        addDict("pname", 1, "苹果");
        addDict("pname", 2, "香蕉");
        commit();
    }
    void grab(QWidget& window, const QString& name) {
        window.show();
        QApplication::processEvents();
        expectCloseBoxOnly(window);
        EXPECT_TRUE(window.isModal());
        expectControlsInside(window);
        saveScreen(window, name);
        expectCaptionsFit(window, name);
    }
};

TEST_F(Screens, DictionaryWindow) {
    records::w_dict window;
    grab(window, QStringLiteral("w_dict"));
}

TEST_F(Screens, SaleWindow) {
    records::w_sale window(QStringLiteral("new"));
    window.dw_1->SetItem(1, "pname", QStringLiteral("2"));
    window.dw_1->SetItem(1, "comments", QStringLiteral("请尽快发货"));
    grab(window, QStringLiteral("w_sale"));
}

TEST_F(Screens, PurchaseWindow) {
    addDict("supplier", 1, "果园");
    commit();
    records::w_purchase window(QStringLiteral("new"));
    window.dw_1->SetItem(1, "pname", QStringLiteral("3"));
    window.dw_1->SetItem(1, "supplier", QStringLiteral("4"));
    grab(window, QStringLiteral("w_purchase"));
}

TEST_F(Screens, ClientWindow) {
    const auto tom = addDict("username", 1, "tom_2024");
    commit();
    records::w_client window(QStringLiteral("new"));
    window.dw_1->SetItem(1, "username", QString::number(tom));
    window.dw_1->SetItem(1, "address", QStringLiteral("浙江省杭州市西湖区文三路 100 号"));
    window.dw_1->SetItem(1, "email", QStringLiteral("tom@example.com"));
    grab(window, QStringLiteral("w_client"));
}

} // namespace
