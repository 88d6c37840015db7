#pragma once

#include "platform/gdi/gdi.h"

#include <QPainter>
#include <QWidget>

#include <cstdint>

/// The drawing surface of every owner-drawn control of the kit. It raises
/// `onpaint` with a device context for the whole client area whenever the
/// control must be painted (the context is valid only during that call), and maps
/// the window's size and mouse input to the runtime's events with positions in
/// layout units. Mouse capture is the drawing layer's flag: while a control holds
/// it, leaving the window is reported as a move outside it, and a mouse-leave
/// request made with TrackMouseEvent arrives in `other` as message 675.
class u_canvas : public QWidget {
    Q_OBJECT
public:
    /// The runtime's current message while an event runs.
    struct Message {
        std::uint32_t number = 0;
        std::uint32_t wordparm = 0;
        std::int32_t longparm = 0;
    };

    static constexpr std::uint32_t mk_lbutton = 0x1;
    static constexpr std::uint32_t mk_rbutton = 0x2;
    static constexpr std::uint32_t mk_shift = 0x4;
    static constexpr std::uint32_t mk_control = 0x8;
    static constexpr std::uint32_t mk_mbutton = 0x10;

    explicit u_canvas(QWidget* parent = nullptr);

    /// Paints the control; descendants run this base part first. Answers 1.
    virtual int onpaint(gdi::Handle hdc);
    /// True: what the paint leaves untouched shows the parent's painting; false:
    /// the control is opaque. A call during `onpaint` holds for that same
    /// paint; turning opaque then fills the client area at once.
    void of_settransparent(bool ab_set);
    bool of_istransparent() const { return m_transparent; }

    /// The window handle of the control (the drawing layer's).
    gdi::Handle handle() const;
    /// Size in layout units.
    int unitwidth() const;
    int unitheight() const;
    /// true asks for a complete repaint.
    void SetRedraw(bool redraw);
    const Message& message() const { return m_message; }

    // The runtime's events; positions are layout units relative to the control.
    /// The runtime's `resize` event (named apart from QWidget::resize).
    virtual void resizeevent(std::uint32_t sizetype, int newwidth, int newheight);
    virtual void mousemove(std::uint32_t flags, int xpos, int ypos);
    virtual void mousewithin(std::uint32_t flags, int xpos, int ypos);
    virtual void lbuttondown(std::uint32_t flags, int xpos, int ypos);
    virtual void lbuttonup(std::uint32_t flags, int xpos, int ypos);
    virtual void clicked(std::uint32_t flags, int xpos, int ypos);
    /// Any other message, its number in message().
    virtual long other(std::uint32_t wparam, std::int32_t lparam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintOn(QPainter& painter);
    void fillBackground(QPainter& painter);
    void deliverMove(std::uint32_t flags, QPoint pixels);
    void setMessage(std::uint32_t number, std::uint32_t flags, QPoint pixels);

    bool m_transparent = false;
    /// The painter of the paint under way (null outside a paint), and whether
    /// that paint has filled the background yet.
    QPainter* m_paintPainter = nullptr;
    bool m_paintFilled = false;
    Message m_message;
};
