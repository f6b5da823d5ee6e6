#pragma once

#include "models/LiveActivityFeedEntry.h"

#include <QString>
#include <functional>
#include <optional>

// The program's internal feature audit: a fixed list of checks of the install and the
// project, each reported as it finishes, summed up as a Markdown table.
namespace AgentSystemAuditService {

using FeedCallback = std::function<void(LiveActivityFeedKind kind, const QString& title, const QString& detail)>;
using ThoughtCallback = std::function<void(const QString& text)>;

// Runs the checks, reporting each through the callbacks as it finishes, and returns the
// report: a table with the columns Feature, Status and Detail, followed by next steps.
// Never fails. Reads the disk on the calling thread: a worker's (the tool's handler).
QString run(const std::optional<QString>& projectRoot, const FeedCallback& onFeed, const ThoughtCallback& onThought);

} // namespace AgentSystemAuditService
