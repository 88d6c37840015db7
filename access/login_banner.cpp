#include "access/login_banner.h"

#include "access/access_definitions.h"
#include "platform/ui/fonts.h"
#include "platform/ui/units.h"

#include <QPainter>

namespace accessctl {

namespace {

// 0x00BBGGRR, or an "rgb(r,g,b)" expression, to a colour; white when unreadable.
QColor textColor(dw::DataStore& store, const QString& expression) {
    if (expression.isEmpty())
        return Qt::white;
    const Value v = store.Evaluate(expression, 1);
    if (!v.isNumber())
        return Qt::white;
    const auto c = static_cast<std::uint32_t>(v.toLong());
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

LoginBanner::LoginBanner(QWidget* parent) : QWidget(parent), m_store(d_login()) {
    m_picture.load(QString::fromLatin1(kLoginPicture));
}

long LoginBanner::InsertRow(long beforeRow) {
    const long row = m_store.InsertRow(beforeRow);
    update();
    return row;
}

void LoginBanner::paintEvent(QPaintEvent*) {
    if (m_store.RowCount() < 1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_picture.isNull())
        painter.drawPixmap(rect(), m_picture);
    const dw::DataWindowDefinition& def = m_store.definition();
    painter.setFont(ui::makeFont(def.fontFace, def.fontPoints));
    for (const dw::Text& t : def.texts) {
        if (t.band != dw::Band::Detail)
            continue;
        const int align = t.alignment == 1   ? Qt::AlignRight
                          : t.alignment == 2 ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
        painter.setPen(textColor(m_store, t.colorExpr));
        painter.drawText(ui::unitRect(t.x, t.y, t.width, t.height), align | Qt::AlignVCenter, t.text);
    }
}

} // namespace accessctl
