#pragma once

#include "platform/dw/definition.h"
#include "platform/text/value.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>

/// Small conversions shared by the DataWindow views: the runtime's colour
/// values and the definition's font (layout units convert through platform/ui).
namespace dw {

/// The runtime's colour value as a QColor. Low three bytes are 0x00BBGGRR; the
/// runtime's special values stand for system colours (window text, button face,
/// window background, "transparent", and 0x08000000 + a system colour index).
/// Transparent answers an invalid QColor.
QColor runtimeColor(std::int64_t value);

/// The font a definition asks for ("微软雅黑" 10 points unless it says otherwise).
QFont definitionFont(const DataWindowDefinition& definition);

} // namespace dw
