/*
 * Checks layoutMainWindow, which places the main window's controls and status panels from a window
 * size and a set of designed boxes. It also checks statusPanels, which sizes the four status
 * panels from the strip width. A parameterised suite compares chosen boxes and the full panel list
 * for three window sizes. Separate tests pin the first panel's growth threshold, check that the
 * side bar's bottom meets the status strip in units and in pixels, and check how widening shifts
 * or stretches controls.
 */
#include "main/main_layout.h"
#include "platform/ui/units.h"

#include <gtest/gtest.h>

using mainwin::Box;
using mainwin::Boxes;
using mainwin::layoutMainWindow;
using mainwin::PanelAssignment;

namespace {

/// What the layout reads but never sets: the side bar's width, the strip's
/// height and the fixed widths of the chart-range and alarm controls.
Boxes designed(int listbarWidth, int stripHeight) {
    // Boxes are given as x, y, width and height; only the side bar's width and the strip's height
    // vary between tests.
    return {{"uo_listbar", {9, 132, listbarWidth, 1476}},
            {"uo_toolbar", {690, 28, 1385, stripHeight}},
            {"em_1", {1682, 312, 590, 108}},
            {"st_3", {2277, 328, 151, 76}},
            {"em_2", {2363, 320, 590, 108}},
            {"cb_report", {2606, 720, 375, 104}},
            {"cb_print", {2610, 848, 375, 104}},
            {"st_alarm1", {942, 188, 370, 76}},
            {"sle_alarm", {1303, 176, 242, 100}},
            {"st_alarm2", {1550, 188, 357, 76}},
            {"dw_status_bar", {64, 1656, 1513, 104}}};
}

// Splits each key at its dot, so r_1.x becomes object r_1 with property x, and the value is kept.
std::vector<PanelAssignment> panels(std::initializer_list<std::pair<const char*, long>> xw) {
    // r_1 st_1 r_2 st_2 ...: x then width of each object, in order.
    std::vector<PanelAssignment> out;
    for (const auto& [name, value] : xw) {
        const QString n = QString::fromLatin1(name);
        const QString object = n.section(u'.', 0, 0), property = n.section(u'.', 1, 1);
        out.push_back({object, property, value});
    }
    return out;
}

// One expected box per named control; controls left out of a row are not checked.
struct Expected {
    const char* control;
    Box box;
};

// name labels the instance, listbar and strip feed designed(), and width and height give the
// window size.
struct Size {
    const char* name;
    int width, height, listbar, strip;
    std::vector<Expected> boxes;
    std::vector<PanelAssignment> panels;
};

class MainLayoutSizes : public ::testing::TestWithParam<Size> {};

// A missing control ends the whole test at ASSERT_NE. The panels must match as a whole list, order
// included.
TEST_P(MainLayoutSizes, FormulasPlaceEveryControlAndTheStatusPanels) {
    const Size& s = GetParam();
    const auto layout = layoutMainWindow(s.width, s.height, designed(s.listbar, s.strip));
    for (const Expected& e : s.boxes) {
        SCOPED_TRACE(e.control);
        const auto it = layout.boxes.find(QString::fromLatin1(e.control));
        ASSERT_NE(it, layout.boxes.end());
        EXPECT_EQ(it->second.x, e.box.x);
        EXPECT_EQ(it->second.y, e.box.y);
        EXPECT_EQ(it->second.width, e.box.width);
        EXPECT_EQ(it->second.height, e.box.height);
    }
    EXPECT_EQ(layout.panels, s.panels);
}

// Too narrow for all four status panels: the first panel shrinks to nothing
// and the others keep their designed places and widths.
const std::vector<PanelAssignment> kNarrowPanels = panels({{"r_1.x", 8},
                                                           {"r_1.width", 0},
                                                           {"st_1.x", 28},
                                                           {"st_1.width", 0},
                                                           {"r_2.x", 2},
                                                           {"r_2.width", 900},
                                                           {"st_2.x", 42},
                                                           {"st_2.width", 900},
                                                           {"r_3.x", 896},
                                                           {"r_3.width", 940},
                                                           {"st_3.x", 928},
                                                           {"st_3.width", 940},
                                                           {"r_4.x", 1832},
                                                           {"r_4.width", 764},
                                                           {"st_4.x", 1848},
                                                           {"st_4.width", 764}});

// In these rows the toolbar sits at listbar width + 15 and is the window width less the listbar
// width wide (5000-640 = 4360). Grids are window width - 650 wide and window height - 246 tall, at
// y = strip + 14. The status strip is window width + 24 wide, at y = height - 226 + strip
// (3000-226+100 = 2874). The report chart takes half the grid width (4350/2 = 2175), and the pie
// is 500 narrower than the report chart.
const Size sizes[] = {
    {"wide",
     5000,
     3000,
     640,
     100,
     {{"ln_1", {0, 8, 5000, 8}},
      {"uo_listbar", {3, 8, 640, 2866}},
      {"uo_toolbar", {655, 8, 4360, 100}},
      {"dw_sale", {655, 114, 4350, 2754}},
      {"dw_purchase", {655, 114, 4350, 2754}},
      {"dw_stock", {655, 114, 4350, 2754}},
      {"dw_analyse", {655, 114, 4350, 2754}},
      {"dw_client", {655, 114, 4350, 2754}},
      {"gb_graph", {655, 84, 4350, 2784}},
      {"dw_report", {661, 414, 2175, 2154}},
      {"st_border", {2833, 414, 2175, 2154}},
      {"dw_pie", {3036, 424, 1675, 2054}},
      {"st_mess", {4180, 48, 0, 0}},
      {"ddlb_show", {4510, 34, 0, 0}},
      {"em_1", {675, 248, 590, 108}},
      {"st_3", {1265, 263, 151, 76}},
      {"em_2", {1416, 248, 590, 108}},
      {"st_4", {675, 2748, 0, 0}},
      {"st_5", {2833, 2748, 2175, 0}},
      {"cb_report", {2046, 248, 375, 104}},
      {"cb_print", {2461, 248, 375, 104}},
      {"st_alarm1", {4090, 48, 370, 76}},
      {"sle_alarm", {4466, 40, 242, 100}},
      {"st_alarm2", {4714, 48, 357, 76}},
      {"dw_status_bar", {-3, 2874, 5024, 104}}},
     panels({{"r_1.x", 8},
             {"r_1.width", 2404},
             {"st_1.x", 28},
             {"st_1.width", 2370},
             {"r_2.x", 2406},
             {"r_2.width", 900},
             {"st_2.x", 2446},
             {"st_2.width", 900},
             {"r_3.x", 3300},
             {"r_3.width", 940},
             {"st_3.x", 3332},
             {"st_3.width", 940},
             {"r_4.x", 4236},
             {"r_4.width", 764},
             {"st_4.x", 4252},
             {"st_4.width", 764}})},
    // A status strip of 2140: the first panel has no width, and its text none
    // either rather than a negative one.
    {"narrow",
     2116,
     1500,
     617,
     135,
     {{"uo_toolbar", {632, 8, 1499, 135}},
      {"dw_sale", {632, 149, 1466, 1254}},
      {"dw_report", {638, 449, 733, 654}},
      {"dw_pie", {1571, 459, 233, 554}},
      {"st_mess", {1296, 48, 0, 0}},
      {"ddlb_show", {1626, 34, 0, 0}},
      {"st_alarm1", {1206, 48, 370, 76}},
      {"dw_status_bar", {-3, 1409, 2140, 104}}},
     kNarrowPanels},
    // Smaller than the side bar alone: sizes come out negative as computed (the
    // window clamps them when it applies them); the chart's half width rounds
    // toward zero.
    {"tiny",
     400,
     200,
     617,
     135,
     {{"uo_listbar", {3, 8, 617, 101}},
      {"uo_toolbar", {632, 8, -217, 135}},
      {"dw_client", {632, 149, -250, -46}},
      {"dw_report", {638, 449, -125, -646}},
      {"dw_pie", {713, 459, -625, -746}},
      {"dw_status_bar", {-3, 109, 424, 104}}},
     kNarrowPanels},
};

// Each instance is named after its size: wide, narrow or tiny.
INSTANTIATE_TEST_SUITE_P(ThreeWindows, MainLayoutSizes, ::testing::ValuesIn(sizes),
                         [](const auto& sized) { return std::string(sized.param.name); });

// p[1] and p[4] are r_1.width and r_2.x, in the order panels lists them. The first width is the
// strip width less 2620, floored at 0, and r_2.x sits 2 past it: 5024-2620 = 2404 gives x 2406,
// and 2621 gives 1 and 3.
TEST(MainLayout, TheFirstStatusPanelGrowsFromAStripWiderThan2620) {
    const struct {
        long strip, first, secondRectX;
    } cases[] = {{2140, 0, 2}, {2141, 0, 2}, {2620, 0, 2}, {2621, 1, 3}, {5024, 2404, 2406}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip);
        const auto p = mainwin::statusPanels(c.strip);
        EXPECT_EQ(p[1].value, c.first);
        EXPECT_EQ(p[4].value, c.secondRectX);
    }
}

