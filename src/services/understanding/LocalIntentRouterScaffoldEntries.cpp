// The built-in templates a create request is served from without a model, and the
// rule that picks one.
#include "services/understanding/LocalIntentRouter.h"

#include "services/projects/ProjectNameSanitizer.h"
#include "services/foundation/BuildRequestKeywords.h"
#include "services/foundation/KeywordMatch.h"
#include "services/understanding/LocalIntentRouterRules.h"

namespace LocalIntentRouter {

using KeywordMatch::containsAny;

namespace {

DirectScaffoldEntry entry(const char* name, const char* display, const char* query, const char* summary)
{
    return {QString::fromUtf8(name), QString::fromUtf8(display), QString::fromUtf8(query), QString::fromUtf8(summary)};
}

std::optional<DirectScaffoldEntry> tableEntry(const QString& lower)
{
    if (looksLikeDuziveMobileScaffold(lower))
        return entry("DUZIVEMobile", "DUZIVE Mobile", "duzive mobile", "Building DUZIVE Mobile iOS companion…");
    if (looksLikeWebBrowserScaffold(lower))
        return entry("RovevovovareRurEvirori", "Professional Web Browser", "web browser",
                     "Building Professional Web Browser…");
    if (looksLikeBusinessCalculatorScaffold(lower))
        return entry("BusinessCalculator", "Business Calculator", "business calculator", "Building Business Calculator…");
    if (const auto folder = ProjectNameSanitizer::calculatorFolderName(lower);
        folder && containsAny(lower, {"build", "create", "make", "calculator", " cal"})) {
        QString display = *folder;
        display.replace(QLatin1String("Cal"), QLatin1String(" Cal"));
        return DirectScaffoldEntry{*folder, display.trimmed(), QStringLiteral("calculator"),
                                   QStringLiteral("Building ") + *folder + QStringLiteral("…")};
    }
    if (voiceRecorderKeywordsDirect(lower) || looksLikeVoiceRecorderProScaffold(lower))
        return entry("VoiceRecorderPro", "Voice Recorder Pro", "voice recorder", "Building Voice Recorder Pro…");
    if (BuildRequestKeywords::looksLikeSecurityAntivirusKeyword(lower) && !looksLikeBrowserFeatureAddition(lower)
        && !looksLikeWebBrowserRepair(lower))
        return entry("InternetSecurity", "Internet Security", "internet security",
                     "Building Internet Security antivirus app…");
    if (mentionsServoSketch(lower))
        return entry("ServoSketch", "Servo Sketch", "arduino", "Building Arduino servo sketch…");
    return std::nullopt;
}

std::optional<DirectScaffoldEntry> directScaffoldEntryImpl(const QString& lower)
{
    if (remoteBuildsNewApp(lower))
        return std::nullopt;
    if (containsAny(lower, {"add ", "modify", "fix ", "repair", "debug", "change ", "update ", "extend "}))
        return std::nullopt;
    if (looksLikeWebBrowserRepair(lower) || looksLikeCasualChat(lower) || openOnlyIntentKeywordsDirect(lower)
        || looksLikeAppFeatureAddition(lower))
        return std::nullopt;
    return tableEntry(lower);
}

} // namespace

bool mentionsServoSketch(const QString& lower)
{
    return lower.contains(QLatin1String("servo")) && containsAny(lower, {"ino", "arduino", "sketch"});
}

std::optional<DirectScaffoldEntry> directScaffoldEntry(const QString& lower)
{
    return withIntentClassifierGuard(std::optional<DirectScaffoldEntry>(),
                                     [&lower] { return directScaffoldEntryImpl(lower); });
}

QString directScaffoldLabel(const QString& lower)
{
    // Every template has a fixed folder name, so the label is always the entry's own.
    const auto selected = directScaffoldEntry(lower);
    return selected ? selected->display : QStringLiteral("Xcode project");
}

} // namespace LocalIntentRouter

namespace LocalIntentRouter {

QString inferScaffoldType(const QString& text)
{
    const QString lower = text.toLower();
    if (BuildRequestKeywords::looksLikeSecurityAntivirusKeyword(lower))
        return QStringLiteral("apple_app");
    if (KeywordMatch::containsAny(lower, {"arduino", "servo", "sketch"}))
        return QStringLiteral("arduino");
    if (KeywordMatch::containsAny(lower, {"python", "fastapi"})
        || (lower.contains(QLatin1String("server")) && !lower.contains(QLatin1String("xcode"))))
        return QStringLiteral("python_server");
    if (KeywordMatch::containsAny(lower, {"website", "html"}))
        return QStringLiteral("html_site");
    if (looksLikeGameStudioRequest(lower))
        return QStringLiteral("apple_app");
    if (looksLikeDuziveMobileScaffold(lower))
        return QStringLiteral("ios_app");
    if (lower.contains(QLatin1String("walkie")))
        return KeywordMatch::containsAny(lower, {"mac", "duzive"}) ? QStringLiteral("mac_orvane") : QStringLiteral("ios_app");
    return QStringLiteral("apple_app");
}

} // namespace LocalIntentRouter
