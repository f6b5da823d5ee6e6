#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

// The plain tests that keyword rules (request understanding, the job parser, the
// prompt builder) are made of. Lists are ASCII literals tried in their order; every
// test is case-sensitive on the text as given.
namespace KeywordMatch {

using List = std::initializer_list<const char*>;

bool containsAny(const QString& text, List needles);
bool startsWithAny(const QString& text, List prefixes);
bool equalsAny(const QString& text, List candidates);
// Every needle occurs in the text.
bool containsAll(const QString& text, List needles);
// Without the characters that `strip` accepts at both ends.
QString trimmedWhere(const QString& text, const std::function<bool(QChar)>& strip);
// Trimmed of punctuation characters (general category P) and of white space at both
// ends, line breaks included or not.
QString trimPunctuationAndSpace(const QString& text, bool includeLineBreaks);

} // namespace KeywordMatch
