#pragma once

#include "services/resources/MemoryPressure.h"

#include <QString>
#include <functional>
#include <optional>

class CancelToken;

// What to do about memory pressure on this machine: the relief plan offered in the chat
// and the swap step on the Linux build host. Stateless; any thread.
namespace MemoryStabilityService {

struct ReliefPlan {
    QString calmStatus;
    bool needsConfirmation = false;
    std::optional<QString> confirmationPrompt;
    std::optional<QString> linuxSwapScript;
    std::optional<QString> windowsPagefileHint;

    bool operator==(const ReliefPlan&) const = default;
};

// None under normal pressure.
std::optional<ReliefPlan> planForLocalPressure(double ratio, MemoryPressure pressure);

// Adds (once) and enables a 2 GB swap file on the remote Linux host.
QString linuxSwapScript();

// Runs the swap script on `host` (an address or SSH profile alias); `user`, when not
// empty, and the identity file and password, when given, take precedence over the
// profile's. Blocks until the remote command ends (worker threads only). The answer
// begins with "✅" only when swap is on afterwards and the command succeeded, else "❌".
QString applyLinuxSwapIfConfirmed(const QString& host, const QString& user,
                                  const std::optional<QString>& identityFile,
                                  const std::optional<QString>& password, const CancelToken* cancel = nullptr);

// Where the swap step's outcome is learnt from: the chat's self-learning store, installed
// at start-up (prompt, intent kind, success, tone). Without one nothing is recorded.
using SelfLearnRecorder = std::function<void(const QString& prompt, const QString& intentKind, bool success,
                                             const std::optional<QString>& tone)>;
void setSelfLearnRecorder(SelfLearnRecorder recorder);

} // namespace MemoryStabilityService
