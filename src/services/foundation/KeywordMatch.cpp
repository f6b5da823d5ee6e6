/*
 * Tests text against short literal lists and trims its ends, without regular expressions. The list
 * tests stop at the first literal that settles the answer, and the whole-word search checks both
 * edges of every plain hit until one fits. Nothing keeps state between calls.
 */
#include "services/foundation/KeywordMatch.h"

namespace KeywordMatch {

namespace {

bool isWordCharacter(char32_t code)
{
    return code == U'_' || QChar::isLetterOrNumber(code);
}

// The character that ends just before `at` and the one that starts at `at`, as whole
// code points, are of different kinds; the text's ends count as non-word.
bool isWordBoundary(QStringView text, qsizetype at)
{
    // A letter outside the basic plane takes two UTF-16 units, so a matching surrogate pair is
    // joined before it is classified; a single half would not count as a letter.
    bool before = false;
    if (at > 0) {
        char32_t code = text[at - 1].unicode();
        if (at > 1 && QChar::isLowSurrogate(code) && text[at - 2].isHighSurrogate())
            code = QChar::surrogateToUcs4(text[at - 2], text[at - 1]);
        before = isWordCharacter(code);
    }
    bool after = false;
    if (at < text.size()) {
        char32_t code = text[at].unicode();
        if (at + 1 < text.size() && QChar::isHighSurrogate(code) && text[at + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(text[at], text[at + 1]);
        after = isWordCharacter(code);
    }
    return before != after;
}

} // namespace

bool containsWord(QStringView text, QStringView word)
{
    if (word.isEmpty())
        return false;
    // In "concat cat" the hit for "cat" at 3 fails because "n" and "c" are both word characters,
    // and the search resumes at 4; the hit at 7 has a space before it and the end after it. A word
    // ending in a symbol needs a word character next: "c++" is found in "c++11" but not in "c++
    // code".
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (isWordBoundary(text, at) && isWordBoundary(text, at + word.size()))
            return true;
    }
    return false;
}

bool containsAny(const QString& text, List needles)
{
    for (const char* needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

bool startsWithAny(const QString& text, List prefixes)
{
    for (const char* prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

bool equalsAny(const QString& text, List candidates)
{
    for (const char* candidate : candidates) {
        if (text == QLatin1String(candidate))
            return true;
    }
    return false;
}

// An empty list gives true here, whereas the three tests above give false for one.
bool containsAll(const QString& text, List needles)
{
    for (const char* needle : needles) {
        if (!text.contains(QLatin1String(needle)))
            return false;
    }
    return true;
}

QString trimmedWhere(const QString& text, const std::function<bool(QChar)>& strip)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimPunctuationAndSpace(const QString& text, bool includeLineBreaks)
{
    const auto strip = [includeLineBreaks](QChar c) {
        if (c.isPunct())
            return true;
        // Line breaks must be tested before isSpace(), which accepts them as well. When they are
        // not included they stop the trimming, so punctuation beyond them stays.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x85) || c == QLatin1Char('\v') || c == QLatin1Char('\f'))
            return includeLineBreaks;
        return c.isSpace();
    };
    return trimmedWhere(text, strip);
}

} // namespace KeywordMatch
