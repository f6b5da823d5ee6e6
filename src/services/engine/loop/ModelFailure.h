#pragma once

#include "services/engine/loop/ModelStepOutcome.h"

#include <QString>

// The error that ends a run whose model step failed when nothing local could answer
// and the failure is not one shown calmly. Its description is what the user reads.
struct StepFailedError {
    static constexpr const char* kDomain = "AgentEngine";
    // The run's model kept leaving planned work undone after its reminders: its own
    // answers, not a failed model, ended it.
    static constexpr int kPlanUnmetCode = 3;
    // The model answered, and the answer itself is the failure: it refused, stopped at
    // its length limit, or said nothing. The description is what the user reads.
    static constexpr int kAnswerFailedCode = 4;
    int code = 2;
    QString description;
    bool operator==(const StepFailedError&) const = default;
};

// A failed model step (or a whole failed run) as the recovery reads it.
struct ModelFailure {
    bool stepTimedOut = false; // the step outlived its time-out
    QString description;       // the error's own words; empty for a time-out
    // The step time-out, or a description naming a time-out: the model was slow
    // rather than unreachable or refusing.
    bool isSlow() const;
    // `outcome` must not be an answer.
    static ModelFailure of(const ModelStepOutcome& outcome);
    bool operator==(const ModelFailure&) const = default;

    // The three-paragraph note that the model is slow at `step`, with `detail` between.
    static QString calmModelSlowMessage(int step, const QString& detail);
    // A reply that is that calm text: the model never answered, whatever the run shows.
    static bool isCalmModelSlowMessage(const QString& text);
    // Whether a failure with this description is shown calmly instead of as an error.
    static bool isRecoverableModelFailure(const QString& description);
    static StepFailedError aiStepError(const QString& message);
    // What the user reads when the model's answer is itself the failure (cut off,
    // refused, or empty): its words, and a plain line saying what went wrong.
    static QString failedAnswer(const AIChatResult& reply);
};
