#include "platform/ui/fonts.h"

#include <cstdlib>

namespace ui {

void installFontSubstitutions() {
    static const char* const chineseFaces[] = {"微软雅黑", "宋体", "隶书"};
    for (const char* face : chineseFaces)
        QFont::insertSubstitution(QString::fromUtf8(face), QStringLiteral("WenQuanYi Micro Hei"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

QFont makeFont(const QString& face, int points, bool bold, bool italic, bool underline) {
    QFont font(face);
    // A size of 0 keeps the face's default point size, and -9 and 9 both give 9 points.
    if (points != 0)
        font.setPointSize(std::abs(points));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

} // namespace ui
