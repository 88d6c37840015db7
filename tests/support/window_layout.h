#pragma once

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

/// Checks that every visible control of `window` lies inside its client area,
/// so the frame the window asks for cuts none of its layout off.
inline void expectControlsInside(const QWidget& window) {
    for (const QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow() || control->isHidden())
            continue;
        EXPECT_TRUE(window.rect().contains(control->geometry()))
            << window.objectName().toStdString() << " " << window.windowTitle().toStdString() << ": "
            << control->objectName().toStdString() << " at " << control->x() << "," << control->y() << " "
            << control->width() << "x" << control->height() << " in " << window.width() << "x"
            << window.height();
    }
}

/// Checks that `window` asks the window manager for a title bar with a close box
/// only: no minimise, maximise or help box.
inline void expectCloseBoxOnly(const QWidget& window) {
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
}

/// Saves a picture of `window` as screens/<name>.png under the build tree, for
/// a look at the layout.
inline void saveScreen(QWidget& window, const QString& name) {
    const QString dir = QStringLiteral(KORVANE_BINARY_DIR) + QStringLiteral("/screens");
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().save(dir + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
}

/// Checks that the caption of every visible label of `window` fits its label.
inline void expectCaptionsFit(const QWidget& window, const QString& name) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << name.toStdString() << " " << label->objectName().toStdString() << " "
            << label->text().toStdString();
    }
}
