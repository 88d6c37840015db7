/*
 * Draws the login banner. The PictureBanner base shows the `d_login` object with the banner
 * picture. drawTexts then paints each detail-band text of that definition over the picture, in its
 * unit rectangle, with its own alignment and colour.
 */
#include "access/login_banner.h"

#include "access/access_definitions.h"
#include "platform/ui/units.h"

#include <QPainter>

namespace accessctl {

namespace {

// 0x00BBGGRR, or an "rgb(r,g,b)" expression, to a colour; white when unreadable.
QColor textColor(dw::DataStore& store, const QString& expression) {
    if (expression.isEmpty())
        return Qt::white;
    // Evaluates against row 1, so the store needs a row; w_login inserts one in its open step. For
    // example, rgb(255,255,255) yields 0x00FFFFFF, which splits into red, green and blue of 0xFF
    // each.
    const Value v = store.Evaluate(expression, 1);
    if (!v.isNumber())
        return Qt::white;
    const auto c = static_cast<std::uint32_t>(v.toLong());
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

LoginBanner::LoginBanner(QWidget* parent)
    : dw::PictureBanner(d_login(), QString::fromLatin1(kLoginPicture), parent) {}

void LoginBanner::drawTexts(QPainter& painter, const QFont&) {
    for (const dw::Text& t : m_store.definition().texts) {
        if (t.band != dw::Band::Detail)
            continue;
        // Alignment codes: 1 is right, 2 is centred, and anything else is left; vertical centring
        // is always added.
        const int align = t.alignment == 1   ? Qt::AlignRight
                          : t.alignment == 2 ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
        painter.setPen(textColor(m_store, t.colorExpr));
        painter.drawText(ui::unitRect(t.x, t.y, t.width, t.height), align | Qt::AlignVCenter, t.text);
    }
}

} // namespace accessctl
