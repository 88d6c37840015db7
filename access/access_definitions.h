#pragma once

#include "platform/dw/definition.h"

/// The DataWindow objects of the login and the operator windows.
///
/// - `d_login`: the login window's banner; external columns `f_login` and
///   `f_pass` that nothing reads or writes, and one caption line drawn in white
///   over the banner picture's lower right.
/// - `d_operator`: the operators offered at login (`Flag` '0'), row number and
///   name shown; `id` and `autologin` hidden.
/// - `d_func`: every permission-controlled function with the tick column `f_sel`
///   (1 granted, 0 not; a check box) and the count of ticks `f_all`.
/// - `d_purview`: the permission rows of one operator (argument `plID`).
namespace accessctl {

const dw::DataWindowDefinition& d_login();
const dw::DataWindowDefinition& d_operator();
const dw::DataWindowDefinition& d_func();
const dw::DataWindowDefinition& d_purview();

/// The banner picture of `d_login`, stored with the program.
inline constexpr const char* kLoginPicture = ":/src/login.png";

} // namespace accessctl
