#include "services/projects/ProjectToolDeclarations.h"

#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareProjectTools(ToolRegistry& registry)
{
    registry.add({.name = "scaffold_project",
                  .catalogue = {{180, "scaffold_project",
                                  "Create full project: apple_app, python_server, cpp_app, arduino, html_site, shell_script, admin_panel, drone_server",
                                  {{"project_type"}, {"name"}, {"path"}},
                                  {"project_type", "name"}}},
                  .streamsTerminal = true,
                  .presentation = {.progressLabels = {{"scaffold_project", "Scaffolding project"}},
                                   .jobStatus = ToolJobStatus::scaffolding}});
    registry.add({.name = "build_project",
                  .catalogue = {{190, "build_project",
                                  "Build/compile project (swift, python, cpp, shell)",
                                  {{"project_type"}, {"path"}},
                                  {"project_type", "path"}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .kind = ToolKind::build,
                  .failureSetsBuildError = true,
                  .successClearsBuildError = true,
                  .presentation = {.progressLabels = {{"build_project", "Building project"}},
                                   .jobStatus = ToolJobStatus::building},
                  .offload = ToolOffload::projectBuild});
    registry.add({.name = "run_project_tests",
                  .aliases = {"test_project"},
                  .catalogue = {{200, "run_project_tests",
                                  "Run tests + comment audit after build (Max mode quality gate)",
                                  {{"project_type"}, {"path"}},
                                  {"path"}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .kind = ToolKind::test,
                  .presentation = {.progressLabels = {{"run_project_tests", "Running tests"}}}});
    registry.add({.name = "open_xcode",
                  .catalogue = {{220, "open_xcode",
                                  "Open local Xcode project in Xcode app (path or query like tone generator). Never use browser_navigate for file://",
                                  {{"path"}, {"query"}},
                                  {}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .presentation = {.icons = {{"open_xcode", "arrow.up.forward.app"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Opened ") + ToolCallText::fileName(args);
                                   },
                                   .summary = ToolCallText::openedItemSummary,
                                   .progressLabels = {{"open_xcode", "Opening in Xcode"}},
                                   .jobStatus = ToolJobStatus::openingInXcode}});
    registry.add({.name = "xcode_run",
                  .catalogue = {{230, "xcode_run",
                                  "Open Xcode, build scheme, launch .app or trigger Product → Run. Fix signing first if needed.",
                                  {{"path"}, {"query"}},
                                  {}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .failureSetsBuildError = true,
                  .presentation = {.liveStatus = [](const QString&, const QJsonObject&) -> QString { return QStringLiteral("Running app in Xcode"); }}});
    registry.add({.name = "xcode_fix_signing",
                  .catalogue = {{240, "xcode_fix_signing",
                                  "Detect/fix code signing — sets DEVELOPMENT_TEAM in project.yml and pbxproj, runs xcodegen",
                                  {{"path"}, {"team_id"}, {"development_team"}},
                                  {}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .successClearsBuildError = true,
                  .presentation = {.liveStatus = [](const QString&, const QJsonObject&) -> QString { return QStringLiteral("Fixing signing team"); }}});
    registry.add({.name = "fix_web_browser",
                  .catalogue = {{250, "fix_web_browser",
                                  "Fix WKWebView browser stuck/blank — navigation delegate, entitlements, URL reload",
                                  {{"path"}},
                                  {"path"}}}});
    registry.add({.name = "xcode_parse_build_log",
                  .catalogue = {{260, "xcode_parse_build_log",
                                  "Parse xcodebuild log into errors and warnings for automated fix loop",
                                  {{"log"}, {"output"}},
                                  {}}},
                  .presentation = {.jobStatus = ToolJobStatus::diagnosingBuild}});
    registry.add({.name = "generate_project_pdf",
                  .catalogue = {{360, "generate_project_pdf",
                                  "Full architecture PDF: server, web, code, shell, tree, file excerpts",
                                  {{"path"}, {"save_path"}, {"doc_type"}},
                                  {}}},
                  .presentation = {.icons = {{"generate_project_pdf", "doc.richtext"}}}});
    registry.add({.name = "generate_project_docs",
                  .catalogue = {{370, "generate_project_docs", "Generate markdown docs for project tree/features", {{"path"}}, {"path"}}},
                  .kind = ToolKind::research});
    registry.add({.name = "backup_project"});
    registry.add({.name = "restore_project_backup", .confirmWhenRemote = true});
}

} // namespace ToolExecutor
