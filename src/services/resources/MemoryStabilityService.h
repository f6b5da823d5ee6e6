#pragma once

#include "services/resources/MemoryPressure.h"

#include <QString>
#include <optional>
#include <tl/expected.hpp>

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
// (beginning "✅") when swap is on afterwards and the command succeeded, else the reason
// (beginning "❌"). The outcome is recorded in the registered SelfLearnSink as "yes swap",
// an action.
tl::expected<QString, QString> applyLinuxSwapIfConfirmed(const QString& host, const QString& user,
                                  const std::optional<QString>& identityFile,
                                  const std::optional<QString>& password, const CancelToken* cancel = nullptr);

} // namespace MemoryStabilityService
