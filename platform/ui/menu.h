#pragma once

#include <QHash>
#include <QList>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

/// A window's menu bar with the runtime's menu semantics, and the window's
/// events raised by name.
namespace ui {

/// The message object's parameters of an event raised by name.
struct EventParms {
    long wordParm = 0;
    long longParm = 0;
    QString stringParm{};
};

/// A window's user events, found by name as the runtime's TriggerEvent finds
/// them: names ignore case, an event runs synchronously, and a name the window
/// does not define runs nothing and answers -1.
class EventTable {
public:
    using Handler = std::function<void(const EventParms&)>;

    /// Defines (or replaces) the event `name`.
    void define(const QString& name, Handler handler);
    bool defines(const QString& name) const;
    /// 1 after the event ran, -1 when the window has no event of that name.
    long TriggerEvent(const QString& name, const EventParms& parms = {}) const;

private:
    QHash<QString, Handler> m_events; // by lower-case name
};

/// One item of a menu's table. Rows stand in menu order; `parent` names the
/// group the item belongs to (empty: a top item of the menu bar).
struct MenuItemDefinition {
    QString name{};
    QString parent{};
    /// Caption with its blanks; "&" before a letter makes the access key;
    /// "-" makes a separator line.
    QString text{};
    bool visible = true;
    bool checked = false;
    QString toolbarItemName{};
    QString toolbarItemText{};
    bool toolbarItemVisible = true;
    int toolbarItemOrder = 0;
    int toolbarItemSpace = 0;
    QString menuImage{};
};

/// The appearance settings every object of a menu sets. Colours are the
/// runtime's codes (0x8000000 + n: the desktop's system colour n), so the menu
/// follows the desktop's colour scheme; the face and size are applied to the
/// menu bar and its drop-downs.
struct MenuAppearance {
    int menuStyle = 1;
    std::uint32_t menuTextColor = 0x8000007;
    std::uint32_t menuBackColor = 0x800000B;
    std::uint32_t menuHighlightColor = 0x800000D;
    int textSize = 8;
    int weight = 400;
    QString faceName = QStringLiteral("Tahoma");
    std::uint32_t titleBackColor = 0x8000002;
    std::uint32_t bitmapBackColor = 0xC0C0C0;
    bool menuBitmaps = true;
    bool titleGradient = true;
    std::uint32_t toolbarTextColor = 0x8000012;
    std::uint32_t toolbarBackColor = 0x4000000;
    std::uint32_t toolbarHighlightColor = 0x800000D;
    bool toolbarGradient = true;
    bool bitmapGradient = true;
};

class Menu;

/// One item of a menu: a group (it has items) shows a drop-down, an item runs
/// its `clicked` step when the user chooses it with the mouse or its access
/// key. The properties change what the menu shows at once.
class MenuItem {
public:
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    QString name() const { return m_def.name; }
    QString Text() const { return m_def.text; }
    bool Visible() const { return m_def.visible; }
    bool Enabled() const { return m_enabled; }
    bool Checked() const { return m_def.checked; }
    void setVisible(bool visible);
    void setEnabled(bool enabled);
    void setChecked(bool checked);
    const MenuItemDefinition& definition() const { return m_def; }

    /// The sub-items, in the order they are shown.
    const QList<MenuItem*>& Item() const { return m_items; }
    MenuItem* parentItem() const { return m_parent; }
    Menu& menu() const { return m_menu; }

    /// What choosing the item does; nothing when unset.
    std::function<void()> clicked;

    /// The Qt objects that show the item (for tests and screenshots): the
    /// action in its drop-down or in the menu bar, and a group's drop-down.
    QAction* action() const { return m_action; }
    QMenu* dropDown() const { return m_dropDown; }

private:
    friend class Menu;
    MenuItem(Menu& menu, MenuItemDefinition def, MenuItem* parent);
    void apply();

    Menu& m_menu;
    MenuItemDefinition m_def;
    MenuItem* m_parent = nullptr;
    bool m_enabled = true;
    QList<MenuItem*> m_items;
    QAction* m_action = nullptr;
    QMenu* m_dropDown = nullptr;
};

/// A menu built from a table of items and shown as the menu bar of its parent
/// window (the window's own menu bar when it is a QMainWindow). Items are
/// created in table order, a group's items before they are added to it; the
/// menu owns them and the Qt objects that show them. Hidden groups are not
/// shown and their access keys reach nothing. Items raise the parent window's
/// events by name through `TriggerParentEvent`.
class Menu : public QObject {
    Q_OBJECT
public:
    Menu(QWidget& parentWindow, const QList<MenuItemDefinition>& table, EventTable* events = nullptr,
         const MenuAppearance& appearance = {});
    ~Menu() override;

    /// The menu's own text (never displayed).
    QString Text;

    /// The item of this name (case ignored), or nullptr.
    MenuItem* item(const QString& name) const;
    /// The top items, in menu-bar order.
    const QList<MenuItem*>& Item() const { return m_top; }
    QWidget& ParentWindow() const { return m_parent; }
    const MenuAppearance& appearance() const { return m_appearance; }
    QMenuBar* menuBar() const { return m_bar; }

    /// Raises the parent window's event `name` (case ignored) at once; -1 when
    /// the window has none of that name.
    long TriggerParentEvent(const QString& name, const EventParms& parms = {}) const;
    /// Asks the parent window to close.
    void CloseParent() const;

private:
    friend class MenuItem;
    void choose(MenuItem& item);

    QWidget& m_parent;
    EventTable* m_events = nullptr;
    MenuAppearance m_appearance;
    QPointer<QMenuBar> m_bar;
    std::vector<std::unique_ptr<MenuItem>> m_all;
    QList<MenuItem*> m_top;
};

} // namespace ui
