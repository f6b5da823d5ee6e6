/*
 * Turns the wording of a task into a bulleted checklist for the retry prompt. The task is
 * lower-cased once, then tested against fixed phrases, the scaffolder's detectors and brand names
 * from the settings; matches add their lines in a fixed order, so one task can collect several.
 * The phrase tests look for substrings and know no word boundaries beyond the spaces written into
 * a phrase. The result is never empty, because a general line steps in when nothing matched.
 */
#include "services/engine/loop/ImplementationMandate.h"

#include "services/engine/loop/ImplementationGateSettings.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/generation/ProjectScaffolder.h"

#include <QStringList>

namespace {

// Both sides must already be lower-case, since the comparison respects case.
bool gateContainsAny(const QString& lower, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

bool gateContainsAnyOf(const QString& lower, const QStringList& words, const QString& suffix = QString())
{
    for (const QString& word : words) {
        // Settings entries are trimmed and lower-cased here, so " Foo " with the suffix "
        // settings" looks for "foo settings". A blank entry has to be skipped: every string
        // contains the empty one, and it would match any task.
        const QString needle = word.trimmed().toLower();
        if (!needle.isEmpty() && lower.contains(needle + suffix))
            return true;
    }
    return false;
}

} // namespace

namespace ImplementationMandate {

QString implementationMandate(const QString& task, const SmokeTestProtocol::AuditResult& audit)
{
    // The lines depend on the task alone; the audit's issues enter the prompt in the caller.
    Q_UNUSED(audit);
    const QString lower = task.toLower();
    QStringList lines;
    if (gateContainsAny(lower, {"browser", "webbrowser", "webkit"}))
        lines.append(QStringLiteral(
            "• Browser: WKWebView, URL bar, navigateCurrent/load(URLRequest), tabs, back/forward/reload"));
    if (ProjectScaffolder::looksLikeSecurityAntivirusKeyword(lower) || lower.contains(QLatin1String("anti-virus"))
        || gateContainsAnyOf(lower, ImplementationGateSettings::antivirusBrandKeywords.value()))
        lines.append(QStringLiteral("• Security: a dashboard in the style of ")
                     + ImplementationGateSettings::securityDashboardStyle.value()
                     + QStringLiteral(" — Quick/Full scan, threat list, firewall toggle, real-time status"));
    // The spaces keep " cal " from matching inside "local" or "calendar", while "a cal app" still
    // counts.
    if (gateContainsAny(lower, {"calculator", " cal "}))
        lines.append(QStringLiteral("• Calculator: CalculatorEngine + keypad, standard math operations"));
    if (gateContainsAny(lower, {"torrent", "bittorrent", "bit torrent"}))
        lines.append(QStringLiteral(
            "• BitTorrent: magnet/torrent link handler, download list with pause/resume/remove, per-download options"));
    // "fan" also occurs inside words such as "fantasy", so a second word is required: "fan speed"
    // adds the line, "fantasy game" does not.
    if (lower.contains(QLatin1String("fan")) && gateContainsAny(lower, {"control", "speed", "smc", "cooling"}))
        lines.append(QStringLiteral("• Fan control: read CPU/GPU temps + fan RPM, manual sliders per fan, auto/turbo "
                                    "modes, SMC/IOKit-style control, menu-bar style dashboard"));
    if (gateContainsAny(lower, {"onion", ".onion", "tor "}))
        lines.append(QStringLiteral("• Onion/Tor browsing: document .onion limitations on macOS; optional Tor proxy "
                                    "settings + URL routing for .onion hosts"));
    if (ProjectScaffolder::looksLikeMultiFeatureBuildRequest(lower))
        lines.append(QStringLiteral("• Use TabView (or NavigationSplitView) so EACH requested feature has its own "
                                    "tab/section"));
    // A task with "browser settings" also contains "browser", so it gets the browser line above as
    // well as the settings line.
    const bool wantsBrowserSettings = lower.contains(QLatin1String("browser settings"))
        || gateContainsAnyOf(lower, ImplementationGateSettings::browserBrandKeywords.value(),
                             QStringLiteral(" settings"));
    if (wantsBrowserSettings)
        lines.append(QStringLiteral("• Browser settings: BrowserSettingsView with General, Privacy, Search wired to "
                                    "UserDefaults"));
    else if (lines.isEmpty())
        lines.append(QStringLiteral(
            "• Implement every feature explicitly named in the user's task — research notes in Docs/ if present"));
    // There is no line break after the last entry; the caller adds its own.
    return lines.join(QLatin1Char('\n'));
}

} // namespace ImplementationMandate
