#include "services/engine/live/ConnectionCheck.h"

#include "models/ModelAnswer.h"
#include "platform/RunBlocking.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/engine/live/LiveState.h"
#include "services/routing/ModelRegistry.h"

#include <QCoroTask>
#include <QPointer>

ConnectionCheck::ConnectionCheck(LiveState& live, QObject& owner, std::function<ModelRegistry*()> registry)
    : m_live(live), m_owner(owner), m_registry(std::move(registry))
{
    m_retryTimer.setSingleShot(true);
    QObject::connect(&m_retryTimer, &QTimer::timeout, &m_owner, [this] {
        if (m_retry)
            m_retry();
    });
}

void ConnectionCheck::setRetry(std::function<void()> retry, std::chrono::milliseconds after)
{
    m_retry = std::move(retry);
    m_retryTimer.setInterval(after);
}

QCoro::Task<void> ConnectionCheck::pingServer()
{
    const QPointer<ModelRegistry> registry = m_registry();
    if (!registry)
        co_return;
    // The owner owns this check: while it lives, so does the check.
    const QPointer<QObject> self(&m_owner);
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
    if (ConnectionLine::statusListsModels(status))
        m_retryTimer.stop();
    else
        m_retryTimer.start();
    // A list of models says less than an answer: once a model answered, a test that
    // finds the server still listing keeps the answer's line; one that finds nothing
    // replaces it.
    if (ConnectionLine::isAnsweredLine(m_live.connectionLine()) && ConnectionLine::statusListsModels(status))
        co_return;
    showLine(ConnectionLine::connectionLineFor(status));
}

void ConnectionCheck::showLine(const QString& line)
{
    m_live.setConnectionLine(line);
}

void ConnectionCheck::showAnswer(const ModelAnswer& answer)
{
    m_live.setLastAnswer(answer);
    showLine(ConnectionLine::answeredLine(answer.server, answer.model));
}
