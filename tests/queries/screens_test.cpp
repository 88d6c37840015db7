/*
 * Renders each query window once and checks its layout. The fixture adds two product codes so the
 * product list has entries and installs font substitutions. grab then shows the window, lets
 * pending events run, saves a picture, and checks that captions, fields and controls lie within
 * their bounds. Each test builds one window on the stack and passes it to grab with a file name;
 * the purchase window is built once per parameter.
 */
#include "queries/w_query_analyse.h"
#include "queries/w_query_client.h"
#include "queries/w_query_purchase.h"
#include "queries/w_query_stock.h"

#include "platform/ui/fonts.h"
#include "tests/queries/queries_fixture.h"
#include "tests/support/window_layout.h"

namespace {

/// Grabs each query window into a PNG under the build tree, for a look, and
/// checks that every caption fits its label.
class QueryScreens : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        // Done before the window below is created and shown, so the saved picture and the caption
        // checks use the substituted fonts.
        ui::installFontSubstitutions();
        addDict("pname", 1, "苹果");
        addDict("pname", 2, "香蕉");
        commit();
    }
    void grab(queries::QueryWindow& window, const QString& name) {
        window.show();
        // Lets the show and layout events run before the window is grabbed and measured.
        QApplication::processEvents();
        saveScreen(window, name);
        expectCaptionsFit(window, name);
        // Every field lies inside the form control, none cut off at its edge.
        for (QWidget* w : window.dw_1->findChildren<QWidget*>()) {
            // Skips hidden widgets, and children whose object name is empty or names no column
            // with an editor.
            if (!w->isVisible() || w->objectName().isEmpty() || !window.dw_1->editorWidget(w->objectName()))
                continue;
            // The field's rectangle in the form's coordinates, so it can be compared with the
            // form's own rect.
            const QRect inForm(w->mapTo(window.dw_1, QPoint(0, 0)), w->size());
            EXPECT_TRUE(window.dw_1->rect().contains(inForm))
                << name.toStdString() << " " << w->objectName().toStdString();
        }
        expectControlsInside(window);
    }
};

TEST_F(QueryScreens, PurchaseQuery) {
    queries::w_query_purchase window(QStringLiteral("a"));
    grab(window, QStringLiteral("w_query_purchase_a"));
}

TEST_F(QueryScreens, SaleQuery) {
    queries::w_query_purchase window(QStringLiteral("b"));
    grab(window, QStringLiteral("w_query_purchase_b"));
}

TEST_F(QueryScreens, StockQuery) {
    queries::w_query_stock window;
    grab(window, QStringLiteral("w_query_stock"));
}

TEST_F(QueryScreens, ProfitQuery) {
    queries::w_query_analyse window;
    grab(window, QStringLiteral("w_query_analyse"));
}

TEST_F(QueryScreens, ClientQuery) {
    queries::w_query_client window;
    // An address is set so the picture and the fit checks cover a field that holds text.
    window.dw_1->SetItem(1, "f_address", QStringLiteral("浙江省杭州市"));
    grab(window, QStringLiteral("w_query_client"));
}

} // namespace
