#include "services/engine/AgentEngine.h"

#include "services/jobs/AgentTaskManager.h"

AgentEngine::AgentEngine(QObject* parent)
    : QObject(parent), m_taskManager(new AgentTaskManager(this))
{
}

AgentEngine::~AgentEngine() = default;

void AgentEngine::setIsRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged(running);
}

bool AgentEngine::hasRunningWork() const
{
    return m_isRunning || m_taskManager->runningCount() > 0;
}
