/*
 * Records each menu, runs the open-menu hook, then answers with the index of the first
 * non-separator entry whose text equals the next queued choice, or -1.
 */
#include "tests/support/popup_menu_script.h"

#include <QStringList>

PopupMenuScript::PopupMenuScript() : m_previous(ui::setPopupMenuService(this)) {}

PopupMenuScript::~PopupMenuScript() {
    ui::setPopupMenuService(m_previous);
}

QStringList PopupMenuScript::lastTexts() const {
    QStringList out;
    if (m_menus.isEmpty())
        return out;
    for (const ui::PopupEntry& e : m_menus.back().entries)
        out << (e.separator ? QStringLiteral("-") : e.text);
    return out;
}

int PopupMenuScript::popup(const QList<ui::PopupEntry>& entries, const QPoint& globalPos, QWidget*,
                           const std::optional<QFont>& font) {
    m_menus.append({entries, globalPos, font});
    // The hook runs after the menu is recorded, so menus() and lastTexts() already include it.
    if (m_whileOpen)
        m_whileOpen();
    if (m_choices.empty())
        return -1;
    const QString want = m_choices.front();
    m_choices.pop_front();
    // A choice is used up even when nothing matches it, and an empty choice never matches, so it
    // dismisses the menu.
    for (int i = 0; i < entries.size(); ++i)
        if (!entries[i].separator && entries[i].text == want && !want.isEmpty())
            return i;
    return -1;
}
