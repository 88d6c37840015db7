#pragma once

#include "platform/dw/definition.h"

/// The record lists of the main window, as DataWindow objects:
///
/// - `d_sale`: one row per sales order line, joined with its buyer's client row
///   (a sale without a client row keeps its row, with empty client fields);
///   latest payment first.
/// - `d_purchase`: one row per purchase; latest purchase first.
/// - `d_stock`: one row per purchased product: bought, sold, stock on hand and
///   its value at the average purchase price; in red where the stock is below
///   `alarmqty`; ordered by the product's code-table ID compared as text.
/// - `d_analyse`: one row per purchased product: sold quantity, average prices,
///   cost of what was sold, revenue and profit; in the database's order.
/// - `d_client`: one row per buyer client, in the order of creation.
///
/// None takes retrieval arguments and none writes rows back. Each shows a row
/// number, alternating row colours and the current-row highlight; all but
/// `d_client` carry a totals line ("合计" and sums over the rows shown, after
/// any filter). Where a figure divides by a sum that is 0 the list holds null
/// (an empty cell), never a failed read.
namespace lists {

const dw::DataWindowDefinition& d_sale();
const dw::DataWindowDefinition& d_purchase();
const dw::DataWindowDefinition& d_stock();
const dw::DataWindowDefinition& d_analyse();
const dw::DataWindowDefinition& d_client();

/// Adds the five lists and the code-table pick-lists they show their coded
/// columns through to the definition registry. Safe to call more than once.
void registerListDefinitions();

} // namespace lists
