// Requests for pictures, for opening generated media, for opening a project, and for
// Xcode; they keep build requests off the image route and open requests off the build
// route.
#include "services/understanding/LocalIntentRouter.h"

#include "services/understanding/IntentLexicon.h"
#include "services/foundation/KeywordMatch.h"
#include "services/understanding/ProjectChatRouter.h"

#include <QRegularExpression>

namespace LocalIntentRouter {

using KeywordMatch::containsAny;

namespace {

bool mentionsDocuments(const QString& lower) { return containsAny(lower, {"pdf", "architecture"}); }

// A size written as one ("300 kb", "2mb", "1.5 MB", the unit alone), never the same
// letters inside a word: "checkbox", "notebook", "number" and "remember" ask for no
// picture.
bool namesFileSize(const QString& lower)
{
    static const QRegularExpression size(QStringLiteral(R"((?<![a-z])(?:\d+(?:[.,]\d+)?\s*)?(?:kb|mb)(?![a-z]))"));
    return size.match(lower).hasMatch();
}

// A request that names a text or code file to write is a file request, whatever picture
// words its content holds ("background jobs", "an image loader"), unless it names a
// picture file or asks for a picture of something.
bool asksForTextFileOnly(const QString& lower)
{
    if (!IntentLexicon::namesTextOrCodeFile(lower))
        return false;
    return !containsAny(lower, {".png", ".jpg", ".jpeg", ".webp", ".gif", "image of", "picture of", "photo of",
                                "drawing of", "draw "});
}

// Requests that are not for a picture whatever words they hold.
bool vetoesPicture(const QString& lower) { return mentionsDocuments(lower) || asksForTextFileOnly(lower); }

// The picture words shared by both image tests.
bool namesPicture(const QString& lower)
{
    for (const char* word : {"pic", "pix", "phto", "phoot", "pjhoto", "foto"}) {
        if (IntentLexicon::containsWordIgnoringCase(lower, QLatin1String(word)))
            return true;
    }
    if (containsAny(lower, {"photo", "picture", "image", "selfie", "portrait", "wallpaper", "background", "4k",
                            "widescreen", "jpeg", "jpg", "png", "webp"}))
        return true;
    if (containsAny(lower, {"create", "make", "generate", "cerate", "draw", "show me"}) && namesFileSize(lower))
        return true;
    // "art of" as words: "part of" and "the start of" ask for no picture.
    if (IntentLexicon::containsWordIgnoringCase(lower, QStringLiteral("art of")))
        return true;
    return containsAny(lower, {"anime girl", "draw me", "1 mb", "2 mb", "5 mb", "10 mb", "megabyte"});
}

bool namesNickname(const QString& lower)
{
    for (const ProjectChatRouter::NicknamePair& pair : ProjectChatRouter::nicknameSearchPairs()) {
        for (const QString& term : pair.terms) {
            if (lower.contains(term))
                return true;
        }
    }
    return false;
}

} // namespace

bool imageRequestKeywordsDirect(const QString& lower)
{
    if (vetoesPicture(lower) || scaffoldCodeBuildKeywordsDirect(lower))
        return false;
    return namesPicture(lower);
}

bool looksLikeImageRequest(const QString& lower)
{
    if (vetoesPicture(lower))
        return false;
    if (scaffoldCodeBuildKeywordsDirect(lower) || looksLikeOpenProjectUIVerification(lower))
        return false;
    if (namesPicture(lower))
        return true;
    return containsAny(lower, {"small", "quick"}) && namesFileSize(lower) && lower.contains(QLatin1String("file"));
}

bool wantsOpenGeneratedMediaDirect(const QString& lower)
{
    if (scaffoldCodeBuildKeywordsDirect(lower) || lower.contains(QLatin1String("xcode")))
        return false;
    return containsAny(lower, {"open it", "open for me", "open the photo", "open the image", "open the picture",
                               "open that", "open this", "show me", "show it", "view it", "preview it", "after creating",
                               "after you create", "when done", "when finished"});
}

bool openOnlyIntentKeywordsDirect(const QString& lower)
{
    if (!containsAny(lower, {"open ", "load ", "show ", "switch to", "switch ", "go to ", "navigate to", "go back to",
                             "back to ", "continue on", "display "}))
        return false;
    if (containsAny(lower, {"make sure", "test the", "verify"}))
        return false;
    if (containsAny(lower, {"create", "build", "scaffold", "generate", "new project", "new app"}))
        return false;
    if (lower.contains(QLatin1String("make ")))
        return false;
    if (imageRequestKeywordsDirect(lower) && wantsOpenGeneratedMediaDirect(lower))
        return false;
    if (looksLikeOpenInXcodeIntent(lower))
        return false;
    if (containsAny(lower, {"open it", "open this", "open that"}))
        return false;
    if (containsAny(lower, {"open the app", "open da app"})
        && containsAny(lower, {"when done", "when finished", "once finished", "once done"}))
        return false;
    if (containsAny(lower, {"project", " app", "folder"}))
        return true;
    return namesNickname(lower);
}

bool looksLikeOpenInXcodeIntent(const QString& lower)
{
    if (containsAny(lower, {"create", "make", "build", "scaffold", "generate"})
        && !containsAny(lower, {"when done", "when finished", "once finished"}))
        return false;
    if (containsAny(lower, {"open it in xcode", "open in xcode", "open project in xcode", "open the project in xcode",
                            "open app in xcode", "open it in x code"}))
        return true;
    return KeywordMatch::containsAll(lower, {"xcode", "open"})
           && containsAny(lower, {"open it", "open this", "open that", "open project", "open the project"});
}

bool wantsOpenInXcodeWhenReady(const QString& lower)
{
    if (containsAny(lower, {"if yes", "if ready", "when ready"}))
        return containsAny(lower, {"xcode", "open"});
    if (looksLikeOpenInXcodeIntent(lower))
        return true;
    return KeywordMatch::containsAll(lower, {"open", "xcode"});
}

} // namespace LocalIntentRouter

namespace LocalIntentRouter {

bool looksLikeOpenXcodeIntent(const QString& lower, const QString& corrected)
{
    if (containsAny(lower, {"create", "make", "build", "scaffold", "generate"}))
        return false;
    if (!lower.contains(QLatin1String("open")))
        return false;
    if (looksLikeVodozevSelfWork(lower))
        return true;
    if (lower.contains(QLatin1String("xcode")))
        return true;
    if (KeywordMatch::containsAll(lower, {"tone", "generator"}))
        return true;
    if (corrected.toLower().contains(QLatin1String("tone generator")))
        return true;
    if (lower.contains(QLatin1String("open my ")) && containsAny(lower, {"app", "project"}))
        return true;
    return containsAny(lower, {"open apple app", "open swift app"});
}

} // namespace LocalIntentRouter
