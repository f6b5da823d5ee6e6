#include "services/engine/loop/ToolLiveStatus.h"

#include "services/engine/common/AgentRunContext.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/AgentWorkStatus.h"
#include "services/tools/ToolRegistry.h"

// The live wording of a tool step: which job it belongs to and what it is doing now.

ToolLiveStatus::ToolLiveStatus(AgentLoop& loop) : m_observer(loop.observer()), m_host(loop.host()) {}

std::optional<ParsedUserJob> ToolLiveStatus::liveParsedJob(const std::optional<QUuid>& taskID) const
{
    const std::optional<QUuid> id = taskID ? taskID : m_host.currentTaskRow();
    if (id) {
        const std::optional<AgentTaskManager::ManagedTask> row = m_host.taskManager().task(*id);
        if (row && row->parsedJob)
            return row->parsedJob;
    }
    return m_host.activeParsedJob();
}

QString ToolLiveStatus::liveStatusForTool(const QString& name, const QJsonObject& args, AgentRunContext& run)
{
    // The attempts count the builds here; one run over SSH builds on another machine.
    if (AgentWorkStatus::runsXcodeBuild(name, args) && ToolRegistry::shared().kindOf(name) != ToolKind::remoteShell) {
        ++run.xcodeBuildAttempt;
        if (run.publishesBuildState)
            m_observer.setXcodeBuildAttempt(run.xcodeBuildAttempt);
    }
    return AgentWorkStatus::subStatusForTool(name, args, m_host.activeChatProjectPath(), liveParsedJob(run.taskRow),
                                             int(run.xcodeBuildAttempt), run.lastBuildError);
}

void ToolLiveStatus::appendRouteThought(const QString& text)
{
    m_observer.appendThought(text, AgentThoughtPhase::route);
    m_observer.pushThinking(text, AgentThinkingLineKind::action);
    m_observer.appendChatProgress(QStringLiteral("↪ ") + text);
}

void ToolLiveStatus::appendRunRouteThought(const std::optional<QUuid>& row, const QString& text)
{
    m_observer.appendThought(text, AgentThoughtPhase::route);
    m_observer.pushThinkingForRow(row, text, AgentThinkingLineKind::action);
    m_observer.appendChatProgress(QStringLiteral("↪ ") + text);
}
