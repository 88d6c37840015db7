/*
 * Checks the canvas control through the Probe subclass and small local subclasses. It covers
 * painting through onpaint with a gdi handle that stops being valid once the paint ends, and
 * transparency that lets the parent's blue show wherever the control leaves pixels unpainted. It
 * also covers transparency changed in the middle of a paint, and resize and mouse coordinates
 * scaled into layout units before they reach the overrides. A leave while the mouse is captured
 * should become a move outside the control plus message 675. Each test builds fresh widgets and
 * reads pixels back by grabbing or rendering them.
 */
#include "kit/base/u_cst_canvas.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/units.h"
#include "platform/gdi/window.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

/// A control that paints its client area red and records its events.
class Probe : public u_cst_canvas {
public:
    // Calls the base first, then fills the whole client rectangle red, so any pixel of a grab
    // shows whether this paint reached it; lastDC keeps the handle so a test can check it after
    // the paint.
    int onpaint(gdi::Handle hdc) override {
        u_cst_canvas::onpaint(hdc);
        lastDC = hdc;
        ++paints;
        const gdi::Handle brush = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
        gdi::RECT r;
        gdi::GetClientRect(handle(), r);
        gdi::FillRect(hdc, r, brush);
        gdi::DeleteObject(brush);
        return 1;
    }
    void resizeevent(std::uint32_t, int w, int h) override { sizes.push_back({w, h}); }
    void mousemove(std::uint32_t flags, int x, int y) override { moves.push_back({int(flags), x, y}); }
    void lbuttondown(std::uint32_t, int x, int y) override { downs.push_back({x, y}); }
    // Records which message number was being dispatched when it had no dedicated override; the
    // leave test expects 675 here.
    long other(std::uint32_t, std::int32_t) override {
        messages.push_back(message().number);
        return 0;
    }

    // Each override appends to its own record, so tests can count events and read their converted
    // coordinates.
    gdi::Handle lastDC = 0;
    int paints = 0;
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::array<int, 3>> moves;
    std::vector<std::pair<int, int>> downs;
    std::vector<std::uint32_t> messages;
};

/// Places `control` at (5, 5), 10 by 10 pixels, with a green background of its
/// own, on `parent`: 30 by 30 pixels filled blue. Where the control leaves its
/// area to its parent, the picture shows blue.
void placeOnBlue(QWidget& parent, QWidget* control) {
    parent.resize(30, 30);
    parent.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::blue);
    parent.setPalette(pal);
    control->setParent(&parent);
    control->setGeometry(5, 5, 10, 10);
    // A separate palette gives the control green, so an opaque control shows green where the
    // parent would show blue.
    QPalette own;
    own.setColor(QPalette::Window, Qt::green);
    control->setPalette(own);
}

TEST(Canvas, PaintRaisesOnpaintWithAContextValidOnlyDuringThePaint) {
    Probe probe;
    probe.resize(40, 20);
    const QImage picture = probe.grab().toImage();
    EXPECT_GE(probe.paints, 1);
    // (39, 19) is the bottom-right pixel of the 40 by 20 control, so red there shows the fill
    // reached the far edge of the client rectangle.
    EXPECT_EQ(gdi::fromQColor(picture.pixelColor(39, 19)), gdi::RGB(255, 0, 0));
    // Once grab returns the paint is over, so the recorded handle must no longer be a device
    // context and drawing on it must fail.
    EXPECT_FALSE(gdi::IsDC(probe.lastDC));
    EXPECT_FALSE(gdi::Rectangle(probe.lastDC, 0, 0, 5, 5));
}

TEST(Canvas, TransparentControlLeavesUnpaintedPartsToTheParent) {
    class Blank : public u_cst_canvas {
    public:
        int onpaint(gdi::Handle) override { return 1; }
    };
    QWidget parent;
    auto* child = new Blank;
    placeOnBlue(parent, child);
    child->of_settransparent(false);
    // (8, 8) lies inside the control, which covers parent pixels 5..14; Blank draws nothing, so
    // the pixel shows the control's green when opaque and the parent's blue when transparent.
    EXPECT_EQ(parent.grab().toImage().pixelColor(8, 8), QColor(Qt::green));
    child->of_settransparent(true);
    EXPECT_EQ(parent.grab().toImage().pixelColor(8, 8), QColor(Qt::blue));
}

