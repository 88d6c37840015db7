#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace dw {
class DataWindow;
}

/// Reads the code-table pick-list of every coded column of a list (status,
/// shipping method, delivery company, supplier, remark, product, member name,
/// consignee …) with the column's name as its class; a coded column without a
/// pick-list is reported with "获取帮助数据错误!".
void readListPickLists(dw::DataWindow* pdw);

/// A plain, read-only grid of one record list with a "查询(&Q)" button that
/// opens the list's query window and applies its answer to the rows read, and
/// an "导出(&E)" button that exports the rows shown to a spreadsheet under the
/// list's title: the query and export roads of the main window, until the main
/// window shows the lists itself.
class ListViewer : public QDialog {
    Q_OBJECT
public:
    /// `list` is one of "d_sale", "d_purchase", "d_stock", "d_analyse", "d_client".
    ListViewer(const QString& list, const QString& title, QWidget* parent = nullptr);

    dw::DataWindow* dw_list = nullptr;
    QPushButton* cb_query = nullptr;
    QPushButton* cb_export = nullptr;

    /// Opens the list's query window and applies its answer.
    void query();

private:
    QString m_list;
};
