#pragma once

#include <QString>
#include <QStringView>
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
// `word` occurs in the text as a whole word: the characters on either side of it are not
// of the same kind (word or not) as its own first and last characters, as the regular
// expression \bword\b decides with Unicode properties; word characters are letters,
// digits and the underscore. One linear pass, nothing compiled per call.
bool containsWord(QStringView text, QStringView word);
// Without the characters that `strip` accepts at both ends.
QString trimmedWhere(const QString& text, const std::function<bool(QChar)>& strip);
// Trimmed of punctuation characters (general category P) and of white space at both
// ends, line breaks included or not.
QString trimPunctuationAndSpace(const QString& text, bool includeLineBreaks);

} // namespace KeywordMatch
