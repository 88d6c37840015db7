/*
 * Builds the main window's three non-database DataWindow definitions, each once on first request,
 * and adds them to the definition registry. The status strip's texts are changed only through
 * Modify strings, so every text is escaped before it goes in. setFittedText measures each
 * candidate form in the font the object is actually shown in and picks the first that fits the
 * object's width. wf_setmicrohelp adds a row to the strip and then fills its three panels.
 */
#include "main/status_strip.h"

#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/freeform_view.h"
#include "platform/dw/views/view_support.h"
#include "platform/ui/units.h"

#include <QFontMetrics>
#include <QLabel>

namespace mainwin {

namespace {

/// A text as a quoted value of Modify.
QString quotedForModify(const QString& text) {
    // Tildes are doubled before quotes are escaped; the other order would double the tilde of each
    // new "~\"". Example: a"b~ becomes a"b~~ and then a~"b~~.
    QString quoted = text;
    quoted.replace(u'~', QStringLiteral("~~")).replace(u'"', QStringLiteral("~\""));
    return quoted;
}

// A hidden column with no width; a caller that needs it shown sets that afterwards, as makeModule
// does for "name".
dw::Column external(const char* name, dw::ColumnType type, int size) {
    dw::Column c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    c.visible = false;
    return c;
}

// A text object in the detail band; the caption is read as UTF-8 and defaults to empty.
dw::Text text(const char* name, int x, int y, int width, int height, const char* caption = "") {
    dw::Text t;
    t.name = QString::fromLatin1(name);
    t.band = dw::Band::Detail;
    t.text = QString::fromUtf8(caption);
    t.x = x;
    t.y = y;
    t.width = width;
    t.height = height;
    return t;
}

dw::DataWindowDefinition makeStatusBar() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_status_bar");
    d.presentation = dw::Presentation::FreeForm;
    d.fontFace = QStringLiteral("宋体");
    d.fontPoints = 10;
    d.columns << external("sys_date", dw::ColumnType::Char, 10);
    constexpr std::uint32_t frame = 0x00808080;
    // The date computed st_4 sits 4 units inside r_4 on the left (2235 against 2231) and ends 10
    // units short on the right (3131 against 3141).
    d.rects << dw::Rect{QStringLiteral("r_1"), dw::Band::Detail, 14, 0, 809, 80, frame, QStringLiteral("1")}
            << dw::Rect{QStringLiteral("r_2"), dw::Band::Detail, 827, 0, 695, 80, frame, QStringLiteral("1")}
            << dw::Rect{QStringLiteral("r_3"), dw::Band::Detail, 1527, 0, 695, 80, frame, QStringLiteral("1")}
            << dw::Rect{QStringLiteral("r_4"), dw::Band::Detail, 2231, 0, 910, 80, frame,
                        QStringLiteral("1")};
    // The three panels start empty; wf_setmicrohelp and setObjectText fill them later.
    d.texts << text("st_1", 18, 16, 809, 60) << text("st_2", 859, 16, 635, 60)
            << text("st_3", 1573, 16, 635, 60);
    dw::Computed date;
    date.name = QStringLiteral("st_4");
    // The expression is evaluated by the DataWindow runtime, so the strip shows the runtime's
    // current date rather than a stored one.
    date.expression = QStringLiteral("'日期:'+string(today(),'yyyy年mm月dd日 ')  +' '");
    date.type = dw::ColumnType::Char;
    date.x = 2235;
    date.y = 16;
    date.width = 896;
    date.height = 60;
    d.computes << date;
    return d;
}

dw::Text button(const char* name, int x, const char* caption) {
    dw::Text b = text(name, x, 4, 375, 104, caption);
    b.button = true;
    return b;
}

dw::DataWindowDefinition makeButton() {
    // The panel of five command buttons; the window never shows it.
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_button");
    d.presentation = dw::Presentation::FreeForm;
    d.columns << external("f_test", dw::ColumnType::Char, 10);
    d.texts << button("b_new", 0, "新增(&A)") << button("b_modify", 453, "修改(&M)")
            << button("b_delete", 901, "删除(&D)") << button("b_query", 1353, "查询(&Q)")
            << button("b_export", 1806, "导出(&E)") << text("t_1", 2327, 16, 297, 76, "显示范围：");
    return d;
}

dw::DataWindowDefinition makeModule() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_view_module");
    d.columns << external("id", dw::ColumnType::Long, 0) << external("id_child", dw::ColumnType::Long, 0)
              << external("name", dw::ColumnType::Char, 50) << external("pic", dw::ColumnType::Char, 100)
              << external("clicked", dw::ColumnType::Char, 100);
    d.columns[2].visible = true;
    d.columns[2].width = 600;
    // The expression is 1 only on the current row and 0 on every other row, which sets the current
    // row's rectangle apart.
    d.rects << dw::Rect{QStringLiteral("r_1"),
                        dw::Band::Detail,
                        0,
                        0,
                        645,
                        96,
                        0x00F1D5BB,
                        QStringLiteral("if(getrow()=currentrow(),1,0)")};
    return d;
}

} // namespace

