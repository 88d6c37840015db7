#pragma once

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dw {
class DataWindow;
}

/// The operator and permission window (title "操作员", modal): the operators
/// offered at login on the left, the current operator's name and auto-login flag
/// and a grid of every permission-controlled function with a tick each on the
/// right; 增加, 保存 and 删除 maintain them on `sqlca`.
///
/// The operator named "Admin" is shown with every function ticked and its name,
/// 全选 and 删除 locked. A save or a delete runs as one transaction: every
/// statement is tested, the first failure rolls back and shows "保存数据失败!"
/// with the database's text (a name that is too long or already stored is
/// named in words), and the window keeps what was typed. A name is stored
/// without blanks around it. Esc does not close the window, so nothing typed is
/// lost by a key.
class w_operator : public QDialog {
    Q_OBJECT
public:
    explicit w_operator(QWidget* parent = nullptr);
    ~w_operator() override;

    // Controls, named as the window names them (tests drive them).
    QPushButton* cb_exit = nullptr;
    dw::DataWindow* dw_purview = nullptr;
    QLabel* st_2 = nullptr;
    QCheckBox* cbx_2 = nullptr;
    QPushButton* cb_save = nullptr;
    QPushButton* cb_del = nullptr;
    QPushButton* cb_add = nullptr;
    QCheckBox* cbx_1 = nullptr;
    QLabel* st_1 = nullptr;
    QLineEdit* sle_opname = nullptr;
    dw::DataWindow* dw_1 = nullptr;
    dw::DataWindow* dw_2 = nullptr;

    // The window's state.
    /// The operator the editors show; empty (null) on an unsaved new list row.
    std::optional<long> ilid = 0;
    /// The list row to select again after the list is read.
    long ilrow = 0;
    /// True while a new operator is entered.
    bool ibnew = false;
    /// True while the list is read again after a save.
    bool ibsave = false;

    // The buttons' steps.
    void add();
    void save();
    void remove();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// Every close takes the text being typed in the window's grids first.
    void done(int result) override;

private:
    void loadOperator(long currentrow);
    void afterRetrieve();
    void toggleTick(long row, const QString& object);
    void selectAll();
    void setAllTicks(long value);
    void updateSelectAll();
    /// Rolls back and shows `message` (the save's or the delete's failure)
    /// with `text` appended.
    void reportFailure(const QString& message, QString text);
};
