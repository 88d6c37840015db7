// The main window: its controls made from the control table and wired to the views and commands.

#include "main/w_main.h"

#include "access/permissions.h"
#include "access/w_login.h"
#include "app/globals.h"
#include "app/korvane.h"
#include "exchange/export_file.h"
#include "exchange/gf_pb2excel.h"
#include "exchange/w_import_taobao.h"
#include "kit/listbar/u_cst_buttonlistbar.h"
#include "kit/toolbar/u_cst_toolbarstrip.h"
#include "main/display_range.h"
#include "main/help.h"
#include "main/list_definitions.h"
#include "main/main_composition.h"
#include "main/sales_charts.h"
#include "main/status_strip.h"
#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "platform/os/launcher.h"
#include "platform/ui/answer_dialog.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/date_mask_edit.h"
#include "platform/ui/fonts.h"
#include "platform/ui/message_box.h"
#include "platform/ui/units.h"
#include "platform/ui/window_frame.h"
#include "queries/w_query_analyse.h"
#include "queries/w_query_client.h"
#include "queries/w_query_purchase.h"
#include "queries/w_query_stock.h"
#include "records/w_client.h"
#include "records/w_purchase.h"
#include "records/w_sale.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

/// A colour as the runtime writes it, for a palette: the desktop's colours and
/// system colours come from the palette itself.
QColor paletteColor(std::uint32_t color, const QPalette& palette, QPalette::ColorRole fallback) {
    if (color == mainwin::kWindowText)
        return palette.color(QPalette::WindowText);
    if (color == mainwin::kButtonFace || color == mainwin::kInactiveBorder || color >= 0x08000000)
        return palette.color(QPalette::Button);
    if (color == mainwin::kOwnBackground)
        return palette.color(fallback);
    if (color == 0x01FFFFFF)
        return Qt::white;
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QWidget* makeControl(const mainwin::ControlDesign& d, QWidget* parent) {
    using K = mainwin::ControlKind;
    const QString text = QString::fromUtf8(d.text);
    QWidget* w = nullptr;
    switch (d.kind) {
    case K::StaticText: {
        auto* label = new QLabel(text, parent);
        label->setAlignment((d.alignment == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (d.border)
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAutoFillBackground(true);
        w = label;
        break;
    }
    case K::DataWindow: {
        auto* control = new dw::DataWindow(parent);
        // The window shows one view at a time; the others are made when shown
        // (and then take their places in the tab order).
        control->makeViewWhenShown();
        control->SetDataObject(text);
        w = control;
        break;
    }
    case K::ButtonListBar:
        w = new u_cst_buttonlistbar(parent, ui::unitsToPixels(QSize(d.width, d.height)));
        break;
    case K::ToolbarStrip:
        w = new u_cst_toolbarstrip(parent, d.width, d.height);
        break;
    case K::SingleLineEdit:
        w = new QLineEdit(text, parent);
        break;
    case K::DropDownList: {
        auto* list = new QComboBox(parent);
        list->addItems(mainwin::entriesOf(d));
        list->setCurrentIndex(-1);
        list->setMaxVisibleItems(ui::unitsToPixelsY(d.height) / 20);
        w = list;
        break;
    }
    case K::EditMask: {
        auto* edit = new ui::DateMaskEdit(parent);
        edit->SetMask(text);
        w = edit;
        break;
    }
    case K::CommandButton:
        w = new QPushButton(text, parent);
        break;
    case K::GroupBox:
        // The chart view's frame covers the lists beneath it.
        w = new QGroupBox(parent);
        w->setAutoFillBackground(true);
        break;
    case K::Line: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        w = line;
        break;
    }
    }
    w->setObjectName(QString::fromLatin1(d.name));
    if (d.fontPoints > 0)
        w->setFont(ui::makeFont(QStringLiteral("微软雅黑"), d.fontPoints));
    if (d.kind == K::StaticText || d.kind == K::GroupBox || d.kind == K::SingleLineEdit) {
        QPalette pal = w->palette();
        // The text colour is that of an enabled control; a disabled one keeps
        // the desktop's greyed text.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::WindowText, paletteColor(d.textColor, pal, QPalette::WindowText));
            pal.setColor(group, QPalette::Text, paletteColor(d.textColor, pal, QPalette::Text));
        }
        if (d.background != mainwin::kOwnBackground)
            pal.setColor(d.kind == K::SingleLineEdit ? QPalette::Base : QPalette::Window,
                         paletteColor(d.background, pal, QPalette::Window));
        w->setPalette(pal);
    }
    if (d.tabOrder == 0)
        w->setFocusPolicy(Qt::NoFocus);
    w->setEnabled(d.enabled);
    w->setGeometry(ui::unitRect(d.x, d.y, d.width, d.height));
    if (d.kind == K::DropDownList)
        w->resize(w->width(), w->sizeHint().height());
    w->setVisible(d.visible);
    return w;
}

const QString kWelcome = QStringLiteral("欢迎使用 禾曜软件");
/// Units kept free between the note under the column chart and the pie's note.
constexpr int kChartNoteGap = 40;
/// The note while a query filters the list shown, whole first, then the
/// shorter forms a narrow first panel shows instead.
const QStringList kFilteredNote{QStringLiteral("已按查询条件筛选，查询时不填条件可显示全部"),
                                QStringLiteral("已按查询条件筛选"), QStringLiteral("已筛选")};

/// Whether a list shows only the rows of a query: a query form left empty
/// answers "1=1", which keeps every row.
bool hasQueryFilter(const dw::DataWindow* list) {
    if (!list)
        return false;
    QString filter = list->GetFilter();
    filter.remove(u' ');
    return !filter.isEmpty() && filter != QLatin1String("1=1");
}

template <class T> T* controlNamed(const QList<QWidget*>& controls, const char* name) {
    for (QWidget* w : controls) {
        if (w->objectName() == QLatin1String(name))
            return qobject_cast<T*>(w);
    }
    return nullptr;
}

} // namespace

