// The plan choice: a run offers plans in the chat and waits, suspended, until the user
// answers on the card or the choice is ended.

#include "services/engine/runs/PlanChoice.h"

#include "platform/Clock.h"
#include "services/engine/runs/PlanChoiceResumer.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressPulse.h"
#include "services/engine/runs/PlanChoiceWording.h"

#include <QCoroFuture>
#include <QPointer>

PlanChoice::PlanChoice(LiveState& live, ChatRows& rows, ActivityRecorder& activity, ProgressPulse& pulse,
                       QObject& owner, std::function<void()> persistSession)
    : m_live(live)
    , m_rows(rows)
    , m_activity(activity)
    , m_pulse(pulse)
    , m_owner(owner)
    , m_persistSession(std::move(persistSession))
{
}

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
    m_live.setPendingPlanChoice(payload);

    ChatMessage row;
    row.id = QUuid::createUuid();
    row.role = ChatMessageRole::planChoice;
    row.text = QStringLiteral("Choose a plan");
    row.planChoice = payload;
    row.date = Clock::shared().now();
    QList<ChatMessage> messages = m_live.messages();
    messages.append(row);
    m_rows.setMessages(messages);

    m_activity.pushThinking(QStringLiteral("Waiting for your plan choice…"), AgentThinkingLineKind::planning);
    m_pulse.start(0.14, 0.22, QStringLiteral("Planning"), QStringLiteral("Pick a plan below"), model.name);

    auto resumer = std::make_shared<PlanChoiceResumer>();
    m_continuation = resumer;
    QFuture<TaskOrchestrator::PlanSelection> answer = resumer->future();
    resumer.reset();

    QPointer<QObject> self(&m_owner);
    const TaskOrchestrator::PlanSelection selection = co_await answer;
    if (!self)
        co_return selection;
    // The pulse belongs to this choice only while no newer one has been offered.
    const bool newerChoiceOpen = m_live.pendingPlanChoice() && m_live.pendingPlanChoice()->requestID != requestID;
    if (!newerChoiceOpen)
        m_pulse.stop();
    co_return selection;
}

void PlanChoice::resolve(const QUuid& requestID, const TaskOrchestrator::PlanSelection& selection)
{
    if (!m_live.pendingPlanChoice() || m_live.pendingPlanChoice()->requestID != requestID)
        return;
    const QString label = PlanChoiceWording::planSelectionLabel(selection);
    m_live.setPendingPlanChoice(std::nullopt);
    m_pulse.stop();
    markResolved(requestID, label);
    m_persistSession();
    // Taken out before anything can answer it twice; the waiter wakes on a later turn
    // of the event loop, after this call has returned.
    const std::shared_ptr<PlanChoiceResumer> resumer = std::exchange(m_continuation, nullptr);
    if (resumer)
        resumer->resume(selection);
}

void PlanChoice::endPending()
{
    if (m_live.pendingPlanChoice())
        m_live.setPendingPlanChoice(std::nullopt);
    const std::shared_ptr<PlanChoiceResumer> resumer = std::exchange(m_continuation, nullptr);
    if (resumer)
        resumer->resume(TaskOrchestrator::PlanSelection::skip());
}

void PlanChoice::markResolved(const QUuid& requestID, const QString& label)
{
    QList<ChatMessage> messages = m_live.messages();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->planChoice && it->planChoice->requestID == requestID) {
            it->planChoiceResolved = true;
            it->planChoiceSelectionLabel = label;
            m_rows.setMessages(messages);
            return;
        }
    }
}
