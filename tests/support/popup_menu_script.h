#pragma once

#include "platform/ui/popup_menu.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <deque>
#include <functional>

/// Stands in for the pop-up menu service while it lives: records every menu and
/// answers from a script, by entry text (nothing chosen when the script is used
/// up or the text is not in the menu). A hook runs while the menu is "open", so
/// a test can look at the world at that moment. Restores the previous service
/// when destroyed.
class PopupMenuScript : public ui::PopupMenuService {
public:
    struct Menu {
        QList<ui::PopupEntry> entries;
        QPoint globalPos;
        std::optional<QFont> font;
    };

    PopupMenuScript();
    ~PopupMenuScript() override;
    PopupMenuScript(const PopupMenuScript&) = delete;
    PopupMenuScript& operator=(const PopupMenuScript&) = delete;

    /// Queues the text of the entry to choose in the next menu; "" dismisses it.
    void choose(const QString& text) { m_choices.push_back(text); }
    void whileOpen(std::function<void()> hook) { m_whileOpen = std::move(hook); }

    const QList<Menu>& menus() const { return m_menus; }
    int count() const { return int(m_menus.size()); }
    /// The entries of the last menu, separators written as "-".
    QStringList lastTexts() const;

    int popup(const QList<ui::PopupEntry>& entries, const QPoint& globalPos, QWidget* parent,
              const std::optional<QFont>& font) override;

private:
    QList<Menu> m_menus;
    std::deque<QString> m_choices;
    std::function<void()> m_whileOpen;
    ui::PopupMenuService* m_previous = nullptr;
};
