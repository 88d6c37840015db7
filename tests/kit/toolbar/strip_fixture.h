#pragma once

#include "kit/toolbar/u_cst_toolbarchevron.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "platform/gdi/units.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStringList>

namespace toolbar::test {

/// A strip on a shown window, as the owner places it; the window owns the strip.
struct Hosted {
    explicit Hosted(int unitwidth = 498, int unitheight = 104)
        : strip(new u_cst_toolbarstrip(&window, unitwidth, unitheight)) {
        window.resize(1600, 900);
        window.show();
        QApplication::processEvents();
    }
    u_cst_toolbarstrip* operator->() const { return strip; }
    u_cst_toolbarstrip& operator*() const { return *strip; }

    QWidget window;
    u_cst_toolbarstrip* strip;
};

/// The corners of a button's outline: (left, top) and (right, bottom).
struct Box {
    int left, top, right, bottom;
    friend bool operator==(const Box&, const Box&) = default;
};

inline Box boxOf(const toolbaritem& item) {
    const auto& p = item.paintregion;
    if (p.size() < 4)
        return {-1, -1, -1, -1};
    return {p[0].px, p[0].py, p[2].px, p[2].py};
}

/// A pixel point inside an item's outline.
inline QPoint centreOf(const toolbaritem& item) {
    const Box b = boxOf(item);
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

/// The names the item-click signals recorded by `clicks` carried, in order.
inline QStringList clickedNames(const QSignalSpy& clicks) {
    QStringList out;
    for (const auto& args : clicks)
        out << args.at(0).toString();
    return out;
}

/// Real mouse events on a widget, at pixel positions relative to it.
inline void send(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}
inline void moveTo(QWidget& w, QPoint at, bool buttonHeld = false) {
    send(w, QEvent::MouseMove, at, Qt::NoButton, buttonHeld ? Qt::LeftButton : Qt::NoButton);
}
inline void press(QWidget& w, QPoint at) {
    send(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
inline void release(QWidget& w, QPoint at) {
    send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
/// The pointer leaves the widget's window.
inline void leave(QWidget& w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}
inline void enter(QWidget& w) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&w, &e);
}

/// The main window's strip: a separator, 导入 新增 修改 删除, a separator,
/// 查询 导出 刷新 and a closing separator, 24-pixel pictures, labels shown, style 1.
inline void addMainWindowItems(u_cst_toolbarstrip& strip) {
    strip.of_addseparator();
    strip.of_additem("导入", "src\\import24.png", "导入淘宝记录");
    strip.of_additem("新增", "src\\add24.png", "新增记录");
    strip.of_additem("修改", "src\\edit24.png", "修改记录");
    strip.of_additem("删除", "src\\delete24.png", "删除记录");
    strip.of_addseparator();
    strip.of_additem("查询", "src\\Search24.png", "按条件查询");
    strip.of_additem("导出", "src\\export24.png", "导出Excel");
    strip.of_additem("刷新", "src\\refresh24.png", "刷新数据");
    strip.of_addseparator();
    strip.of_setsize(24);
    strip.of_displayborder(true);
    strip.of_displaytext(true);
    strip.of_setstyle(1);
}

} // namespace toolbar::test
