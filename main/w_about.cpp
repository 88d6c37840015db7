/*
 * Defines the about box's display object once and shows it through AboutBanner, a picture banner
 * that draws each text of the definition down its box, one character per line. The text colour is
 * evaluated from the definition against row 1, so the banner draws only after a row exists; the
 * dialog's constructor inserts that row. w_about lays out the banner, the labels and the buttons
 * in units on a window filled with the button colour, then centres the window.
 */
#include "main/w_about.h"

#include "platform/os/launcher.h"
#include "platform/ui/fonts.h"
#include "platform/ui/units.h"
#include "platform/ui/window_frame.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// The resource path handed to the banner as its picture.
constexpr char kPicture[] = ":/src/canshu.JPG";

dw::DataWindowDefinition makeAbout() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_about");
    d.presentation = dw::Presentation::FreeForm;
    d.readOnly = true;
    d.fontFace = QStringLiteral("隶书");
    d.fontPoints = 26;
    // Two hidden character columns of size 10.
    for (const char* name : {"f_login", "f_pass"}) {
        dw::Column c;
        c.name = QString::fromLatin1(name);
        c.type = dw::ColumnType::Char;
        c.size = 10;
        c.visible = false;
        d.columns << c;
    }
    dw::Text company;
    company.name = QStringLiteral("f_company_t");
    company.band = dw::Band::Detail;
    company.text = QStringLiteral("欢迎使用   禾曜软件");
    company.x = 311;
    company.y = 108;
    // The box is only 178 units wide but 1308 tall, because drawTexts writes one character per
    // line.
    company.width = 178;
    company.height = 1308;
    // A colour written as expression text, evaluated by drawTexts against row 1.
    company.colorExpr = QStringLiteral("8388608");
    d.texts = {company};
    return d;
}

QLabel* text(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h,
             int points) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(ui::unitRect(x, y, w, h));
    l->setFont(ui::makeFont(QStringLiteral("微软雅黑"), points));
    // Labels are disabled so that they take no focus or input.
    l->setEnabled(false);
    // Disabled, the runtime's static text keeps its window-text colour.
    QPalette palette = l->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     palette.color(QPalette::Active, QPalette::WindowText));
    l->setPalette(palette);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int x) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Every button sits on the same line at y 1376 and is 343 by 92 units.
    b->setGeometry(ui::unitRect(x, 1376, 343, 92));
    b->setFont(ui::makeFont(QStringLiteral("宋体"), 10));
    // Neither button is default, so Enter presses neither.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

const dw::DataWindowDefinition& d_about() {
    static const dw::DataWindowDefinition d = makeAbout();
    return d;
}

AboutBanner::AboutBanner(QWidget* parent)
    : dw::PictureBanner(d_about(), QString::fromLatin1(kPicture), parent) {}

// Example: "欢迎使用   禾曜软件" gives four one-character lines, one empty line and four more, nine in
// all. Leading blanks add nothing because no line exists yet; trailing blanks add one empty line
// at the end.
QStringList AboutBanner::verticalLines(const QString& text) {
    QStringList lines;
    bool blank = false;
    for (const QChar c : text) {
        if (c == u' ') {
            // A run of blanks breaks the column once.
            if (!blank && !lines.isEmpty())
                lines << QString();
            blank = true;
            continue;
        }
        blank = false;
        lines << QString(c);
    }
    return lines;
}

void AboutBanner::drawTexts(QPainter& painter, const QFont& font) {
    const dw::DataWindowDefinition& def = m_store.definition();
    // One character a line, a line as high as the font's size.
    const int pitch = QFontInfo(font).pixelSize();
    for (const dw::Text& t : def.texts) {
        // The value's lowest byte is the red component, the next byte green and the third blue.
        const auto colour = static_cast<std::uint32_t>(m_store.Evaluate(t.colorExpr, 1).toLong());
        painter.setPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        const QRect box = ui::unitRect(t.x, t.y, t.width, t.height);
        int y = box.top();
        for (const QString& line : verticalLines(t.text)) {
            painter.drawText(QRect(box.left(), y, box.width(), pitch), Qt::AlignLeft | Qt::AlignVCenter,
                             line);
            y += pitch;
        }
    }
}

w_about::w_about(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("w_about"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowIcon(QApplication::windowIcon());
    // 2331 by 1616 units is the window's outer size; the client area is what remains inside the
    // frame.
    ui::setupResponseWindow(this, 2331, 1616);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    dw_1 = new AboutBanner(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    // The banner runs down the whole client area; the window's frame takes
    // some of the 1544 units it is given.
    dw_1->setGeometry(
        ui::unitRect(0, 0, 663, 1544).intersected(QRect(QPoint(0, 0), ui::windowClientSize(2331, 1616))));
    st_6 = text(this, "st_6", QStringLiteral("       欢迎提出您的建议，我们会不断优化、改进"), 878, 492, 1339,
                180, 10);
    st_2 = text(this, "st_2",
                QStringLiteral("       鹿鸣簿记软件 是一款便捷、高效、易用的淘宝店铺、实体店铺记账软件！"),
                878, 320, 1376, 180, 10);
    // Only the two long captions wrap; st_1 stays on one line.
    st_2->setWordWrap(true);
    st_6->setWordWrap(true);
    st_1 = text(this, "st_1", QStringLiteral("鹿鸣簿记软件    V 1.2"), 1010, 148, 768, 100, 11);
    cb_1 = button(this, "cb_1", QStringLiteral("系统信息"), 1445);
    cb_1->setVisible(false);
    cb_ok = button(this, "cb_ok", QStringLiteral("确定"), 1829);
    // The result of starting the tool is discarded.
    connect(cb_1, &QPushButton::clicked, this, [] { (void)os::Run(QStringLiteral("msinfo32.exe")); });
    connect(cb_ok, &QPushButton::clicked, this, &QDialog::close);

    // The open step: one empty row shows the banner's picture and text.
    dw_1->InsertRow(0);
    // The window is placed on the parent's screen if it has a parent, otherwise on the primary
    // screen. With neither, it stays where it is.
    if (const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
