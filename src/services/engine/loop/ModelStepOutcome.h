#pragma once

#include "platform/CancelToken.h"
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"

#include <QCoroTask>
#include <functional>
#include <variant>

// A model step that outlived its time-out. It says nothing of itself: callers tell
// it apart by its type and word the message.
struct StepTimeoutError {
    bool operator==(const StepTimeoutError&) const = default;
};
// How one model step ends: the answer, the model client's error, or the time-out.
using ModelStepOutcome = std::variant<AIChatResult, AIClientError, StepTimeoutError>;
// One model turn: it runs until it answers or the token it is given is cancelled.
using ModelTurn = std::function<QCoro::Task<AIOutcome<AIChatResult>>(CancelToken)>;