TEST(Canvas, TransparencySetWhilePaintingHoldsForThatPaint) {
    // Sets its transparency on every paint, as the strip's chevron does: see-through
    // with only a mark drawn while idle, its own background under the mark while
    // hovered.
    class Chevron : public u_cst_canvas {
    public:
        int onpaint(gdi::Handle hdc) override {
            u_cst_canvas::onpaint(hdc);
            of_settransparent(!hovered);
            const gdi::Handle brush = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
            gdi::RECT mark{4, 4, 6, 6};
            gdi::FillRect(hdc, mark, brush);
            gdi::DeleteObject(brush);
            return 1;
        }
        bool hovered = false;
    };
    QWidget parent;
    auto* chevron = new Chevron;
    placeOnBlue(parent, chevron);

    // Each grab repaints, and that paint sets transparency from hovered; the sequence repeats
    // states and switches back and forth, so a setting left over from the previous paint would
    // show as a wrong colour.
    struct Step {
        bool hovered;
        QColor around;
    } steps[] = {
        {false, Qt::blue}, {true, Qt::green}, {false, Qt::blue}, {false, Qt::blue}, {true, Qt::green}};
    for (const Step& step : steps) {
        chevron->hovered = step.hovered;
        const QImage picture = parent.grab().toImage();
        // (6, 6) and (14, 14) are inside the control but outside the mark, which maps to parent
        // pixels 9..10, so (10, 10) stays red whatever the transparency.
        EXPECT_EQ(picture.pixelColor(6, 6), step.around) << "hovered " << step.hovered;
        EXPECT_EQ(picture.pixelColor(14, 14), step.around) << "hovered " << step.hovered;
        EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::red)) << "hovered " << step.hovered;
        // The transparency read after the grab is the one the last paint set.
        EXPECT_EQ(chevron->of_istransparent(), !step.hovered);
    }
}

TEST(Canvas, TurningOpaqueWhilePaintingFillsBeforeWhatFollows) {
    // Transparent when the paint starts: drawing before the switch is covered by
    // the fill, drawing after it stays.
    class Late : public u_cst_canvas {
    public:
        int onpaint(gdi::Handle hdc) override {
            u_cst_canvas::onpaint(hdc);
            const gdi::Handle red = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
            gdi::RECT before{0, 0, 3, 3};
            gdi::FillRect(hdc, before, red);
            of_settransparent(false);
            gdi::RECT after{7, 7, 10, 10};
            gdi::FillRect(hdc, after, red);
            gdi::DeleteObject(red);
            of_settransparent(true); // the next paint starts see-through again
            return 1;
        }
    };
    QWidget parent;
    auto* late = new Late;
    placeOnBlue(parent, late);
    late->of_settransparent(true);
    // With the control at (5, 5), the early square covers parent pixels 5..7 and the late one
    // 12..14: (6, 6) turns green under the fill, (13, 13) stays red, (10, 10) gets only the fill,
    // and (4, 4) lies outside the control.
    const QImage picture = parent.grab().toImage();
    EXPECT_EQ(picture.pixelColor(6, 6), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(13, 13), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(4, 4), QColor(Qt::blue));
}

