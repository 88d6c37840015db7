/*
 * Tests how a free-form DataWindow with no data source shows texts, a computed field and framed
 * rectangles. It also tests how Modify and Describe set and read their place, size, text and
 * visibility. framedForm builds the definition in layout units, and the fixture inserts one row
 * into a 500 by 60 pixel window. Tests then compare each QLabel's geometry with ui::unitRect of
 * the expected units, or grab the free-form view and sample pixel colours.
 */
#include "platform/dw/definition.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/freeform_view.h"
#include "platform/ui/units.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using dw::DataWindow;

namespace {

/// A free form without a data source: two texts, a computed field and two
/// framed boxes, as a status line is built.
dw::DataWindowDefinition framedForm() {
    dw::DataWindowDefinition def;
    def.name = QStringLiteral("d_framed");
    def.presentation = dw::Presentation::FreeForm;
    dw::Column c;
    c.name = QStringLiteral("sys_date");
    c.type = dw::ColumnType::Char;
    c.size = 10;
    // The only column, kept hidden.
    c.visible = false;
    def.columns << c;
    // Name, band, text, x, y, width and height in layout units; st_1 starts with no text.
    def.texts << dw::Text{QStringLiteral("st_1"), dw::Band::Detail, QString(), 20, 16, 400, 60}
              << dw::Text{QStringLiteral("st_2"), dw::Band::Detail, QStringLiteral("第二"), 500, 16, 300, 60};
    dw::Computed k;
    k.name = QStringLiteral("st_4");
    // The label shows the two literals joined into one text.
    k.expression = QStringLiteral("'日期:' + '2026'");
    k.type = dw::ColumnType::Char;
    k.x = 900;
    k.y = 16;
    k.width = 400;
    k.height = 60;
    def.computes << k;
    // r_1's colour 0x000000FF is drawn red and r_2's 0x00FF0000 blue, as the pixel test checks, so
    // the low byte holds red.
    def.rects << dw::Rect{QStringLiteral("r_1"), dw::Band::Detail, 14, 0, 450, 80, 0x000000FF,
                          QStringLiteral("1")}
              << dw::Rect{QStringLiteral("r_2"), dw::Band::Detail, 480, 0, 350, 80, 0x00FF0000,
                          QStringLiteral("1")};
    return def;
}

class FormObjects : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(500, 60);
        control = new DataWindow(window.get());
        control->setGeometry(0, 0, 500, 60);
        control->setDefinition(framedForm());
        // InsertRow(0) returns 1, the new row's number, on an empty control.
        ASSERT_EQ(control->InsertRow(0), 1);
        window->show();
    }
    QLabel* label(const char* name) const {
        // Each object's label is found by an object name equal to the object's name.
        return control->freeFormView()->findChild<QLabel*>(QString::fromLatin1(name));
    }
    QImage picture() const { return control->freeFormView()->grab().toImage(); }

    std::unique_ptr<QWidget> window;
    DataWindow* control = nullptr;
};

TEST_F(FormObjects, ModifiedTextsShowTheirNewTextPlaceAndVisibility) {
    // An empty result means Modify succeeded.
    EXPECT_EQ(control->Modify(QStringLiteral("st_1.Text=\"欢迎使用 禾曜软件\"")), QString());
    EXPECT_EQ(label("st_1")->text(), QStringLiteral("欢迎使用 禾曜软件"));

    const struct {
        const char* modify;
        QRect pixels;
        bool visible;
    } cases[] = {
        {"st_2.x=600", ui::unitRect(600, 16, 300, 60), true},
        {"st_2.y=4", ui::unitRect(600, 4, 300, 60), true},
        {"st_2.width=640", ui::unitRect(600, 4, 640, 60), true},
        {"st_2.visible=0", ui::unitRect(600, 4, 640, 60), false},
        {"st_2.visible=1", ui::unitRect(600, 4, 640, 60), true},
        // A text given no width is not shown at all.
        {"st_2.width=-34", ui::unitRect(600, 4, 640, 60), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modify);
        EXPECT_EQ(control->Modify(QString::fromLatin1(c.modify)), QString());
        // isVisibleTo(control) judges visibility against the control, whatever state its window is
        // in.
        EXPECT_EQ(label("st_2")->isVisibleTo(control), c.visible);
        if (c.visible) {
            EXPECT_EQ(label("st_2")->geometry(), c.pixels);
        }
    }
    // Describe gives back the values as set, -34 and 1, separated by newlines, although the
    // negative width keeps the label hidden.
    EXPECT_EQ(control->Describe(QStringLiteral("st_2.width st_2.visible")), QStringLiteral("-34\n1"));
}

TEST_F(FormObjects, ModifySetsThePlaceAndSizeOfRectanglesAndComputedFields) {
    // One Modify may carry several assignments separated by spaces.
    EXPECT_EQ(control->Modify(QStringLiteral("r_1.x=8 r_1.width=2404 r_1.y=2 r_1.height=70 st_4.x=4252 "
                                             "st_4.width=764 st_4.y=10 st_4.height=50")),
              QString());
    EXPECT_EQ(control->Describe(QStringLiteral("r_1.x r_1.y r_1.width r_1.height")),
              QStringLiteral("8\n2\n2404\n70"));
    EXPECT_EQ(label("st_4")->geometry(), ui::unitRect(4252, 10, 764, 50));
    EXPECT_EQ(label("st_4")->text(), QStringLiteral("日期:2026"));
    // A width that is not a number gives back error text and leaves the width at 2404.
    EXPECT_EQ(control->Modify(QStringLiteral("r_1.width=wide")).isEmpty(), false);
    EXPECT_EQ(control->Describe(QStringLiteral("r_1.width")), QStringLiteral("2404"));
}

TEST_F(FormObjects, RectanglesAreFramedInTheirColourWhereModifyPutsThem) {
    QImage before = picture();
    const QRect r1 = ui::unitRect(14, 0, 450, 80);
    // Samples the frame's left edge, right edge and top edge in red.
    EXPECT_EQ(QColor(before.pixel(r1.left(), r1.center().y())), QColor(255, 0, 0));
    EXPECT_EQ(QColor(before.pixel(r1.right(), r1.center().y())), QColor(255, 0, 0));
    EXPECT_EQ(QColor(before.pixel(r1.center().x(), r1.top())), QColor(255, 0, 0));
    const QRect r2 = ui::unitRect(480, 0, 350, 80);
    EXPECT_EQ(QColor(before.pixel(r2.left(), r2.center().y())), QColor(0, 0, 255));

    ASSERT_EQ(control->Modify(QStringLiteral("r_2.x=1000")), QString());
    QImage after = picture();
    // Moving r_2 clears its frame from the old left edge and draws it where x is 1000 units.
    EXPECT_NE(QColor(after.pixel(r2.left(), r2.center().y())), QColor(0, 0, 255));
    EXPECT_EQ(QColor(after.pixel(ui::unitsToPixelsX(1000), 1)), QColor(0, 0, 255));

    // No width, or hidden: not drawn.
    ASSERT_EQ(control->Modify(QStringLiteral("r_1.width=0 r_2.visible=0")), QString());
    const QImage none = picture();
    EXPECT_NE(QColor(none.pixel(r1.left(), r1.center().y())), QColor(255, 0, 0));
    EXPECT_NE(QColor(none.pixel(ui::unitsToPixelsX(1000), 1)), QColor(0, 0, 255));
}

} // namespace
