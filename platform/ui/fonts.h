#pragma once

#include <QFont>
#include <QString>

namespace ui {

/// Registers the installed faces that stand in for the faces the windows name:
/// "微软雅黑", "宋体", "隶书" -> "WenQuanYi Micro Hei", "Tahoma" -> "DejaVu Sans".
/// Call once at start-up, before the first window is built.
void installFontSubstitutions();

/// A font by face name and size in points (a negative size, as the runtime
/// stores it, counts as the same number of points).
QFont makeFont(const QString& face, int points, bool bold = false, bool italic = false,
               bool underline = false);

} // namespace ui
