// The members of the keyword family that say what kind of request this is: an action,
// a readiness or status question, a fix, an edit of the open project, a run, a text.
#include "services/understanding/LocalIntentRouter.h"

#include "platform/Text.h"
#include "services/understanding/IntentLexicon.h"
#include "services/foundation/KeywordMatch.h"
#include "services/understanding/ProjectTaskResolver.h"
#include "services/understanding/PromptIntentRouter.h"

namespace LocalIntentRouter {

using KeywordMatch::containsAny;

namespace {

constexpr qsizetype kLongEditLength = 140;

bool anyWord(const QString& text, KeywordMatch::List words)
{
    for (const char* word : words) {
        if (containsWord(text, QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

bool looksLikeActionTask(const QString& lower)
{
    if (containsAny(lower, {"implement", "admin panel", "save.sh", "update.sh", "spider.py", "wire admin",
                            "add endpoint", "create script", "deploy to server", "extend admin", "admin/api/"}))
        return true;
    if (anyWord(lower, {"make", "create", "build", "scaffold"})
        && (lower.contains(QLatin1String("xcode")) || containsWord(lower, QStringLiteral("swift"))
            || lower.contains(QLatin1String("swiftui"))))
        return true;
    if (PromptIntentRouter::isQuestion(lower) || looksLikeCreativeWritingTask(lower)
        || looksLikeCasualStatusQuestion(lower))
        return false;
    return anyWord(lower, {"create", "make",   "build",   "open",    "ssh",    "run",     "scaffold", "delete",
                           "write",  "folder", "file",    "app",     "arduino", "browser", "game",    "deploy",
                           "download", "navigate", "login", "email", "python", "swift",   "html",     "server",
                           "project", "servo", "ino",     "test",    "sketch", "tone",    "generator", "vodozev",
                           "dmg",    "improve", "photo",  "picture", "image",  "pic",     "sexy",     "portrait",
                           "anime",  "draw"});
}

bool looksLikeProjectReadinessQuestion(const QString& lower)
{
    if (!containsAny(lower, {"ready yet", "ready?", "is it ready", "is this ready", "is my", "are we done",
                             "did it finish", "did you finish", "did u finish", "still building", "still working on",
                             "does it work", "is it done", "is it working", "not ready", "when will it be ready"}))
        return false;
    if (containsAny(lower, {"create", "make", "build", "scaffold", "generate", "implement"}))
        return lower.contains(QLatin1String("ready"));
    if (lower.startsWith(QLatin1String("is ")) || containsAny(lower, {" is ", "?"}))
        return true;
    return lower.contains(QLatin1String("ready"));
}

bool looksLikeProjectStatusQuestion(const QString& lower)
{
    if (looksLikeOpenProjectUIVerification(lower))
        return true;
    if (!containsAny(lower, {"fix", "work", "ready", "done", "does it", "did u", "did you", "is it", "cpu", "tone"}))
        return false;
    if (containsAny(lower, {"tone", "generator", "moon", "flight", "simulator"}))
        return true;
    return lower.contains(QLatin1String("app"));
}

bool looksLikeFixExistingProjectIntent(const QString& lower)
{
    return containsAny(lower, {"fix ", "repair ", "debug ", "patch ", "resolve ", "correct "})
           && !containsAny(lower, {"new project", "new app", "from scratch"});
}

bool looksLikeVagueFix(const QString& lower)
{
    for (const char* word : {"fix", "fix this", "help", "help me", "broken", "stuck", "crash", "bug", "error", "debug"}) {
        const QLatin1String w(word);
        if (lower == w || lower.startsWith(w + QLatin1Char(' ')) || lower.endsWith(QLatin1Char(' ') + w))
            return true;
    }
    return false;
}

bool looksLikeIncrementalEdit(const QString& lower)
{
    if (prefersTemplateFirstScaffold(lower))
        return false;
    if (lower.contains(QLatin1String("servo")) && containsAny(lower, {"ino", "arduino", "sketch"}))
        return false;
    if (looksLikeBrowserFeatureAddition(lower) || looksLikeOpenProjectUIVerification(lower)
        || looksLikeAppFeatureAddition(lower))
        return true;
    if (containsAny(lower, {".swift", ".py", ".ino", ".html"})
        && containsAny(lower, {"fix", "bug", "edit", "update", "change", "modify", "patch"}))
        return true;
    if (lower.contains(QLatin1String("tone")) && containsAny(lower, {"add", "same", "more", "extra"}))
        return true;
    if (containsAny(lower, {"servo", "arduino", ".ino"}) && containsAny(lower, {"add", "same", "modify", "change"}))
        return true;
    if (containsAny(lower, {"add ", "modify", "update", "change", "same thing", "same file", "same project",
                            "to the same", "duplicate", "another ", "also add", "extend ", "edit ", "fix ",
                            "improve ", "tweak ", "adjust ", "in the app", "to the app", "into the app",
                            "in this app"}))
        return !containsAny(lower, {"scaffold", "from scratch", "new app"});
    if (Text::length(lower) >= kLongEditLength)
        return false;
    if (containsAny(lower, {"full app", "entire app", "ruvev odiz"}))
        return false;
    return containsAny(lower, {"add", "same", "too", "also", "wan", "want", "volume thing"})
           && containsAny(lower, {"app", "microphone", "mic", "volume", "recorder"});
}

bool looksLikeAppFeatureAddition(const QString& lower)
{
    if (containsAny(lower, {"scaffold", "from scratch", "build me a"}))
        return false;
    if (looksLikeBrowserFeatureAddition(lower))
        return true;
    if (!containsAny(lower, {"microphone", "mic volume", "mic input", "input level", "volume bar", "level meter",
                             "input volume", "audio level", "vu meter", "peak level", "volume input", "input bar",
                             "waveform", "metering", "level bar", "input meter", "volume thing"}))
        return false;
    return containsAny(lower, {"in the app", "to the app", "into the app", "in app", "the app too", "this app",
                               "in this app", "i want", "i wan", "want ", " wan ", "need ", "also ", "too"})
           || lower.startsWith(QLatin1String("wan "));
}

bool looksLikeOpenProjectUIVerification(const QString& lower)
{
    return containsAny(lower, {"make sure", "test the", "verify", "play button", "does it work", "animation",
                               "earth to moon"})
           && containsAny(lower, {"moon", "flight", "simulator", "animation", "play button", "full app", "the app",
                                  "contentview"});
}

bool looksLikeToneGeneratorEdit(const QString& lower)
{
    return containsAny(lower, {"add", "same", "modify", "update", "change", "more", "extra", "4 "});
}

bool looksLikeRunOnlyPhrase(const QString& lower)
{
    QString t = KeywordMatch::trimPunctuationAndSpace(lower, true);
    for (const char* filler : {"just ", "please ", "ok ", "okay ", "now "}) {
        const QLatin1String f(filler);
        if (t.startsWith(f))
            t = KeywordMatch::trimPunctuationAndSpace(t.mid(f.size()), true);
    }
    if (KeywordMatch::equalsAny(t, {"run it", "launch it", "start it", "run the app", "launch the app", "start the app",
                                    "run app", "launch app", "start app", "hit run", "product run", "run",
                                    "run it in xcode", "run in xcode", "launch it in xcode"}))
        return true;
    return KeywordMatch::startsWithAny(t, {"run it ", "launch it ", "start it ", "run the app ", "launch the app "});
}

bool looksLikeRunOnlyIntent(const QString& lower)
{
    if (looksLikeDirectScaffoldTask(lower))
        return false;
    const bool runPhrase = looksLikeRunOnlyPhrase(lower);
    if (looksLikeIncrementalEdit(lower) && !runPhrase)
        return false;
    if (looksLikeCreativeWritingTask(lower) || looksLikeProjectReadinessQuestion(lower)
        || looksLikeOpenInXcodeIntent(lower))
        return false;
    return runPhrase || ProjectTaskResolver::looksLikeRerun(lower);
}

bool looksLikeRunOnlyIntentPublic(const QString& lower) { return looksLikeRunOnlyIntent(lower); }

bool looksLikeCreativeWritingTask(const QString& lower)
{
    if (looksLikeImageRequest(lower))
        return false;
    if (prefersResearchFirstAIBuild(lower))
        return false;
    if (containsAny(lower, {"apple app", "swift app", "python server", "scaffold", "xcode", "deploy.sh", "fastapi",
                            "arduino", "html site", "cpp app", "tone generator", "open folder", "in xcode", "swiftui",
                            "app store", "tuner", "guitar", "professional grade", "audio app", "microphone",
                            "avfoundation", "audiokit"}))
        return false;
    return containsAny(lower, {"book", "essay", "story", "poem", "chapter", "novel", "paragraph", "letter", "lyrics",
                               "rewrite", "one page", "one-page", "single page", "write me a book", "write a book",
                               "make me a book", "make a book", "make me an essay", "write me an essay",
                               "write an essay"});
}

bool shouldSkipHyperArmy(const QString& prompt)
{
    const QString lower = prompt.toLower();
    return looksLikeProjectReadinessQuestion(lower) || looksLikeDirectScaffoldTask(lower)
           || looksLikeCreativeWritingTask(lower) || looksLikeIncrementalEdit(lower) || looksLikeRunOnlyIntent(lower)
           || looksLikeBrowserFeatureAddition(lower) || looksLikeOpenInXcodeIntent(lower);
}

} // namespace LocalIntentRouter
