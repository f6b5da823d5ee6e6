#include "services/codetools/CodeToolHandlers.h"

#include "services/files/FileOperations.h"
#include "services/git/PRReviewTool.h"
#include "services/files/PathOpener.h"
#include "services/codetools/RepoFileIndex.h"
#include "services/codetools/SemanticCodeSearch.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/FuzzyPatch.h"
#include "services/tools/EditFile.h"
#include "services/tools/FileSearch.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

#include <algorithm>

namespace ToolExecutor {

namespace {

const QString kCodeToolQuery = QStringLiteral("query");
const QString kCodeToolMaxResults = QStringLiteral("max_results");

QString codeToolSource(const ToolCall& call)
{
    return strElse(call.args, QStringLiteral("from"), QStringLiteral("source"));
}

QString codeToolDestination(const ToolCall& call)
{
    return strElse(call.args, QStringLiteral("to"), QStringLiteral("destination"));
}

// "pull_request", defaulting to "pr", defaulting to "number": a key that is present
// stops the chain, even when its text is empty.
QString pullRequestReference(const ToolArgs& args)
{
    for (const char* key : {"pull_request", "pr"})
        if (args.contains(QLatin1String(key)))
            return str(args, QLatin1String(key));
    return str(args, QStringLiteral("number"));
}

// A model's count, kept within what the services take.
int codeToolCount(const ToolCall& call, const QString& key, int fallback)
{
    return int(std::clamp<qint64>(integer(call.args, key, fallback), 0, 1'000'000));
}

std::optional<TolerantMatch> fuzzyPatchMatch(const QString& text, const QString& needle)
{
    const std::optional<FuzzyPatch::Match> match = FuzzyPatch::findRange(text, needle);
    if (!match)
        return std::nullopt;
    return TolerantMatch{match->start, match->end, match->score, match->mode};
}

} // namespace

void registerCodeToolHandlers(ToolRegistry& registry)
{
    setTolerantMatcher(&fuzzyPatchMatch);

    registry.add({.name = CodeTools::copyFile,
                  .aliases = {"copy_path"},
                  .handler = [](const ToolCall& call) {
                      return FileOperations::copy(codeToolSource(call), codeToolDestination(call));
                  }});
    registry.add({.name = CodeTools::moveFile,
                  .aliases = {"move_path"},
                  .handler = [](const ToolCall& call) {
                      return FileOperations::move(codeToolSource(call), codeToolDestination(call));
                  }});
    registry.add({.name = CodeTools::renameFile,
                  .aliases = {"rename_path"},
                  .handler = [](const ToolCall& call) {
                      return FileOperations::rename(str(call.args, QStringLiteral("path")),
                                                    strElse(call.args, QStringLiteral("new_name"), QStringLiteral("name")));
                  }});
    registry.add({.name = CodeTools::openItem,
                  .aliases = {"open_path"},
                  .catalogue = {{210, CodeTools::openItem,
                                  QStringLiteral("Open any local file/folder/app/archive (.app .dmg .tar.gz .zip .ino "
                                                 ".xcodeproj etc) with ")
                                      + PlatformWords::openCommand() + QStringLiteral(". Optional application name."),
                                  {{"path"}, {"application"}},
                                  {"path"}}},
                  // What was opened becomes the workspace's project: a folder itself, a file its folder.
                  .handler = [](const ToolCall& call) {
                      const QString path = str(call.args, QStringLiteral("path"));
                      ToolResult result = PathOpener::open(path, nilIfEmpty(str(call.args, QStringLiteral("application"))));
                      if (!result.ok)
                          return result;
                      const QString folder = PathOpener::workspaceFolder(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
                      result.effects.append(ToolEffects::ProjectOpened{folder});
                      return result;
                  },
                  .presentation = {.icons = {{CodeTools::openItem, "arrow.up.forward.app"}, {"open_path", "arrow.up.forward.app"}},
                                   // Only the main name reads "Opened …"; the alias keeps the common line.
                                   .cursorLine = [](const QString& calledName, const QJsonObject& args) -> QString {
                                       if (calledName != CodeTools::openItem)
                                           return ToolCallText::nameAsWords(calledName);
                                       return QStringLiteral("Opened ") + ToolCallText::fileName(args);
                                   },
                                   .summary = ToolCallText::openedItemSummary,
                                   // It opens any file with the application that takes it, not Xcode.
                                   .progressLabels = {{CodeTools::openItem, "Opening"}},
                                   .liveStatus = [](const QString& calledName, const QJsonObject& args) -> QString {
                                       if (calledName != CodeTools::openItem)
                                           return ToolCallText::nameAsWords(calledName);
                                       return QStringLiteral("Opening ") + ToolCallText::fileName(args);
                                   }}});
    // Only the exact mode "keyword" is the text search; every other mode asks by meaning.
    registry.add({.name = "search_files",
                  .catalogue = {{80, "search_files",
                                  "Search codebase — semantic (Ollama embeddings) with grep fallback; mode=keyword for grep only",
                                  {{"query"}, {"path"}, {"max_results", true}, {"mode"}},
                                  {"query"}}},
                  .offeredForProgramming = true,
                  .handler = [](const ToolCall& call) {
                      if (str(call.args, QStringLiteral("mode"), QStringLiteral("auto")) == QLatin1String("keyword"))
                          return searchFiles(str(call.args, kCodeToolQuery), workingFolder(call.args, call.projectRoot),
                                             integer(call.args, kCodeToolMaxResults, 40), call.cancel);
                      return SemanticCodeSearch::search(str(call.args, kCodeToolQuery), workingPath(call.args, call.projectRoot),
                                                        codeToolCount(call, kCodeToolMaxResults, 20), call.cancel);
                  },
                  .kind = ToolKind::contentSearch,
                  .presentation = {.cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Grepped \"") + ToolCallText::text(args, "query").value_or(QStringLiteral("…"))
                                           + QStringLiteral("\"") + ToolCallText::inPathLabel(args);
                                   },
                                   .argumentSummary = [](const QString&, const QJsonObject& args) -> QString {
                                       const std::optional<QString> query = ToolCallText::text(args, "query");
                                       return query ? QStringLiteral("query: ") + *query : QString();
                                   },
                                   .jobStatus = ToolJobStatus::searching}});
    registry.add({.name = "semantic_search",
                  .aliases = {"codebase_search"},
                  .catalogue = {{90, "semantic_search",
                                  "Vector/semantic codebase search (Ollama embeddings)",
                                  {{"query"}, {"path"}, {"max_results", true}},
                                  {"query"}},
                                 {100, "codebase_search",
                                  "Alias for semantic_search",
                                  {{"query"}, {"path"}, {"max_results", true}},
                                  {"query"}}},
                  .handler = [](const ToolCall& call) {
                      return SemanticCodeSearch::search(str(call.args, kCodeToolQuery), workingPath(call.args, call.projectRoot),
                                                        codeToolCount(call, kCodeToolMaxResults, 20), call.cancel);
                  }});
    registry.add({.name = "reindex_codebase",
                  .catalogue = {{110, "reindex_codebase", "Rebuild semantic embedding index for project folder", {{"path"}}, {}}},
                  .handler = [](const ToolCall& call) {
                      return SemanticCodeSearch::rebuildIndex(workingPath(call.args, call.projectRoot), call.cancel);
                  }});
    registry.add({.name = "index_repo",
                  .aliases = {"repo_index"},
                  .catalogue = {{170, "index_repo",
                                  "Structured repo file index: extensions, key paths, project signals (discovery)",
                                  {{"path"}, {"max_files", true}},
                                  {}}},
                  .handler = [](const ToolCall& call) {
                      return ToolResult::success(RepoFileIndex::markdown(workingPath(call.args, call.projectRoot),
                                                                         codeToolCount(call, QStringLiteral("max_files"), 80)));
                  }});
    registry.add({.name = "review_pull_request",
                  .aliases = {"bugbot_review"},
                  .catalogue = {{140, "review_pull_request",
                                  "Automated pull request review in the manner of a code-review bot, through the GitHub CLI (gh)",
                                  {{"pull_request"}, {"pr"}, {"number"}, {"path"}},
                                  {}}},
                  .handler = [](const ToolCall& call) {
                      const QString path = str(call.args, QStringLiteral("path"));
                      return PRReviewTool::review(pullRequestReference(call.args),
                                                  path.isEmpty() ? call.projectRoot : std::optional<QString>(path), call.cancel);
                  }});
}

} // namespace ToolExecutor
