#pragma once

#include <QString>

/// The program's help: an HTML file written for its users, shipped with the
/// program and placed in the start-up directory (scripts/run.sh puts it there).
inline constexpr char kHelpFileName[] = "help_kv.html";

/// The help file in the start-up directory `gscurdir`.
QString helpFilePath();

/// The main window's `ue_help`: opens the help file with the desktop's handler
/// for HTML files, without waiting for it; every call opens it again. When the
/// help file is missing, or no program that opens it is installed, a message
/// names what is missing; when the handler cannot start or ends with an error
/// (no program shows HTML), a message naming the help file follows its end.
void openHelp();

/// Starts the desktop program that stands in for `commandLine` ("calc.exe",
/// "notepad.exe"), without waiting for it. When none is installed, a message
/// names the `kind` of program (as the menu calls it) and the programs that
/// would do; when it cannot be started, a message says so.
void startDesktopProgram(const QString& commandLine, const QString& kind);
