/*
 * Turns the runtime's colour numbers and a definition's font settings into Qt colours and fonts
 * for the DataWindow views.
 */
#include "platform/dw/views/view_support.h"

#include "platform/ui/fonts.h"

#include <QFont>

namespace dw {

QColor runtimeColor(std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    switch (v) {
    case 0x20FFFFFFu: // transparent
        return {};
    case 0x02000000u: // window text
        return QColor(0, 0, 0);
    case 0x04000000u: // button face
        return QColor(240, 240, 240);
    case 0x40000000u: // window background
        return QColor(255, 255, 255);
    default:
        break;
    }
    // Values whose top byte is 0x08 or 0x80 are system colours chosen by their low byte. Unlisted
    // indexes fall back to the button-face grey.
    if ((v & 0xFF000000u) == 0x08000000u || (v & 0xFF000000u) == 0x80000000u) {
        switch (v & 0xFFu) {
        case 2: // active caption
            return QColor(153, 180, 209);
        case 5: // window
            return QColor(255, 255, 255);
        case 8: // window text
            return QColor(0, 0, 0);
        case 11: // inactive border
            return QColor(244, 247, 252);
        case 15: // button face
            return QColor(240, 240, 240);
        default:
            return QColor(240, 240, 240);
        }
    }
    // Any other value is read as 0x00BBGGRR with red in the low byte. Example: 0x00FF0000 gives
    // QColor(0, 0, 255).
    return QColor(int(v & 0xFFu), int((v >> 8) & 0xFFu), int((v >> 16) & 0xFFu));
}

QFont definitionFont(const DataWindowDefinition& definition) {
    // An empty face name or zero points falls back to the defaults separately, so a definition
    // giving only the size still gets the default face.
    return ui::makeFont(definition.fontFace.isEmpty() ? QStringLiteral("微软雅黑") : definition.fontFace,
                        definition.fontPoints != 0 ? definition.fontPoints : 10);
}

} // namespace dw
