/*
 * Holds the word lists and tests that sort a request into greeting, file mention or wish to create
 * something. The two create tests share hasWord, and both keep "make sure" from counting as the
 * verb "make".
 */
#include "services/understanding/IntentLexicon.h"

#include "services/foundation/KeywordMatch.h"

#include <QRegularExpression>

namespace IntentLexicon {

// Holds whole greetings in lower case, so a lookup of "hi there" finds nothing.
const QSet<QString>& casualGreetings()
{
    static const QSet<QString> greetings{
        QStringLiteral("hi"),           QStringLiteral("hello"),        QStringLiteral("hey"),
        QStringLiteral("hiya"),         QStringLiteral("yo"),           QStringLiteral("sup"),
        QStringLiteral("howdy"),        QStringLiteral("good morning"), QStringLiteral("good evening"),
        QStringLiteral("good afternoon"), QStringLiteral("good night"), QStringLiteral("hi lol"),
        QStringLiteral("hey lol")};
    return greetings;
}

bool namesTextOrCodeFile(const QString& lower)
{
    // The lookarounds keep a match from starting inside a longer name or stopping inside a longer
    // extension: "src/main.cpp" matches, "notes.mdx" does not.
    static const QRegularExpression textFile(QStringLiteral(
        R"((?<![\w.])[\w-]+\.(?:md|markdown|txt|text|rst|org|json|csv|tsv|ya?ml|toml|ini|cfg|conf|xml|html?|css|js|ts|py|sh|c|cc|cpp|h|hpp|swift|rs|go|java|kt|rb|php|sql|log)(?!\w))"));
    return textFile.match(lower).hasMatch();
}

bool containsWordIgnoringCase(const QString& text, const QString& word)
{
    return KeywordMatch::containsWord(text.toLower(), word.toLower());
}

namespace {

bool hasWord(const QString& lower, const char* word)
{
    return containsWordIgnoringCase(lower, QLatin1String(word));
}

} // namespace

bool containsExplicitCreateIntent(const QString& lower)
{
    if (KeywordMatch::containsAny(lower, {"new project", "new app", "scaffold project", "scaffold app",
                                          "create project", "create app"}))
        return true;
    for (const char* word : {"create", "scaffold", "build"}) {
        if (hasWord(lower, word))
            return true;
    }
    // "make an app" counts, "make sure it runs" does not; the verbs above have already answered
    // for themselves.
    if (hasWord(lower, "make"))
        return !lower.contains(QLatin1String("make sure"));
    return false;
}

// Also accepts "generate", which containsExplicitCreateIntent does not.
bool containsScaffoldVerb(const QString& lower)
{
    const bool makeSure = lower.contains(QLatin1String("make sure"));
    for (const char* verb : {"build", "create", "make", "scaffold", "generate"}) {
        // Skips just this verb, so "make sure to create a page" still counts through "create".
        if (makeSure && qstrcmp(verb, "make") == 0)
            continue;
        if (hasWord(lower, verb))
            return true;
    }
    return false;
}

} // namespace IntentLexicon
