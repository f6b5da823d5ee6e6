/*
 * Picks the agent mode for a prompt through a chain of tests in which the first match decides.
 * Questions and incremental edits are tested before pictures and code, because their prompts often
 * hold the same words. Picture words match as whole words through patterns built once, coding
 * words as plain substrings. The shared tables are constant after their first use.
 */
#include "services/routing/AutoModeRouter.h"

#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/PromptIntentRouter.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace AutoModeRouter {

namespace {

const QStringList& autoModePictureWords()
{
    static const QStringList words{QStringLiteral("photo"),     QStringLiteral("picture"), QStringLiteral("image"),
                                   QStringLiteral("pic"),       QStringLiteral("wallpaper"), QStringLiteral("selfie"),
                                   QStringLiteral("portrait"),  QStringLiteral("draw"),    QStringLiteral("render")};
    return words;
}

const QStringList& autoModeCodingWords()
{
    // Kept in lower case because the search is case-sensitive and runs on lower-cased text.
    static const QStringList words{
        QStringLiteral("app"),     QStringLiteral("code"),     QStringLiteral("swift"),    QStringLiteral("python"),
        QStringLiteral("arduino"), QStringLiteral("build"),    QStringLiteral("deploy"),   QStringLiteral("xcode"),
        QStringLiteral("fix"),     QStringLiteral("bug"),      QStringLiteral("server"),   QStringLiteral("website"),
        QStringLiteral("scaffold"), QStringLiteral("project"), QStringLiteral("program"), QStringLiteral("function"),
        QStringLiteral("class")};
    return words;
}

// One whole-word pattern per picture word, built once. Word boundaries follow Unicode
// letters, not ASCII alone, so "drawé" is one word as in the model's own text.
const QList<QRegularExpression>& autoModePictureWordPatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> built;
        for (const QString& word : autoModePictureWords()) {
            built.append(QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(word)
                                                + QStringLiteral("\\b"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption));
        }
        return built;
    }();
    return patterns;
}

bool autoModeContainsAnyOf(const QString& lower, const QStringList& words)
{
    for (const QString& word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

} // namespace

bool isImageIntent(const QString& prompt)
{
    const QString lower = prompt.toLower();
    // Code building is ruled out before the picture words are looked at, so a scaffold request
    // that mentions an image is not taken for a picture.
    if (LocalIntentRouter::scaffoldCodeBuildKeywordsDirect(lower))
        return false;
    // Recorder words rule out a picture unless the prompt only asks to open something; such a
    // prompt goes on to the picture words.
    if (!LocalIntentRouter::openOnlyIntentKeywordsDirect(lower)
        && (LocalIntentRouter::voiceRecorderKeywordsDirect(lower)
            || LocalIntentRouter::voiceRecorderProKeywordsDirect(lower)))
        return false;
    const QStringList& words = autoModePictureWords();
    const QList<QRegularExpression>& patterns = autoModePictureWordPatterns();
    // Patterns and words share an index, so the pattern list must keep one entry per word in the
    // same order. Whole words only: "draw a cat" matches, "drawer" does not. A pattern that failed
    // to compile falls back to a substring search.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const bool hit = patterns[i].isValid() ? patterns[i].match(lower).hasMatch() : lower.contains(words[i]);
        if (hit)
            return true;
    }
    return false;
}

bool isCodingIntent(const QString& lower)
{
    return autoModeContainsAnyOf(lower, autoModeCodingWords());
}

AgentMode agentMode(const QString& prompt, AgentMode current, bool autoEnabled)
{
    if (!autoEnabled)
        return current;
    // Comes first, so a question stays fast even when it names code, as "what is a python class?"
    // does if classified as a question.
    if (PromptIntentRouter::classify(prompt) == PromptIntentRouter::Kind::question)
        return AgentMode::fast;
    const QString lower = prompt.toLower();
    if (LocalIntentRouter::looksLikeIncrementalEdit(lower))
        return AgentMode::fast;
    if (isImageIntent(prompt))
        return AgentMode::max;
    // Also catches build prompts that isImageIntent() turned down: "build" is a coding word, so
    // they still get max.
    if (isCodingIntent(lower))
        return AgentMode::max;
    return current;
}

} // namespace AutoModeRouter
