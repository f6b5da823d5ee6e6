#include "services/engine/AgentEngine.h"

#include "platform/RunBlocking.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/routing/ModelRegistry.h"

#include <QCoroTask>
#include <QPointer>

// The connection line of the chat header.

QCoro::Task<void> AgentEngine::pingServer()
{
    const QPointer<ModelRegistry> registry = m_state.registry;
    if (!registry)
        co_return;
    const QPointer<AgentEngine> self(this);
    const ModelProfile profile = registry->activeProfile();
    QString status;
    try {
        QString answered = co_await registry->testConnection(profile);
        status = answered;
    } catch (const AwaitingObjectGone&) {
        co_return; // the registry went away: nothing to report
    }
    if (!self)
        co_return;
    m_live->setConnectionLine(ConnectionLine::connectionLineFor(status));
}
