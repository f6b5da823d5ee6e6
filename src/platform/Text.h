#pragma once

#include <QString>

// Swift's string semantics: lengths, prefixes and suffixes count grapheme clusters
// (what the user sees as one character; "\r\n" is one), not UTF-16 units.
namespace Text {

qsizetype length(const QString& text);
// The first `count` characters (all of them when the text is shorter).
QString prefix(const QString& text, qsizetype count);
// The last `count` characters.
QString suffix(const QString& text, qsizetype count);
// Without the first / last `count` characters.
QString dropFirst(const QString& text, qsizetype count);
QString dropLast(const QString& text, qsizetype count);
// Trimmed of Unicode white space and line breaks at both ends.
QString trimmed(const QString& text);
bool isBlank(const QString& text);

} // namespace Text
