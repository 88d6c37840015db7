/*
 * Defines the shared globals declared in the header; the plain values start empty, zero or null.
 */
#include "app/globals.h"

#include "app/u_external_function_win32.h"

Transaction sqlca;
QString gscurdir;
korvane* gapp = nullptr;
bool gbconnect = false;
QString gsopname;
long glopid = 0;
std::unique_ptr<u_external_function_win32> guextfunset;
QString gsxtbh;
QPointer<QWidget> gwmdi;
