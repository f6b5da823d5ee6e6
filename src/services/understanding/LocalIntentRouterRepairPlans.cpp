// Ready plans for repairing the built-in browser, the Windows port of a project, the
// internal feature audit and picture generation.
#include "services/understanding/LocalIntentRouterProjectPlans.h"

#include "models/AppLaunchToolNames.h"
#include "models/FileToolNames.h"
#include "models/MediaToolNames.h"
#include "models/SystemAuditToolName.h"
#include "models/WindowsPortToolNames.h"
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/RequestFacts.h"

#include <QDir>

namespace LocalIntentRouter {

namespace {

// Builds tool plans from fixed wording for four unrelated needs: browser repair, Windows port
// work, the feature audit and picture generation. The first three match phrases in the lower-cased
// request and return nullopt when none fits, while the picture builder always returns a plan. The
// repair plan audits folders on disk to choose its target, the Windows plan takes its tool from a
// table, and the picture plan takes its settings from the registered RequestFacts. No state is
// kept between calls.
bool repairPlanHasAny(const QString& lower, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

const QString kRepairBrowserProjectName = QStringLiteral("RovevovovareRurEvirori");

// The first browser folder that fails the smoke audit; the shipped browser otherwise.
// Only folders are audited: a stray file named like a browser is no project to repair.
QString browserRepairTarget(const QString& root)
{
    // Hidden folders are included here, and name order makes the choice of the first failing
    // folder repeatable.
    const QStringList entries = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (!entry.toLower().contains(QLatin1String("browser")))
            continue;
        const QString folder = PathText::join(root, entry);
        // Browser folders that pass the audit are skipped, so when all of them pass the fallback
        // below is used. The fallback path is joined without checking that it exists.
        if (!SmokeTestProtocol::audit(folder).isFunctional)
            return folder;
    }
    return PathText::join(root, kRepairBrowserProjectName);
}

// One row ties a group of phrases to a tool, to whether that tool takes a project path, and to the
// summary shown. Keep it a plain aggregate: the static table then keeps the word arrays alive,
// which a constructor that stored the list would not do.
struct WindowsDeployRow {
    std::initializer_list<const char*> words;
    QLatin1StringView tool;
    bool withPath;
    const char* summary;
};

} // namespace

// Builds one fixed sequence around a single target folder: read two view files, apply the fix,
// build, launch. The order matters, because the build has to pick up the fix and the launch needs
// that build. Requests that prefer research before building are refused even if they mention a
// browser repair.
std::optional<Plan> webBrowserRepairPlan(const QString& prompt, const QString& lower)
{
    if (!looksLikeWebBrowserRepair(lower) || prefersResearchFirstAIBuild(lower))
        return std::nullopt;
    // scaffoldRoot may return a path starting with "~", which must be normalised before the folder
    // can be listed.
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(scaffoldRoot(prompt));
    const QString target = browserRepairTarget(root);
    logIntentRoute(QStringLiteral("webBrowserRepair"), prompt);
    return Plan{{planStep(FileTools::readFile,
                            {{QStringLiteral("path"), PathText::join(target, QStringLiteral("Sources/Views/WebViewRepresentable.swift"))},
                             {QStringLiteral("max_lines"), 120}}),
                 planStep(FileTools::readFile,
                            {{QStringLiteral("path"), PathText::join(target, QStringLiteral("Sources/ContentView.swift"))},
                             {QStringLiteral("max_lines"), 100}}),
                 planStep(ProjectTools::fixWebBrowser, {{QStringLiteral("path"), target}}),
                 planStep(ProjectTools::buildProject,
                            {{QStringLiteral("project_type"), QStringLiteral("apple_app")}, {QStringLiteral("path"), target}}),
                 planStep(AppLaunchTools::launchMacApp, {{QStringLiteral("path"), target}})},
                QStringLiteral("Fix ") + kRepairBrowserProjectName
                    + QStringLiteral(" — WKWebView navigation (URL bar, entitlements, reload), build, launch")};
}

// Takes the first row with a phrase found in the request, so the order of rows sets the priority.
// "build installer for the windows version" matches both the first and the last row and gets the
// installer. Keep the broad phrases such as "windows version" last, or they would capture the
// specific commands.
std::optional<Plan> windowsDeployPlan(const QString& /*text*/, const QString& lower, const QString& projectRoot)
{
    static const WindowsDeployRow rows[] = {
        {{"build windows setup", "windows installer", "build installer", "build_setup"}, WindowsPortTools::buildWindowsSetup, true,
         "Build Windows installer package"},
        {{"build windows project", "dotnet build", "build windows app"}, WindowsPortTools::buildWindowsProject, true,
         "Build Windows project"},
        {{"run windows project", "run windows app", "start windows project"}, WindowsPortTools::runWindowsProject, true,
         "Run Windows project"},
        {{"stop windows project", "stop windows app", "stop windows run"}, WindowsPortTools::stopWindowsProject, false,
         "Stop Windows project run"},
        {{"deploy to windows", "make windows version", "windows port", "windows version", "port to windows"},
         WindowsPortTools::deployWindowsPort, true, "Generate Windows port + installer scaffold for project"},
    };
    // Without a chat project the path is the whole Projects folder, not one project inside it.
    const QString path = projectRoot.isEmpty() ? DuziveInstallLayout::projectsRoot() : projectRoot;
    for (const WindowsDeployRow& row : rows) {
        if (!repairPlanHasAny(lower, row.words))
            continue;
        // Stopping takes no path, so its arguments stay empty; the other rows receive the path
        // chosen above.
        const QVariantMap args = row.withPath ? QVariantMap{{QStringLiteral("path"), path}} : QVariantMap{};
        Plan plan;
        // The port is documented first, so the Windows project starts from the docs.
        if (row.tool == WindowsPortTools::deployWindowsPort)
            plan.steps.append(planStep(ProjectTools::generateProjectDocs, args));
        plan.steps.append(planStep(row.tool, args));
        plan.summary = QString::fromUtf8(row.summary);
        return plan;
    }
    return std::nullopt;
}

// Accepts either a fixed phrase or the word "audit" together with one of three subjects. "audit my
// agents" holds none of the phrases but passes by the second test, while "what's missing" passes
// without the word "audit" at all.
std::optional<Plan> duziveSystemAuditPlan(const QString& /*text*/, const QString& lower)
{
    const bool phrase = repairPlanHasAny(
        lower, {"audit duzive", "audit agents", "audit the app", "audit features", "what is missing", "what's missing",
                "check all features", "self reflection", "self-reflection", "feature audit", "audit systems",
                "audit everything", "run audit", "internal audit", "check what's done"});
    const bool auditOf = lower.contains(QLatin1String("audit")) && repairPlanHasAny(lower, {"duzive", "agent", "feature"});
    if (!phrase && !auditOf)
        return std::nullopt;
    return Plan{{planStep(SystemAuditTool::duziveSystemAudit, {})},
                QStringLiteral("Internal DUZIVE feature audit with live visibility")};
}

// Asks RequestFacts to turn the request into render settings and copies them into one generation
// step. With no RequestFacts registered it uses a default PictureRender, so a plan still comes
// back, carrying only default values.
Plan imageCreatePlan(const QString& corrected, const QString& lower)
{
    const std::shared_ptr<RequestFacts> facts = RequestFacts::registered();
    const RequestFacts::PictureRender render =
        facts ? facts->pictureRender(corrected, extractImagePrompt(corrected), lower) : RequestFacts::PictureRender{};
    // The style is derived from the chosen checkpoint and not from the wording, so the two cannot
    // disagree. A new anime checkpoint has to be added here, or its pictures are requested as
    // photorealistic.
    const bool anime = render.checkpointId == QLatin1String("pony_v6") || render.checkpointId == QLatin1String("pony_v7")
        || render.checkpointId == QLatin1String("noobai_xl");

    QVariantMap args{{QStringLiteral("prompt"), render.prompt},
                     {QStringLiteral("checkpoint"), render.checkpointId},
                     {QStringLiteral("style"), anime ? QStringLiteral("anime") : QStringLiteral("photorealistic")},
                     {QStringLiteral("width"), render.width},
                     {QStringLiteral("height"), render.height},
                     {QStringLiteral("size_preset"), render.sizePreset},
                     {QStringLiteral("format"), render.format},
                     {QStringLiteral("save_path"), render.savePath}};
    // The limit is given in decimal megabytes: 2,500,000 bytes become 2.5. Without a limit the
    // argument is left out rather than sent as zero.
    if (render.targetMaxBytes)
        args.insert(QStringLiteral("target_mb"), double(*render.targetMaxBytes) / 1'000'000.0);

    QString summary = QStringLiteral("Generate **") + PathText::lastComponent(render.savePath) + QStringLiteral("** — ")
        + render.progressHint + QStringLiteral(" (") + render.checkpointName + QLatin1Char(')');
    if (wantsOpenGeneratedMediaDirect(lower))
        summary += QStringLiteral(" + open when done");
    return Plan{{planStep(MediaTools::generateImage, args)}, summary};
}

} // namespace LocalIntentRouter