// A function-local static is built on the first call only, so every later call and the registry
// see the same object.
const dw::DataWindowDefinition& d_status_bar() {
    static const dw::DataWindowDefinition d = makeStatusBar();
    return d;
}
const dw::DataWindowDefinition& d_button() {
    static const dw::DataWindowDefinition d = makeButton();
    return d;
}
const dw::DataWindowDefinition& d_view_module() {
    static const dw::DataWindowDefinition d = makeModule();
    return d;
}

void registerMainDefinitions() {
    auto& registry = dw::DefinitionRegistry::instance();
    registry.add(d_status_bar());
    registry.add(d_button());
    registry.add(d_view_module());
}

void setObjectText(dw::DataWindow& control, const QString& object, const QString& text) {
    control.Modify(QStringLiteral("%1.Text=\"%2\"").arg(object, quotedForModify(text)));
}

void setFittedText(dw::DataWindow& strip, const QString& object, const QStringList& forms) {
    if (forms.isEmpty())
        return;
    // Measured in the font the object is shown in: the view's own text widget
    // once the view is made, else the object's definition font.
    const dw::FreeFormView* view = strip.freeFormView();
    const QLabel* shown = view ? view->findChild<QLabel*>(object) : nullptr;
    const QFontMetrics metrics(shown ? shown->font() : dw::definitionFont(strip.store().definition()));
    // The width comes back from Describe as text in units and is converted to pixels. Text that is
    // not a number reads as 0, so no form fits and the last one is used.
    const int room = ui::unitsToPixelsX(strip.Describe(object + QStringLiteral(".width")).toInt());
    // Callers list the forms longest first. Example: with room for 150 pixels and forms 300, 120
    // and 40 pixels wide, the second is chosen.
    QString text = forms.back();
    for (const QString& form : forms) {
        if (metrics.horizontalAdvance(form) <= room) {
            text = form;
            break;
        }
    }
    // The tip always holds the first, whole form, even when that form is the one shown.
    strip.Modify(QStringLiteral("%1.Text=\"%2\" %1.Tooltip.Tip=\"%3\"")
                     .arg(object, quotedForModify(text), quotedForModify(forms.front())));
}

void clearTip(dw::DataWindow& strip, const QString& object) {
    strip.Modify(QStringLiteral("%1.Tooltip.Tip=\"\"").arg(object));
}

int wf_setmicrohelp(dw::DataWindow& strip, const QString& ps_mess1, const QString& ps_mess2,
                    const QString& ps_mess3) {
    // InsertRow(0) appends a row, so each call adds one more. The texts set next belong to the
    // objects, not to that row.
    strip.InsertRow(0);
    // A null text shows as an empty one.
    setObjectText(strip, QStringLiteral("st_1"), ps_mess1.isNull() ? QString() : ps_mess1);
    setObjectText(strip, QStringLiteral("st_2"), ps_mess2.isNull() ? QString() : ps_mess2);
    setObjectText(strip, QStringLiteral("st_3"), ps_mess3.isNull() ? QString() : ps_mess3);
    return 1;
}

} // namespace mainwin