// The status strip lies in front of the side bar; the bar ends where the strip
// begins, in units and in whole pixels, whatever the strip's height and the window.
TEST(MainLayout, TheSideBarEndsWhereTheStatusStripBegins) {
    const struct {
        int width, height, strip;
    } cases[] = {{5000, 3000, 100}, {3232, 1996, 135}, {2926, 1501, 135}, {2926, 1502, 104},
                 {2116, 1503, 135}, {400, 200, 135},   {1366, 3071, 175}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " strip " << c.strip);
        const auto layout = layoutMainWindow(c.width, c.height, designed(617, c.strip));
        // The side bar width stays 617 throughout; only the window size and the strip height
        // change.
        const Box& bar = layout.boxes.at("uo_listbar");
        const Box& status = layout.boxes.at("dw_status_bar");
        EXPECT_EQ(bar.y + bar.height, status.y);
        // unitRect rounds the bar to pixels, and its bottom must equal the strip's top converted
        // on its own, so the two roundings meet exactly.
        const QRect barPixels = ui::unitRect(bar.x, bar.y, bar.width, bar.height);
        EXPECT_EQ(barPixels.y() + barPixels.height(), ui::unitsToPixelsY(status.y));
    }
}

// Adding 100 to the width moves the right-hand strip controls by 100 and stretches the toolbar,
// grids and graph box by 100. It gives the report chart half of that (50) and moves the border,
// pie and st_5 by the same half, while em_1 and cb_report stay put.
TEST(MainLayout, WideningBy100MovesTheRightEndControlsAndHalvesIntoTheCharts) {
    const auto a = layoutMainWindow(4000, 2000, designed(617, 135));
    const auto b = layoutMainWindow(4100, 2000, designed(617, 135));
    const struct {
        const char* control;
        int dx, dwidth;
    } cases[] = {{"st_mess", 100, 0},   {"ddlb_show", 100, 0},  {"st_alarm1", 100, 0}, {"sle_alarm", 100, 0},
                 {"st_alarm2", 100, 0}, {"uo_toolbar", 0, 100}, {"dw_sale", 0, 100},   {"gb_graph", 0, 100},
                 {"dw_report", 0, 50},  {"st_border", 50, 50},  {"dw_pie", 50, 50},    {"st_5", 50, 50},
                 {"em_1", 0, 0},        {"cb_report", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const QString n = QString::fromLatin1(c.control);
        EXPECT_EQ(b.boxes.at(n).x - a.boxes.at(n).x, c.dx);
        EXPECT_EQ(b.boxes.at(n).width - a.boxes.at(n).width, c.dwidth);
    }
}

} // namespace
