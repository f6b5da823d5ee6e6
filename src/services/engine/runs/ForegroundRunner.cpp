#include "services/engine/runs/ForegroundRunner.h"

#include "platform/CancelToken.h"

void ForegroundRunner::begin(std::shared_ptr<CancelToken> token, RequestOrigin origin, const QDateTime& startedAt)
{
    m_token = std::move(token);
    m_origin = origin;
    m_busy = true;
    m_startedAt = startedAt;
}

void ForegroundRunner::markBusy(std::shared_ptr<CancelToken> token, const std::optional<QDateTime>& startedAt)
{
    m_token = std::move(token);
    m_busy = true;
    m_startedAt = startedAt;
}

bool ForegroundRunner::owns(const std::shared_ptr<CancelToken>& token) const
{
    return m_token == token || !m_busy;
}

void ForegroundRunner::release(const std::shared_ptr<CancelToken>& token)
{
    m_busy = false;
    m_startedAt.reset();
    // A finished run's token is no longer what Stop and the local plans should reach.
    if (m_token == token)
        m_token.reset();
}

void ForegroundRunner::dropToken()
{
    if (m_token)
        m_token->cancel();
    m_token.reset();
}

void ForegroundRunner::abandon()
{
    dropToken();
    m_busy = false;
    m_startedAt.reset();
}

void ForegroundRunner::stopKeepingToken()
{
    if (m_token)
        m_token->cancel();
    m_busy = false;
    m_taskID.reset();
    m_concurrentTaskContext.reset();
}

void ForegroundRunner::leaveTaskContext(const QUuid& jobID)
{
    // Another pipeline may have taken the live slot meanwhile: it keeps it.
    if (m_concurrentTaskContext == jobID)
        m_concurrentTaskContext.reset();
}
