#include "services/understanding/LocalIntentRouterScaffoldPlans.h"

#include "models/CodeToolNames.h"
#include "platform/PathText.h"
#include "services/foundation/BuildRequestKeywords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterRules.h"
#include "services/understanding/ProjectTaskResolver.h"

#include <QFileInfo>

namespace LocalIntentRouter {

namespace {

using WorkspaceBoundaryGuard::normalizeWorkspacePath;

// What is done with the template folder before it is built.
enum class ScaffoldTarget {
    Fresh,    // nothing usable there: scaffold it
    Existing, // a working build of the template: rebuild only
    Broken,   // the template's files are there but fail the smoke audit
};

ScaffoldTarget scaffoldTargetOf(const QString& projectFolder, bool forceNew)
{
    if (forceNew || !AppleProjectFolder::hasXcodeProjectArtifacts(projectFolder))
        return ScaffoldTarget::Fresh;
    return SmokeTestProtocol::audit(projectFolder).isFunctional ? ScaffoldTarget::Existing : ScaffoldTarget::Broken;
}

Plan::Step scaffoldStep(const QString& name, QVariantMap args)
{
    return Plan::Step{name, std::move(args)};
}

} // namespace

std::optional<Plan> directScaffoldPlan(const QString& prompt, const QString& lower, const QString& corrected)
{
    if (!looksLikeDirectScaffoldTask(lower))
        return std::nullopt;
    const QString root = normalizeWorkspacePath(scaffoldRoot(prompt));
    QString kind = inferScaffoldType(prompt);
    const bool forceNew = ProjectTaskResolver::looksLikeForceNewScaffold(lower);

    QString name;
    QString summary;
    QString query;
    if (const auto entry = directScaffoldEntry(lower)) {
        // Every template has a fixed folder name; a new copy takes the next free one.
        name = forceNew ? ProjectNameSanitizer::uniqueFolderName(entry->name, root) : entry->name;
        summary = entry->summary;
        if (forceNew)
            summary.replace(QLatin1String("Building"), QStringLiteral("Creating new copy —"));
        query = entry->query;
        if (entry->name == QLatin1String("DUZIVEMobile"))
            kind = QStringLiteral("ios_app");
        logIntentRoute((forceNew ? QStringLiteral("forceNewScaffold.") : QStringLiteral("directScaffold.")) + name,
                       prompt);
    } else {
        if (!mentionsServoSketch(lower))
            return std::nullopt;
        name = ProjectNameSanitizer::sanitize(extractNameRaw(corrected, QStringLiteral("ServoSketch")), corrected);
        summary = QStringLiteral("Building Arduino servo sketch…");
        query = QStringLiteral("arduino");
        kind = QStringLiteral("arduino");
        logIntentRoute(QStringLiteral("directScaffold.") + name, prompt);
    }

    const QString projectFolder = normalizeWorkspacePath(PathText::join(root, name));
    const ScaffoldTarget target = scaffoldTargetOf(projectFolder, forceNew);

    Plan plan;
    // Scaffolding over a folder that fails the audit overwrites the user's files with
    // the template's; a copy first keeps whatever work was in them.
    if (target == ScaffoldTarget::Broken)
        plan.steps.append(scaffoldStep(QString(ProjectTools::backupProject), {{QStringLiteral("path"), projectFolder}}));
    if (target != ScaffoldTarget::Existing)
        plan.steps.append(scaffoldStep(QString(ProjectTools::scaffoldProject), {{QStringLiteral("project_type"), kind},
                                                                            {QStringLiteral("name"), name},
                                                                            {QStringLiteral("path"), root}}));
    plan.steps.append(scaffoldStep(QString(ProjectTools::buildProject), {{QStringLiteral("project_type"), kind},
                                                                     {QStringLiteral("path"), projectFolder},
                                                                     {QStringLiteral("name"), name}}));
    plan.steps.append(scaffoldStep(QString(ProjectTools::generateProjectDocs), {{QStringLiteral("path"), projectFolder}}));
    plan.steps.append(scaffoldStep(QString(CodeTools::openItem), {{QStringLiteral("path"), projectFolder}}));
    if (kind == QLatin1String("apple_app"))
        plan.steps.append(scaffoldStep(QString(ProjectTools::openXcode), {{QStringLiteral("path"), projectFolder},
                                                                      {QStringLiteral("query"), query}}));

    plan.summary = summary;
    if (target == ScaffoldTarget::Existing)
        plan.summary += QStringLiteral(" (existing project — rebuild)");
    else if (target == ScaffoldTarget::Broken)
        plan.summary += QStringLiteral(" (refreshing broken template)");
    return plan;
}

QStringList scaffoldArchitectureNotes(const QString& text)
{
    if (looksLikeWebBrowserScaffold(text))
        return {QStringLiteral("Analyze: macOS WebKit browser — WKWebView, tab model, navigation delegate."),
                QStringLiteral("Plan: BrowserStore (tabs/bookmarks), WebViewRepresentable, toolbar "
                               "(back/forward/reload/URL)."),
                QStringLiteral("Research: Apple WebKit best practices — NSAppTransportSecurity, "
                               "allowsBackForwardNavigationGestures.")};
    if (looksLikeBusinessCalculatorScaffold(text))
        return {QStringLiteral("Analyze: business calculator — tax/discount/margin modes, expression history, CSV export."),
                QStringLiteral("Plan: CalculatorEngine + BusinessModesView + KeypadView + HistoryEntry list.")};
    if (looksLikeAdvancedCalculatorScaffold(text))
        return {QStringLiteral("Analyze: calculator with standard + scientific modes and expression history."),
                QStringLiteral("Plan: CalculatorEngine state machine, KeypadView grid, HistoryEntry list.")};
    if (looksLikeFRPServerScaffold(text))
        return {QStringLiteral("Analyze: FRP reverse-proxy setup — frps server config + frpc client templates."),
                QStringLiteral("Plan: SwiftUI wizard to generate TOML configs and validate ports.")};
    if (text.contains(QLatin1String("moon"))
        && (text.contains(QLatin1String("flight")) || text.contains(QLatin1String("simulator"))))
        return {QStringLiteral("Analyze: Earth→Moon flight path animation with launch date picker."),
                QStringLiteral("Plan: Canvas-based trajectory, play/pause, ETA stats.")};
    if (looksLikeVoiceRecorderProScaffold(text))
        return {QStringLiteral("Analyze: AVAudioEngine recording, waveform, export pipeline."),
                QStringLiteral("Plan: ProRecordingEngine + WaveformView + LibraryStore.")};
    return {QStringLiteral("Analyze user request — research on the internet, then AI writes code (no pre-made "
                           "template)."),
            QStringLiteral("Plan: minimal bootstrap scaffold → AI write_file → build → verify.")};
}

std::optional<Plan> researchFirstBootstrapPlan(const QString& prompt, const std::optional<QString>& projectRoot)
{
    const QString lower = prompt.toLower();
    if (looksLikeRunOnlyIntent(lower) || looksLikeDuziveMobileScaffold(lower) || looksLikeWebBrowserRepair(lower)
        || looksLikeFixExistingProjectIntent(lower) || looksLikeBrowserFeatureAddition(lower)
        || ParsedUserJob::wantsEditInPlaceOnly(lower) || looksLikeSimpleMacAppBuild(lower))
        return std::nullopt;
    if (!prefersResearchFirstAIBuild(lower))
        return std::nullopt;

    QString parent = scaffoldRoot(prompt);
    if (projectRoot && !projectRoot->isEmpty()) {
        const QString current = normalizeWorkspacePath(*projectRoot);
        if (isOpenScaffoldProject(current))
            return std::nullopt;
        parent = PathText::parent(current);
    }
    parent = normalizeWorkspacePath(parent);

    QString name = ProjectNameSanitizer::sanitize(extractNameRaw(prompt, QStringLiteral("MyApp")), prompt);
    if (name == QLatin1String("MyApp") || ProjectNameSanitizer::isBrokenFolderName(name)) {
        if (const auto semantic = ProjectNameSanitizer::inferSemanticName(prompt))
            name = *semantic;
    }
    if (!BuildRequestKeywords::looksLikeMultiFeatureBuildRequest(lower)) {
        if (const auto calculator = ProjectNameSanitizer::calculatorFolderName(prompt))
            name = *calculator;
    }
    name.remove(QLatin1Char(' '));
    if (ProjectNameSanitizer::isBrokenFolderName(name))
        name = QStringLiteral("MyApp");

    const QString folder = PathText::join(parent, name);
    if (QFileInfo(folder).isDir() && AppleProjectFolder::hasXcodeProjectArtifacts(folder))
        return std::nullopt;

    Plan plan;
    plan.steps.append(planStep(ProjectTools::scaffoldProject, {{QStringLiteral("project_type"), QStringLiteral("apple_app")},
                                                                      {QStringLiteral("name"), name},
                                                                      {QStringLiteral("path"), parent},
                                                                      {QStringLiteral("prompt_context"), prompt}}));
    plan.summary = QStringLiteral("Xcode folder structure only — AI writes all features next (no build until implemented)");
    return plan;
}

} // namespace LocalIntentRouter
