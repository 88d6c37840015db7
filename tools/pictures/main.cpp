// Draws the six pictures of the side bar, 36 x 36 pixels each, the seven of the
// toolbar strip, 24 x 24, and the program's icon (16 to 256 pixels), in one
// style: a soft top-lit fill, a darker outline of the same hue, a faint drop
// shadow, on a transparent background.
// Each is drawn four times larger on a grid of its own size and scaled down,
// which keeps the edges smooth.

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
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

// --- the toolbar strip's pictures, on a 24-unit grid ---------------------------

/// A sheet of paper with its top-right corner folded.
QPainterPath page(QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}

void drawPage(QPainter& p, QRectF r) {
    shape(p, page(r), QColor(236, 240, 246));
    QPainterPath fold;
    fold.moveTo(r.right() - 5, r.top());
    fold.lineTo(r.right() - 5, r.top() + 5);
    fold.lineTo(r.right(), r.top() + 5);
    fold.closeSubpath();
    p.fillPath(fold, QColor(200, 208, 220));
    p.strokePath(fold, outline(QColor(200, 208, 220)));
}

/// Lines of text on a page.
void drawLines(QPainter& p, double left, double top, int count, double width) {
    p.setPen(QPen(QColor(150, 165, 190), 1.0));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * 3), QPointF(left + width, top + i * 3));
}

/// A thick arrow from `from` to `to`.
QPainterPath arrow(QPointF from, QPointF to, double shaft, double head) {
    const QLineF line(from, to);
    const double length = line.length();
    QPainterPath path;
    path.moveTo(0, -shaft / 2);
    path.lineTo(length - head, -shaft / 2);
    path.lineTo(length - head, -head * 0.75);
    path.lineTo(length, 0);
    path.lineTo(length - head, head * 0.75);
    path.lineTo(length - head, shaft / 2);
    path.lineTo(0, shaft / 2);
    path.closeSubpath();
    QTransform t;
    t.translate(from.x(), from.y());
    t.rotate(-line.angle());
    return t.map(path);
}

/// Import: a tray with a green arrow coming down into it.
void drawImport(QPainter& p) {
    QPainterPath tray;
    tray.moveTo(2, 13);
    tray.lineTo(7, 13);
    tray.lineTo(8.5, 16);
    tray.lineTo(15.5, 16);
    tray.lineTo(17, 13);
    tray.lineTo(22, 13);
    tray.lineTo(22, 21);
    tray.lineTo(2, 21);
    tray.closeSubpath();
    shape(p, tray, QColor(96, 130, 180));
    shape(p, arrow({12, 1.5}, {12, 14.5}, 4.5, 6.5), QColor(60, 170, 70));
}

/// New: a page with a green plus.
void drawAdd(QPainter& p) {
    drawPage(p, {3, 2, 14, 19});
    drawLines(p, 5.5, 8, 3, 7);
    QPainterPath upright;
    upright.addRoundedRect(QRectF(15, 10, 4, 12), 1, 1);
    QPainterPath across;
    across.addRoundedRect(QRectF(11, 14, 12, 4), 1, 1);
    shape(p, upright.united(across), QColor(60, 170, 70));
}

