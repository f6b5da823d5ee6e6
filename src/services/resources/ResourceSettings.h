#pragma once

#include "platform/Setting.h"

#include <QString>

// The user defaults of inference resource governance.
namespace ResourceSettings {

// The user's standing consent to run heavy work on a remote host; never cleared here.
inline const Setting<bool> preferRemoteOffload{"duzive.preferRemoteOffload", false};
// CPU cap in percent for the agent's own processes; a stored value not above 0 means 5.
inline const Setting<double> agentCpuCapPercent{"duzive.agentCpuCapPercent", 5.0};
// Number of inference slots; a stored value not above 0 means 2.
inline const Setting<qint64> maxConcurrentGPUInference{"duzive.maxConcurrentGPUInference", 2};
// The cloud server that takes heavy work besides the local-network inference host: a
// host address or an SSH profile alias. Empty: there is none.
inline const Setting<QString> cloudServerHost{"duzive.remoteCloudHost", QString()};
// The folder on the remote host into which local project folders map. Empty: the
// remote account's home folder.
inline const Setting<QString> remoteHomeFolder{"duzive.remoteBuildHome", QString()};

double cpuCapPercent();
int inferenceSlotLimit();

} // namespace ResourceSettings
