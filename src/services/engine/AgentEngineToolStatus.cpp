#include "services/engine/AgentEngine.h"

#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/AgentWorkStatus.h"

// The live wording of a tool step: which job it belongs to and what it is doing now.

std::optional<ParsedUserJob> AgentEngine::liveParsedJob(const std::optional<QUuid>& taskID) const
{
    const std::optional<QUuid> id = taskID ? taskID : liveTaskRow();
    if (id) {
        const std::optional<AgentTaskManager::ManagedTask> row = m_taskManager->task(*id);
        if (row && row->parsedJob)
            return row->parsedJob;
    }
    return runs().activeParsedJob();
}

QString AgentEngine::liveStatusForTool(const QString& name, const QJsonObject& args)
{
    const QJsonValue command = args.value(QLatin1String("command"));
    const bool xcodeBuild = name == QLatin1String("build_project")
        || (name == QLatin1String("run_terminal") && command.isString()
            && command.toString().toLower().contains(QLatin1String("xcodebuild")));
    if (xcodeBuild)
        ++m_state.xcodeBuildAttempt;
    return AgentWorkStatus::subStatusForTool(name, args, m_live->activeChatProjectPath(), liveParsedJob(),
                                             int(m_state.xcodeBuildAttempt), m_state.lastBuildError);
}

void AgentEngine::appendRouteThought(const QString& text)
{
    m_activity->appendThought(text, AgentThoughtPhase::route);
    m_activity->pushThinking(text, AgentThinkingLineKind::action);
    m_activity->appendChatProgress(QStringLiteral("↪ ") + text);
}