w_main::w_main(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("w_main"));
    setWindowTitle(kMainWindowTitle);
    setFont(ui::makeFont(QStringLiteral("微软雅黑"), 10));
    mainwin::registerMainDefinitions();
    lists::registerListDefinitions();
    dw::DefinitionRegistry::instance().add(d_report_sale());
    dw::DefinitionRegistry::instance().add(d_pie());
    m_events.define(QStringLiteral("ue_select"),
                    [this](const ui::EventParms& parms) { ue_select(static_cast<qint16>(parms.wordParm)); });
    m_events.define(QStringLiteral("ue_query"),
                    [this](const ui::EventParms& parms) { ue_query(parms.stringParm); });
    m_events.define(QStringLiteral("ue_help"), [](const ui::EventParms&) { openHelp(); });
    m_menu = new m_main(*this, m_events);
    m_menu->setAfterRestore([this] { rereadAll(); });
    m_space = new QWidget(this);
    m_space->setObjectName(QStringLiteral("workspace"));
    m_space->setAutoFillBackground(true);
    setCentralWidget(m_space);
    createControls();
    m_grids.dw_sale = dw_sale;
    m_grids.dw_purchase = dw_purchase;
    m_grids.dw_stock = dw_stock;
    m_grids.dw_analyse = dw_analyse;
    m_grids.dw_report = dw_report;
    m_grids.dw_pie = dw_pie;
    m_grids.dw_client = dw_client;
    m_charts = std::make_unique<ChartBehaviour>(*dw_report, *dw_pie, *st_help, *em_1, *em_2);
    m_dispatcher = std::make_unique<mainwin::CommandDispatcher>(
        m_grids, static_cast<mainwin::CommandWindows&>(*this), sqlca);
    connectControls();
    // The strip's items come before the side bar's first selection, which sets them per view.
    setUpToolbar();
    setUpListBar();
    m_space->installEventFilter(this);
    resize(ui::windowClientSize(3232, 1996));
}

w_main::~w_main() = default;

