/*
 * Audits a project folder by reading its files; nothing is built or run. The audit first infers a
 * kind from the path and the sources, then collects issues from the shell test, the search for
 * bootstrap text and the checks for that kind. Those checks mostly search for literal tokens, so a
 * pass shows that a text is present, not that the feature works. A project counts as functional
 * only when it is no shell and has no issues.
 */
#include "services/projects/SmokeTestProtocol.h"

#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ShellAppContent.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <initializer_list>

namespace SmokeTestProtocol {

namespace {

using SmokeTokens = std::initializer_list<const char*>;

// Direct entries only, in name order; a folder that cannot be listed holds nothing.
QStringList smokeDirectEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// One token is enough, and case matters. Alternatives therefore go into one list, while tokens
// that are all required need separate calls.
bool smokeTextHasAny(const QString& text, SmokeTokens tokens)
{
    for (const char* token : tokens) {
        if (text.contains(QString::fromUtf8(token)))
            return true;
    }
    return false;
}

// The generated templates keep their code in these folders and never deeper, so the
// scan stays flat: a token one level further down is not the template's.
bool sourceContains(const QString& project, SmokeTokens tokens)
{
    const QString folders[] = {project + QStringLiteral("/Sources"), project + QStringLiteral("/Sources/Views"),
                               project + QStringLiteral("/Sources/Services"), project};
    for (const QString& folder : folders) {
        for (const QString& entry : smokeDirectEntries(folder)) {
            if (!entry.endsWith(QLatin1String(".swift")) && !entry.endsWith(QLatin1String(".js"))
                && !entry.endsWith(QLatin1String(".py")))
                continue;
            // A file that gives no text is treated like one without the tokens.
            const auto text = Utf8File::read(folder + QLatin1Char('/') + entry);
            if (text && smokeTextHasAny(*text, tokens))
                return true;
        }
    }
    return false;
}

// Searches Swift files at every depth below Sources, unlike the flat scan above.
bool hasPlaceholderBootstrap(const QString& project)
{
    const QString sources = project + QStringLiteral("/Sources");
    if (!QFileInfo(sources).isDir())
        return false;
    QDirIterator it(sources, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".swift")))
            continue;
        const auto text = Utf8File::read(path);
        if (text
            && smokeTextHasAny(*text, {"placeholder bootstrap", "AI will implement features", "functional SwiftUI shell",
                                       "Minimal bootstrap scaffold", "Welcome — this is a functional SwiftUI shell"}))
            return true;
    }
    return false;
}

// Names are compared in lower case: "pacman.JS" counts as a pacman script.
bool hasFile(const QString& prefix, const QString& ext, const QString& folder)
{
    // Only the entry is lowered, so the caller must pass prefix and extension in lower case. With
    // "pacman" and "js", "Pacman-2.js" matches and "mypacman.js" does not.
    const QString suffix = QLatin1Char('.') + ext;
    for (const QString& entry : smokeDirectEntries(folder)) {
        const QString lower = entry.toLower();
        if (lower.startsWith(prefix) && lower.endsWith(suffix))
            return true;
    }
    return false;
}

// The first match wins, so the order of the tests sets the kind. A folder named
// "browser-calculator" stops at the browser test and becomes a web browser, unless its sources
// hold both suite tokens.
QString inferKind(const QString& project)
{
    // The lowered copy serves the name tests only; files are looked up through the path as given,
    // since a file system may distinguish case.
    const QString full = project.toLower();
    const QString leaf = PathText::lastComponent(full);
    if (full.contains(QLatin1String("duzivemobile")) || leaf == QLatin1String("duzive mobile"))
        return QStringLiteral("duzive_mobile");
    // The whole path is searched here, so a folder inside one named "pacman" gets this kind too.
    if (full.contains(QLatin1String("pacman")) || full.contains(QLatin1String("pac-man")))
        return QStringLiteral("pacman");
    if (leaf.contains(QLatin1String("securebrowser")))
        return QStringLiteral("secure_browser_suite");
    // The name is tested first, which spares reading the sources when it already settles the
    // matter.
    if (leaf.contains(QLatin1String("browser")) || sourceContains(project, {"WKWebView", "WebView"})) {
        const bool suite = sourceContains(project, {"SecurityStore"}) && sourceContains(project, {"CalculatorEngine"});
        return suite ? QStringLiteral("secure_browser_suite") : QStringLiteral("web_browser");
    }
    if (leaf.contains(QLatin1String("calculator")) || sourceContains(project, {"CalculatorEngine"}))
        return QStringLiteral("calculator");
    // With both files present, index.html decides and the project is an HTML game.
    if (QFileInfo::exists(project + QStringLiteral("/index.html")))
        return QStringLiteral("html_game");
    if (QFileInfo::exists(project + QStringLiteral("/project.yml")))
        return QStringLiteral("apple_app");
    return QStringLiteral("project");
}

