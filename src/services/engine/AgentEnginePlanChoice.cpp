// The plan choice: a run offers plans in the chat and waits, suspended, until the user
// answers on the card or the choice is ended.

#include "services/engine/AgentEngine.h"

#include "platform/Clock.h"
#include "services/engine/PlanChoiceResumer.h"
#include "services/engine/runs/PlanChoiceWording.h"

#include <QCoroFuture>
#include <QPointer>

QCoro::Task<TaskOrchestrator::PlanSelection> AgentEngine::waitForPlanChoice(QList<PlanOption> options,
                                                                            QString prompt, ModelProfile model)
{
    // One choice is open at a time; an earlier waiter is answered rather than lost.
    endPendingPlanChoice();

    PlanChoicePayload payload;
    payload.requestID = QUuid::createUuid();
    payload.prompt = prompt;
    payload.options = options;
    const QUuid requestID = payload.requestID;
    m_live->setPendingPlanChoice(payload);

    ChatMessage row;
    row.id = QUuid::createUuid();
    row.role = ChatMessageRole::planChoice;
    row.text = QStringLiteral("Choose a plan");
    row.planChoice = payload;
    row.date = Clock::shared().now();
    QList<ChatMessage> messages = m_live->messages();
    messages.append(row);
    m_live->setMessages(messages);

    m_activity->pushThinking(QStringLiteral("Waiting for your plan choice…"), AgentThinkingLineKind::planning);
    m_progressPulse->start(0.14, 0.22, QStringLiteral("Planning"), QStringLiteral("Pick a plan below"), model.name);

    auto resumer = std::make_shared<PlanChoiceResumer>();
    m_state.planChoiceContinuation = resumer;
    QFuture<TaskOrchestrator::PlanSelection> answer = resumer->future();
    resumer.reset();

    QPointer<AgentEngine> self(this);
    const TaskOrchestrator::PlanSelection selection = co_await answer;
    if (!self)
        co_return selection;
    // The pulse belongs to this choice only while no newer one has been offered.
    const bool newerChoiceOpen = m_live->pendingPlanChoice() && m_live->pendingPlanChoice()->requestID != requestID;
    if (!newerChoiceOpen)
        m_progressPulse->stop();
    co_return selection;
}

void AgentEngine::resolvePlanChoice(const QUuid& requestID, const TaskOrchestrator::PlanSelection& selection)
{
    if (!m_live->pendingPlanChoice() || m_live->pendingPlanChoice()->requestID != requestID)
        return;
    const QString label = PlanChoiceWording::planSelectionLabel(selection);
    m_live->setPendingPlanChoice(std::nullopt);
    m_progressPulse->stop();
    markPlanChoiceResolved(requestID, label);
    m_sessions.persistCurrentSession(m_sessions.lastSessionProjectPath());
    // Taken out before anything can answer it twice; the waiter wakes on a later turn
    // of the event loop, after this call has returned.
    const std::shared_ptr<PlanChoiceResumer> resumer = std::exchange(m_state.planChoiceContinuation, nullptr);
    if (resumer)
        resumer->resume(selection);
}

void AgentEngine::endPendingPlanChoice()
{
    if (m_live->pendingPlanChoice())
        m_live->setPendingPlanChoice(std::nullopt);
    const std::shared_ptr<PlanChoiceResumer> resumer = std::exchange(m_state.planChoiceContinuation, nullptr);
    if (resumer)
        resumer->resume(TaskOrchestrator::PlanSelection::skip());
}

void AgentEngine::markPlanChoiceResolved(const QUuid& requestID, const QString& label)
{
    QList<ChatMessage> messages = m_live->messages();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->planChoice && it->planChoice->requestID == requestID) {
            it->planChoiceResolved = true;
            it->planChoiceSelectionLabel = label;
            m_live->setMessages(messages);
            return;
        }
    }
}
