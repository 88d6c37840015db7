#pragma once

#include "access/system_menu.h"

/// Function IDs of the permission-controlled maintenance functions.
inline constexpr long kFuncDict = 6;
inline constexpr long kFuncBackup = 7;
inline constexpr long kFuncRestore = 8;

/// True when operator `plzgbh` holds function `plgnbh`: at least one Purview row
/// for the pair on `sqlca`. A failed look-up answers false. Changes nothing.
bool gfcheckgn(long plgnbh, long plzgbh);

/// Enables the system group's maintenance items for the logged-in operator
/// (`gsopname`, `glopid`): the operator item only for the exact name "Admin", the
/// dictionary, backup and restore items by the permissions 6, 7 and 8.
void hide_menu(SystemMenu& menu);
