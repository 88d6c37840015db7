#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The change-password window (title "修改密码", modal): the logged-in operator
/// (`glopid`) types the old password once and the new one twice. The new
/// password must keep the password rules, the old one must verify against the
/// stored hash, and the new hash is written in one committed statement that must
/// change exactly the operator's row; otherwise nothing is written and
/// "密码修改失败！" is shown.
class w_password : public QDialog {
    Q_OBJECT
public:
    explicit w_password(QWidget* parent = nullptr);
    ~w_password() override;

    // Controls, named as the window names them (tests drive them).
    QGroupBox* gb_1 = nullptr;
    QLabel* st_2 = nullptr;
    QLineEdit* sle_oldpassword = nullptr;
    QLabel* st_1 = nullptr;
    QLineEdit* sle_password = nullptr;
    QLabel* st_3 = nullptr;
    QLineEdit* sle_password1 = nullptr;
    QPushButton* cb_ok = nullptr;
    QPushButton* cb_cancel = nullptr;

    /// The change (cb_ok clicked).
    void change();

protected:
    void showEvent(QShowEvent* event) override;
};
