#include "platform/ui/menu.h"

#include "platform/ui/fonts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace ui {

void EventTable::define(const QString& name, Handler handler) {
    m_events.insert(name.toLower(), std::move(handler));
}

bool EventTable::defines(const QString& name) const {
    return m_events.contains(name.toLower());
}

long EventTable::TriggerEvent(const QString& name, const EventParms& parms) const {
    const auto it = m_events.constFind(name.toLower());
    if (it == m_events.constEnd())
        return -1;
    if (*it)
        (*it)(parms);
    return 1;
}

MenuItem::MenuItem(Menu& menu, MenuItemDefinition def, MenuItem* parent)
    : m_menu(menu), m_def(std::move(def)), m_parent(parent) {}

void MenuItem::setVisible(bool visible) {
    m_def.visible = visible;
    apply();
}

void MenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    apply();
}

void MenuItem::setChecked(bool checked) {
    m_def.checked = checked;
    apply();
}

void MenuItem::apply() {
    if (!m_action)
        return;
    m_action->setVisible(m_def.visible);
    m_action->setEnabled(m_enabled);
    // Only a checked item is checkable, so that an unchecked one draws no box;
    // choosing an item never toggles the mark by itself.
    m_action->setCheckable(m_def.checked);
    m_action->setChecked(m_def.checked);
}

Menu::Menu(QWidget& parentWindow, const QList<MenuItemDefinition>& table, EventTable* events,
           const MenuAppearance& appearance)
    : QObject(&parentWindow), m_parent(parentWindow), m_events(events), m_appearance(appearance) {
    setObjectName(QStringLiteral("menu"));
    if (auto* main = qobject_cast<QMainWindow*>(&parentWindow))
        m_bar = main->menuBar();
    else
        m_bar = new QMenuBar(&parentWindow);
    const QFont font = makeFont(m_appearance.faceName, m_appearance.textSize, m_appearance.weight > 400);
    m_bar->setFont(font);

    // First every item, then each group's list in table order.
    for (const MenuItemDefinition& def : table) {
        MenuItem* parent = def.parent.isEmpty() ? nullptr : item(def.parent);
        m_all.push_back(std::unique_ptr<MenuItem>(new MenuItem(*this, def, parent)));
    }
    for (const auto& owned : m_all) {
        MenuItem* it = owned.get();
        (it->m_parent ? it->m_parent->m_items : m_top).append(it);
    }

    // Then the Qt objects, from the top down.
    const std::function<void(MenuItem*, QMenu*)> build = [&](MenuItem* it, QMenu* into) {
        const bool group = !it->m_items.isEmpty();
        if (group) {
            it->m_dropDown = new QMenu(it->m_def.text, into ? static_cast<QWidget*>(into) : m_bar);
            it->m_dropDown->setObjectName(it->m_def.name);
            it->m_dropDown->setFont(font);
            it->m_action = it->m_dropDown->menuAction();
            if (into)
                into->addMenu(it->m_dropDown);
            else
                m_bar->addMenu(it->m_dropDown);
        } else if (it->m_def.text == QLatin1String("-")) {
            it->m_action = into ? into->addSeparator() : m_bar->addSeparator();
        } else {
            it->m_action = into ? into->addAction(it->m_def.text) : m_bar->addAction(it->m_def.text);
        }
        it->m_action->setObjectName(it->m_def.name);
        it->m_action->setFont(font);
        if (!group && it->m_def.text != QLatin1String("-"))
            QObject::connect(it->m_action, &QAction::triggered, this, [this, it] { choose(*it); });
        for (MenuItem* child : it->m_items)
            build(child, it->m_dropDown);
        it->apply();
    };
    for (MenuItem* top : m_top)
        build(top, nullptr);
}

Menu::~Menu() {
    // The menu bar may belong to the window and outlive the menu: take back
    // what the menu put there.
    for (MenuItem* top : m_top) {
        if (!m_bar)
            break;
        if (top->m_dropDown)
            delete top->m_dropDown;
        else if (top->m_action)
            m_bar->removeAction(top->m_action);
    }
}

MenuItem* Menu::item(const QString& name) const {
    for (const auto& it : m_all) {
        if (it->m_def.name.compare(name, Qt::CaseInsensitive) == 0)
            return it.get();
    }
    return nullptr;
}

long Menu::TriggerParentEvent(const QString& name, const EventParms& parms) const {
    return m_events ? m_events->TriggerEvent(name, parms) : -1;
}

void Menu::CloseParent() const {
    m_parent.close();
}

void Menu::choose(MenuItem& item) {
    // Qt flips a checkable action's mark before it reports the choice; the
    // mark is the item's own property and only its scripts change it.
    item.apply();
    if (item.clicked)
        item.clicked();
}

} // namespace ui
