/*
 * Applies a query answer as a list filter, and reports a refused answer in a message box.
 */
#include "queries/apply_answer.h"

#include "platform/dw/views/datawindow.h"
#include "platform/ui/message_box.h"

namespace queries {

int applyQueryAnswer(dw::DataWindow& list, const QString& answer) {
    if (answer.isEmpty() || answer == QLatin1String("cancel"))
        return 0;
    // Filter() is called only when SetFilter answers 1; any other answer counts as a refusal.
    if (list.SetFilter(answer) != 1) {
        ui::MessageBox(QStringLiteral("提示信息"),
                       QStringLiteral("查询条件无法使用，列表保持原样。\n") + list.errorText(),
                       ui::Icon::Exclamation);
        return -1;
    }
    list.Filter();
    return 1;
}

} // namespace queries
