#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWindow>

/// Picks an entry of a drop-down the way a user does, through the real popup
/// list: with the mouse (click on the arrow, move to the entry, click it) or
/// with the keyboard (F4 or Alt+Down, Down/Up to the entry, Return). Keys go to
/// the window, so that Qt routes them to the open popup as it routes a user's.
/// Each answers false when the box has no such entry or the list did not open.
namespace dropdown {

inline QPoint arrowCenter(QComboBox* box) {
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.subControls = QStyle::SC_All;
    return box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box).center();
}

inline bool waitForList(QComboBox* box, bool shown) {
    return QTest::qWaitFor([box, shown] { return box->view()->isVisible() == shown; }, 2000);
}

/// Clicks the arrow, as the user does to open the list.
inline bool openWithMouse(QComboBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, arrowCenter(box));
    return waitForList(box, true);
}

/// Moves to the entry showing `text` in the open list and clicks it.
inline bool clickEntry(QComboBox* box, const QString& text, QPoint openedAt) {
    const int row = box->findText(text, Qt::MatchExactly);
    if (row < 0 || !box->view()->isVisible())
        return false;
    QAbstractItemView* view = box->view();
    const QModelIndex index = view->model()->index(row, box->modelColumn(), box->rootModelIndex());
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // The pointer travels to the entry: a move to where it already is would
    // reach no widget.
    QTest::mouseMove(view->viewport(), at - QPoint(1, 1));
    QTest::mouseMove(view->viewport(), at);
    // The list ignores a release too close to the opening click for a moment,
    // so that the opening click itself picks nothing.
    if ((view->viewport()->mapToGlobal(at) - openedAt).manhattanLength() <= 9)
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    return waitForList(box, false);
}

/// Opens the list with the mouse and clicks the entry showing `text`.
inline bool pickWithMouse(QComboBox* box, const QString& text) {
    if (box->findText(text, Qt::MatchExactly) < 0)
        return false;
    const QPoint openedAt = box->mapToGlobal(arrowCenter(box));
    if (!openWithMouse(box))
        return false;
    return clickEntry(box, text, openedAt);
}

/// A key pressed by the user, delivered to the window that has the focus.
inline void press(QWidget* anyWidget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWindow* window = anyWidget->window()->windowHandle();
    QTest::keyClick(window, key, modifiers);
}

enum class OpenKey { F4, AltDown };

/// Focuses the box with a click unless it has the focus, opens the list with
/// `open`, walks to the entry showing `text` with Down/Up and takes it with
/// Return.
inline bool pickWithKeyboard(QComboBox* box, const QString& text, OpenKey open = OpenKey::F4) {
    const int row = box->findText(text, Qt::MatchExactly);
    if (row < 0)
        return false;
    // A click gives the box the focus; on a box without a text part it also
    // opens the list, and the key is not needed.
    if (!box->hasFocus())
        QTest::mouseClick(box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box, Qt::LeftButton, {},
                          QPoint(5, 5));
    if (!box->view()->isVisible()) {
        if (open == OpenKey::F4)
            press(box, Qt::Key_F4);
        else
            press(box, Qt::Key_Down, Qt::AltModifier);
    }
    if (!waitForList(box, true))
        return false;
    QAbstractItemView* view = box->view();
    for (int guard = 0; guard < box->count() + 2 && view->currentIndex().row() != row; ++guard)
        press(box, view->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    if (view->currentIndex().row() != row)
        return false;
    press(box, Qt::Key_Return);
    return waitForList(box, false);
}

} // namespace dropdown
