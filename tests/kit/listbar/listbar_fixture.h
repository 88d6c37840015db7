#pragma once

#include "kit/listbar/u_cst_buttonlistbar.h"

#include "platform/gdi/picture.h"
#include "platform/ui/fonts.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace listbar::test {

/// The six views of the main window, in the order of their buttons.
struct View {
    const char* text;
    const char* picture;
};
inline constexpr View views[] = {
    {"卖出记录", "src\\Hand_32.png"}, {"进货记录", "src\\buy32.png"},   {"库存余量", "src\\stock.png"},
    {"利润分析", "src\\money.png"},   {"销售图表", "src\\analyse.png"}, {"买家客户", "src\\Company_32.png"},
};

/// A window with the bar on its left, sized in pixels, the program's pictures
/// found in the source tree.
class ListBarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ui::installFontSubstitutions();
        m_folders = gdi::pictureFolders();
        gdi::setPictureFolders({qEnvironmentVariable("KORVANE_SOURCE_DIR")});
    }
    void TearDown() override {
        window.reset();
        gdi::setPictureFolders(m_folders);
    }

    /// Makes the window and its bar (width x height pixels) and shows it.
    u_cst_buttonlistbar& open(int width, int height, bool withItems = true) {
        // The pointer starts away from every window, so that the first move of a
        // test is a move even when it goes where the last test left the pointer.
        QCursor::setPos(QPoint(3000, 3000));
        QApplication::processEvents();
        window = std::make_unique<QWidget>();
        window->resize(width + 240, height);
        bar = new u_cst_buttonlistbar(window.get());
        bar->setGeometry(0, 0, width, height);
        if (withItems) {
            bar->of_setsize(36);
            for (const View& v : views)
                bar->of_additem(QString::fromUtf8(v.text), QString::fromLatin1(v.picture));
        }
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        paint();
        return *bar;
    }

    /// Paints the bar now, laying it out when it is due.
    void paint() {
        bar->repaint();
        QApplication::processEvents();
    }

    /// Moves the pointer to a point of the bar (pixels) as the user does: the
    /// platform delivers the move to the control under the pointer.
    void moveTo(QPoint barPixels) {
        QCursor::setPos(bar->mapToGlobal(barPixels));
        QApplication::processEvents();
    }
    void moveTo(int x, int y) { moveTo(QPoint(x, y)); }

    /// The middle of item n (from 1), in pixels of the bar.
    QPoint centreOf(int n) const {
        const auto& p = bar->items().at(n - 1).ast_point;
        return QPoint((p[0].px + p[2].px) / 2, (p[0].py + p[2].py) / 2);
    }

    std::unique_ptr<QWidget> window;
    u_cst_buttonlistbar* bar = nullptr;

private:
    QStringList m_folders;
};

} // namespace listbar::test
