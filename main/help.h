#pragma once

#include <QString>

/// The program's help: an HTML file written for its users, shipped with the
/// program and placed in the start-up directory (scripts/run.sh puts it there).
inline constexpr char kHelpFileName[] = "help_kv.html";

/// The help file in the start-up directory `gscurdir`.
QString helpFilePath();

/// The main window's `ue_help`: opens the help file with the desktop's handler
/// for HTML files, without waiting for it. When no handler is installed
/// nothing happens and nothing is shown; every call opens it again.
void openHelp();
