#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <optional>

class CancelToken;

// The pull-request report behind the agent's review tool: the overview, diff, CI checks
// and changed files as the GitHub command-line tool gh gives them, and a checklist of red
// flags found by plain text tests. The agent reads the report and sums it up; nothing
// here reviews beyond the checklist. Blocks while gh runs (worker threads only).
namespace PRReviewTool {

inline constexpr int kDiffLimit = 40'000;

// The Markdown report, or a text beginning "Error: " when gh is missing, when the
// repository's configuration keeps gh from running with the user's rights
// (GitUserRun::check), or no pull request can be found for an empty reference. A failing gh call later on stands as
// text in its section.
ToolResult review(const QString& pullRequest, const std::optional<QString>& projectRoot,
               const CancelToken* cancel = nullptr);

// The reference to hand to gh: a web address's trailing number, the current branch's
// pull request for an empty reference, else the reference; empty when none is found.
QString resolvePRRef(const QString& reference, const QString& cwd, const CancelToken* cancel = nullptr);

// The red-flag lines, each "- " and a flag.
QString checklist(const QString& diff, const QString& files);

} // namespace PRReviewTool
