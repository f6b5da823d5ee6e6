#include "services/devtools/CodeToolHandlers.h"

#include "services/devtools/FileOperations.h"
#include "services/devtools/PRReviewTool.h"
#include "services/devtools/PathOpener.h"
#include "services/devtools/RepoFileIndex.h"
#include "services/devtools/SemanticCodeSearch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/gates/FuzzyPatch.h"
#include "services/tools/EditFile.h"
#include "services/tools/FileSearch.h"
#include "services/tools/ToolArguments.h"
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

    registry.add(QStringLiteral("copy_file"), [](const ToolCall& call) {
        return FileOperations::copy(codeToolSource(call), codeToolDestination(call));
    });
    registry.add(QStringLiteral("move_file"), [](const ToolCall& call) {
        return FileOperations::move(codeToolSource(call), codeToolDestination(call));
    });
    registry.add(QStringLiteral("rename_file"), [](const ToolCall& call) {
        return FileOperations::rename(str(call.args, QStringLiteral("path")),
                                      strElse(call.args, QStringLiteral("new_name"), QStringLiteral("name")));
    });
    // What was opened becomes the workspace's project: a folder itself, a file its folder.
    registry.setHandler(QStringLiteral("open_item"), [](const ToolCall& call) {
        const QString path = str(call.args, QStringLiteral("path"));
        const QString text = PathOpener::open(path, nilIfEmpty(str(call.args, QStringLiteral("application"))));
        // The opener answers "✅ Opened …" only when it opened the path.
        if (!text.startsWith(QStringLiteral("✅")))
            return ToolResult::failure(text);
        return ToolResult::success(text, {ToolEffects::ProjectOpened{
                                             PathOpener::workspaceFolder(WorkspaceBoundaryGuard::normalizeWorkspacePath(path))}});
    });
    // Only the exact mode "keyword" is the text search; every other mode asks by meaning.
    registry.add(QStringLiteral("search_files"), [](const ToolCall& call) {
        const QString root = workingPath(call.args, call.projectRoot);
        if (str(call.args, QStringLiteral("mode"), QStringLiteral("auto")) == QLatin1String("keyword"))
            return searchFiles(str(call.args, kCodeToolQuery), root, integer(call.args, kCodeToolMaxResults, 40),
                               call.cancel);
        return SemanticCodeSearch::search(str(call.args, kCodeToolQuery), root,
                                          codeToolCount(call, kCodeToolMaxResults, 20), call.cancel);
    });
    registry.add(QStringLiteral("semantic_search"), [](const ToolCall& call) {
        return SemanticCodeSearch::search(str(call.args, kCodeToolQuery), workingPath(call.args, call.projectRoot),
                                          codeToolCount(call, kCodeToolMaxResults, 20), call.cancel);
    });
    registry.add(QStringLiteral("reindex_codebase"), [](const ToolCall& call) {
        return SemanticCodeSearch::rebuildIndex(workingPath(call.args, call.projectRoot), call.cancel);
    });
    registry.add(QStringLiteral("index_repo"), [](const ToolCall& call) {
        return RepoFileIndex::markdown(workingPath(call.args, call.projectRoot),
                                       codeToolCount(call, QStringLiteral("max_files"), 80));
    });
    registry.add(QStringLiteral("review_pull_request"), [](const ToolCall& call) {
        const QString path = str(call.args, QStringLiteral("path"));
        return PRReviewTool::review(pullRequestReference(call.args),
                                    path.isEmpty() ? call.projectRoot : std::optional<QString>(path), call.cancel);
    });
}

} // namespace ToolExecutor
