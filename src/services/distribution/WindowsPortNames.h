#pragma once

#include <QString>

// The names a Windows port takes from its project folder's name.
namespace WindowsPortNames {

// The port's identifier: the folder name's letters, marks and digits (any script) run
// together, its first character upper-cased; "DuziveWindows" when none are left.
QString sanitizeIdentifier(const QString& text);

// The installer's and window's title: the name trimmed of white space at both ends;
// "DUZIVE Windows" when nothing is left.
QString sanitizeDisplayName(const QString& text);

} // namespace WindowsPortNames
