#include "platform/ui/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <utility>

namespace ui {

namespace {

PopupMenuService* g_replacement = nullptr;

} // namespace

PopupMenuService& popupMenuService() {
    static QtPopupMenuService qtService;
    return g_replacement ? *g_replacement : qtService;
}

PopupMenuService* setPopupMenuService(PopupMenuService* service) {
    return std::exchange(g_replacement, service);
}

int PopupMenu(const QList<PopupEntry>& entries, const QPoint& globalPos, QWidget* parent,
              const std::optional<QFont>& font) {
    if (entries.isEmpty())
        return -1;
    const int chosen = popupMenuService().popup(entries, globalPos, parent, font);
    // Only a real, enabled entry counts as a choice, whatever the service says.
    if (chosen < 0 || chosen >= entries.size())
        return -1;
    const PopupEntry& entry = entries[chosen];
    return entry.separator || !entry.enabled ? -1 : chosen;
}

int QtPopupMenuService::popup(const QList<PopupEntry>& entries, const QPoint& globalPos, QWidget* parent,
                              const std::optional<QFont>& font) {
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("popupmenu"));
    if (font)
        menu.setFont(*font);
    // Separators stand exactly where the caller put them.
    menu.setSeparatorsCollapsible(false);
    QList<QAction*> actions;
    for (const PopupEntry& entry : entries) {
        QAction* action = entry.separator ? menu.addSeparator() : menu.addAction(entry.text);
        action->setEnabled(entry.enabled);
        actions.append(action);
    }
    // exec returns after the menu has closed; the choice is known only then.
    QAction* chosen = menu.exec(globalPos);
    return chosen ? int(actions.indexOf(chosen)) : -1;
}

} // namespace ui
