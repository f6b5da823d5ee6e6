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
// The character sets that texts are trimmed of, as Foundation names them.
enum class CharacterSet {
    WhitespacesAndNewlines, // Unicode white space and line breaks
    Whitespaces,            // tabs and the space separators, no line breaks
    Newlines,               // U+000A-U+000D, U+0085, U+2028, U+2029
    SpacesAndTabs,          // only " " and "\t"
};
bool contains(CharacterSet set, QChar c);
// Trimmed of the set's characters at both ends.
QString trimmed(const QString& text, CharacterSet set = CharacterSet::WhitespacesAndNewlines);
bool isBlank(const QString& text);
// Foundation's `capitalized`: the first letter of every white-space separated word in
// upper case, every other letter in lower case.
QString capitalized(const QString& text);
// A Unicode letter, mark or number (general categories L, M and N).
bool isLetterMarkOrNumber(char32_t scalar);

} // namespace Text
