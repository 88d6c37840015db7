#pragma once

#include <QApplication>
#include <QLabel>

/// The tip QToolTip shows on screen, nullptr when none shows.
inline QLabel* shownTip() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    return nullptr;
}
