// Shows the side bar on the left of a window with the six views' buttons; a
// choice on the bar names the view on the right. Arguments: a theme name
// (blue, silver, olive, classic) and "list" for the list layout.

#include "kit/listbar/u_cst_buttonlistbar.h"
#include "platform/gdi/picture.h"
#include "platform/ui/fonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    gdi::setPictureFolders({QCoreApplication::applicationDirPath() + QStringLiteral("/../.."),
                            QStringLiteral(KORVANE_SOURCE_DIR)});
    const QStringList args = app.arguments();

    QWidget window;
    window.setWindowTitle(QStringLiteral("korvane side bar"));
    auto* bar = new u_cst_buttonlistbar(&window);
    bar->setFixedWidth(150);
    auto* view = new QLabel(&window);
    view->setAlignment(Qt::AlignCenter);
    view->setFont(ui::makeFont(QStringLiteral("微软雅黑"), 16));
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(view, 1);
    QObject::connect(bar, &u_cst_buttonlistbar::selectionChanged,
                     [&](std::int32_t, std::int32_t index) { view->setText(bar->of_gettext(index)); });

    if (args.size() > 1)
        bar->of_settheme(args.at(1));
    if (args.contains(QStringLiteral("list")))
        bar->of_setstyle(u_cst_buttonlistbar::list);
    bar->of_setsize(36);
    const char* const items[][2] = {
        {"卖出记录", "src\\Hand_32.png"}, {"进货记录", "src\\buy32.png"},
        {"库存余量", "src\\stock.png"},   {"利润分析", "src\\money.png"},
        {"销售图表", "src\\analyse.png"}, {"买家客户", "src\\Company_32.png"},
    };
    for (const auto& item : items)
        bar->of_additem(QString::fromUtf8(item[0]), QString::fromLatin1(item[1]));
    bar->of_selectbutton(QStringLiteral("卖出记录"));

    window.resize(560, 420);
    window.show();
    return app.exec();
}
