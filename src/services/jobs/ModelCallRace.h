#pragma once

#include "models/ModelProfile.h"
#include "platform/CancelToken.h"
#include "services/ai/AIChatResult.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

// A planner's model call that may not hold its caller up: a time limit on the shared
// clock cancels the call when it passes, and the caller goes on with its own fallback.
namespace ModelCallRace {

// Turns a profile into the one to ask (the model registry's choice); the registry lives
// above this area, so the caller hands in its resolver.
using ProfileResolver = std::function<QCoro::Task<ModelProfile>(ModelProfile)>;

// The time limit, running from when it is made until its last copy is gone. When it
// passes, the call it guards is cancelled.
class Deadline {
public:
    Deadline(QObject* context, std::chrono::milliseconds limit);

    bool passed() const { return *m_passed; }
    const CancelToken& token() const { return m_token; }

private:
    std::shared_ptr<bool> m_passed;
    CancelToken m_token;
    std::shared_ptr<void> m_timer;
};

// One fast model turn without tools, off the main thread, that `deadline` cancels: the
// reply text, or none when the deadline passed first or the call failed. Returns only
// once the call has ended, so nothing of a lost race goes on behind the caller.
QCoro::Task<std::optional<QString>> reply(QObject* context, Deadline deadline, ModelProfile profile,
                                          AIMessages messages);

} // namespace ModelCallRace
