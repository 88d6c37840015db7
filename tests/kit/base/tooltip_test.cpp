#include "kit/base/n_cst_tooltip.h"

#include "platform/gdi/tooltip.h"
#include "platform/gdi/window.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Shown {
    QString title;
    QString text;
    n_cst_tooltip::Icon icon;
};

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        n_cst_tooltip::setErrorReporter(
            [this](const QString& title, const QString& text, n_cst_tooltip::Icon icon) {
                shown.push_back({title, text, icon});
            });
        widget.resize(200, 30);
    }
    void TearDown() override {
        n_cst_tooltip::setErrorReporter({});
        gdi::setCommonControlsAvailable(true);
    }
    std::optional<QString> tipAt(const n_cst_tooltip& tips, QPoint p) {
        const auto tool = gdi::ToolTip_ToolAt(tips.tipwindow(), gdi::windowHandle(&widget), p);
        if (!tool || tool->text.isEmpty())
            return std::nullopt;
        return tool->text;
    }

    std::vector<Shown> shown;
    QWidget widget;
};

TEST_F(TooltipTest, IdentifiersGrowAndARefusedRegistrationSpendsOne) {
    n_cst_tooltip tips;
    EXPECT_EQ(tips.of_addtool(&widget, "", 16), 1);
    EXPECT_EQ(tips.of_addtool(nullptr, "x", 16), -1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].text, "Cannot register object in the toolwindow control!");
    EXPECT_EQ(shown[0].icon, n_cst_tooltip::Icon::StopSign);
    EXPECT_EQ(tips.of_addtool(&widget, "", 16), 3); // same control twice: two tools
}

TEST_F(TooltipTest, HandleFormFindsWindowsAlreadyListed) {
    n_cst_tooltip tips;
    QWidget other;
    const std::uint32_t hwnd = gdi::windowHandle(&other);
    EXPECT_EQ(tips.of_addtool(&widget, "", 16), 1);
    EXPECT_EQ(tips.of_addtool(hwnd, "", 16), 2);
    EXPECT_EQ(tips.of_addtool(hwnd, "", 16), 2);
    EXPECT_EQ(tips.of_addtool(std::uint32_t(gdi::windowHandle(&widget)), "", 16), 1);
    EXPECT_EQ(gdi::ToolTip_ToolCount(tips.tipwindow()), 2);
}

TEST_F(TooltipTest, EmptyTextShowsNothingUntilATextIsSet) {
    n_cst_tooltip tips;
    const int id = tips.of_addtool(&widget, "", 16);
    EXPECT_FALSE(tipAt(tips, {10, 10}));
    tips.of_settiptext(&widget, id, "Save");
    EXPECT_EQ(tipAt(tips, {199, 29}), "Save");
    tips.of_updatetiprect(&widget, id, 0, 0, 0, 0);
    EXPECT_FALSE(tipAt(tips, {10, 10}));
}

TEST_F(TooltipTest, TextsAreCutWithoutSplittingASurrogatePair) {
    n_cst_tooltip tips;
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString longText = QString(119, u'a') + face + QString(300, u'b');
    const int id = tips.of_addtool(&widget, longText, 16);
    EXPECT_EQ(tipAt(tips, {1, 1}), QString(119, u'a'));
    tips.of_settiptext(&widget, id, QString(300, u'c'));
    EXPECT_EQ(tipAt(tips, {1, 1})->size(), 255);
    EXPECT_EQ(n_cst_tooltip::cut(QString(254, u'd') + face, 255), QString(254, u'd'));
    EXPECT_EQ(n_cst_tooltip::cut(QStringLiteral("中文提示"), 255), QStringLiteral("中文提示"));
}

TEST_F(TooltipTest, HotTipOfABlankOrHiddenItemLeavesNoEarlierText) {
    n_cst_tooltip tips;
    const int id = tips.of_addtool(&widget, "", 16);
    tips.of_sethottip(&widget, id, "Print", false);
    EXPECT_EQ(tipAt(tips, {50, 10}), "Print");
    tips.of_sethottip(&widget, id, "   ", false);
    EXPECT_FALSE(tipAt(tips, {50, 10}));
    tips.of_sethottip(&widget, id, "Print", false);
    tips.of_sethottip(&widget, id, "Export", true);
    EXPECT_FALSE(tipAt(tips, {50, 10}));
}

TEST_F(TooltipTest, FailedCommonControlsLeaveNoTipWindow) {
    gdi::setCommonControlsAvailable(false);
    n_cst_tooltip tips;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error!");
    EXPECT_EQ(shown[0].text, "Could not Intialize Commom Windows Controls");
    EXPECT_EQ(tips.tipwindow(), 0u);
    EXPECT_EQ(tips.of_addtool(&widget, "", 16), -1);
    EXPECT_EQ(tips.of_removetool(&widget, 1), 1);
}

TEST_F(TooltipTest, DestroyingTheServiceDestroysItsTipWindow) {
    gdi::Handle tip = 0;
    {
        n_cst_tooltip tips;
        tip = tips.tipwindow();
        EXPECT_TRUE(gdi::IsToolTipWindow(tip));
        EXPECT_EQ(gdi::ToolTip_GetMaxTipWidth(tip), 328); // 1500 units
    }
    EXPECT_FALSE(gdi::IsToolTipWindow(tip));
    EXPECT_TRUE(gdi::IsWindow(gdi::windowHandle(&widget)));
}

} // namespace
