#pragma once

#include "queries/query_window.h"

namespace queries {

/// The client query window (`d_client_q`, "买家客户查询"). OK answers the member
/// name and consignee (picked, or typed and looked up by name) and the texts
/// that a client's fields must contain as a filter over `d_client`. It never
/// refuses the form.
class w_query_client : public QueryWindow {
    Q_OBJECT
public:
    explicit w_query_client(const QString& parameter = {}, QWidget* parent = nullptr);

    void cb_ok_clicked() override;

private:
    /// The clause of a coded field, or "" when it restricts nothing.
    QString codedClause(long row, const char* field, const char* cls, const char* column,
                        const QString& allid) const;
};

} // namespace queries