// A browser view that does not claim the window's height leaves most of it empty.
bool browserFillsWindow(const QString& project)
{
    // Only this one file is judged. If it cannot be read or does not mention the representable,
    // there is nothing to object to and the answer is true.
    const auto text = Utf8File::read(project + QStringLiteral("/Sources/ContentView.swift"));
    if (!text || !text->contains(QLatin1String("WebViewRepresentable")))
        return true;
    return text->contains(QLatin1String("maxHeight: .infinity"));
}

// The token list does not own its array, so a check is valid only within the call expression that
// builds it and must not be stored.
struct SmokeCheck {
    SmokeTokens tokens;
    const char* issue;
};

// Each failed check adds its own issue, in list order. A browser whose sources contain only
// "WebView" passes the first of its three token checks and fails the other two.
void runTokenChecks(const QString& project, std::initializer_list<SmokeCheck> checks, QStringList& issues)
{
    for (const SmokeCheck& check : checks) {
        if (!sourceContains(project, check.tokens))
            issues.append(QString::fromUtf8(check.issue));
    }
}

// Kinds without a branch here, such as "html_game", "apple_app" and "project", get no issues from
// this step.
void checkKind(const QString& project, const QString& kind, QStringList& issues)
{
    if (kind == QLatin1String("pacman")) {
        // The exact name is tried first; the listing then also accepts other cases and longer
        // names. Both look only directly in the project folder.
        if (!QFileInfo(project + QStringLiteral("/pacman.js")).isFile()
            && !hasFile(QStringLiteral("pacman"), QStringLiteral("js"), project))
            issues.append(QStringLiteral("pacman game missing pacman.js"));
    } else if (kind == QLatin1String("web_browser")) {
        runTokenChecks(project,
                       {{{"WKWebView", "WebView", "WebKit"}, "browser missing WebKit/WebView"},
                        {{"webView.load", "load(URLRequest"}, "browser missing URL load wiring"},
                        {{"addressBar", "navigateCurrent"}, "browser missing URL bar navigation"}},
                       issues);
        if (!browserFillsWindow(project))
            issues.append(QStringLiteral("browser WebView may not fill window (missing frame expansion)"));
    } else if (kind == QLatin1String("calculator")) {
        runTokenChecks(project, {{{"CalculatorEngine"}, "calculator missing CalculatorEngine"}}, issues);
    } else if (kind == QLatin1String("secure_browser_suite")) {
        // A suite recognized by its source tokens already meets the security and calculator
        // checks; one recognized by its folder name may fail any of the four.
        runTokenChecks(project,
                       {{{"WKWebView", "WebView"}, "combo app missing WebKit browser"},
                        {{"SecurityStore", "DashboardView"}, "combo app missing security dashboard"},
                        {{"CalculatorEngine"}, "combo app missing CalculatorEngine"},
                        {{"BrowserModuleView", "navigateCurrent"}, "combo app missing browser navigation wiring"}},
                       issues);
    } else if (kind == QLatin1String("duzive_mobile")) {
        runTokenChecks(
            project,
            {{{"LinkManager"}, "DUZIVEMobile missing LinkManager (pairing + login)"},
             {{"WebSocket", "URLSessionWebSocketTask", "websocket"}, "DUZIVEMobile missing WebSocket client"},
             {{"PairingView", "PairingCode", "pairing code"}, "DUZIVEMobile missing PairingView or pairing code UI"},
             {{"AgentActivityMirrorView", "AgentActivity", "status_line"}, "DUZIVEMobile missing AgentActivity mirror view"},
             {{"RemoteChatView", "chat input", "sendTask"}, "DUZIVEMobile missing remote chat input"},
             {{"Speech", "VoiceInputService", "SFSpeechRecognizer"}, "DUZIVEMobile missing Speech/voice input"},
             {{"MainTabView", "TabView"}, "DUZIVEMobile missing TabView navigation"},
             {{"ProjectDashboardView", "ProjectDashboard"}, "DUZIVEMobile missing ProjectDashboardView"}},
            issues);
    }
}

} // namespace

AuditResult audit(const QString& projectPath)
{
    AuditResult result;
    // Every later step works on this normalized path, so name, kind and issues all refer to the
    // same folder.
    result.path = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    result.name = PathText::lastComponent(result.path);
    result.kind = inferKind(result.path);
    result.isShell = ProjectNameSanitizer::isShellAppContent(result.path);
    if (result.isShell)
        result.issues.append(QStringLiteral("placeholder shell — bootstrap stub not replaced with real UI"));
    const bool issueNamesBootstrap = std::any_of(result.issues.cbegin(), result.issues.cend(), [](const QString& issue) {
        return issue.contains(QLatin1String("placeholder bootstrap"));
    });
    if (!issueNamesBootstrap && hasPlaceholderBootstrap(result.path))
        result.issues.append(QStringLiteral("Sources still contain placeholder bootstrap text"));
    checkKind(result.path, result.kind, result.issues);
    result.isFunctional = !result.isShell && result.issues.isEmpty();
    return result;
}

} // namespace SmokeTestProtocol
