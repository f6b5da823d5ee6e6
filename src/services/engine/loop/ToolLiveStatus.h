#pragma once

#include "services/jobs/ParsedUserJob.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

struct AgentRunContext;

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;

// The live wording of a tool step: which job it belongs to and what it is doing now.
class ToolLiveStatus {
public:
    explicit ToolLiveStatus(AgentLoop& loop);

    // The structured job the live lines speak of: the given task's, else the current
    // task row's, else the foreground request's.
    std::optional<ParsedUserJob> liveParsedJob(const std::optional<QUuid>& taskID = std::nullopt) const;
    // The present-tense status of a tool that starts in `run`, whose Xcode builds it counts
    // on the way.
    QString liveStatusForTool(const QString& name, const QJsonObject& args, AgentRunContext& run);
    // Names a route the engine takes, in the thought log, the thinking lines and the chat.
    void appendRouteThought(const QString& text);
    // The same for a run that knows its task row (none: the run has no row).
    void appendRunRouteThought(const std::optional<QUuid>& row, const QString& text);

private:
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
};
