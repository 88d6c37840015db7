// The toolbar strip on a window of its own, with the main window's commands:
// a click (or a choice from the chevron's menu) shows the label in the status
// line. Narrow the window to see the chevron take the items that do not fit.

#include "kit/toolbar/u_cst_toolbarchevron.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "platform/gdi/picture.h"
#include "platform/ui/fonts.h"
#include "platform/ui/units.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class DemoWindow : public QWidget {
public:
    DemoWindow() {
        setWindowTitle(QStringLiteral("工具栏"));
        strip = new u_cst_toolbarstrip(this, 1385, 96);
        strip->of_addseparator();
        strip->of_additem(QStringLiteral("导入"), QStringLiteral("src\\import24.png"),
                          QStringLiteral("导入淘宝记录"));
        strip->of_additem(QStringLiteral("新增"), QStringLiteral("src\\add24.png"),
                          QStringLiteral("新增记录"));
        strip->of_additem(QStringLiteral("修改"), QStringLiteral("src\\edit24.png"),
                          QStringLiteral("修改记录"));
        strip->of_additem(QStringLiteral("删除"), QStringLiteral("src\\delete24.png"),
                          QStringLiteral("删除记录"));
        strip->of_addseparator();
        strip->of_additem(QStringLiteral("查询"), QStringLiteral("src\\Search24.png"),
                          QStringLiteral("按条件查询"));
        strip->of_additem(QStringLiteral("导出"), QStringLiteral("src\\export24.png"),
                          QStringLiteral("导出Excel"));
        strip->of_additem(QStringLiteral("刷新"), QStringLiteral("src\\refresh24.png"),
                          QStringLiteral("刷新数据"));
        strip->of_addseparator();
        strip->of_setsize(24);
        strip->of_displayborder(true);
        strip->of_displaytext(true);
        strip->of_setstyle(1);
        status = new QLabel(this);
        QObject::connect(strip, &u_cst_toolbarstrip::ue_buttonclicked, status,
                         [this](const QString& label) { status->setText(label); });
        status->setText(QStringLiteral("单击工具栏上的按钮"));
        resize(720, 200);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The strip spans the window's width and keeps its own thickness.
        strip->Move(ui::pixelsToUnitsX(4), ui::pixelsToUnitsY(4));
        strip->Resize(ui::pixelsToUnitsX(width() - 8), strip->Height());
        status->setGeometry(8, height() - 24, width() - 16, 20);
    }

public:
    u_cst_toolbarstrip* strip = nullptr;
    QLabel* status = nullptr;
};

// Builds a synthetic mouse event at a point local to w, with the global position from mapToGlobal.
// sendEvent delivers it synchronously, so w's handler has already run when this returns. `button`
// is the button that changed and `held` is the set still down afterwards, so a release passes
// NoButton.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Takes paintregion corners 0 and 2 as opposite corners and returns their midpoint, truncated by
// integer division. For example, (10,4) and (41,30) give (25,17).
QPoint centreOf(const toolbaritem& item) {
    return QPoint((item.paintregion[0].px + item.paintregion[2].px) / 2,
                  (item.paintregion[0].py + item.paintregion[2].py) / 2);
}

/// The strip alone, enlarged twice so its pixels can be judged.
void shoot(QWidget* w, const QString& path) {
    // grab renders the widget and its children. FastTransformation copies each pixel into a 2×2
    // block without smoothing, so a 720×200 window becomes a 1440×400 picture.
    const QImage image = w->grab().toImage();
    image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path);
}

