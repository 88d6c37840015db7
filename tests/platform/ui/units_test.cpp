/*
 * Checks the conversions between layout units and pixels, the font face substitutions and
 * makeFont, and the wait cursor kept by BusyPointer objects.
 */
#include "platform/ui/busy_pointer.h"
#include "platform/ui/fonts.h"
#include "platform/ui/units.h"

#include <QApplication>
#include <QCursor>

#include <gtest/gtest.h>

namespace {

// The table fits x = units × 7/32 and y = units / 4, rounded half away from zero. For example, 16
// across gives 3.5 → 4, −2 down gives −0.5 → −1, and −2 across gives −0.4375 → 0.
TEST(Units, ConvertWithTheRuntimeRatios) {
    struct Case {
        int units, x, y;
    } cases[] = {
        {0, 0, 0},  {32, 7, 8},       {100, 22, 25}, {1, 0, 0},   {2, 0, 1},        {3, 1, 1},
        {16, 4, 4}, {2341, 512, 585}, {-32, -7, -8}, {-2, 0, -1}, {1000, 219, 250},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::unitsToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(ui::unitsToPixelsY(c.units), c.y) << c.units;
    }
    EXPECT_EQ(ui::pixelsToUnitsX(7), 32);
    // One pixel across is 32/7 ≈ 4.57 units, rounded to 5, which still converts back to 1 pixel.
    EXPECT_EQ(ui::pixelsToUnitsX(1), 5);
    EXPECT_EQ(ui::pixelsToUnitsY(25), 100);
}

TEST(Units, PixelsSurviveTheRoundTrip) {
    for (int px = -500; px <= 3000; ++px) {
        ASSERT_EQ(ui::unitsToPixelsX(ui::pixelsToUnitsX(px)), px);
        ASSERT_EQ(ui::unitsToPixelsY(ui::pixelsToUnitsY(px)), px);
    }
}

TEST(Units, RectanglesConvertPositionAndSize) {
    // Each part converts on its own axis: 64 × 7/32 = 14, 100 / 4 = 25, 320 × 7/32 = 70 and 88 / 4
    // = 22.
    EXPECT_EQ(ui::unitRect(64, 100, 320, 88), QRect(14, 25, 70, 22));
    EXPECT_EQ(ui::pixelsToUnits(QRect(14, 25, 70, 22)), QRect(64, 100, 320, 88));
    EXPECT_EQ(ui::unitsToPixels(QSize(32, 4)), QSize(7, 1));
    EXPECT_EQ(ui::unitsToPixels(QPoint(-64, -8)), QPoint(-14, -2));
}

TEST(Fonts, SubstitutionsNameTheInstalledFaces) {
    ui::installFontSubstitutions();
    for (const char* face : {"微软雅黑", "宋体", "隶书"})
        EXPECT_EQ(QFont::substitute(QString::fromUtf8(face)).toLower().toStdString(), "wenquanyi micro hei")
            << face;
    // Qt keeps face names in lower case and looks them up without case.
    EXPECT_EQ(QFont::substitute("Tahoma").toLower().toStdString(), "dejavu sans");
    EXPECT_EQ(QFont::substitute("TAHOMA").toLower().toStdString(), "dejavu sans");
}

TEST(Fonts, MakeFontTakesPointsEitherSign) {
    const QFont a = ui::makeFont("Tahoma", 9);
    EXPECT_EQ(a.family(), "Tahoma");
    EXPECT_EQ(a.pointSize(), 9);
    EXPECT_FALSE(a.bold());
    const QFont b = ui::makeFont(QString::fromUtf8("微软雅黑"), -12, true, false, true);
    // A negative size of −12 points gives 12, the same as +12.
    EXPECT_EQ(b.pointSize(), 12);
    EXPECT_TRUE(b.bold());
    EXPECT_TRUE(b.underline());
}

TEST(BusyPointer, ShowsTheWaitCursorWhileAlive) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        ui::BusyPointer busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { ui::BusyPointer nested; }
        // Ending the nested pointer leaves the outer one's wait cursor in place; the cursor clears
        // only when the last one ends.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
