/*
 * Holds the main window's controls as one static table of designs in creation order. Each row
 * gives a control's kind, place, text, visibility, tab order, font size, colours, alignment and
 * border, and sometimes an explicit enabled flag. `mainControls` builds the table once and hands
 * it out by reference. `entriesOf` turns a row's design text into the entries a drop-down list
 * shows.
 */
#include "main/main_composition.h"

#include <QString>

namespace mainwin {

const std::vector<ControlDesign>& mainControls() {
    using K = ControlKind;
    // Shorthands for the colour fields: `own` leaves a control its own background, while `white`
    // and `red` are direct colours in the header's 0x00BBGGRR form.
    constexpr std::uint32_t white = 0x00FFFFFF, red = 0x000000FF, own = kOwnBackground;
    // Built on the first call and shared afterwards, so a caller may keep the reference. Each row
    // is positional in the field order of `ControlDesign`, so a new field must be added to every
    // row or given a default. The trailing `false` on `st_5` and `st_4` sets `enabled`; every
    // other row leaves it true. Rows with `visible` false, such as `ddlb_graph`, `cb_print`,
    // `st_help` and `dw_button`, start hidden, and the static texts and the line carry tab order
    // 0.
    static const std::vector<ControlDesign> controls = {
        {"st_5", K::StaticText, 1307, 1708, 1701, 76, "显示名称为自动生成的简称，可到通用字典中修改", true, 0,
         12, kWindowText, kInactiveBorder, 0, false, false},
        {"st_border", K::StaticText, 2834, 984, 654, 332, "", true, 0, 10, kWindowText, white, 0, true},
        {"dw_client", K::DataWindow, 1445, 1080, 969, 552, "d_client", true, 160, 0, 0, own, 0, false},
        {"uo_listbar", K::ButtonListBar, 9, 132, 617, 1476, "", true, 120, 0, 0, own, 0, false},
        {"sle_alarm", K::SingleLineEdit, 1303, 176, 242, 100, "0", true, 170, 10, kWindowText, white, 0,
         true},
        {"st_alarm2", K::StaticText, 1550, 188, 357, 76, " 告警显示", true, 0, 10, red, kButtonFace, 0,
         false},
        {"st_alarm1", K::StaticText, 942, 188, 370, 76, "库存余量小于", true, 0, 10, kWindowText, kButtonFace,
         0, false},
        {"st_1", K::StaticText, 1024, 324, 165, 76, "按", false, 0, 10, kWindowText, kButtonFace, 1, false},
        {"ddlb_graph", K::DropDownList, 1216, 312, 274, 476, "年|月|日", false, 20, 10, kWindowText, white, 0,
         true},
        {"st_2", K::StaticText, 1499, 324, 192, 76, "统计", false, 0, 10, kWindowText, kButtonFace, 1, false},
        {"em_1", K::EditMask, 1682, 312, 590, 108, "yyyy年mm月", true, 30, 10, kWindowText, white, 0, true},
        {"st_3", K::StaticText, 2277, 328, 151, 76, "至", true, 0, 10, kWindowText, kButtonFace, 1, false},
        {"em_2", K::EditMask, 2363, 320, 590, 108, "yyyy年mm月", true, 40, 10, kWindowText, white, 0, true},
        {"cb_report", K::CommandButton, 2606, 720, 375, 104, "统计(&R)", true, 90, 10, 0, own, 0, false},
        {"cb_print", K::CommandButton, 2610, 848, 375, 104, "打印(&P)", false, 100, 10, 0, own, 0, false},
        {"st_help", K::StaticText, 2405, 180, 494, 76, "none", false, 0, 10, kWindowText, white, 0, true},
        {"dw_analyse", K::DataWindow, 1298, 980, 969, 552, "d_analyse", true, 140, 0, 0, own, 0, false},
        {"dw_stock", K::DataWindow, 1207, 844, 969, 584, "d_stock", true, 150, 0, 0, own, 0, false},
        {"dw_status_bar", K::DataWindow, 64, 1656, 1513, 104, "d_status_bar", true, 50, 0, 0, own, 0, false},
        {"ln_1", K::Line, 82, 56, 439, 56, "", false, 0, 0, 0x08000010, own, 0, false},
        {"ddlb_show", K::DropDownList, 2359, 28, 480, 476, "全部|最近20条|当月收据|当天收据", true, 60, 10,
         kWindowText, white, 0, false},
        {"st_mess", K::StaticText, 1984, 52, 329, 76, "显示范围：", true, 0, 10, kWindowText, kButtonFace, 0,
         false},
        {"uo_toolbar", K::ToolbarStrip, 690, 28, 1385, 96, "", true, 70, 0, 0, own, 0, false},
        {"gb_graph", K::GroupBox, 2537, 1124, 480, 476, "", true, 180, 10, kWindowText, kInactiveBorder, 0,
         true},
        {"dw_purchase", K::DataWindow, 1129, 700, 951, 636, "d_purchase", true, 130, 0, 0, own, 0, false},
        {"dw_module", K::DataWindow, 741, 896, 645, 772, "d_view_module", true, 110, 0, 0, own, 0, false},
        {"dw_sale", K::DataWindow, 1024, 560, 987, 592, "d_sale", true, 80, 0, 0, own, 0, false},
        {"dw_button", K::DataWindow, 677, 420, 2130, 124, "d_button", false, 10, 0, 0, own, 0, false},
        {"dw_pie", K::DataWindow, 2537, 1248, 686, 400, "d_pie", true, 190, 0, 0, own, 0, false},
        {"dw_report", K::DataWindow, 2679, 1152, 649, 528, "d_report_sale", true, 200, 0, 0, own, 0, false},
        {"st_4", K::StaticText, 1275, 1596, 1582, 76, "点击销售月份，可显示对应月份的金额占比", true, 0, 12,
         kWindowText, kInactiveBorder, 0, false, false},
    };
    return controls;
}

QStringList entriesOf(const ControlDesign& design) {
    // The text is read as UTF-8 and cut at every '|', keeping empty parts. "年|月|日" gives three
    // entries, and an empty text gives one empty entry.
    return QString::fromUtf8(design.text).split(u'|');
}

} // namespace mainwin
