// The runs' own bookkeeping: the task set every run's coroutine is kept in, and whom a
// run works for.

#include "services/engine/runs/RunController.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/engine/sessions/ChatSessionController.h"

#include "platform/CancelToken.h"

// Each part is handed the siblings it uses; a sibling declared below it is only bound
// here, never used before the body has run.
RunController::RunController(RunParts parts)
    : m_parts(std::move(parts))
    , m_background(m_parts, {m_foreground, m_build, m_watchdogs, m_missionEnd, *this})
    , m_todos(m_parts, {m_foreground, m_queued, *this})
    , m_queued(m_parts.live, m_parts.chatPanel, m_parts.runStatusLine, m_parts.owner, [this] { stop(); }, m_parts.send)
    , m_watchdogs(m_parts, {m_foreground, m_background, *this})
    , m_missionEnd(m_parts, {m_background, m_build, m_foreground, *this})
    , m_thinking(m_parts, {m_foreground, m_build, *this})
    , m_planChoice(m_parts.live, m_parts.chatRows, m_parts.activity, m_parts.progressPulse, m_parts.owner,
                   [sessions = &m_parts.sessions] { sessions->persistCurrentSession(sessions->lastSessionProjectPath()); })
    , m_walk(std::make_unique<ForegroundWalk>(
          ForegroundParts(m_parts),
          ForegroundWalk::Siblings{m_foreground, m_background, m_build, m_planChoice, m_thinking, m_todos, m_queued, *this}))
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
