/*
 * Tests n_cst_theme against a fake gdi theme environment that each test sets and TearDown resets.
 * The environment supplies the system family and version numbers, whether a theme is active or the
 * application is themed, a theme file name and theme colours. gdi records each theme call by name,
 * so a test can see which library calls a method made and in what order. The tests cover the
 * version classification, what a default desktop reports, reading the theme name and themed state
 * on XP, and that window theming reaches the library only on XP. They also cover colour lookup
 * with its handle cleanup, and the colour-mixing arithmetic.
 */
#include "kit/base/n_cst_theme.h"

#include "platform/gdi/theme.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Any of the three values may be left absent, which lets the table below test a missing family
// flag or a missing version number.
gdi::ThemeEnvironment system(std::optional<bool> nt, std::optional<int> major, std::optional<int> minor) {
    gdi::ThemeEnvironment env;
    env.ntFamily = nt;
    env.majorVersion = major;
    env.minorVersion = minor;
    return env;
}

class ThemeTest : public ::testing::Test {
protected:
    // Puts back the default environment so that a setting made by one test never reaches the next.
    void TearDown() override { gdi::setThemeEnvironment(gdi::ThemeEnvironment{}); }
};

TEST_F(ThemeTest, ClassifiesTheRunningSystem) {
    struct Case {
        std::optional<bool> nt;
        std::optional<int> major, minor;
        std::int16_t expected;
    };
    // On NT, 5.0 is windows2000, 5.1 is windowsxp and 6.0 is windowsvista, while 5.2 and 6.1 fall
    // to windowselse and other majors give windowsnt. Otherwise 4.0 and 4.3 give windows95, 4.10
    // windows98, 4.90 windowsme and 3.1 windows31. An absent NT flag gives windows31 even with
    // 5.1, an absent major on NT gives windowsnt, and an absent minor gives windowselse.
    const Case cases[] = {
        {true, 5, 1, n_cst_theme::windowsxp},
        {true, 5, 0, n_cst_theme::windows2000},
        {true, 5, 2, n_cst_theme::windowselse},
        {true, 6, 0, n_cst_theme::windowsvista},
        {true, 6, 1, n_cst_theme::windowselse},
        {true, 4, 0, n_cst_theme::windowsnt},
        {true, 10, 0, n_cst_theme::windowsnt},
        {true, std::nullopt, 0, n_cst_theme::windowsnt},
        {true, 5, std::nullopt, n_cst_theme::windowselse},
        {false, 4, 0, n_cst_theme::windows95},
        {false, 4, 3, n_cst_theme::windows95},
        {false, 4, 10, n_cst_theme::windows98},
        {false, 4, 90, n_cst_theme::windowsme},
        {false, 3, 1, n_cst_theme::windows31},
        {false, 4, 20, n_cst_theme::windowselse},
        {std::nullopt, 5, 1, n_cst_theme::windows31},
        {false, 4, std::nullopt, n_cst_theme::windowselse},
    };
    for (const Case& c : cases) {
        gdi::setThemeEnvironment(system(c.nt, c.major, c.minor));
        // Built after the row's environment is set, so it sees that row's values.
        const n_cst_theme theme;
        // Absent values print as false and -1 in the failure message.
        EXPECT_EQ(theme.of_getwindowsversion(), c.expected)
            << c.nt.value_or(false) << " " << c.major.value_or(-1) << "." << c.minor.value_or(-1);
    }
}

TEST_F(ThemeTest, DefaultDesktopIsThemedVistaSoTheKitPicksBlue) {
    const n_cst_theme theme;
    // With the default environment the object reports Vista, not XP and not themed, with an empty
    // theme name, and it makes no theme call at all.
    EXPECT_TRUE(theme.of_iswindowsvista());
    EXPECT_FALSE(theme.of_iswindowsxp());
    EXPECT_FALSE(theme.of_isappthemed());
    EXPECT_TRUE(theme.of_getcurrenttheme().isEmpty());
    EXPECT_TRUE(gdi::themeCalls().isEmpty());
}

TEST_F(ThemeTest, XpStartUpReadsTheNameAndThemedTestAsksBothQuestions) {
    gdi::ThemeEnvironment xp = system(true, 5, 1);
    xp.themeActive = false; // classic look
    xp.themeFileName = QStringLiteral("Luna.msstyles");
    gdi::setThemeEnvironment(xp);
    const n_cst_theme classic;
    // With no theme active, the name comes back as a 256-character buffer of spaces rather than
    // the file name.
    EXPECT_EQ(classic.of_getcurrenttheme(), QString(256, u' '));
    // Clears the log so that only the calls made by of_isappthemed are checked: IsThemeActive
    // first, then IsAppThemed.
    gdi::clearThemeCalls();
    EXPECT_FALSE(classic.of_isappthemed());
    EXPECT_EQ(gdi::themeCalls(), (QStringList{"IsThemeActive", "IsAppThemed"}));

    xp.themeActive = true;
    gdi::setThemeEnvironment(xp);
    const n_cst_theme luna;
    // Once the theme is active, the file name is read back as set.
    EXPECT_EQ(luna.of_getcurrenttheme(), "Luna.msstyles");
    EXPECT_TRUE(luna.of_isappthemed());
}

