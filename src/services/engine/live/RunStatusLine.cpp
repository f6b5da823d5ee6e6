#include "services/engine/live/RunStatusLine.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveStateHost.h"

#include <algorithm>

RunStatusLine::RunStatusLine(LiveState& live, LiveStateHost& host) : m_live(live), m_host(host) {}

void RunStatusLine::show(const QString& line)
{
    m_live.setStatusLine(line);
}

void RunStatusLine::setRunning(bool running)
{
    m_live.setIsRunning(running);
}

void RunStatusLine::update()
{
    const qint64 background = m_host.liveBackgroundJobCount();
    const qint64 queued = std::count_if(m_live.jobs().cbegin(), m_live.jobs().cend(),
                                        [](const AgentJob& job) { return job.status == JobStatus::queued; });
    if (m_host.liveForegroundBusy()) {
        if (background == 0)
            show(QStringLiteral("Working… (queue next task with ↩ in multitask mode)"));
        else
            show(QStringLiteral("Working + %1 background job(s) — new tasks OK in multitask").arg(background));
    } else if (background > 0) {
        show(QStringLiteral("%1 background job(s) running — ↩ to send more").arg(background));
    } else if (queued > 0) {
        show(QStringLiteral("%1 job(s) queued").arg(queued));
    } else if (!m_live.isRunning()) {
        show(QStringLiteral("Done — press ↩ to send next task"));
    }
}
