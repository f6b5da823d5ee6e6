#include "services/generation/ProjectToolHandlers.h"

#include "platform/PathText.h"
#include "platform/ServiceRegistry.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/CodeQualityGate.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/XcodeProjectNames.h"

namespace ToolExecutor {

namespace {

bool projectToolAsks(const std::function<bool(const QString&)>& rule, const QString& lower)
{
    return rule && rule(lower);
}

ToolResult scaffoldProject(const ToolCall& call)
{
    const std::shared_ptr<ScaffoldToolRules> rules = ServiceRegistry::get<ScaffoldToolRules>();
    const ScaffoldToolRules none;
    const ScaffoldToolRules& rule = rules ? *rules : none;

    const QString name = str(call.args, QStringLiteral("name"));
    const QString context = strElse(call.args, QStringLiteral("prompt_context"), QStringLiteral("name"));
    const QString hint = !context.isEmpty() ? context
        : !name.isEmpty()                    ? name
        : call.projectRoot                   ? *call.projectRoot
                                             : QStringLiteral("MyProject");
    const QString lowerHint = hint.toLower();

    // The refusals come first, in this order, and none of them reaches the cloud.
    if (projectToolAsks(rule.wantsEditInPlaceOnly, lowerHint) && call.projectRoot) {
        const QString open = WorkspaceBoundaryGuard::normalizeWorkspacePath(*call.projectRoot);
        if (!open.isEmpty() && AppleProjectFolder::hasXcodeProjectArtifacts(open))
            return ToolResult::failure(
                QStringLiteral("Error: edit the **current** project with write_file/edit_file — new scaffold blocked."));
    }
    if (projectToolAsks(rule.looksLikeRunOnlyIntent, lowerHint) || ProjectNameSanitizer::isRunLaunchCommandPhrase(hint))
        return ToolResult::failure(
            QStringLiteral("Error: 'run it' launches the active project — say **run it** instead of scaffold_project."));
    const QString proposed = ProjectNameSanitizer::propose(hint, QStringLiteral("MyProject")).name;
    if (ProjectNameSanitizer::isBrokenFolderName(proposed) || ProjectNameSanitizer::isCommandOnlyName(proposed))
        return ToolResult::failure(
            QStringLiteral("Error: invalid project name '") + Text::prefix(name, 32)
            + QStringLiteral("'. Use a short professional name like RovevovovareRurEvirori or PocketRelay — not the "
                             "full chat message."));

    const QString type = str(call.args, QStringLiteral("project_type"));
    if (rule.createCloudProject)
        rule.createCloudProject(proposed, type.isEmpty() ? QStringLiteral("multi") : type, proposed, call.cancel);

    const QString path = str(call.args, QStringLiteral("path"));
    const QString start = !path.isEmpty() ? path : call.projectRoot ? *call.projectRoot : defaultProjectsRoot();
    const QString proposedRoot = WorkspaceBoundaryGuard::normalizeWorkspacePath(start);
    const QString projects = WorkspaceBoundaryGuard::normalizeWorkspacePath(defaultProjectsRoot());
    const QString again = WorkspaceBoundaryGuard::normalizeWorkspacePath(proposedRoot);
    const bool local = again == projects || again.startsWith(projects + QLatin1Char('/'));
    const QString root = local ? WorkspaceBoundaryGuard::normalizeWorkspacePath(
                                     WorkspaceBoundaryGuard::redirectScaffoldRoot(proposedRoot, proposed))
                               : DuziveInstallLayout::cloudTempRoot();

    ToolResult report = ProjectScaffolder::scaffold(type, proposed, root, !context.isEmpty() ? context : name,
                                                    call.cancel);
    if (local)
        return report;

    const QString tempFolder = PathText::join(root, proposed);
    if (rule.bindCloudTempRoot)
        rule.bindCloudTempRoot(proposed, tempFolder);
    const bool pushed = rule.pushCloudSnapshot && rule.pushCloudSnapshot(proposed, tempFolder, call.cancel);
    report.text += QStringLiteral("\n\n☁️ Cloud-first: canonical project is on the server as `") + proposed
        + QStringLiteral("`.\nLocal working copy is temp-only: ") + tempFolder + QStringLiteral("\nInitial server sync: ")
        + (pushed ? QStringLiteral("complete") : QStringLiteral("no text files to push yet"));
    return report;
}

ToolResult buildProject(const ToolCall& call)
{
    const WorkspacePath folder = workingFolder(call.args, call.projectRoot);
    std::optional<QString> preferred = nilIfEmpty(strElse(call.args, QStringLiteral("name"), QStringLiteral("scheme")));
    if (!preferred)
        preferred = inferredBuildProjectName(call.projectRoot, folder);
    QString buildFolder = AppleProjectFolder::resolveAppleProjectDirectory(folder, preferred);
    if (WorkspaceBoundaryGuard::isOutsideWorkspace(buildFolder)) {
        if (const std::optional<QString> redirected = WorkspaceBoundaryGuard::redirectBuildPath(buildFolder))
            buildFolder = *redirected;
    }
    if (WorkspaceBoundaryGuard::isOutsideWorkspace(buildFolder))
        return ToolResult::failure(WorkspaceBoundaryGuard::blockWriteMessage(buildFolder));
    return ProjectScaffolder::build(str(call.args, QStringLiteral("project_type")), buildFolder, call.cancel);
}

ToolResult runProjectTests(const ToolCall& call)
{
    return CodeQualityGate::runTests(workingPath(call.args, call.projectRoot),
                                     str(call.args, QStringLiteral("project_type"), QStringLiteral("python_server")),
                                     call.cancel);
}

} // namespace

void registerProjectToolHandlers(ToolRegistry& registry)
{
    registry.add({.name = ProjectTools::scaffoldProject,
                  .catalogue = {{180, ProjectTools::scaffoldProject,
                                  "Create full project: apple_app, python_server, cpp_app, arduino, html_site, shell_script, admin_panel, drone_server",
                                  {{"project_type"}, {"name"}, {"path"}},
                                  {"project_type", "name"}}},
                  .streamsTerminal = true,
                  .handler = scaffoldProject,
                  .presentation = {.progressLabels = {{ProjectTools::scaffoldProject, "Scaffolding project"}},
                                   .jobStatus = ToolJobStatus::scaffolding}});
    registry.add({.name = ProjectTools::buildProject,
                  .catalogue = {{190, ProjectTools::buildProject,
                                  "Build/compile project (swift, python, cpp, shell)",
                                  {{"project_type"}, {"path"}},
                                  {"project_type", "path"}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .handler = buildProject,
                  .kind = ToolKind::build,
                  .failureSetsBuildError = true,
                  .successClearsBuildError = true,
                  .presentation = {.progressLabels = {{ProjectTools::buildProject, "Building project"}},
                                   .jobStatus = ToolJobStatus::building},
                  .offload = ToolOffload::projectBuild});
    registry.add({.name = ProjectTools::runProjectTests,
                  .aliases = {ProjectTools::testProjectAlias},
                  .catalogue = {{200, ProjectTools::runProjectTests,
                                  "Run tests + comment audit after build (Max mode quality gate)",
                                  {{"project_type"}, {"path"}},
                                  {"path"}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .handler = runProjectTests,
                  .kind = ToolKind::test,
                  .presentation = {.progressLabels = {{ProjectTools::runProjectTests, "Running tests"}}}});
}

} // namespace ToolExecutor
