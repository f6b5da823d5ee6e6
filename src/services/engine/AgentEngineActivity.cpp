/*
 * Chooses one status text by priority: the foreground run first, then background jobs, then queued
 * ones, and the done text last.
 */
#include "services/engine/AgentEngine.h"

#include <algorithm>

// The status line under the chat, from the foreground run and the job list.

void AgentEngine::updateStatusLine()
{
    const qint64 background = runs().backgroundJobCount();
    const qint64 queued = std::count_if(m_live->jobs().cbegin(), m_live->jobs().cend(),
                                        [](const AgentJob& job) { return job.status == JobStatus::queued; });
    if (runs().foregroundBusy()) {
        if (background == 0)
            m_live->setStatusLine(QStringLiteral("Working… (queue next task with ↩ in multitask mode)"));
        else
            m_live->setStatusLine(QStringLiteral("Working + %1 background job(s) — new tasks OK in multitask")
                              .arg(background));
    } else if (background > 0) {
        // Running jobs hide queued ones: with 2 in the background and 3 queued, only the 2 are
        // mentioned.
        m_live->setStatusLine(QStringLiteral("%1 background job(s) running — ↩ to send more").arg(background));
    } else if (queued > 0) {
        m_live->setStatusLine(QStringLiteral("%1 job(s) queued").arg(queued));
    } else if (!m_live->isRunning()) {
        // If the running flag is still set although nothing was counted, no branch applies and the
        // previous text stays.
        m_live->setStatusLine(QStringLiteral("Done — press ↩ to send next task"));
    }
}
