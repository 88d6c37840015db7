/*
 * Builds a small window with the login window's title, a centred note and a default cancel button
 * that closes it.
 */
#include "app/placeholder_login.h"

#include "app/korvane.h"
#include "platform/ui/fonts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// The label, button and layout are parented to the window, which deletes them with itself; the
// caller owns the window.
QWidget* makePlaceholderLoginWindow() {
    auto* window = new QWidget;
    window->setWindowTitle(kLoginWindowTitle);
    window->setFont(ui::makeFont(QStringLiteral("微软雅黑"), 10));
    auto* layout = new QVBoxLayout(window);
    auto* note = new QLabel(QStringLiteral("登录功能尚未完成。关闭本窗口即结束运行。"), window);
    note->setObjectName(QStringLiteral("st_note"));
    note->setAlignment(Qt::AlignCenter);
    auto* close = new QPushButton(QStringLiteral("取消"), window);
    close->setObjectName(QStringLiteral("cb_cancel"));
    close->setDefault(true);
    // The button closes the window through QWidget::close, the same path the close box takes.
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    layout->addWidget(note);
    layout->addWidget(close, 0, Qt::AlignCenter);
    window->resize(420, 160);
    return window;
}
