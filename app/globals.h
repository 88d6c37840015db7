#pragma once

#include "platform/sql/transaction.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class korvane;
class u_external_function_win32;

/// The globals every subsystem shares, declared here and nowhere else.

/// The single database connection of the run: connected by the login window,
/// disconnected by the application's close step.
extern Transaction sqlca;
/// The current directory at start-up, always ending in the path separator ('/');
/// every data path is built from it.
extern QString gscurdir;
/// The application object; its `appname` ("korvane") names the data files.
extern korvane* gapp;
/// True once the run has connected `sqlca`; the close step wraps the data file only then.
extern bool gbconnect;
/// The logged-in operator's OpName (written to PreparedBy).
extern QString gsopname;
/// The logged-in operator's Operators.ID.
extern long glopid;
/// The operating-system service object, created at start-up for the whole run.
extern std::unique_ptr<u_external_function_win32> guextfunset;
/// A system code text; nothing assigns it, so it stays empty.
extern QString gsxtbh;
/// A window reference; nothing assigns it, so it holds no window.
extern QPointer<QWidget> gwmdi;