TEST(Canvas, ControlPaintingItsWholeAreaLooksTheSameOpaqueOrTransparent) {
    // The list bar and the strip paint everything, captions included; whether
    // they are opaque must not change a pixel of that.
    class Full : public u_cst_canvas {
    public:
        int onpaint(gdi::Handle hdc) override {
            u_cst_canvas::onpaint(hdc);
            gdi::RECT r;
            gdi::GetClientRect(handle(), r);
            const gdi::Handle brush = gdi::CreateSolidBrush(gdi::RGB(0xF8, 0xD2, 0xB9));
            gdi::FillRect(hdc, r, brush);
            gdi::DeleteObject(brush);
            gdi::LOGFONT lf;
            lf.lfHeight = -12;
            lf.lfWeight = 400;
            lf.lfFaceName = "Tahoma";
            const gdi::Handle font = gdi::CreateFontIndirect(lf);
            const gdi::Handle old = gdi::SelectObject(hdc, font);
            gdi::SetBkMode(hdc, gdi::TRANSPARENT);
            gdi::SetTextColor(hdc, gdi::RGB(0x20, 0x40, 0x80));
            gdi::RECT text{4, 4, r.right - 4, r.bottom - 4};
            gdi::DrawText(hdc, QString::fromUtf8("Print 打印 preview"), -1, text, 0);
            gdi::SelectObject(hdc, old);
            gdi::DeleteObject(font);
            return 1;
        }
    };
    Full control;
    control.resize(140, 30);
    auto picture = [&](bool transparent) {
        control.of_settransparent(transparent);
        QImage image(control.size(), QImage::Format_RGB32); // as an opaque window's backing store
        image.fill(Qt::white);
        control.render(&image);
        return image;
    };
    const QImage seeThrough = picture(true);
    // Both renders start from the same white image, so equality means transparency changed nothing
    // the control painted.
    EXPECT_EQ(picture(false), seeThrough);
    const QColor fill(0xF8, 0xD2, 0xB9);
    EXPECT_EQ(seeThrough.pixelColor(0, 0), fill);
    // Counting pixels that differ from the fill shows the caption was actually drawn; requiring
    // more than 50 rules out a blank or nearly empty text run.
    int captionPixels = 0;
    for (int y = 0; y < seeThrough.height(); ++y)
        for (int x = 0; x < seeThrough.width(); ++x)
            captionPixels += seeThrough.pixelColor(x, y) != fill;
    EXPECT_GT(captionPixels, 50);
}

TEST(Canvas, SizeAndMouseEventsArriveInLayoutUnits) {
    Probe probe;
    probe.resize(70, 25);
    probe.show();
    QApplication::processEvents();
    ASSERT_FALSE(probe.sizes.empty());
    // The 70 by 25 pixel widget reports 320 by 100 units, a factor of 320/70 across and 4 down.
    EXPECT_EQ(probe.sizes.back(), (std::pair<int, int>{320, 100}));
    EXPECT_EQ(probe.unitwidth(), 320);
    QMouseEvent move(QEvent::MouseMove, QPointF(7, 10), QPointF(7, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&probe, &move);
    ASSERT_EQ(probe.moves.size(), 1u);
    // (7, 10) scales to 7 * 320 / 70 = 32 and 10 * 4 = 40; with no button held the flags are 0.
    EXPECT_EQ(probe.moves[0], (std::array<int, 3>{0, 32, 40}));
    // The message being dispatched stays readable after the event has been handled.
    EXPECT_EQ(probe.message().number, gdi::WM_MOUSEMOVE);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(14, 2), QPointF(14, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&probe, &press);
    ASSERT_EQ(probe.downs.size(), 1u);
    // (14, 2) becomes 14 * 320 / 70 = 64 and 2 * 4 = 8.
    EXPECT_EQ(probe.downs[0], (std::pair<int, int>{64, 8}));
}

TEST(Canvas, LeavingWhileCapturedIsAMoveOutsideAndTrackedLeaveIsMessage675) {
    Probe probe;
    probe.resize(40, 20);
    // Capture and leave tracking are both set before the single leave, so one event has to produce
    // both the move and the message.
    gdi::SetCapture(probe.handle());
    gdi::TRACKMOUSEEVENT tme;
    tme.dwFlags = gdi::TME_LEAVE;
    tme.hwndTrack = probe.handle();
    gdi::TrackMouseEvent(tme);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&probe, &leave);
    ASSERT_EQ(probe.moves.size(), 1u);
    const auto& m = probe.moves[0];
    // The test does not fix which side the move lands on, so any coordinate outside the unit
    // bounds passes.
    EXPECT_TRUE(m[1] < 0 || m[2] < 0 || m[1] >= probe.unitwidth() || m[2] >= probe.unitheight());
    EXPECT_EQ(probe.messages, (std::vector<std::uint32_t>{675}));
    // The request is spent; a second leave without capture says nothing.
    gdi::ReleaseCapture();
    QApplication::sendEvent(&probe, &leave);
    // Neither count grows: without capture no move is made, and without a new tracking request no
    // message 675 arrives.
    EXPECT_EQ(probe.moves.size(), 1u);
    EXPECT_EQ(probe.messages.size(), 1u);
}

} // namespace
