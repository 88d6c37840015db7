/*
 * Computes the main window's geometry from a table of per-property formulas over the work space's
 * size and the boxes set so far. `layoutMainWindow` copies the current boxes and walks
 * `mainLayoutTable` in order. Each present formula's result goes into the named control's box or,
 * for the `kViewRect` row, into the shared record-view rectangle that later rows read. When the
 * table is done, `statusPanels` turns the status strip's final width into the x and width
 * assignments of its four panels.
 */
#include "main/main_layout.h"

#include <algorithm>

namespace mainwin {

namespace {

using V = LayoutValues;
using B = Boxes;

// Looks a control up by name in the boxes being built. A name that is not present yields a shared
// all-zero box, so a formula naming it reads zeros instead of failing.
const Box& at(const B& b, const char* name) {
    static const Box none;
    const auto it = b.find(QString::fromLatin1(name));
    return it == b.end() ? none : it->second;
}

} // namespace

// Wraps an expression in a captureless lambda, which converts to the plain `Formula` pointer. The
// attributes silence warnings for formulas that use neither `v` nor `b`.
#define F(expr) [](const V& v [[maybe_unused]], const B& b [[maybe_unused]]) -> long { return (expr); }

// Rows run top to bottom, so a formula may read only boxes set by earlier rows or carried over
// from the current geometry. `uo_listbar` appears twice: first for x, y and height, then once more
// for its height after `dw_status_bar` has been placed.
const std::vector<LayoutRow>& mainLayoutTable() {
    // Worked with side bar width 617, toolbar height 96 and a 3000 × 2000 work space. The toolbar
    // gets x 632, y 8 and width 2383; the view rectangle x 632, y 110, width 2350 and height 1754.
    // The status strip gets y 1870, and the side bar's closing row gives height 1862.
    static const std::vector<LayoutRow> table = {
        {"ln_1", F(0), F(8), F(v.lwidth), F(8)},
        {"uo_listbar", F(3), F(8), nullptr, F(v.lheight - 90)},
        {"uo_toolbar", F(at(b, "uo_listbar").x + at(b, "uo_listbar").width + 12), F(at(b, "uo_listbar").y),
         F(v.lwidth - at(b, "uo_listbar").width), nullptr},
        {kViewRect, F(at(b, "uo_listbar").x + at(b, "uo_listbar").width + 12),
         F(at(b, "uo_toolbar").y + at(b, "uo_toolbar").height + 6), F(v.lwidth - 650), F(v.lheight - 246)},
        {"dw_purchase", F(v.dwx), F(v.dwy), F(v.dwwidth), F(v.dwheight)},
        {"dw_sale", F(v.dwx), F(v.dwy), F(v.dwwidth), F(v.dwheight)},
        {"dw_stock", F(v.dwx), F(v.dwy), F(v.dwwidth), F(v.dwheight)},
        {"dw_analyse", F(v.dwx), F(v.dwy), F(v.dwwidth), F(v.dwheight)},
        {"gb_graph", F(v.dwx), F(v.dwy - 30), F(v.dwwidth), F(v.dwheight + 30)},
        {"dw_report", F(v.dwx + 6), F(v.dwy + 300), F(v.dwwidth / 2), F(v.dwheight - 600)},
        {"st_border", F(at(b, "dw_report").x + at(b, "dw_report").width - 3), F(at(b, "dw_report").y),
         F(at(b, "dw_report").width), F(at(b, "dw_report").height)},
        {"dw_pie", F(at(b, "dw_report").x + at(b, "dw_report").width + 200), F(at(b, "dw_report").y + 10),
         F(at(b, "dw_report").width - 500), F(at(b, "dw_report").height - 100)},
        {"dw_client", F(v.dwx), F(v.dwy), F(v.dwwidth), F(v.dwheight)},
        {"st_mess", F(v.dwwidth - 170), F(at(b, "uo_toolbar").y + 40), nullptr, nullptr},
        {"ddlb_show", F(v.dwwidth + 160), F(at(b, "uo_toolbar").y + 26), nullptr, nullptr},
        {"em_1", F(v.dwx + 20), F(at(b, "uo_toolbar").y + 240), nullptr, nullptr},
        {"st_3", F(at(b, "em_1").x + at(b, "em_1").width), F(at(b, "em_1").y + 15), nullptr, nullptr},
        {"em_2", F(at(b, "st_3").x + at(b, "st_3").width), F(at(b, "em_1").y), nullptr, nullptr},
        {"st_4", F(at(b, "em_1").x), F(at(b, "dw_report").y + at(b, "dw_report").height + 180), nullptr,
         nullptr},
        {"st_5", F(at(b, "st_border").x), F(at(b, "st_4").y), F(at(b, "st_border").width), nullptr},
        {"cb_report", F(at(b, "em_2").x + at(b, "em_2").width + 40), F(at(b, "em_1").y), nullptr, nullptr},
        {"cb_print", F(at(b, "cb_report").x + at(b, "cb_report").width + 40), F(at(b, "em_1").y), nullptr,
         nullptr},
        {"st_alarm1", F(v.dwwidth - 260), F(at(b, "uo_toolbar").y + 40), nullptr, nullptr},
        {"sle_alarm", F(at(b, "st_alarm1").x + at(b, "st_alarm1").width + 6), F(at(b, "st_alarm1").y - 8),
         nullptr, nullptr},
        {"st_alarm2", F(at(b, "sle_alarm").x + at(b, "sle_alarm").width + 6), F(at(b, "st_alarm1").y),
         nullptr, nullptr},
        {"dw_status_bar", F(-3), F(v.dwy + v.dwheight + 6), F(v.lwidth + 24), nullptr},
        // The side bar ends where the status strip begins, so the strip, which is
        // in front, covers neither its frame nor its lower scroll arrow.
        {"uo_listbar", nullptr, nullptr, nullptr, F(at(b, "dw_status_bar").y - at(b, "uo_listbar").y)},
    };
    return table;
}

#undef F

const std::vector<const char*>& stripCovers() {
    static const std::vector<const char*> covers = {"st_mess", "ddlb_show", "st_alarm1", "sle_alarm",
                                                    "st_alarm2"};
    return covers;
}

std::vector<PanelAssignment> statusPanels(long stripWidth) {
    // The first panel takes what the strip has beyond the other three; a strip
    // too narrow for them gives it nothing rather than a negative width.
    long lwidth = std::max(0L, stripWidth - 2620);
    // With a 3000-unit strip: r_1 gets x 8 and width 380, st_1 x 28 and width 346; r_2 x 382 and
    // width 900, st_2 x 422; r_3 x 1276 and width 940, st_3 x 1308; r_4 x 2212 and width 764, st_4
    // x 2228.
    long lpos = 8;
    std::vector<PanelAssignment> out;
    // Appends in call order, so the result lists r_1 then st_1, and then each later rectangle
    // before its text, x before width.
    auto set = [&out](const char* object, const char* property, long value) {
        out.push_back({QString::fromLatin1(object), QString::fromLatin1(property), value});
    };
    set("r_1", "x", lpos);
    set("r_1", "width", lwidth);
    set("st_1", "x", lpos + 20);
    set("st_1", "width", std::max(0L, lwidth - 34));
    // Panels 2 to 4: rectangle and text offsets from the running position.
    const struct {
        const char* rect;
        const char* text;
        long width, rectOffset, textOffset;
    } rest[] = {{"r_2", "st_2", 900, -6, 34}, {"r_3", "st_3", 940, -12, 20}, {"r_4", "st_4", 764, -16, 0}};
    for (const auto& p : rest) {
        // The running position moves past the previous panel's width before the next width is
        // taken, so each panel starts where the one before it ends, shifted by its own offsets.
        lpos += lwidth;
        lwidth = p.width;
        set(p.rect, "x", lpos + p.rectOffset);
        set(p.rect, "width", lwidth);
        set(p.text, "x", lpos + p.textOffset);
        set(p.text, "width", lwidth);
    }
    return out;
}

MainLayout layoutMainWindow(int workWidth, int workHeight, const Boxes& current) {
    MainLayout result;
    // Starting from a copy of `current` lets controls the table never names keep their geometry.
    // It also lets formulas read properties that no row sets, such as the side bar's width or the
    // toolbar's height.
    result.boxes = current;
    LayoutValues& v = result.values;
    v.lheight = workHeight;
    v.lwidth = workWidth;
    for (const LayoutRow& row : mainLayoutTable()) {
        // The view row writes only the working rectangle and creates no box. All four of its
        // formulas are present, so none is called through a null pointer.
        if (QLatin1String(row.control) == QLatin1String(kViewRect)) {
            v.dwx = row.x(v, result.boxes);
            v.dwy = row.y(v, result.boxes);
            v.dwwidth = row.width(v, result.boxes);
            v.dwheight = row.height(v, result.boxes);
            continue;
        }
        // operator[] inserts a zero box for a name missing from `current`, so a row always has a
        // box to write, starting from zeros.
        Box& box = result.boxes[QString::fromLatin1(row.control)];
        // A property is written only when its formula exists, and the long result is narrowed to
        // int.
        if (row.x)
            box.x = int(row.x(v, result.boxes));
        if (row.y)
            box.y = int(row.y(v, result.boxes));
        if (row.width)
            box.width = int(row.width(v, result.boxes));
        if (row.height)
            box.height = int(row.height(v, result.boxes));
    }
    // Read after the whole table, so it sees the width the strip's own row gave it (work width +
    // 24). A strip missing from the boxes would be inserted with width 0 and leave the first panel
    // 0.
    result.panels = statusPanels(result.boxes[QStringLiteral("dw_status_bar")].width);
    return result;
}

} // namespace mainwin
