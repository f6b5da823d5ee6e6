#pragma once

#include "models/LiveActivityFeedEntry.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// The program's internal feature audit: eleven fixed checks, each looking for the source
// of a tracked feature in the program's own source tree or for folders on disk, graded
// done, partial or missing, streamed to the live feed and the thoughts as they run and
// summed up as a Markdown report. It runs nothing and tests nothing.
namespace AgentSystemAuditService {

enum class Status { done, partial, missing };
// "✅", "⚠️", "❌".
QString toRaw(Status status);
std::optional<Status> statusFromRaw(const QString& raw);

struct Item {
    QUuid id;
    QString name; // the feature's name in the report
    Status status = Status::missing;
    QString detail; // one line of evidence
};

using FeedCallback = std::function<void(LiveActivityFeedKind kind, const QString& title, const QString& detail)>;
using ThoughtCallback = std::function<void(const QString& text)>;

// Runs the checks in order with a short pause before each (through the shared clock; a
// stop during a pause does not shorten the audit), reporting each through the callbacks,
// and returns the report. Never fails. The project folder is accepted; no check uses it.
// Reads the disk and waits on the calling thread: a worker's (the tool's handler).
QString run(const std::optional<QString>& projectRoot, const FeedCallback& onFeed, const ThoughtCallback& onThought);

} // namespace AgentSystemAuditService
