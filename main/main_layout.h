#pragma once

#include <QString>

#include <array>
#include <map>
#include <vector>

/// The main window's layout as a table of formulas over the work space's size.
///
/// Every value is in layout units. A run reads the work space's width and
/// height and the current geometry of every control (the side bar's width, the
/// toolbar strip's height and the fixed widths of the chart-range and alarm
/// controls are read, never set), then sets each row of the table in order, x,
/// y, width, height, so a formula that names another control reads what an
/// earlier row has just set. A formula left empty keeps the property as it is.
/// Nothing is checked: a small work space gives small, zero or negative sizes,
/// which the window clamps when it applies them.
namespace mainwin {

/// A control's place in layout units. For the line `ln_1` the four fields are
/// its ends: beginx, beginy, endx, endy.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Box&) const = default;
};

/// Every placed control's box, by the control's name.
using Boxes = std::map<QString, Box>;

/// The working values of one run.
struct LayoutValues {
    long lwidth = 0;
    long lheight = 0;
    /// The record-view rectangle the five lists share and the chart area is built on.
    long dwx = 0;
    long dwy = 0;
    long dwwidth = 0;
    long dwheight = 0;
};

using Formula = long (*)(const LayoutValues&, const Boxes&);

/// One row of the table. The row named `kViewRect` sets the record-view
/// rectangle of the working values instead of a control.
struct LayoutRow {
    const char* control;
    Formula x;
    Formula y;
    Formula width;
    Formula height;
};

inline constexpr const char* kViewRect = "@view";

/// The table, in the order its rows are set.
const std::vector<LayoutRow>& mainLayoutTable();

/// One assignment to an object of the status strip: its name, "x" or "width",
/// and the value.
struct PanelAssignment {
    QString object;
    QString property;
    long value = 0;
    bool operator==(const PanelAssignment&) const = default;
};

/// The controls the table places in front of the toolbar strip's right end
/// (the display range and the stock alarm). The strip keeps its items and its
/// chevron clear of whichever of them are shown.
const std::vector<const char*>& stripCovers();

/// The result of a run.
struct MainLayout {
    Boxes boxes;
    LayoutValues values;
    /// The status strip's rectangles r_1..r_4 and texts st_1..st_4, in order of assignment.
    std::vector<PanelAssignment> panels;
};

/// Runs the table over a work space of `workWidth` × `workHeight` with the
/// controls' current geometry `current` (controls it does not name keep their
/// box), then places the status strip's four panels in the strip's width.
MainLayout layoutMainWindow(int workWidth, int workHeight, const Boxes& current);

/// The status strip's panels for a strip `stripWidth` wide: the first panel
/// takes what the strip gains or loses beyond 2620 units, never less than
/// nothing; the others keep 900, 940 and 764.
std::vector<PanelAssignment> statusPanels(long stripWidth);

} // namespace mainwin
