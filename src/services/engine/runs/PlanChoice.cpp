// The plan choice: a run offers plans in the chat and waits, suspended, until the user
// answers on the card or the choice is ended.

#include "services/engine/runs/PlanChoice.h"

#include "services/engine/AgentEngine.h"

#include "platform/Clock.h"
#include "services/engine/PlanChoiceResumer.h"
#include "services/engine/runs/PlanChoiceWording.h"

#include <QCoroFuture>
#include <QPointer>

PlanChoice::PlanChoice(AgentEngine& engine) : m_engine(engine) {}

PlanChoice::~PlanChoice() = default;

QCoro::Task<TaskOrchestrator::PlanSelection> PlanChoice::wait(QList<PlanOption> options, QString prompt,
                                                             ModelProfile model)
{
    // One choice is open at a time; an earlier waiter is answered rather than lost.
    endPending();

    PlanChoicePayload payload;
    payload.requestID = QUuid::createUuid();
    payload.prompt = prompt;
    payload.options = options;
    const QUuid requestID = payload.requestID;
    m_engine.live().setPendingPlanChoice(payload);

    ChatMessage row;
    row.id = QUuid::createUuid();
    row.role = ChatMessageRole::planChoice;
    row.text = QStringLiteral("Choose a plan");
    row.planChoice = payload;
    row.date = Clock::shared().now();
    QList<ChatMessage> messages = m_engine.live().messages();
    messages.append(row);
    m_engine.chatRows().setMessages(messages);

    m_engine.activity().pushThinking(QStringLiteral("Waiting for your plan choice…"), AgentThinkingLineKind::planning);
    m_engine.progressPulse().start(0.14, 0.22, QStringLiteral("Planning"), QStringLiteral("Pick a plan below"), model.name);

    auto resumer = std::make_shared<PlanChoiceResumer>();
    m_continuation = resumer;
    QFuture<TaskOrchestrator::PlanSelection> answer = resumer->future();
    resumer.reset();

    QPointer<AgentEngine> self(&m_engine);
    const TaskOrchestrator::PlanSelection selection = co_await answer;
    if (!self)
        co_return selection;
    // The pulse belongs to this choice only while no newer one has been offered.
    const bool newerChoiceOpen = m_engine.live().pendingPlanChoice() && m_engine.live().pendingPlanChoice()->requestID != requestID;
    if (!newerChoiceOpen)
        m_engine.progressPulse().stop();
    co_return selection;
}

void PlanChoice::resolve(const QUuid& requestID, const TaskOrchestrator::PlanSelection& selection)
{
    if (!m_engine.live().pendingPlanChoice() || m_engine.live().pendingPlanChoice()->requestID != requestID)
        return;
    const QString label = PlanChoiceWording::planSelectionLabel(selection);
    m_engine.live().setPendingPlanChoice(std::nullopt);
    m_engine.progressPulse().stop();
    markResolved(requestID, label);
    m_engine.sessions().persistCurrentSession(m_engine.sessions().lastSessionProjectPath());
    // Taken out before anything can answer it twice; the waiter wakes on a later turn
    // of the event loop, after this call has returned.
    const std::shared_ptr<PlanChoiceResumer> resumer = std::exchange(m_continuation, nullptr);
    if (resumer)
        resumer->resume(selection);
}

void PlanChoice::endPending()
{
    if (m_engine.live().pendingPlanChoice())
        m_engine.live().setPendingPlanChoice(std::nullopt);
    const std::shared_ptr<PlanChoiceResumer> resumer = std::exchange(m_continuation, nullptr);
    if (resumer)
        resumer->resume(TaskOrchestrator::PlanSelection::skip());
}

void PlanChoice::markResolved(const QUuid& requestID, const QString& label)
{
    QList<ChatMessage> messages = m_engine.live().messages();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->planChoice && it->planChoice->requestID == requestID) {
            it->planChoiceResolved = true;
            it->planChoiceSelectionLabel = label;
            m_engine.chatRows().setMessages(messages);
            return;
        }
    }
}