void w_main::createControls() {
    for (const mainwin::ControlDesign& d : mainwin::mainControls()) {
        control << makeControl(d, m_space);
        m_boxes[QString::fromLatin1(d.name)] = {d.x, d.y, d.width, d.height};
    }
    applyTabOrder();
    for (QWidget* w : std::as_const(control)) {
        if (auto* list = qobject_cast<dw::DataWindow*>(w))
            connect(list, &dw::DataWindow::viewMade, this, &w_main::applyTabOrder);
    }
    st_5 = controlNamed<QLabel>(control, "st_5");
    st_border = controlNamed<QLabel>(control, "st_border");
    dw_client = controlNamed<dw::DataWindow>(control, "dw_client");
    uo_listbar = controlNamed<u_cst_buttonlistbar>(control, "uo_listbar");
    sle_alarm = controlNamed<QLineEdit>(control, "sle_alarm");
    st_alarm2 = controlNamed<QLabel>(control, "st_alarm2");
    st_alarm1 = controlNamed<QLabel>(control, "st_alarm1");
    st_1 = controlNamed<QLabel>(control, "st_1");
    ddlb_graph = controlNamed<QComboBox>(control, "ddlb_graph");
    st_2 = controlNamed<QLabel>(control, "st_2");
    em_1 = controlNamed<ui::DateMaskEdit>(control, "em_1");
    st_3 = controlNamed<QLabel>(control, "st_3");
    em_2 = controlNamed<ui::DateMaskEdit>(control, "em_2");
    cb_report = controlNamed<QPushButton>(control, "cb_report");
    cb_print = controlNamed<QPushButton>(control, "cb_print");
    st_help = controlNamed<QLabel>(control, "st_help");
    dw_analyse = controlNamed<dw::DataWindow>(control, "dw_analyse");
    dw_stock = controlNamed<dw::DataWindow>(control, "dw_stock");
    dw_status_bar = controlNamed<dw::DataWindow>(control, "dw_status_bar");
    ln_1 = controlNamed<QFrame>(control, "ln_1");
    ddlb_show = controlNamed<QComboBox>(control, "ddlb_show");
    st_mess = controlNamed<QLabel>(control, "st_mess");
    uo_toolbar = controlNamed<u_cst_toolbarstrip>(control, "uo_toolbar");
    gb_graph = controlNamed<QGroupBox>(control, "gb_graph");
    dw_purchase = controlNamed<dw::DataWindow>(control, "dw_purchase");
    dw_module = controlNamed<dw::DataWindow>(control, "dw_module");
    dw_sale = controlNamed<dw::DataWindow>(control, "dw_sale");
    dw_button = controlNamed<dw::DataWindow>(control, "dw_button");
    dw_pie = controlNamed<dw::DataWindow>(control, "dw_pie");
    dw_report = controlNamed<dw::DataWindow>(control, "dw_report");
    st_4 = controlNamed<QLabel>(control, "st_4");
    for (QWidget* w :
         {static_cast<QWidget*>(st_5), static_cast<QWidget*>(dw_status_bar), static_cast<QWidget*>(ddlb_show),
          static_cast<QWidget*>(st_mess), static_cast<QWidget*>(dw_pie), static_cast<QWidget*>(dw_report),
          static_cast<QWidget*>(st_4)})
        w->raise();
}

