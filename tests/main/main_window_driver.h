#pragma once

// Driving the main window as a user does: the side bar's buttons, the toolbar
// strip's items, and the modal windows they open.

#include "app/globals.h"
#include "kit/listbar/u_cst_buttonlistbar.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "main/w_main.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace maindriver {

/// Logs the operator "Admin" in on `sqlca` (already connected) and opens the
/// main window as the login does, waiting until it is on the screen.
inline void openMainWindow(std::unique_ptr<w_main>& window) {
    gsopname = QStringLiteral("Admin");
    glopid = 1;
    window = std::make_unique<w_main>();
    window->openStep();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

/// Closes the window, disconnects `sqlca` and logs the operator out.
inline void closeMainWindow(std::unique_ptr<w_main>& window) {
    window.reset();
    sqlca.Disconnect();
    glopid = 0;
    gsopname.clear();
}

/// Acts on the next modal window as soon as it is open, however long the
/// machine takes to open it: a fixed delay can fire before the window exists
/// and leave the test waiting on it for ever.
inline void onNextModal(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start(5);
}

/// Clicks a toolbar item as a user does: onto it, down and up.
inline void clickStripItem(u_cst_toolbarstrip& strip, long item) {
    const auto& p = strip.toolbaritemsleft[int(item) - 1].paintregion;
    ASSERT_GE(p.size(), 4);
    const QPoint at((p[0].px + p[2].px) / 2, (p[0].py + p[2].py) / 2);
    QTest::mouseMove(&strip, at);
    QTest::mouseMove(&strip, at + QPoint(1, 0));
    QTest::mousePress(&strip, Qt::LeftButton, {}, at + QPoint(1, 0));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, at + QPoint(1, 0));
}

/// Chooses a view on the side bar as a user does: the pointer onto its
/// button, then a click.
inline void chooseView(u_cst_buttonlistbar& listbar, long view) {
    const auto& items = listbar.items();
    ASSERT_GE(items.size(), view);
    const auto& region = items[view - 1].ast_point;
    ASSERT_FALSE(region.isEmpty());
    const QPoint centre((region[0].px + region[2].px) / 2, (region[0].py + region[2].py) / 2);
    for (const QPoint& at : {centre, centre + QPoint(1, 1)}) {
        QCursor::setPos(listbar.mapToGlobal(at));
        QApplication::processEvents();
    }
    QTest::mouseClick(&listbar, Qt::LeftButton, {}, centre + QPoint(1, 1));
}

} // namespace maindriver
