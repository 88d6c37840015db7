#pragma once

#include "platform/dw/definition.h"

/// The DataWindow objects of the record-entry windows and the dictionary window.
///
/// - `d_dict`: the code-table rows of one class (argument `pClass`) for editing,
///   ordered by `DCode`; writes `DictDetail`, whose `ID` the database generates.
/// - `d_sale_m`, `d_purchase_m`, `d_client_m`: the one-record forms of a sale, a
///   purchase and a client (argument `lid`, the record's `ID`); the windows write
///   the records with their own statements, never through the forms.
namespace records {

const dw::DataWindowDefinition& d_dict();
const dw::DataWindowDefinition& d_sale_m();
const dw::DataWindowDefinition& d_purchase_m();
const dw::DataWindowDefinition& d_client_m();

/// Adds these objects and the shared pick-lists to the definition registry.
/// Safe to call more than once.
void registerRecordDefinitions();

} // namespace records
