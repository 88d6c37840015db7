#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace dw {
class DataWindow;
}

namespace records {

/// The code-table dictionary window: lists the `DictDetail` rows of one class at a
/// time in an editable grid, adds rows (their code is their place in the list),
/// saves the grid's changes as one transaction on `sqlca` and deletes single rows
/// after a question. A row that a sale, a purchase or a client still holds is
/// not deleted: the refusal says how many records hold it. A deleted supplier
/// also leaves, in the same transaction, the products' remembered last
/// purchases, so that the purchase form presets no supplier for them. An added
/// row that was never saved leaves the grid alone when deleted, and is dropped
/// at the save when left blank. Every write ends with its own commit or
/// rollback in the same click; failures are reported with the database's text,
/// a refusal the user caused naming the column in words. Opened modally without
/// a parameter; it gives no answer. Enter and Esc click nothing, so no key
/// loses the unsaved rows; every button and the close take the text being
/// typed in the current cell first.
class w_dict : public QDialog {
    Q_OBJECT
public:
    explicit w_dict(QWidget* parent = nullptr);

    // Controls, in the order the window creates them.
    QPushButton* cb_exit = nullptr;
    QLabel* st_1 = nullptr;
    QPushButton* cb_save = nullptr;
    QPushButton* cb_del = nullptr;
    QPushButton* cb_add = nullptr;
    dw::DataWindow* dw_list = nullptr;
    QComboBox* ddlb_1 = nullptr;

    /// The class key whose rows the grid shows.
    QString isclass;

    void ue_open();
    void ddlb_1_selectionchanged();
    void cb_add_clicked();
    void cb_save_clicked();
    void cb_del_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// Every close (关闭, the close box) takes the text being typed first.
    void done(int result) override;

private:
    void retrieve();
    /// The row was added here and never saved (the database gave it no ID yet).
    bool isUnsaved(long row) const;
    /// The row holds no 内容, 简称 or 助记码.
    bool isBlank(long row) const;
};

} // namespace records