// Drives one demo window through a series of states and saves a picture after each. The
// processEvents call after show lets pending layout and painting finish before the first grab.
int shots(const QString& folder) {
    DemoWindow window;
    window.show();
    QApplication::processEvents();
    u_cst_toolbarstrip* strip = window.strip;
    const QDir dir(folder);
    shoot(&window, dir.filePath("wide.png"));

    // Move, press and release all hit the same point. The item sees a hover, then a press, then a
    // release, and the pressed picture is taken between the press and the release.
    const QPoint second = centreOf(strip->toolbaritemsleft[2]);
    mouse(strip, QEvent::MouseMove, second, Qt::NoButton, Qt::NoButton);
    shoot(&window, dir.filePath("hover.png"));
    mouse(strip, QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::LeftButton);
    shoot(&window, dir.filePath("pressed.png"));
    mouse(strip, QEvent::MouseButtonRelease, second, Qt::LeftButton, Qt::NoButton);
    // A Leave is sent after the release, as when a real pointer moves off the strip, before the
    // style and theme changes are shot.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip, &leave);

    strip->of_setstyle(3);
    shoot(&window, dir.filePath("style3.png"));
    // Silver with style 0 is used for one picture only, then the strip is set to blue and style 1
    // for the remaining pictures.
    strip->of_settheme(u_cst_toolbarstrip::silver);
    strip->of_setstyle(0);
    shoot(&window, dir.filePath("silver_xp.png"));
    strip->of_settheme(u_cst_toolbarstrip::blue);
    strip->of_setstyle(1);

    // A strip higher than wide stands upright.
    QWidget column;
    // The strip is given a 100 by 700 size and a 60-pixel-wide parent. It is a child of column, so
    // it is destroyed when column goes out of scope.
    auto* upright = new u_cst_toolbarstrip(&column, 100, 700);
    upright->of_additem(QStringLiteral("新增"), QStringLiteral("src\\add24.png"));
    upright->of_additem(QStringLiteral("修改"), QStringLiteral("src\\edit24.png"));
    upright->of_addseparator();
    upright->of_additem(QStringLiteral("刷新"), QStringLiteral("src\\refresh24.png"));
    upright->of_setsize(24);
    upright->of_displaytext(true);
    upright->of_setstyle(1);
    column.resize(60, 200);
    column.show();
    QApplication::processEvents();
    shoot(&column, dir.filePath("vertical.png"));
    // The second upright picture drops the text and shortens the column from 200 to 110 pixels.
    upright->of_displaytext(false);
    column.resize(60, 110);
    QApplication::processEvents();
    shoot(&column, dir.filePath("vertical_short.png"));

    // At 260 pixels the strip gets 252 pixels of width. chevron() is read after this resize and
    // the processEvents call.
    window.resize(260, 200);
    QApplication::processEvents();
    shoot(&window, dir.filePath("narrow.png"));
    u_cst_toolbarchevron* chevron = strip->chevron();
    const QPoint c = chevron->rect().center();
    mouse(chevron, QEvent::MouseMove, c, Qt::NoButton, Qt::NoButton);
    shoot(&window, dir.filePath("chevron_hot.png"));
    // The timer is queued before the click so it can fire while the menu is open, 50 ms later. If
    // no popup is active by then, nothing is saved.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) {
            // The window with the menu drawn where it opened.
            QImage image = window.grab().toImage();
            // The white margin of 120 pixels to the right and below keeps a menu that opens past
            // the window's edge. mapFromGlobal turns the menu's screen position into window
            // coordinates.
            QImage canvas(image.width() + 120, image.height() + 120, QImage::Format_RGB32);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            p.drawImage(0, 0, image);
            p.drawImage(window.mapFromGlobal(menu->pos()), menu->grab().toImage());
            p.end();
            canvas.scaled(canvas.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(dir.filePath("narrow_menu.png"));
            menu->close();
        }
    });
    mouse(chevron, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    mouse(chevron, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
    // Returns without entering app.exec().
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    // The pictures are copied into src/ at the top of the build folder.
    gdi::setPictureFolders({QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("../.."))});
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--shots"));
    // at > 0 skips the program name, and at + 1 < size requires a folder after --shots. A trailing
    // --shots falls through to the interactive window.
    if (at > 0 && at + 1 < args.size())
        return shots(args[at + 1]);
    DemoWindow window;
    window.show();
    return app.exec();
}
