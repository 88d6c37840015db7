#pragma once

#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

class QWidget;

/// Pop-up menus behind one replaceable service, so tests can script the choice
/// (pointer positions of the offscreen platform do not follow synthetic moves,
/// so a real menu cannot always be driven there). Every entry is shown as given:
/// separators are neither merged nor dropped, disabled entries are greyed out and
/// cannot be chosen, and the choice is answered only after the menu has closed.
namespace ui {

struct PopupEntry {
    QString text;
    bool separator = false;
    bool enabled = true;
    friend bool operator==(const PopupEntry&, const PopupEntry&) = default;
};

class PopupMenuService {
public:
    virtual ~PopupMenuService() = default;
    /// Shows the entries with their top-left corner at `globalPos`, in `font` when
    /// one is given (else the desktop's menu font), and answers the index of the
    /// chosen entry once the menu has closed, -1 when none was chosen.
    virtual int popup(const QList<PopupEntry>& entries, const QPoint& globalPos, QWidget* parent,
                      const std::optional<QFont>& font) = 0;
};

PopupMenuService& popupMenuService();
/// Replaces the service (nullptr: the QMenu one) and answers the previous
/// replacement (nullptr when none was set). The caller keeps ownership.
PopupMenuService* setPopupMenuService(PopupMenuService* service);

/// Shows a menu through the current service. Nothing is shown for an empty list.
/// Answers the chosen entry's index, or -1 when the menu was dismissed or the
/// answer names a separator, a disabled entry or no entry at all.
int PopupMenu(const QList<PopupEntry>& entries, const QPoint& globalPos, QWidget* parent = nullptr,
              const std::optional<QFont>& font = std::nullopt);

/// Menus on QMenu, modal while open.
class QtPopupMenuService : public PopupMenuService {
public:
    int popup(const QList<PopupEntry>& entries, const QPoint& globalPos, QWidget* parent,
              const std::optional<QFont>& font) override;
};

} // namespace ui
