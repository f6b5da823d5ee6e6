#pragma once

#include <QString>

// A folder name lands in XML, installer scripts and JSON: each target gets it in a form
// its own reader takes as plain text, so a quote, an ampersand or a dollar in a name can
// neither break the file nor add to what it says. Ordinary names pass unchanged.
namespace WindowsPortEscaping {

// Without control characters (line breaks included): every generated file is
// line-oriented.
QString withoutControls(const QString& text);
// Element text and attribute values of XAML and MSBuild files.
QString xml(const QString& text);
// Inside a double-quoted NSIS string.
QString nsis(const QString& text);
// Inside a double-quoted Inno Setup preprocessor string, which has no escape for a quote.
QString inno(const QString& text);
// The body of a JSON string (between its quotes).
QString json(const QString& text);

} // namespace WindowsPortEscaping
