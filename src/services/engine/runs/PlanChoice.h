#pragma once

#include "models/ModelProfile.h"
#include "models/PlanOption.h"
#include "services/jobs/TaskOrchestrator.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

class ActivityRecorder;
class ChatRows;
class LiveState;
class ProgressPulse;
class QObject;
class PlanChoiceResumer;

// The plan choice: a run offers plans in the chat and waits, suspended, until the user
// answers on the card or the choice is ended. Owns the one waiting run's handle. Main
// thread only.
class PlanChoice {
public:
    // `owner` owns this choice (a wait that outlives it returns without touching it);
    // `persistSession` saves the current chat after an answer.
    PlanChoice(LiveState& live, ChatRows& rows, ActivityRecorder& activity, ProgressPulse& pulse, QObject& owner,
               std::function<void()> persistSession);
    ~PlanChoice();
    PlanChoice(const PlanChoice&) = delete;
    PlanChoice& operator=(const PlanChoice&) = delete;

    // Offers the plans in the chat and suspends the caller until the user answers or
    // the choice is ended (`skip`). Never fails and has no time-out. A wait started
    // while another is open first ends the earlier one with `skip`.
    QCoro::Task<TaskOrchestrator::PlanSelection> wait(QList<PlanOption> options, QString prompt, ModelProfile model);
    // The plan-choice card's answer; ignored unless it answers the open choice.
    void resolve(const QUuid& requestID, const TaskOrchestrator::PlanSelection& selection);
    // Ends an open choice without an answer: the waiting run gets `skip`, the card
    // stays unanswered. Stop calls this.
    void endPending();
    // True while a run waits for the user's plan choice.
    bool isWaiting() const { return m_continuation != nullptr; }

private:
    // Marks the offer's chat row answered with the card's label.
    void markResolved(const QUuid& requestID, const QString& label);

    LiveState& m_live;
    ChatRows& m_rows;
    ActivityRecorder& m_activity;
    ProgressPulse& m_pulse;
    QObject& m_owner;
    std::function<void()> m_persistSession;
    // The run waiting for the user's plan choice is suspended on this; it is resumed
    // exactly once (by the answer, by Stop, by a newer wait or when the engine goes).
    std::shared_ptr<PlanChoiceResumer> m_continuation;
};
