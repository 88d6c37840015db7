#pragma once

#include "platform/gdi/gdi.h"

#include <QString>
#include <QStringList>

/// The program's own pictures, named as the windows and controls write them
/// ("src\Hand_32.png"): a backslash reads as a slash and letter case is ignored
/// in every step of the path, so the name finds its file on a case-sensitive
/// file system. Relative names are looked up in the picture folders in order:
/// the program's folder, then the installed data folder.
namespace gdi {

/// The path of the existing file the name stands for; empty when there is none.
QString findPicture(const QString& name);

/// The folders relative names are looked up in, first match wins.
QStringList pictureFolders();
/// Replaces the folders (a run from the source tree, tests); an empty list
/// brings back the program's folder and the installed data folder.
void setPictureFolders(const QStringList& folders);

} // namespace gdi
