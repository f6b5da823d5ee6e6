#pragma once

#include "models/LiveActivityFeedEntry.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

// The program's internal feature audit: a fixed list of checks of the install and the
// project, each reported as it finishes, summed up as a Markdown table.
namespace AgentSystemAuditService {

using FeedCallback = std::function<void(LiveActivityFeedKind kind, const QString& title, const QString& detail)>;
using ThoughtCallback = std::function<void(const QString& text)>;

// Runs the checks off the main thread, reporting each through the callbacks on the
// caller's thread, and returns the report: a table with the columns Feature, Status
// and Detail, followed by next steps. Never fails.
QCoro::Task<QString> run(std::optional<QString> projectRoot, FeedCallback onFeed, ThoughtCallback onThought);

} // namespace AgentSystemAuditService
