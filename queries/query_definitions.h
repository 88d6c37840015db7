#pragma once

#include "platform/dw/definition.h"

/// The condition forms of the query windows: external, one-row free forms
/// that are never retrieved or updated.
///
/// - `d_purchase_q` / `d_sale_q`: period (two dates and a switch), product,
///   quantity, unit-price and amount ranges, then paid flag and supplier
///   (purchases) or order status and buyer (sales), operator and remark.
/// - `d_stock_q`: product and the ranges of bought, sold, on-hand quantity and
///   stock value.
/// - `d_analyse_q`: product (code-table rows of class pname only) and the ranges
///   of sold quantity, average prices, cost, revenue and profit.
/// - `d_client_q`: member name and consignee (picked or typed) and seven texts.
///
/// Range bounds are decimal(2) and right-aligned; coded fields are drop-downs
/// of the code-table pick-lists, the operator a drop-down of the operators.
namespace queries {

const dw::DataWindowDefinition& d_purchase_q();
const dw::DataWindowDefinition& d_sale_q();
const dw::DataWindowDefinition& d_stock_q();
const dw::DataWindowDefinition& d_analyse_q();
const dw::DataWindowDefinition& d_client_q();

/// Adds the five forms and the pick-lists they use to the definition registry.
/// Safe to call more than once.
void registerQueryDefinitions();

} // namespace queries
