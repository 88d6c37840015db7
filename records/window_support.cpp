/*
 * Shared helpers the record windows use to build their controls. They set the window font, place
 * widgets by layout units, make buttons that Enter never clicks, derive column captions from a
 * form definition and paint background colours.
 */
#include "records/window_support.h"

#include "platform/dw/definition.h"
#include "platform/ui/fonts.h"
#include "platform/ui/units.h"

#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace records {

QFont windowFont() {
    return ui::makeFont(QStringLiteral("微软雅黑"), 10);
}

void placeUnits(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ui::unitRect(x, y, width, height));
}

QPushButton* makeButton(QWidget* parent, const QString& caption, int x, int y, int width, int height) {
    auto* button = new QPushButton(caption, parent);
    button->setFont(windowFont());
    // Turning off both auto-default and default means that pressing Enter in a dialog clicks no
    // button.
    button->setAutoDefault(false);
    button->setDefault(false);
    placeUnits(button, x, y, width, height);
    return button;
}

QList<ui::FieldCaption> fieldCaptions(const dw::DataWindowDefinition& definition) {
    QList<ui::FieldCaption> captions;
    // Columns without a database name are skipped. A column's own label wins. Otherwise the text
    // named `<name>_t` is used, compared without case, and the last match counts.
    for (const dw::Column& c : definition.columns) {
        if (c.dbName.isEmpty())
            continue;
        QString caption = c.label;
        if (caption.isEmpty()) {
            const QString labelName = c.name + QStringLiteral("_t");
            for (const dw::Text& t : definition.texts) {
                if (t.name.compare(labelName, Qt::CaseInsensitive) == 0)
                    caption = t.text;
            }
        }
        // Trailing full-width and ASCII colons are chopped one at a time, so "数量：:" becomes "数量".
        // A caption left empty is dropped.
        while (caption.endsWith(u'：') || caption.endsWith(u':'))
            caption.chop(1);
        if (!caption.isEmpty())
            captions.append({c.dbName, caption});
    }
    return captions;
}

void setBackground(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    // Without auto-fill, the palette's window colour would not be painted behind the widget.
    w->setAutoFillBackground(true);
}

} // namespace records
