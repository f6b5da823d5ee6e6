// Requests that name one of the built-in project templates, a repair of the browser
// project, or a feature for it.
#include "services/understanding/LocalIntentRouter.h"

#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/IntentLexicon.h"
#include "services/foundation/KeywordMatch.h"
#include "services/understanding/LocalIntentRouterRules.h"

namespace LocalIntentRouter {

using KeywordMatch::containsAny;

bool looksLikeWebBrowserScaffold(const QString& lower)
{
    if (looksLikeProjectReadinessQuestion(lower))
        return false;
    if (containsAny(lower, {"web browser", "webkit", "dedavuvi", "browsor"}))
        return true;
    return lower.contains(QLatin1String("browser"))
           && (containsAny(lower, {"app", "tab", "bookmark", "chrome", "firefox", "safari", "swift", "professional",
                                   "create", "make", "build", "scaffold"})
               || hasXcodeWord(lower));
}

bool looksLikeWebBrowserRepair(const QString& lower)
{
    return containsAny(lower, {"browser", "webkit", "webview", "rovevovovarerurevirori", "professional web browser"})
           && containsAny(lower, {"fix", "repair", "debug", "stuck", "frozen", "hang", "hung", "won't browse",
                                  "wont browse", "doesn't browse", "doesnt browse", "not browse", "won't load",
                                  "wont load", "doesn't load", "doesnt load", "blank", "empty", "browse youtube",
                                  "load url", "doesn't work", "doesnt work", "not working", "no web",
                                  "browse to a website", "make sure it browse", "make sure it loads", "actually browse"});
}

bool looksLikeBrowserFeatureAddition(const QString& lower)
{
    if (!containsAny(lower, {"browser", "webview", "webkit"}))
        return false;
    const bool named = containsAny(lower, {"to the browser", "in the browser", "to browser", "into the browser",
                                           "in browser", "into browser", "browser tab", "antivirus tab",
                                           "anti virus tab", "anti-virus tab", "tab to browser", "tab in browser"});
    const bool tabWords = containsAny(lower, {"tab", "antivirus", "anti virus"});
    const bool placed = tabWords ? containsAny(lower, {"browser", "webview"}) || named : named;
    if (!placed)
        return false;
    return containsAny(lower, {"add ", "insert ", "put ", "build ", "make ", "create ", "extend ", "also "});
}

bool looksLikeBusinessCalculatorScaffold(const QString& lower)
{
    QString q = lower;
    q.replace(QLatin1String("bussiness"), QLatin1String("business"));
    if (ProjectNameSanitizer::calculatorFolderName(q) && containsAny(q, {"business", "texas"}))
        return true;
    if (containsAny(q, {"business calculator", "business cal", "businesscalc", "texas calculator"}))
        return true;
    return KeywordMatch::containsAll(q, {"texas", "calculator"});
}

bool looksLikeAdvancedCalculatorScaffold(const QString& lower)
{
    if (looksLikeBusinessCalculatorScaffold(lower))
        return false;
    if (containsAny(lower, {"advanced calculator", "scientific calculator"}))
        return true;
    if (!lower.contains(QLatin1String("calculator")))
        return false;
    return containsAny(lower, {"history", "scientific", "pro"});
}

bool looksLikeDuziveMobileScaffold(const QString& lower)
{
    if (containsAny(lower, {"duzivemobile", "duzive mobile"}))
        return true;
    if (containsAny(lower, {"duzive", "vodozev"}) && lower.contains(QLatin1String("companion"))
        && containsAny(lower, {"ios", "iphone", "mobile"}))
        return true;
    return lower.contains(QLatin1String("ios companion")) && containsAny(lower, {"remote", "duzive", "studio"});
}

bool looksLikeFRPServerScaffold(const QString& lower)
{
    return lower.contains(QLatin1String("frp")) && containsAny(lower, {"server", "setup", "tunnel"});
}

bool voiceRecorderKeywordsDirect(const QString& lower)
{
    if (containsAny(lower, {".swift", ".py"}))
        return false;
    if (containsAny(lower, {"voice recorder", "voice recording", "voicerec", "sound recorder", "sound recording", "soundrec"}))
        return true;
    const bool recorderWord = containsAny(lower, {"recorder", "recording"});
    if (lower.contains(QLatin1String("voice"))
        && (recorderWord || IntentLexicon::containsWordIgnoringCase(lower, QStringLiteral("rec"))))
        return true;
    if (lower.contains(QLatin1String("sound")) && recorderWord)
        return true;
    if (recorderWord)
        return hasXcodeWord(lower) || containsAny(lower, {"swift", "swiftui", " app"});
    return false;
}

bool voiceRecorderProKeywordsDirect(const QString& lower)
{
    if (containsAny(lower, {"voicerecorder-pro", "voice recorder pro"}))
        return true;
    if (KeywordMatch::containsAll(lower, {"voice", "recorder", "pro"}))
        return true;
    return containsAny(lower, {"sub-project", "subproject"}) && lower.contains(QLatin1String("voice"));
}

bool looksLikeVoiceRecorderProScaffold(const QString& lower)
{
    return !openOnlyIntentKeywordsDirect(lower) && voiceRecorderProKeywordsDirect(lower);
}

} // namespace LocalIntentRouter
