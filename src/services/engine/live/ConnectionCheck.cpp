#include "services/engine/live/ConnectionCheck.h"

#include "platform/RunBlocking.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/routing/ModelRegistry.h"

#include <QCoroTask>
#include <QPointer>

ConnectionCheck::ConnectionCheck(AgentEngine& engine) : m_engine(engine) {}

QCoro::Task<void> ConnectionCheck::pingServer()
{
    const QPointer<ModelRegistry> registry = m_engine.registry();
    if (!registry)
        co_return;
    // The engine owns this check: while it lives, so does the check.
    const QPointer<AgentEngine> self(&m_engine);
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
    self->live().setConnectionLine(ConnectionLine::connectionLineFor(status));
}
