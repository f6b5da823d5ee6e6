#include "services/engine/live/ConnectionCheck.h"

#include "platform/RunBlocking.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/routing/ModelRegistry.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QPointer>

namespace {

// Route texts that speak of keys stay out of the live surfaces: they would invite the
// user to fix a key for a route the step does not depend on.
bool isKeyRelatedRouteText(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("api key")) || lower.contains(QLatin1String("invalid key"))
        || lower.contains(QLatin1String("unauthorized"));
}

} // namespace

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

AITextCallback ConnectionCheck::aiRouteLogger()
{
    // Copies of a weak pointer may be taken on any thread; it is read on the main one.
    const QPointer<AgentEngine> weak(&m_engine);
    return [weak](const QString& text) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, text] {
                if (!weak || isKeyRelatedRouteText(text))
                    return;
                weak->appendRouteThought(text);
            },
            Qt::QueuedConnection);
    };
}
