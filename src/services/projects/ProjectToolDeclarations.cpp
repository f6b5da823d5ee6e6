#include "services/projects/ProjectToolDeclarations.h"

#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareProjectTools(ToolRegistry& registry)
{
    registry.add({.name = ProjectTools::scaffoldProject,
                  .catalogue = {{180, ProjectTools::scaffoldProject,
                                  "Create full project: apple_app, python_server, cpp_app, arduino, html_site, shell_script, admin_panel, drone_server",
                                  {{"project_type"}, {"name"}, {"path"}},
                                  {"project_type", "name"}}},
                  .streamsTerminal = true,
                  .presentation = {.progressLabels = {{ProjectTools::scaffoldProject, "Scaffolding project"}},
                                   .jobStatus = ToolJobStatus::scaffolding}});
    registry.add({.name = ProjectTools::buildProject,
                  .catalogue = {{190, ProjectTools::buildProject,
                                  "Build/compile project (swift, python, cpp, shell)",
                                  {{"project_type"}, {"path"}},
                                  {"project_type", "path"}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .kind = ToolKind::build,
                  .failureSetsBuildError = true,
                  .successClearsBuildError = true,
                  .presentation = {.progressLabels = {{ProjectTools::buildProject, "Building project"}},
                                   .jobStatus = ToolJobStatus::building},
                  .offload = ToolOffload::projectBuild});
    registry.add({.name = ProjectTools::runProjectTests,
                  .aliases = {"test_project"},
                  .catalogue = {{200, ProjectTools::runProjectTests,
                                  "Run tests + comment audit after build (Max mode quality gate)",
                                  {{"project_type"}, {"path"}},
                                  {"path"}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .kind = ToolKind::test,
                  .presentation = {.progressLabels = {{ProjectTools::runProjectTests, "Running tests"}}}});
    registry.add({.name = ProjectTools::xcodeRun,
                  .catalogue = {{230, ProjectTools::xcodeRun,
                                  "Open Xcode, build scheme, launch .app or trigger Product → Run. Fix signing first if needed.",
                                  {{"path"}, {"query"}},
                                  {}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .failureSetsBuildError = true,
                  .presentation = {.liveStatus = [](const QString&, const QJsonObject&) -> QString { return QStringLiteral("Running app in Xcode"); }}});
    registry.add({.name = ProjectTools::xcodeFixSigning,
                  .catalogue = {{240, ProjectTools::xcodeFixSigning,
                                  "Detect/fix code signing — sets DEVELOPMENT_TEAM in project.yml and pbxproj, runs xcodegen",
                                  {{"path"}, {"team_id"}, {"development_team"}},
                                  {}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .successClearsBuildError = true,
                  .presentation = {.liveStatus = [](const QString&, const QJsonObject&) -> QString { return QStringLiteral("Fixing signing team"); }}});
    registry.add({.name = ProjectTools::fixWebBrowser,
                  .catalogue = {{250, ProjectTools::fixWebBrowser,
                                  "Fix WKWebView browser stuck/blank — navigation delegate, entitlements, URL reload",
                                  {{"path"}},
                                  {"path"}}}});
    registry.add({.name = "xcode_parse_build_log",
                  .catalogue = {{260, "xcode_parse_build_log",
                                  "Parse xcodebuild log into errors and warnings for automated fix loop",
                                  {{"log"}, {"output"}},
                                  {}}},
                  .presentation = {.jobStatus = ToolJobStatus::diagnosingBuild}});
    registry.add({.name = ProjectTools::generateProjectPdf,
                  .catalogue = {{360, ProjectTools::generateProjectPdf,
                                  "Full architecture PDF: server, web, code, shell, tree, file excerpts",
                                  {{"path"}, {"save_path"}, {"doc_type"}},
                                  {}}},
                  .presentation = {.icons = {{ProjectTools::generateProjectPdf, "doc.richtext"}}}});
    registry.add({.name = ProjectTools::generateProjectDocs,
                  .catalogue = {{370, ProjectTools::generateProjectDocs, "Generate markdown docs for project tree/features", {{"path"}}, {"path"}}},
                  .kind = ToolKind::research});
    registry.add({.name = ProjectTools::backupProject});
    registry.add({.name = ProjectTools::restoreProjectBackup, .confirmWhenRemote = true});
}

} // namespace ToolExecutor
