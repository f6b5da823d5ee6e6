#include "services/projects/ProjectToolDeclarations.h"

#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareProjectTools(ToolRegistry& registry)
{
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
