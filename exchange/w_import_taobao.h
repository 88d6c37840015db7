#pragma once

#include "exchange/order_import.h"
#include "platform/ui/answer_dialog.h"

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
struct AfterAddListener;

namespace dw {
class DataWindow;
}

namespace exchange {

/// "导入淘宝记录": the operator opens one or more order export files of the
/// marketplace into a read-only grid, sets the two options and imports the
/// orders into the database in one transaction. A modal dialog that answers
/// nothing; after a committed import it tells the main window (`ue_AfterAdd`)
/// and closes. A failed import keeps the window open with its rows.
class w_import_taobao : public ui::AnswerDialog {
    Q_OBJECT
public:
    /// `mainWindow` (may be null) re-reads its lists after an import.
    explicit w_import_taobao(AfterAddListener* mainWindow, QWidget* parent = nullptr);
    ~w_import_taobao() override;

    // Controls, in the order the window creates them.
    QCheckBox* cbx_2 = nullptr;
    QCheckBox* cbx_1 = nullptr;
    QPushButton* cb_import = nullptr;
    QLabel* p_1 = nullptr;
    QPushButton* cb_open = nullptr;
    dw::DataWindow* dw_1 = nullptr;

    /// The open-file command: one chosen file's orders are added after the rows shown.
    void cb_open_clicked();
    /// The import command.
    void cb_import_clicked();

    /// Where each grid row came from (one entry per row).
    const std::vector<OrderSource>& sources() const { return m_sources; }

private:
    void addFile(const QString& path);

    AfterAddListener* m_main = nullptr;
    std::vector<OrderSource> m_sources;
};

} // namespace exchange
