/*
 * Tests the non-drawing services of the gdi layer: dialog-unit conversion, image lists and image
 * loading, the theme environment, tooltips, and window handles tied to widgets. Several tests
 * check that a zero or destroyed handle makes later calls fail with 0, -1 or false, without
 * effect. The theme calls read a ThemeEnvironment that tests set and reset, and they log their own
 * names.
 */
#include "platform/gdi/gdi.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/theme.h"
#include "platform/gdi/tooltip.h"
#include "platform/gdi/units.h"
#include "platform/gdi/window.h"

#include "tests/platform/gdi/pixels.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace gdi;
using gdi::test::canvas;
using gdi::test::px;

namespace {

// ARGB32 lets these images carry alpha into image lists.
QImage solid(int size, QColor colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The axes scale differently: 32 units give 7 pixels across and 8 down, and 100 units give 22 and
// 25. Negative units mirror positive ones. 2 units give 0 across but 1 down, because half a pixel
// rounds up. Every pixel count from -50 to 400 must survive the trip to units and back.
TEST(GdiUnits, ConvertPerAxisAndRoundTripExactly) {
    struct Case {
        int units, x, y;
    };
    const Case cases[] = {{0, 0, 0}, {32, 7, 8}, {100, 22, 25}, {1500, 328, 375}, {-32, -7, -8}, {2, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(UnitsToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(UnitsToPixelsY(c.units), c.y) << c.units;
    }
    for (int p = -50; p <= 400; ++p) {
        EXPECT_EQ(UnitsToPixelsX(PixelsToUnitsX(p)), p);
        EXPECT_EQ(UnitsToPixelsY(PixelsToUnitsY(p)), p);
    }
}

// Indices count from 0, and a null bitmap gives -1. The list keeps its own copy, so the count and
// the scaled 16-pixel image survive deleting the bitmap. After destroy the count is 0 and adding
// fails.
TEST(GdiImageList, FixedSizeListsScaleAndCountImages) {
    const Handle list = ImageList_Create(16, 16, ILC_COLOR32, 0, 1024);
    const Handle bitmap = CreateBitmapFromImage(solid(32, Qt::red));
    EXPECT_EQ(ImageList_Add(list, bitmap, 0), 0);
    EXPECT_EQ(ImageList_Add(list, bitmap, 0), 1);
    EXPECT_EQ(ImageList_Add(list, 0, 0), -1);
    DeleteObject(bitmap);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_EQ(ImageList_GetImage(list, 1).size(), QSize(16, 16));
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Add(list, bitmap, 0), -1);
}

// Drawn at 3,3, the picture's white pixel lands on 4,4 and its black pixel on 5,5, while its
// transparent pixels leave the blue ground showing. Blending half with grey 128 turns white into
// about (255+128)/2 = 191 and black into about 64.
TEST(GdiImageList, DrawsTransparentAndBlendsHalfWithAColour) {
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(1, 1, Qt::white);
    picture.setPixelColor(2, 2, QColor(0, 0, 0));
    const Handle list = ImageList_Create(4, 4, ILC_COLOR32, 0, 1);
    const Handle bitmap = CreateBitmapFromImage(picture);
    ImageList_Add(list, bitmap, 0);
    DeleteObject(bitmap);
    QImage plain = canvas(10, 10, QColor(0, 0, 255));
    QImage blended = canvas(10, 10, QColor(0, 0, 255));
    {
        PaintDC dc(&plain);
        ImageList_Draw(list, 0, dc, 3, 3, ILD_TRANSPARENT);
    }
    {
        PaintDC dc(&blended);
        ImageList_DrawEx(list, 0, dc, 3, 3, 4, 4, CLR_NONE, RGB(128, 128, 128),
                         ILD_TRANSPARENT | ILD_BLEND50);
    }
    EXPECT_EQ(px(plain, 4, 4), 0xFFFFFFu);
    EXPECT_EQ(px(plain, 3, 3), RGB(0, 0, 255)); // transparent pixel shows the background
    const COLORREF light = px(blended, 4, 4);
    const COLORREF dark = px(blended, 5, 5);
    for (int channel : {GetRValue(light), GetGValue(light), GetBValue(light)})
        EXPECT_NEAR(channel, (255 + 128) / 2, 1);
    for (int channel : {GetRValue(dark), GetGValue(dark), GetBValue(dark)})
        EXPECT_NEAR(channel, 128 / 2, 1);
    EXPECT_EQ(px(blended, 3, 3), RGB(0, 0, 255));
    ImageList_Destroy(list);
}

// A PNG loads as a bitmap scaled to the asked size and an ICO loads as an icon. Asking for a PNG
// as an icon fails, and so does a missing file, each returning 0.
TEST(GdiImageList, LoadImageReadsFilesAndRefusesWrongKinds) {
    QTemporaryDir dir;
    const QString png = dir.filePath("p.png");
    solid(8, Qt::green).save(png);
    const QString ico = dir.filePath("p.ico");
    solid(16, Qt::green).save(ico, "ICO");
    const Handle a = LoadImage(png, IMAGE_BITMAP, 24, 24, LR_LOADFROMFILE);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(imageOf(a).size(), QSize(24, 24));
    EXPECT_TRUE(DeleteObject(a));
    const Handle icon = LoadImage(ico, IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
    EXPECT_NE(icon, 0u);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(LoadImage(png, IMAGE_ICON, 16, 16, LR_LOADFROMFILE), 0u);
    EXPECT_EQ(LoadImage(dir.filePath("missing.png"), IMAGE_BITMAP, 16, 16, LR_LOADFROMFILE), 0u);
}

// The default environment reports major version 6 and an active theme, yet OpenThemeData returns 0
// when no theme data is set. The call log records names in call order.
TEST(GdiTheme, StandInDefaultsToThemedVistaClassAndLogsCalls) {
    setThemeEnvironment(ThemeEnvironment{});
    EXPECT_EQ(themeEnvironment().majorVersion, 6);
    EXPECT_TRUE(IsThemeActive());
    EXPECT_EQ(OpenThemeData(0, QStringLiteral("Window")), 0u);
    EXPECT_EQ(themeCalls(), (QStringList{"IsThemeActive", "OpenThemeData"}));

    ThemeEnvironment xp;
    xp.majorVersion = 5;
    xp.minorVersion = 1;
    xp.themeData = true;
    // Colours are keyed by the same three numbers that GetThemeColor later passes.
    xp.colors[{1, 1, 3821}] = 0xE55400;
    setThemeEnvironment(xp);
    const Handle theme = OpenThemeData(0, QStringLiteral("Window"));
    ASSERT_NE(theme, 0u);
    COLORREF c = 0;
    // A return of 0 means success here, and it fills c.
    EXPECT_EQ(GetThemeColor(theme, 1, 1, 3821, c), 0u);
    EXPECT_EQ(c, 0xE55400u);
    EXPECT_EQ(CloseThemeData(theme), 0u);
    EXPECT_EQ(liveThemeDataCount(), 0);
    // The default environment goes back in, so later tests see it.
    setThemeEnvironment(ThemeEnvironment{});
}

// Tool rectangle 0,0,100,30 covers 99,29 but not 100,5, since right is exclusive. Emptying the
// rectangle through ToolTip_NewToolRect stops every hit. A tool without a window is refused with
// 0, and so is any add after the tooltip window is destroyed.
TEST(GdiToolTip, ToolsCoverTheirRectangleWithTheirText) {
    QWidget widget;
    widget.resize(100, 30);
    const Handle hwnd = windowHandle(&widget);
    const Handle tip = CreateToolTipWindow();
    ASSERT_NE(tip, 0u);
    TOOLINFO tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = hwnd;
    tool.uId = 1;
    tool.rect = {0, 0, 100, 30};
    tool.text = QStringLiteral("Save");
    EXPECT_EQ(ToolTip_AddTool(tip, tool), 1);
    ASSERT_TRUE(ToolTip_ToolAt(tip, hwnd, QPoint(99, 29)));
    EXPECT_EQ(ToolTip_ToolAt(tip, hwnd, QPoint(5, 5))->text, "Save");
    EXPECT_FALSE(ToolTip_ToolAt(tip, hwnd, QPoint(100, 5)));
    tool.rect = {};
    ToolTip_NewToolRect(tip, tool);
    EXPECT_FALSE(ToolTip_ToolAt(tip, hwnd, QPoint(5, 5)));
    TOOLINFO bad = tool;
    bad.hwnd = 0;
    EXPECT_EQ(ToolTip_AddTool(tip, bad), 0);
    EXPECT_TRUE(DestroyToolTipWindow(tip));
    EXPECT_EQ(ToolTip_AddTool(tip, tool), 0);
}

// windowHandle returns the same handle for the same widget, and the client rectangle is the widget
// size at the origin. SetCapture returns the previous capture, 0 here. Destroying the widget kills
// the handle and releases the capture, and GetClientRect on a dead handle fails without touching
// its RECT.
TEST(GdiWindow, HandlesDieWithTheirWidgetAndGiveTheClientRectangle) {
    Handle hwnd = 0;
    {
        QWidget widget;
        widget.resize(80, 20);
        hwnd = windowHandle(&widget);
        EXPECT_EQ(windowHandle(&widget), hwnd);
        RECT r;
        ASSERT_TRUE(GetClientRect(hwnd, r));
        EXPECT_EQ(r, (RECT{0, 0, 80, 20}));
        EXPECT_EQ(SetCapture(hwnd), 0u);
        EXPECT_EQ(GetCapture(), hwnd);
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetCapture(), 0u);
    RECT keep{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(hwnd, keep));
    EXPECT_EQ(keep, (RECT{1, 2, 3, 4}));
}

// TrackMouseEvent with TME_LEAVE arms one request, and the first takeMouseLeaveRequest consumes
// it.
TEST(GdiWindow, MouseLeaveRequestIsSpentOnce) {
    QWidget widget;
    const Handle hwnd = windowHandle(&widget);
    EXPECT_FALSE(takeMouseLeaveRequest(hwnd));
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = hwnd;
    EXPECT_TRUE(TrackMouseEvent(tme));
    EXPECT_TRUE(takeMouseLeaveRequest(hwnd));
    EXPECT_FALSE(takeMouseLeaveRequest(hwnd));
}

} // namespace
