// The runs' own bookkeeping: the task set every run's coroutine is kept in, and whom a
// run works for.

#include "services/engine/runs/RunController.h"

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"

RunController::RunController(AgentEngine& engine)
    : m_engine(engine)
    , m_parts{{engine, engine.live(), engine.chatRows(), engine.runStatusLine(), engine.activity(), engine.progress(),
                engine.progressPulse(), engine.reasoningStream(), engine.quietErrors(), engine.workPresenter(),
                engine.connectionCheck(), engine.sessions(), engine.agentLoop(), engine.missions(),
                engine.missionLaunch(), *this, [&engine] { return engine.registry(); }},
               engine.taskLines(), engine.trace(), engine.heartbeat(), engine.chatPanel(), engine.taskManager(),
               engine.missionProgress(), engine.foregroundWalk(), engine.workspaceActions(), engine.hostServices(),
               [&engine](const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                         const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile,
                         RequestOrigin origin) { engine.send(prompt, context, projectRoot, mode, profile, false, origin); }}
    , m_background(m_parts)
    , m_todos(m_parts)
    , m_queued(engine.live(), engine.chatPanel(), engine.runStatusLine(), engine, [this] { stop(); }, m_parts.send)
    , m_watchdogs(m_parts)
    , m_missionEnd(engine)
    , m_thinking(m_parts)
    , m_planChoice(engine.live(), engine.chatRows(), engine.activity(), engine.progressPulse(), engine,
                   [&engine] { engine.sessions().persistCurrentSession(engine.sessions().lastSessionProjectPath()); })
{
}

RunController::~RunController() = default;

quint64 RunController::startTask(RunTaskKind kind, std::optional<QUuid> rowID, std::shared_ptr<CancelToken> token,
                                 QCoro::Task<void> task)
{
    return m_tasks.start(kind, std::move(rowID), std::move(token), std::move(task));
}

RequestOrigin RunController::runOrigin(const std::optional<QUuid>& jobID) const
{
    if (jobID) {
        for (const AgentJob& job : m_parts.live.jobs()) {
            if (job.id == *jobID)
                return job.origin;
        }
    }
    return m_foreground.origin();
}

void RunController::resolvePlanChoice(const QUuid& requestID, const TaskOrchestrator::PlanSelection& selection)
{
    m_planChoice.resolve(requestID, selection);
}
