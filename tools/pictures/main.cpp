// Draws the six pictures of the side bar, 36 x 36 pixels each, in one style:
// a soft top-lit fill, a darker outline of the same hue, a faint drop shadow,
// on a transparent background. Each is drawn four times larger on a 36-unit
// grid and scaled down, which keeps the edges smooth.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

constexpr int size = 36;
constexpr int scale = 4;

QBrush litFill(QColor base, QRectF box) {
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0.0, base.lighter(135));
    g.setColorAt(1.0, base.darker(108));
    return QBrush(g);
}

QPen outline(QColor base, double width = 1.0) {
    QPen pen(base.darker(160), width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

/// A filled shape with its shadow and outline.
void shape(QPainter& p, const QPainterPath& path, QColor base) {
    p.save();
    p.translate(0.7, 1.0);
    p.fillPath(path, QColor(0, 0, 0, 45));
    p.restore();
    p.fillPath(path, litFill(base, path.boundingRect()));
    p.strokePath(path, outline(base));
}

QPainterPath roundRect(QRectF r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath circle(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

/// Sales: a price tag with its string and a yuan sign.
void drawTag(QPainter& p) {
    QPainterPath tag;
    tag.moveTo(4, 18);
    tag.lineTo(14, 7);
    tag.lineTo(31, 7);
    tag.quadTo(33, 7, 33, 9);
    tag.lineTo(33, 27);
    tag.quadTo(33, 29, 31, 29);
    tag.lineTo(14, 29);
    tag.closeSubpath();
    QPainterPath hole = circle({12.5, 18}, 2.2);
    shape(p, tag.subtracted(hole), QColor(236, 132, 32));
    p.setPen(outline(QColor(120, 120, 120), 1.1));
    p.setBrush(Qt::NoBrush);
    QPainterPath string;
    string.moveTo(12.5, 18);
    string.cubicTo(8, 14, 6, 6, 2, 3);
    p.drawPath(string);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRectF(16, 8, 17, 21), Qt::AlignCenter, QStringLiteral("¥"));
}

/// Purchases: a shopping cart with two parcels in it.
void drawCart(QPainter& p) {
    shape(p, roundRect({12, 6, 9, 9}, 1.5), QColor(236, 170, 60));
    shape(p, roundRect({19.5, 9, 8, 6}, 1.5), QColor(120, 190, 90));
    QPainterPath basket;
    basket.moveTo(8, 13);
    basket.lineTo(32, 13);
    basket.lineTo(29, 24);
    basket.lineTo(11, 24);
    basket.closeSubpath();
    shape(p, basket, QColor(52, 120, 210));
    p.setPen(QPen(QColor(255, 255, 255, 150), 0.9));
    for (double x : {15.0, 20.0, 25.0})
        p.drawLine(QPointF(x, 15), QPointF(x - 0.6, 22));
    p.setPen(outline(QColor(70, 70, 80), 1.8));
    p.drawLine(QPointF(2.5, 8), QPointF(6.5, 8));
    p.drawLine(QPointF(6.5, 8), QPointF(11, 24));
    p.drawLine(QPointF(11, 24), QPointF(10, 27.5));
    p.drawLine(QPointF(10, 27.5), QPointF(30, 27.5));
    shape(p, circle({13, 31}, 2.4), QColor(70, 70, 80));
    shape(p, circle({27, 31}, 2.4), QColor(70, 70, 80));
}

/// Stock: three cardboard boxes stacked.
void drawBoxes(QPainter& p) {
    const QColor card(205, 150, 85);
    auto box = [&](QRectF r) {
        shape(p, roundRect(r, 1.5), card);
        p.fillRect(QRectF(r.center().x() - 1.5, r.top() + 0.6, 3, r.height() * 0.45), QColor(240, 220, 170));
        p.setPen(QPen(card.darker(150), 0.8));
        p.drawLine(QPointF(r.left() + 2, r.top() + r.height() * 0.62),
                   QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.62));
    };
    box({3, 19, 14, 13});
    box({19, 19, 14, 13});
    box({11, 5, 14, 13});
}

/// Profit: a stack of gold coins with a green rising arrow.
void drawCoins(QPainter& p) {
    const QColor gold(232, 180, 40);
    for (int i = 0; i < 4; ++i) {
        const double y = 29 - i * 4.2;
        QPainterPath coin;
        coin.addEllipse(QRectF(4, y - 3, 20, 7));
        QPainterPath side;
        side.addRect(QRectF(4, y + 0.5, 20, 3));
        QPainterPath bottom;
        bottom.addEllipse(QRectF(4, y, 20, 7));
        shape(p, coin.united(side).united(bottom), gold);
    }
    QPainterPath top;
    top.addEllipse(QRectF(4, 13.4 - 3, 20, 7));
    p.fillPath(top, QColor(250, 215, 110));
    p.strokePath(top, outline(gold));
    QPainterPath arrow;
    arrow.moveTo(22, 20);
    arrow.lineTo(29, 11);
    arrow.lineTo(26, 10);
    arrow.lineTo(33, 4);
    arrow.lineTo(33.5, 13);
    arrow.lineTo(31, 11.5);
    arrow.lineTo(25, 21);
    arrow.closeSubpath();
    shape(p, arrow, QColor(60, 170, 70));
}

/// Charts: three bars on a base line with a trend line.
void drawChart(QPainter& p) {
    shape(p, roundRect({3, 4, 30, 28}, 3), QColor(245, 247, 250));
    shape(p, roundRect({7, 19, 6, 10}, 1), QColor(52, 120, 210));
    shape(p, roundRect({15, 13, 6, 16}, 1), QColor(60, 170, 70));
    shape(p, roundRect({23, 8, 6, 21}, 1), QColor(236, 132, 32));
    p.setPen(outline(QColor(110, 110, 120), 1.2));
    p.drawLine(QPointF(6, 29.5), QPointF(30, 29.5));
}

/// Clients: two people, one in front of the other.
void drawPeople(QPainter& p) {
    auto person = [&](double cx, double top, double scaleBy, QColor coat) {
        QPainterPath body;
        const double w = 16 * scaleBy;
        const double h = 11 * scaleBy;
        const QRectF r(cx - w / 2, top + 11 * scaleBy, w, h);
        body.moveTo(r.left(), r.bottom());
        body.lineTo(r.left(), r.top() + h * 0.45);
        body.quadTo(r.left(), r.top(), r.center().x(), r.top());
        body.quadTo(r.right(), r.top(), r.right(), r.top() + h * 0.45);
        body.lineTo(r.right(), r.bottom());
        body.closeSubpath();
        shape(p, body, coat);
        shape(p, circle({cx, top + 5.5 * scaleBy}, 5 * scaleBy), QColor(240, 196, 150));
    };
    person(24, 3, 0.85, QColor(60, 170, 150));
    person(14, 8, 1.0, QColor(52, 120, 210));
}

void save(const QString& folder, const char* name, const std::function<void(QPainter&)>& draw) {
    QImage big(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        draw(p);
    }
    const QImage small = big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (!small.save(path, "PNG"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("src");
    save(folder, "Hand_32.png", drawTag);
    save(folder, "buy32.png", drawCart);
    save(folder, "stock.png", drawBoxes);
    save(folder, "money.png", drawCoins);
    save(folder, "analyse.png", drawChart);
    save(folder, "Company_32.png", drawPeople);
    return 0;
}