void w_main::applyTabOrder() {
    // Tab moves through the controls by their tab numbers, not by the order in
    // which they were made; a control numbered 0 is no tab stop. A control may
    // take the focus in parts inside it (a list's table, a field's editor):
    // those move with it and keep their own order.
    QHash<QWidget*, QList<QWidget*>> parts;
    QWidget* w = m_space;
    do {
        QWidget* owner = w;
        while (owner && !control.contains(owner))
            owner = owner->parentWidget();
        if (owner && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            parts[owner] << w;
        w = w->nextInFocusChain();
    } while (w && w != m_space);
    std::vector<std::pair<int, QWidget*>> numbered;
    for (qsizetype i = 0; i < control.size(); ++i) {
        if (const int number = mainwin::mainControls()[std::size_t(i)].tabOrder; number > 0)
            numbered.emplace_back(number, control[i]);
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWidget*> stops;
    for (const auto& entry : numbered)
        stops << parts.value(entry.second);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void w_main::connectControls() {
    connect(uo_toolbar, &u_cst_toolbarstrip::ue_buttonclicked, this, &w_main::wf_button);
    connect(uo_listbar, &u_cst_buttonlistbar::selectionChanged, this,
            [this](std::int32_t oldindex, std::int32_t newindex) { selectionchanged(oldindex, newindex); });
    const struct {
        dw::DataWindow* list;
        long view;
    } editable[] = {
        {dw_sale, mainwin::Sales}, {dw_purchase, mainwin::Purchases}, {dw_client, mainwin::Clients}};
    for (const auto& e : editable) {
        const long view = e.view;
        e.list->doubleclicked = [this, view](int, int, long, const QString&) {
            m_dispatcher->editFromList(view);
        };
    }
    // The module list moves onto a row only for an operator who holds the
    // permission of that row's number; row 6 is open to everyone.
    dw_module->rowfocuschanging = [](long, long newrow) -> long {
        if (newrow == 6)
            return 0;
        return gfcheckgn(newrow, glopid) ? 0 : 1;
    };
    // The panel's buttons hand their names to the dispatcher, which acts on the
    // strip's labels only, so they change nothing.
    dw_button->buttonclicked = [this](long, long, const QString& object) -> long {
        static const QStringList panel{QStringLiteral("b_new"), QStringLiteral("b_modify"),
                                       QStringLiteral("b_delete"), QStringLiteral("b_query"),
                                       QStringLiteral("b_export")};
        if (panel.contains(object))
            wf_button(object);
        return 0;
    };
    // The wheel does not scroll the status strip or the button panel.
    for (dw::DataWindow* still : {dw_status_bar, dw_button})
        still->other = [](std::uint32_t message) -> long {
            return message == dw::DataWindow::WM_MOUSEWHEEL ? 1 : 0;
        };
    connect(ddlb_show, &QComboBox::activated, this, [this] {
        ui::BusyPointer busy;
        if (ilfuncno == mainwin::Sales)
            mainwin::applyDisplayRange(*dw_sale, QStringLiteral("PayTime"), ddlb_show->currentText(),
                                       os::today());
        else if (ilfuncno == mainwin::Purchases)
            mainwin::applyDisplayRange(*dw_purchase, QStringLiteral("DealTime"), ddlb_show->currentText(),
                                       os::today());
        ddlb_show->setFocus();
    });
    connect(cb_report, &QPushButton::clicked, this, [this] {
        // The charts are read for the period the fields show.
        if (m_charts->takePeriod())
            m_grids.reread(dw_report);
    });
    // The chart prints with the default print settings; a failed print is not reported.
    connect(cb_print, &QPushButton::clicked, this, [this] { (void)dw_report->Print(); });
    connect(ddlb_graph, &QComboBox::activated, this, [this] { periodKindChanged(); });
    connect(sle_alarm, &QLineEdit::textChanged, this,
            [this](const QString& text) { mainwin::applyStockAlarm(*dw_stock, text); });
    // A read brings every row's threshold back to the 0 of the statement; the
    // box's threshold is set again, so the marks hold as long as its text.
    dw_stock->retrieveend = [this](long) { mainwin::applyStockAlarm(*dw_stock, sle_alarm->text()); };
}

void w_main::setUpToolbar() {
    const struct {
        long* kept;
        const char* label;
        const char* picture;
        const char* tip;
    } items[] = {
        {&il_sep1, nullptr, nullptr, nullptr},
        {&il_import, "导入", "src\\import24.png", "导入淘宝记录"},
        {&il_new, "新增", "src\\add24.png", "新增记录"},
        {&il_edit, "修改", "src\\edit24.png", "修改记录"},
        {&il_del, "删除", "src\\delete24.png", "删除记录"},
        {&il_sep2, nullptr, nullptr, nullptr},
        {&il_query, "查询", "src\\Search24.png", "按条件查询"},
        {&il_export, "导出", "src\\export24.png", "导出Excel"},
        {&il_refresh, "刷新", "src\\refresh24.png", "刷新数据"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& item : items) {
        const long number = item.label ? uo_toolbar->of_additem(QString::fromUtf8(item.label),
                                                                QString::fromLatin1(item.picture),
                                                                QString::fromUtf8(item.tip))
                                       : uo_toolbar->of_addseparator();
        if (item.kept)
            *item.kept = number;
    }
    for (const char* name : mainwin::stripCovers())
        uo_toolbar->addCover(controlNamed<QWidget>(control, name));
}

void w_main::setUpListBar() {
    uo_listbar->of_setsize(36);
    const struct {
        const char* text;
        const char* picture;
    } views[] = {{"卖出记录", "src\\Hand_32.png"}, {"进货记录", "src\\buy32.png"},
                 {"库存余量", "src\\stock.png"},   {"利润分析", "src\\money.png"},
                 {"销售图表", "src\\analyse.png"}, {"买家客户", "src\\Company_32.png"}};
    for (const auto& v : views)
        uo_listbar->of_additem(QString::fromUtf8(v.text), QString::fromLatin1(v.picture));
    uo_listbar->of_selectbutton(QStringLiteral("卖出记录"));
}

namespace {

/// The menu's view items number the views their own way: 1 purchases, 2 sales,
/// 3 stock, 4 profit analysis, 5 sales charts. The side bar's button of each.
const struct {
    long menu;
    long view;
} kMenuViews[] = {{1, mainwin::Purchases},
                  {2, mainwin::Sales},
                  {3, mainwin::Stock},
                  {4, mainwin::Analyse},
                  {5, mainwin::Charts}};

} // namespace

void w_main::ue_select(long n) {
    for (const auto& v : kMenuViews) {
        if (v.menu == n) {
            // The side bar makes the switch, so its selection, the strip and
            // the view's own controls follow as for a click on its button.
            uo_listbar->of_selectbutton(static_cast<std::int32_t>(v.view));
            return;
        }
    }
    m_menu->checkView(n);
}

void w_main::ue_query(const QString& filter) {
    // The menu's numbering, not the side bar's: 1 is the purchase list.
    dw::DataWindow* const views[] = {dw_purchase, dw_sale, dw_stock, dw_analyse};
    if (filter.isEmpty() || ilfuncno < 1 || ilfuncno > 4)
        return;
    dw::DataWindow* view = views[ilfuncno - 1];
    (void)view->SetFilter(filter);
    (void)view->Filter();
    showFilterState();
}

void w_main::wf_select(int index) {
    dw_button->setVisible(true);
    ddlb_show->setVisible(false);
    auto enableEditing = [this](bool enabled) {
        const QString value = enabled ? QStringLiteral("yes") : QStringLiteral("no");
        for (const char* button : {"b_new", "b_modify", "b_delete"})
            dw_button->Modify(QStringLiteral("%1.Enabled=%2").arg(QLatin1String(button), value));
    };
    switch (index) {
    case 1:
    case 2:
        enableEditing(true);
        ddlb_show->setVisible(true);
        break;
    case 3:
    case 4:
        enableEditing(false);
        break;
    case 5:
        dw_button->setVisible(false);
        break;
    default:
        break;
    }
}

void w_main::showFilterState() {
    const bool filtered = ilfuncno != mainwin::Charts && hasQueryFilter(m_grids.grid(ilfuncno));
    // Written only when the state changes, so the open step's texts stand until a query.
    if (filtered == m_filterNoted)
        return;
    m_filterNoted = filtered;
    writeFilterNote();
}

void w_main::writeFilterNote() {
    const QString panel = QStringLiteral("st_1");
    if (m_filterNoted) {
        mainwin::setFittedText(*dw_status_bar, panel, kFilteredNote);
    } else {
        mainwin::setObjectText(*dw_status_bar, panel, kWelcome);
        mainwin::clearTip(*dw_status_bar, panel);
    }
}

void w_main::bringToTop(QWidget* w) {
    w->raise();
}

void w_main::selectionchanged(long /*oldindex*/, long newindex) {
    const long n = newindex;
    // The menu's view items carry the mark of the view shown; the client list has none.
    long menuNumber = 0;
    for (const auto& v : kMenuViews) {
        if (v.view == n)
            menuNumber = v.menu;
    }
    m_menu->checkView(menuNumber);
    // Only the view shown is visible, so that a switch paints that view alone.
    QWidget* front[] = {dw_sale, dw_purchase, dw_stock, dw_analyse, gb_graph, dw_client};
    for (long view = 1; view <= 6; ++view) {
        if (view != n)
            front[view - 1]->setVisible(false);
    }
    const bool chartsShown = n == mainwin::Charts;
    if (!chartsShown) {
        for (QWidget* w :
             {static_cast<QWidget*>(dw_report), static_cast<QWidget*>(dw_pie), static_cast<QWidget*>(st_4),
              static_cast<QWidget*>(st_5), static_cast<QWidget*>(st_help)})
            w->setVisible(false);
    }
    if (n >= 1 && n <= 6) {
        front[n - 1]->setVisible(true);
        bringToTop(front[n - 1]);
    }
    ilfuncno = n;
    uo_toolbar->setEnabled(true);
    bringToTop(uo_toolbar);
    // The alarm, like the display range, stands over the strip's right end.
    for (QWidget* w : {static_cast<QWidget*>(st_alarm1), static_cast<QWidget*>(sle_alarm),
                       static_cast<QWidget*>(st_alarm2)}) {
        w->setVisible(n == mainwin::Stock);
        w->raise();
    }
    uo_toolbar->of_setvisible(il_sep2, true);
    uo_toolbar->of_setvisible(il_query, true);
    uo_toolbar->of_setvisible(il_export, true);
    uo_toolbar->of_setvisible(il_import, false);
    const bool charts = n == mainwin::Charts;
    for (QWidget* w : {static_cast<QWidget*>(em_1), static_cast<QWidget*>(st_3), static_cast<QWidget*>(em_2),
                       static_cast<QWidget*>(cb_report), static_cast<QWidget*>(st_border)})
        w->setVisible(charts);
    if (charts) {
        for (long item : {il_sep1, il_new, il_edit, il_del, il_sep2, il_query, il_export})
            uo_toolbar->of_setvisible(item, false);
        for (QWidget* w : {static_cast<QWidget*>(dw_report), static_cast<QWidget*>(dw_pie),
                           static_cast<QWidget*>(st_4), static_cast<QWidget*>(st_5)}) {
            w->setVisible(true);
            bringToTop(w);
        }
        // The period fields stand inside the chart view's frame, in front of it.
        for (QWidget* w :
             {static_cast<QWidget*>(em_1), static_cast<QWidget*>(st_3), static_cast<QWidget*>(em_2),
              static_cast<QWidget*>(cb_report), static_cast<QWidget*>(st_border)})
            bringToTop(w);
        bringToTop(dw_pie);
    }
    if (n == mainwin::Sales)
        uo_toolbar->of_setvisible(il_import, true);
    const bool records = n == mainwin::Sales || n == mainwin::Purchases || n == mainwin::Clients;
    for (long item : {il_sep1, il_new, il_edit, il_del}) {
        if (records || n == mainwin::Stock || n == mainwin::Analyse)
            uo_toolbar->of_setvisible(item, records);
    }
    // The display range serves the sales and purchase lists only, so the charts
    // hide it as the other views do.
    const bool range = n == mainwin::Sales || n == mainwin::Purchases;
    ddlb_show->setVisible(range);
    st_mess->setVisible(range);
    if (range) {
        ddlb_show->raise();
        st_mess->raise();
    }
    // What the view was spared while it was hidden is read now that it shows.
    readShownView();
    showFilterState();
}

void w_main::readShownView() {
    if (ilfuncno == mainwin::Charts) {
        m_grids.catchUp(dw_report);
        m_grids.catchUp(dw_pie);
    } else if (dw::DataWindow* grid = m_grids.grid(ilfuncno)) {
        m_grids.catchUp(grid);
    }
}

QSize w_main::workspaceUnits() const {
    return ui::pixelsToUnits(m_space->size());
}

void w_main::layoutControls() {
    const QSize space = workspaceUnits();
    // What the layout reads but never sets comes from the controls themselves.
    m_boxes[QStringLiteral("uo_listbar")].width = ui::pixelsToUnitsX(uo_listbar->width());
    m_boxes[QStringLiteral("uo_toolbar")].height = uo_toolbar->Height();
    const mainwin::MainLayout layout = mainwin::layoutMainWindow(space.width(), space.height(), m_boxes);
    m_space->setUpdatesEnabled(false);
    m_boxes = layout.boxes;
    for (QWidget* w : std::as_const(control)) {
        const auto it = m_boxes.find(w->objectName());
        if (it == m_boxes.end())
            continue;
        const mainwin::Box& b = it->second;
        if (w == ln_1) {
            const QRect r = ui::unitRect(b.x, b.y, b.width - b.x, 0);
            ln_1->setGeometry(r.x(), r.y() - 1, std::max(0, r.width()), 2);
        } else if (w == uo_toolbar) {
            uo_toolbar->Move(b.x, b.y);
            uo_toolbar->Resize(std::max(0, b.width), std::max(0, b.height));
        } else {
            const QRect r = ui::unitRect(b.x, b.y, b.width, b.height);
            // A drop-down list's height counts its open list; closed it is one line high.
            const int height = qobject_cast<QComboBox*>(w) ? w->sizeHint().height() : std::max(0, r.height());
            w->setGeometry(r.x(), r.y(), std::max(0, r.width()), height);
        }
    }
    QStringList panels;
    for (const mainwin::PanelAssignment& p : layout.panels)
        panels << QStringLiteral("%1.%2=%3").arg(p.object, p.property).arg(p.value);
    dw_status_bar->Modify(panels.join(u' '));
    fitChartNotes();
    // The note takes the form that fits the first panel's new width.
    if (m_filterNoted)
        writeFilterNote();
    m_space->setUpdatesEnabled(true);
}

void w_main::fitChartNotes() {
    // The two notes share the line under the charts, each under its own
    // chart. A note keeps to its chart's width, short of the other note, and
    // a window too narrow for its text on one line wraps it onto lines above,
    // into the space between the chart and the line, so that it ends where a
    // one-line note ends, above the status strip.
    const int gap = ui::unitsToPixelsX(kChartNoteGap);
    const int chartsBottom = dw_report->geometry().bottom();
    const struct {
        QLabel* note;
        int right; ///< the first pixel the note leaves free
    } notes[] = {{st_4, st_border->x() - gap}, {st_5, st_border->geometry().right() + 1}};
    for (const auto& n : notes) {
        const QRect laid = n.note->geometry();
        const int width = std::max(0, std::min(laid.width(), n.right - laid.x()));
        n.note->setWordWrap(true);
        const int needed = std::max(laid.height(), n.note->heightForWidth(width));
        const int top = std::max(chartsBottom + 1, laid.bottom() + 1 - needed);
        n.note->setGeometry(laid.x(), top, width, laid.bottom() + 1 - top);
    }
}

bool w_main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_space && event->type() == QEvent::Resize)
        layoutControls();
    return QMainWindow::eventFilter(watched, event);
}

void w_main::openStep() {
    // Shown before the login window closes, so that the run always has a window.
    // The window's stored state opens it maximized, centred when it is restored.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    showMaximized();
    if (w_login* login = w_login::current())
        login->close();
    uo_toolbar->of_setsize(24);
    uo_toolbar->of_displayborder(true);
    uo_toolbar->of_displaytext(true);
    uo_toolbar->of_setstyle(1);
    layoutControls();
    hide_menu(*m_menu);
    // Every view is bound and marked unread; each reads, with its pick-lists,
    // when it is first shown, so the window opens on the one view it shows.
    auto open = [this](dw::DataWindow* view, bool list) {
        // A view whose object is not part of the program yet stays empty.
        if (view->DataObject().isEmpty())
            return;
        view->SetTransObject(sqlca);
        m_grids.readWhenShown(view, sqlca);
        m_grids.markOutOfDate(view, list);
        if (list)
            view->setReadOnly(true);
    };
    open(dw_sale, true);
    open(dw_purchase, true);
    open(dw_stock, true);
    open(dw_analyse, true);
    open(dw_report, false);
    ddlb_graph->setCurrentText(QStringLiteral("月"));
    const QDate today = os::today();
    em_1->setDate(QDate(today.year(), 1, 1));
    em_2->setDate(today);
    open(dw_pie, false);
    m_charts->takePeriod();
    open(dw_client, true);
    ddlb_show->setCurrentIndex(0);
    mainwin::wf_setmicrohelp(*dw_status_bar, QStringLiteral("正在加载数据..."),
                             QStringLiteral("操作员:") + gsopname, QStringLiteral("单位:禾曜软件公司"));
    // The frame, side bar, strip and status strip are on the screen before the
    // first list is read: the window never stands black while it reads.
    paintNow();
    readShownView();
    mainwin::setObjectText(*dw_status_bar, QStringLiteral("st_1"), kWelcome);
}

void w_main::paintNow() {
    QWindow* handle = windowHandle();
    if (!handle)
        return;
    // The window manager maps the window in its own time; wait for that (a
    // little while at most), taking no input meanwhile, then paint at once.
    QElapsedTimer waited;
    waited.start();
    while (!handle->isExposed() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
                                        50);
    if (handle->isExposed())
        repaint();
}

void w_main::rereadAll() {
    // The views not shown are read when they are next shown.
    for (dw::DataWindow* view : {dw_sale, dw_purchase, dw_stock, dw_analyse, dw_client}) {
        m_grids.readPickLists(view, sqlca);
        m_grids.reread(view);
    }
    if (ilfuncno == mainwin::Charts) {
        m_charts->reread();
    } else {
        m_grids.reread(dw_report);
        m_grids.reread(dw_pie);
    }
}

void w_main::periodKindChanged() {
    const QString format = m_charts->changePeriodKind(ddlb_graph->currentText());
    if (format.isEmpty())
        return;
    // The period fields follow the kind: a year, a month or a day.
    const QDate today = os::today();
    for (ui::DateMaskEdit* field : {em_1, em_2})
        field->SetMask(format);
    em_1->setDate(QDate(today.year(), 1, 1));
    em_2->setDate(today);
    m_charts->takePeriod();
    m_grids.reread(dw_report);
}

long w_main::shellexecutew(std::uint32_t, const QString& lpoperation, const QString& lpfile,
                           const QString& lpparameters, const QString& lpdirectory, std::int16_t) {
    return os::ShellExecute(lpoperation, lpfile, lpparameters, lpdirectory, [lpfile] {
        ui::MessageBox(QStringLiteral("提示信息"),
                       QStringLiteral("无法打开 %1：没有能打开它的程序，或它未能正常运行。").arg(lpfile),
                       ui::Icon::Exclamation);
    });
}

void w_main::wf_button(const QString& ps_button) {
    m_dispatcher->wf_button(ps_button, ilfuncno);
    showFilterState();
}

void w_main::ue_AfterAdd() {
    ui::BusyPointer busy;
    mainwin::ue_afteradd(m_grids, ilfuncno, sqlca);
}

QString w_main::openImport() {
    exchange::w_import_taobao window(this, this);
    return window.openModal();
}

QString w_main::openEntry(long view, const QString& parameter) {
    switch (view) {
    case mainwin::Sales:
        return ui::AnswerDialog::openWithParm<records::w_sale>(parameter, this, this);
    case mainwin::Purchases:
        return ui::AnswerDialog::openWithParm<records::w_purchase>(parameter, this, this);
    case mainwin::Clients:
        return ui::AnswerDialog::openWithParm<records::w_client>(parameter, this, this);
    default:
        return {};
    }
}

QString w_main::openQuery(long view) {
    using ui::AnswerDialog;
    switch (view) {
    case mainwin::Sales:
        return AnswerDialog::openWithParm<queries::w_query_purchase>(QStringLiteral("b"), this);
    case mainwin::Purchases:
        return AnswerDialog::openWithParm<queries::w_query_purchase>(QStringLiteral("a"), this);
    case mainwin::Stock:
        return AnswerDialog::openWithParm<queries::w_query_stock>(QString(), this);
    case mainwin::Analyse:
        return AnswerDialog::openWithParm<queries::w_query_analyse>(QString(), this);
    case mainwin::Clients:
        return AnswerDialog::openWithParm<queries::w_query_client>(QString(), this);
    default:
        return {};
    }
}

void w_main::exportGrid(dw::DataWindow& grid, const QString& title) {
    exchange::gf_pb2excel(grid, title);
}

QWidget* openMainWindow() {
    // The program runs once: an export's private folder left from before
    // belongs to an export that was killed.
    exchange::removeAbandonedExports();
    auto* window = new w_main;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->openStep();
    return window;
}