TEST_F(ThemeTest, WindowThemeCallsTheLibraryOnlyOnXp) {
    n_cst_theme vista;
    gdi::clearThemeCalls();
    // In the default Vista-class environment, of_setwindowtheme makes no library call.
    vista.of_setwindowtheme(1, "a", "b");
    EXPECT_TRUE(gdi::themeCalls().isEmpty());
    gdi::setThemeEnvironment(system(true, 5, 1));
    n_cst_theme xp;
    gdi::clearThemeCalls();
    xp.of_setwindowtheme(1, "a", "b");
    EXPECT_TRUE(gdi::themeCalls().contains("SetWindowTheme"));
}

TEST_F(ThemeTest, GetColorReadsThemeColourAndClosesWhatItOpened) {
    gdi::ThemeEnvironment off = system(true, 5, 1);
    off.themeActive = false;
    gdi::setThemeEnvironment(off);
    const n_cst_theme classic;
    gdi::clearThemeCalls();
    // With the theme off, opening answers 0, and of_getcolor answers 0 without calling
    // GetThemeColor or CloseThemeData.
    EXPECT_EQ(classic.of_opentheme("Window"), 0u);
    EXPECT_EQ(classic.of_getcolor(1, 1, 3821), 0);
    EXPECT_FALSE(gdi::themeCalls().contains("GetThemeColor"));
    EXPECT_FALSE(gdi::themeCalls().contains("CloseThemeData"));

    gdi::ThemeEnvironment on = system(true, 5, 1);
    on.themeData = true;
    // Only this key holds a colour, so the lookup under 3805 shows what comes back when the
    // library writes nothing.
    on.colors[{1, 1, 3821}] = 0xE55400;
    gdi::setThemeEnvironment(on);
    const n_cst_theme luna;
    EXPECT_EQ(luna.of_getcolor(1, 1, 3821), 0xE55400);
    EXPECT_EQ(luna.of_getcolor(1, 1, 3805), 0); // the library wrote nothing
    // Every theme handle that of_getcolor opened has been closed again.
    EXPECT_EQ(gdi::liveThemeDataCount(), 0);
}

TEST_F(ThemeTest, ColourArithmetic) {
    const n_cst_theme t;
    struct Case {
        const char* what;
        std::int32_t got, expected;
    };
    // Integer scales run from 0 to 255 and fractional factors from 0 to 1. At 0 both leave the
    // colour unchanged, and at the top they give white when lightening or black when darkening.
    // Scale 128 and factor 0.5 give slightly different results. A scale past 255 is held to white,
    // and a negative darkening scale lightens to white. of_midcolor is not symmetric, since white
    // with black and black with white give different greys.
    const Case cases[] = {
        {"lighten by scale 128", t.of_lightencolor(128, 0x00336699), 0x0099B3CC},
        {"lighten by factor 0.5", t.of_lightencolor(0.5, 0x00336699), 0x0099B2CC},
        {"darken by scale 64", t.of_darkencolor(64, 0x00336699), 0x00264C73},
        {"mid with white", t.of_midcolor(0x00336699, 0x00FFFFFF), 0x007194B8},
        {"darken xp", t.of_darkencolorxp(0x00336699), 0x0024476B},
        {"lighten scale 0", t.of_lightencolor(0, 0x00336699), 0x00336699},
        {"darken scale 0", t.of_darkencolor(0, 0x00336699), 0x00336699},
        {"lighten scale 255", t.of_lightencolor(255, 0x00336699), 0x00FFFFFF},
        {"darken scale 255", t.of_darkencolor(255, 0x00336699), 0},
        {"lighten factor 0", t.of_lightencolor(0.0, 0x00336699), 0x00336699},
        {"lighten factor 1", t.of_lightencolor(1.0, 0x00336699), 0x00FFFFFF},
        {"mid white black", t.of_midcolor(0x00FFFFFF, 0), 0x00B3B3B3},
        {"mid black white", t.of_midcolor(0, 0x00FFFFFF), 0x004D4D4D},
        {"mid of two whites stays white", t.of_midcolor(0x00FFFFFF, 0x00FFFFFF), 0x00FFFFFF},
        {"darken xp white", t.of_darkencolorxp(0x00FFFFFF), 0x00B3B3B3},
        {"scale beyond 255 stays in range", t.of_lightencolor(400, 0x00336699), 0x00FFFFFF},
        {"negative scale stays in range", t.of_darkencolor(-300, 0x00808080), 0x00FFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

} // namespace
