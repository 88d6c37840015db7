#include "tests/platform/dw/views/views_fixture.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

using dw::DataWindow;

namespace {

class RenderTest : public ViewsFixture {};

int countPixels(const QImage& image, const QColor& color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == color ? 1 : 0;
    return n;
}

// Draws a grid and a free form with Chinese captions into images; the images go
// to the build folder for a look, and the colours the definitions ask for must
// be among the pixels.
TEST_F(RenderTest, GridAndFormDrawTheirColoursAndCaptions) {
    DataWindow grid;
    grid.setDefinition(saleList());
    grid.SetTransObject(trans);
    fillPickList(grid, "pname", "pname", trans);
    grid.Retrieve();
    grid.resize(760, 200);
    grid.show();
    const QImage gridImage = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);

    DataWindow form;
    form.setDefinition(saleForm());
    form.SetTransObject(trans);
    fillPickList(form, "pname", "pname", trans);
    fillPickList(form, "status", "status", trans);
    form.Retrieve(1);
    form.resize(560, 240);
    form.show();
    const QImage formImage = form.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QString out = QStringLiteral(KORVANE_BINARY_DIR) + QStringLiteral("/dw_views_render");
    QDir().mkpath(out);
    gridImage.save(out + QStringLiteral("/grid.png"));
    formImage.save(out + QStringLiteral("/form.png"));

    EXPECT_GT(countPixels(gridImage, QColor(243, 244, 248)), 500);  // odd rows
    EXPECT_GT(countPixels(gridImage, QColor(205, 206, 209)), 500);  // current row
    EXPECT_GT(countPixels(gridImage, QColor(100, 153, 194)), 500);  // header
    EXPECT_GT(countPixels(formImage, QColor(227, 241, 252)), 5000); // form background
}

} // namespace
