#pragma once

#include <QString>

namespace dw {
class DataWindow;
}

namespace queries {

/// Applies a query window's answer to the list it was asked for, as the main
/// window's query command does: an empty answer or "cancel" changes nothing;
/// any other answer replaces the list's filter and filters the rows the list
/// has already read. An answer the list cannot take as a filter is reported
/// (title "提示信息", with the list's reason) and the list keeps its previous
/// filter and rows. Answers 1 when the filter was applied, 0 when there was
/// nothing to apply, -1 when the list refused it.
int applyQueryAnswer(dw::DataWindow& list, const QString& answer);

} // namespace queries
