#include "kit/base/u_canvas.h"

#include "platform/gdi/units.h"
#include "platform/gdi/window.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace {

std::uint32_t flagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uint32_t f = 0;
    if (buttons & Qt::LeftButton)
        f |= u_canvas::mk_lbutton;
    if (buttons & Qt::RightButton)
        f |= u_canvas::mk_rbutton;
    if (buttons & Qt::MiddleButton)
        f |= u_canvas::mk_mbutton;
    if (modifiers & Qt::ShiftModifier)
        f |= u_canvas::mk_shift;
    if (modifiers & Qt::ControlModifier)
        f |= u_canvas::mk_control;
    return f;
}

} // namespace

u_canvas::u_canvas(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    handle(); // the window handle exists from construction on
}

int u_canvas::onpaint(gdi::Handle) {
    return 1;
}

void u_canvas::of_settransparent(bool ab_set) {
    m_transparent = ab_set;
    // Turning opaque while painting takes effect in that paint: the client
    // area gets its background now, under whatever the handler draws next.
    if (!ab_set && m_paintPainter && !m_paintFilled)
        fillBackground(*m_paintPainter);
}

void u_canvas::fillBackground(QPainter& painter) {
    painter.fillRect(rect(), palette().window());
    m_paintFilled = true;
}

gdi::Handle u_canvas::handle() const {
    return gdi::windowHandle(const_cast<u_canvas*>(this));
}

int u_canvas::unitwidth() const {
    return gdi::PixelsToUnitsX(width());
}
int u_canvas::unitheight() const {
    return gdi::PixelsToUnitsY(height());
}

void u_canvas::SetRedraw(bool redraw) {
    if (redraw)
        update();
}

void u_canvas::resizeevent(std::uint32_t, int, int) {}
void u_canvas::mousemove(std::uint32_t, int, int) {}
void u_canvas::mousewithin(std::uint32_t, int, int) {}
void u_canvas::lbuttondown(std::uint32_t, int, int) {}
void u_canvas::lbuttonup(std::uint32_t, int, int) {}
void u_canvas::clicked(std::uint32_t, int, int) {}
long u_canvas::other(std::uint32_t, std::int32_t) {
    return 0;
}

void u_canvas::setMessage(std::uint32_t number, std::uint32_t flags, QPoint pixels) {
    m_message.number = number;
    m_message.wordparm = flags;
    m_message.longparm =
        std::int32_t((std::uint32_t(std::uint16_t(pixels.y())) << 16) | std::uint16_t(pixels.x()));
}

void u_canvas::paintOn(QPainter& painter) {
    m_paintPainter = &painter;
    m_paintFilled = false;
    {
        gdi::PaintDC dc(painter);
        onpaint(dc);
    }
    m_paintPainter = nullptr;
}

void u_canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_transparent) {
        // Nothing is filled first: the paint handler either leaves the parent's
        // painting showing or turns the control opaque, which fills it then.
        paintOn(painter);
        return;
    }
    // An opaque control may turn transparent in its paint handler, and that
    // must hold for this paint. So the handler draws on a clear layer, and the
    // background goes under the layer only if the control is still opaque.
    const qreal ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    bool filled = false;
    {
        QPainter layerPainter(&layer);
        layerPainter.setFont(font());
        layerPainter.setPen(palette().windowText().color());
        paintOn(layerPainter);
        filled = m_paintFilled;
    }
    if (!m_transparent && !filled)
        painter.fillRect(rect(), palette().window());
    painter.drawImage(0, 0, layer);
}

void u_canvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setMessage(0x0005, 0, QPoint(width(), height())); // WM_SIZE
    resizeevent(0, unitwidth(), unitheight());
    update();
}

void u_canvas::deliverMove(std::uint32_t flags, QPoint pixels) {
    setMessage(gdi::WM_MOUSEMOVE, flags, pixels);
    const int x = gdi::PixelsToUnitsX(pixels.x());
    const int y = gdi::PixelsToUnitsY(pixels.y());
    mousemove(flags, x, y);
    mousewithin(flags, x, y);
}

void u_canvas::mouseMoveEvent(QMouseEvent* event) {
    deliverMove(flagsOf(event->buttons(), event->modifiers()), event->position().toPoint());
}

void u_canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const std::uint32_t flags = flagsOf(event->buttons(), event->modifiers());
    setMessage(0x0201, flags, p); // WM_LBUTTONDOWN
    lbuttondown(flags, gdi::PixelsToUnitsX(p.x()), gdi::PixelsToUnitsY(p.y()));
}

void u_canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const std::uint32_t flags = flagsOf(event->buttons(), event->modifiers());
    setMessage(0x0202, flags, p); // WM_LBUTTONUP
    const int x = gdi::PixelsToUnitsX(p.x());
    const int y = gdi::PixelsToUnitsY(p.y());
    lbuttonup(flags, x, y);
    clicked(flags, x, y);
}

void u_canvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    const gdi::Handle self = handle();
    if (gdi::GetCapture() == self) {
        // The capture holder hears of the pointer outside it, as with a real capture.
        QPoint p = mapFromGlobal(QCursor::pos());
        if (rect().contains(p))
            p = QPoint(-1, -1);
        deliverMove(0, p);
    }
    if (gdi::takeMouseLeaveRequest(self)) {
        m_message = Message{gdi::WM_MOUSELEAVE, 0, 0};
        other(0, 0);
    }
}
