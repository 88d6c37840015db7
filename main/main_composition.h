#pragma once

#include <QStringList>

#include <cstdint>
#include <vector>

/// What the main window consists of, as data: its 31 controls in the order it
/// creates them (also the order of its controls list), each with its kind,
/// design place in layout units, text or entries, visibility at creation, tab
/// order and look. The window builds every control from this one table.
namespace mainwin {

enum class ControlKind {
    StaticText,
    DataWindow,
    ButtonListBar,
    ToolbarStrip,
    SingleLineEdit,
    DropDownList,
    EditMask,
    CommandButton,
    GroupBox,
    Line,
};

/// Colours as the runtime writes them: below 0x01000000 0x00BBGGRR, 0x02000000
/// the desktop's window text, 0x04000000 its button face, 0x08000000 + n a
/// system colour; 0x01FFFFFF stands for white here.
struct ControlDesign {
    const char* name;
    ControlKind kind;
    int x, y, width, height;
    /// Text, DataWindow object, or the entries of a list separated by '|'.
    const char* text;
    bool visible;
    int tabOrder;
    int fontPoints; ///< 0: the control's own font
    std::uint32_t textColor;
    std::uint32_t background; ///< 0xFFFFFFFF: the control's own background
    int alignment;            ///< 0 left, 1 right
    bool border;
    /// A disabled control takes no input and shows its text greyed.
    bool enabled = true;
};

inline constexpr std::uint32_t kWindowText = 0x02000000;
inline constexpr std::uint32_t kButtonFace = 0x04000000;
inline constexpr std::uint32_t kInactiveBorder = 0x0800000B;
inline constexpr std::uint32_t kOwnBackground = 0xFFFFFFFF;

/// The 31 controls, `st_5` first and `st_4` last.
const std::vector<ControlDesign>& mainControls();

/// The entries of a drop-down list's design text.
QStringList entriesOf(const ControlDesign& design);

} // namespace mainwin
