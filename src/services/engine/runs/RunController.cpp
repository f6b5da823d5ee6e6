// The runs' own bookkeeping: the task set every run's coroutine is kept in, the
// foreground run's flags and tokens, and what the latest send ran with.

#include "services/engine/runs/RunController.h"

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"

RunController::RunController(AgentEngine& engine) : m_engine(engine), m_background(engine), m_todos(engine), m_planChoice(engine) {}

RunController::~RunController() = default;

quint64 RunController::startTask(RunTaskKind kind, std::optional<QUuid> rowID, std::shared_ptr<CancelToken> token,
                                 QCoro::Task<void> task)
{
    return m_tasks.start(kind, std::move(rowID), std::move(token), std::move(task));
}

void RunController::releaseForegroundSlot()
{
    m_foregroundBusy = false;
}

bool RunController::ownsForeground(const std::shared_ptr<CancelToken>& token) const
{
    return m_cancelTask == token || !m_foregroundBusy;
}

void RunController::releaseForeground(const std::shared_ptr<CancelToken>& token)
{
    m_foregroundBusy = false;
    m_foregroundStartedAt.reset();
    // A finished run's token is no longer what Stop and the local plans should reach.
    if (m_cancelTask == token)
        m_cancelTask.reset();
}

void RunController::markForegroundBusy(std::shared_ptr<CancelToken> token, const std::optional<QDateTime>& startedAt)
{
    m_cancelTask = std::move(token);
    m_foregroundBusy = true;
    m_foregroundStartedAt = startedAt;
}

RequestOrigin RunController::runOrigin(const std::optional<QUuid>& jobID) const
{
    if (jobID) {
        for (const AgentJob& job : m_engine.live().jobs()) {
            if (job.id == *jobID)
                return job.origin;
        }
    }
    return m_foregroundOrigin;
}
