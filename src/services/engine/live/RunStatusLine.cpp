#include "services/engine/live/RunStatusLine.h"

#include "services/engine/AgentEngine.h"

#include <algorithm>

RunStatusLine::RunStatusLine(AgentEngine& engine) : m_engine(engine) {}

void RunStatusLine::update()
{
    const qint64 background = m_engine.runs().backgroundJobCount();
    const qint64 queued = std::count_if(m_engine.live().jobs().cbegin(), m_engine.live().jobs().cend(),
                                        [](const AgentJob& job) { return job.status == JobStatus::queued; });
    if (m_engine.runs().foreground().busy()) {
        if (background == 0)
            m_engine.live().setStatusLine(QStringLiteral("Working… (queue next task with ↩ in multitask mode)"));
        else
            m_engine.live().setStatusLine(QStringLiteral("Working + %1 background job(s) — new tasks OK in multitask")
                              .arg(background));
    } else if (background > 0) {
        m_engine.live().setStatusLine(QStringLiteral("%1 background job(s) running — ↩ to send more").arg(background));
    } else if (queued > 0) {
        m_engine.live().setStatusLine(QStringLiteral("%1 job(s) queued").arg(queued));
    } else if (!m_engine.live().isRunning()) {
        m_engine.live().setStatusLine(QStringLiteral("Done — press ↩ to send next task"));
    }
}
