#pragma once

#include "platform/dw/definition.h"

/// The shared pick-list objects: drop-down children of the coded columns of the
/// entry forms, the record lists and the query forms.
///
/// - `d_dddw_dict`: the code-table rows of one class (argument `sClass`), ordered
///   by `DCode`; shows `dname`, stores `id`.
/// - `d_dddw_dict_all`: the same plus the rows of class `All`.
/// - `d_dddw_operator`: every operator, the greater `Flag` first; shows and
///   stores `opname`.
namespace records {

const dw::DataWindowDefinition& d_dddw_dict();
const dw::DataWindowDefinition& d_dddw_dict_all();
const dw::DataWindowDefinition& d_dddw_operator();

/// Adds the three objects to the definition registry, so that drop-down columns
/// naming them find their children. Safe to call more than once.
void registerDddwDefinitions();

} // namespace records