/// Edit: a page with an orange pencil across it.
void drawEdit(QPainter& p) {
    drawPage(p, {3, 2, 14, 19});
    drawLines(p, 5.5, 8, 3, 7);
    QPainterPath pencil;
    pencil.moveTo(0, -2.2);
    pencil.lineTo(13, -2.2);
    pencil.lineTo(16, 0);
    pencil.lineTo(13, 2.2);
    pencil.lineTo(0, 2.2);
    pencil.closeSubpath();
    QTransform t;
    t.translate(22, 5);
    t.rotate(135);
    shape(p, t.map(pencil), QColor(240, 160, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(t.map(QPointF(15.4, 0)), 0.9, 0.9);
    p.setBrush(QColor(225, 110, 120));
    p.drawPolygon(
        t.map(QPolygonF({QPointF(0, -2.2), QPointF(2.2, -2.2), QPointF(2.2, 2.2), QPointF(0, 2.2)})));
}

/// Delete: a red cross.
void drawDelete(QPainter& p) {
    QPainterPath bar;
    bar.addRoundedRect(QRectF(-9.5, -2.6, 19, 5.2), 2, 2);
    QTransform a;
    a.translate(12, 12);
    a.rotate(45);
    QTransform b;
    b.translate(12, 12);
    b.rotate(-45);
    shape(p, a.map(bar).united(b.map(bar)).simplified(), QColor(215, 55, 50));
}

/// Query: a magnifying glass.
void drawSearch(QPainter& p) {
    QPainterPath handle;
    handle.addRoundedRect(QRectF(-1.9, 0, 3.8, 9), 1.5, 1.5);
    QTransform t;
    t.translate(14.5, 14.5);
    t.rotate(-45);
    shape(p, t.map(handle), QColor(90, 90, 100));
    QPainterPath ring = circle({9.5, 9.5}, 7.5).subtracted(circle({9.5, 9.5}, 5.2));
    shape(p, ring, QColor(70, 110, 170));
    QRadialGradient glass(QPointF(8, 8), 6);
    glass.setColorAt(0, QColor(255, 255, 255, 230));
    glass.setColorAt(1, QColor(170, 205, 240, 200));
    p.fillPath(circle({9.5, 9.5}, 5.2), glass);
}

/// Export: a green sheet with a blue arrow leaving it.
void drawExport(QPainter& p) {
    drawPage(p, {2, 2, 14, 19});
    p.setPen(QPen(QColor(60, 150, 80), 1.0));
    for (double y : {8.0, 11.5, 15.0})
        p.drawLine(QPointF(4.5, y), QPointF(13.5, y));
    p.drawLine(QPointF(8.5, 6.5), QPointF(8.5, 18));
    shape(p, arrow({11, 15}, {23, 15}, 4.5, 6.5), QColor(52, 120, 210));
}

/// Refresh: two green arrows chasing each other round a circle.
void drawRefresh(QPainter& p) {
    const QColor green(60, 170, 70);
    for (double start : {20.0, 200.0}) {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(3, 3, 18, 18), start);
        arc.arcTo(QRectF(3, 3, 18, 18), start, 130);
        QPainterPathStroker stroker;
        stroker.setWidth(3.6);
        stroker.setCapStyle(Qt::FlatCap);
        QPainterPath band = stroker.createStroke(arc);
        // The head at the arc's end, pointing along it.
        const double end = (start + 130) * M_PI / 180;
        const QPointF tip(12 + 9 * std::cos(end), 12 - 9 * std::sin(end));
        const QPointF along(std::sin(end), std::cos(end)); // clockwise tangent, negated below
        const QPointF out(std::cos(end), -std::sin(end));
        QPainterPath head;
        head.moveTo(tip + out * 4.2);
        head.lineTo(tip - along * 5.2);
        head.lineTo(tip - out * 4.2);
        head.closeSubpath();
        shape(p, band.united(head).simplified(), green);
    }
}

// --- the program's icon, on a 32-unit grid --------------------------------------

/// The account book: a blue ledger with a page edge, a bookmark and a yuan sign.
void drawAccountBook(QPainter& p) {
    // The pages, seen at the right and bottom edges of the cover.
    shape(p, roundRect({6, 4.5, 23, 25}, 2), QColor(244, 240, 228));
    p.setPen(QPen(QColor(200, 192, 170), 0.6));
    for (double y : {24.5, 26.0, 27.5})
        p.drawLine(QPointF(8, y), QPointF(27.5, y));
    // The cover with its spine.
    shape(p, roundRect({3, 2, 23, 24.5}, 2.2), QColor(40, 100, 190));
    p.fillRect(QRectF(3.6, 2.8, 3.2, 23), QColor(25, 70, 140));
    // The bookmark ribbon hanging out at the bottom.
    QPainterPath ribbon;
    ribbon.moveTo(19, 24);
    ribbon.lineTo(23, 24);
    ribbon.lineTo(23, 31);
    ribbon.lineTo(21, 29.2);
    ribbon.lineTo(19, 31);
    ribbon.closeSubpath();
    shape(p, ribbon, QColor(220, 60, 50));
    // The label with the yuan sign.
    shape(p, roundRect({9.5, 6.5, 13.5, 15}, 1.8), QColor(250, 246, 232));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(200, 40, 40));
    p.drawText(QRectF(9.5, 6.5, 13.5, 15), Qt::AlignCenter, QStringLiteral("¥"));
}

/// Draws `draw` on a `grid`-unit grid into an image `pixels` wide, four times
/// larger first and scaled down, which keeps the edges smooth.
QImage render(const std::function<void(QPainter&)>& draw, int grid, int pixels) {
    QImage big(pixels * scale, pixels * scale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(double(pixels * scale) / grid, double(pixels * scale) / grid);
        draw(p);
    }
    return big.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

/// Writes an icon file holding the picture at each of `sizes`, each image
/// stored as PNG data (which every reader of icon files since Windows Vista,
/// and Qt's, understands).
void saveIcon(const QString& folder, const char* name, const std::function<void(QPainter&)>& draw, int grid,
              std::initializer_list<int> sizes) {
    QList<QByteArray> images;
    for (int pixels : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        render(draw, grid, pixels).save(&buffer, "PNG");
        images << png;
    }
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The directory: reserved, type 1 (icon), the number of images.
    out << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * quint32(images.size());
    auto pixelSize = sizes.begin();
    for (const QByteArray& png : images) {
        const int pixels = *pixelSize++;
        // Width and height (0 stands for 256), no palette, reserved, one plane,
        // 32 bits a pixel, the data's length and place.
        out << quint8(pixels >= 256 ? 0 : pixels) << quint8(pixels >= 256 ? 0 : pixels) << quint8(0)
            << quint8(0) << quint16(1) << quint16(32) << quint32(png.size()) << offset;
        offset += quint32(png.size());
    }
    for (const QByteArray& png : images)
        out.writeRawData(png.constData(), int(png.size()));
    QFile target(QDir(folder).filePath(QString::fromLatin1(name)));
    if (!target.open(QIODevice::WriteOnly) || target.write(file) != file.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target.fileName()));
}

void save(const QString& folder, const char* name, const std::function<void(QPainter&)>& draw,
          int grid = size) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (!render(draw, grid, grid).save(path, "PNG"))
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
    save(folder, "import24.png", drawImport, 24);
    save(folder, "add24.png", drawAdd, 24);
    save(folder, "edit24.png", drawEdit, 24);
    save(folder, "delete24.png", drawDelete, 24);
    save(folder, "search24.png", drawSearch, 24);
    save(folder, "export24.png", drawExport, 24);
    save(folder, "refresh24.png", drawRefresh, 24);
    saveIcon(folder, "Account.ico", drawAccountBook, 32, {16, 24, 32, 48, 256});
    return 0;
}
