/*
 * Renders a toolbar strip carrying a sample set of items in each of five background styles and
 * saves every rendering as a PNG under the build output folder, printing its path. Strip hosts the
 * toolbar painter: each paint first runs the background callback chosen for the style and then
 * draws the items with the shared image list. The image list is filled with four drawn tiles
 * before any strip is painted and destroyed after the last one. Beyond writing the files, the test
 * checks that grabbing each strip leaves the count of live drawing objects unchanged.
 */
#include "kit/base/u_cst_canvas.h"
#include "kit/painters/n_cst_toolbarstrip_gradient.h"

#include "platform/gdi/imagelist.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

/// Draws one small picture in the project's flat style: a rounded tile with a glyph.
QImage tile(QColor colour, const QString& glyph) {
    // Starts transparent so only the tile and its glyph carry ink once the image is added to the
    // 32-bit image list.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    p.setPen(Qt::white);
    QFont f("DejaVu Sans");
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, glyph);
    return image;
}

/// A toolbar strip stand-in: paints through the painter on the paint road.
class Strip : public u_cst_canvas {
public:
    // Must be set before the strip paints, because calling an empty std::function throws.
    std::function<void(n_cst_toolbarstrip_gradient&, Strip*)> background;
    QList<toolbaritem> items;
    std::int32_t imagelist = 0;

    // Runs the canvas's own painting first, then binds the painter to this paint's context, so the
    // background and the items below both draw into the same context.
    int onpaint(gdi::Handle hdc) override {
        u_cst_canvas::onpaint(hdc);
        painter.of_sethdc(std::int32_t(hdc));
        background(painter, this);
        painter.of_drawbuttons(this, items, "Tahoma", 11, 0, imagelist, 1);
        return 1;
    }
    n_cst_toolbarstrip_gradient painter;
};

// The text width is the button width less 26, for example 34 for a 60-wide button; the paint
// region holds the four corners of rows 4 to 26.
toolbaritem button(int left, int width, const QString& text, int image) {
    toolbaritem item;
    item.visible = item.enabled = item.displaytext = true;
    item.text = text;
    item.imageindex = image;
    item.imagesize = 16;
    item.backcolor1 = -1;
    item.textwidth = width - 26;
    item.textheight = 13;
    item.paintregion = {{left, 4}, {left + width, 4}, {left + width, 26}, {left, 26}};
    return item;
}

TEST(StripPictures, FiveBackgroundsWithItemsAreWrittenAsPng) {
    // The output folder comes from the environment when it is set, otherwise from the value built
    // into the test.
    const QString dir =
        qEnvironmentVariable("KORVANE_BINARY_DIR", KORVANE_BINARY_DIR) + "/test-output/kit/painters";
    ASSERT_TRUE(QDir().mkpath(dir));

    const gdi::Handle list = gdi::ImageList_Create(16, 16, gdi::ILC_COLOR32, 0, 4);
    for (const auto& [colour, glyph] : {std::pair{QColor(46, 125, 50), QString("+")},
                                        {QColor(21, 101, 192), "S"},
                                        {QColor(198, 40, 40), "x"},
                                        {QColor(239, 108, 0), "P"}}) {
        // Each tile's bitmap is deleted once it has been added to the list, as Pictures does too.
        const gdi::Handle bitmap = gdi::CreateBitmapFromImage(tile(colour, glyph));
        gdi::ImageList_Add(list, bitmap, 0);
        gdi::DeleteObject(bitmap);
    }
    QList<toolbaritem> items;
    items << button(4, 60, "新增", 1);
    toolbaritem hot = button(68, 62, "Save", 2);
    hot.backcolor1 = 0x00C4F4FF;
    hot.backcolor2 = 0x0070D3FF;
    hot.bordercolor = 0x00388ACC;
    items << hot;
    toolbaritem separator;
    separator.visible = separator.separator = true;
    separator.separatorcolor = 0x00C5A58A;
    // A separator has two points, a vertical line at x 136 from row 6 to 25, while the control
    // below has three.
    separator.paintregion = {{136, 6}, {136, 25}};
    items << separator;
    toolbaritem disabled = button(142, 66, "Delete", 3);
    disabled.enabled = false;
    items << disabled;
    items << button(212, 60, "Print", 4);
    toolbaritem control;
    control.visible = control.objecttype = true;
    control.text = "Find:";
    control.textwidth = 40;
    control.textheight = 13;
    control.paintregion = {{280, 0}, {330, 0}, {330, 30}};
    items << control;

    const std::int32_t back1 = 0x00FBEEE3;
    const std::int32_t back2 = 0x00E8C8A8;
    const std::int32_t border = 0x00A07850;
    using Paint = std::function<void(n_cst_toolbarstrip_gradient&, Strip*)>;
    const std::pair<const char*, Paint> styles[] = {
        {"xp", [&](auto& p, Strip* s) { p.of_xpgradient(back1, back2, s, true, border, true); }},
        {"vistaembossed",
         [&](auto& p, Strip* s) { p.of_vista1gradient(back1, back2, s, true, border, true); }},
        {"vistaoriginal",
         [&](auto& p, Strip* s) { p.of_vista2gradient(back1, back2, s, true, border, true); }},
        {"vistaglass", [&](auto& p, Strip* s) { p.of_vista3gradient(back1, back2, s, true, border, true); }},
        {"custom", [&](auto& p, Strip* s) { p.of_customgradient(back1, back2, s, true, border, true); }},
    };
    for (const auto& [name, paint] : styles) {
        Strip strip;
        strip.resize(360, 30);
        strip.background = paint;
        strip.items = items;
        strip.imagelist = std::int32_t(list);
        // Taken just before grab() triggers the paint, so any object left behind by onpaint shows
        // in the count.
        const int objects = gdi::liveObjectCount();
        const QImage picture = strip.grab().toImage();
        EXPECT_EQ(gdi::liveObjectCount(), objects) << name;
        const QString path = QDir(dir).filePath(QString("strip-%1.png").arg(name));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        std::printf("strip picture: %s\n", qPrintable(path));
    }
    gdi::ImageList_Destroy(list);
}

} // namespace
