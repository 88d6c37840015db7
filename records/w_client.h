#pragma once

#include "records/entry_window.h"

namespace records {

/// The client entry window: one buyer in the form `d_client_m`, with pick-lists
/// for the member name and the consignee. The save requires a member name,
/// resolves both codes, writes the client and commits; a refusal after a lookup
/// takes back the code rows it added. After an edit the window answers "ok".
class w_client : public EntryWindow {
    Q_OBJECT
public:
    explicit w_client(const QString& parameter, AfterAddListener* mainWindow = nullptr,
                      QWidget* parent = nullptr);

    void cb_save_clicked() override;

protected:
    void newRow(long row, bool afterSave) override;
};

} // namespace records
