#pragma once

#include "models/AgentMode.h"
#include "platform/Setting.h"

// The local models' step limit in whole seconds; a value below 1 means the default hour.
inline const Setting<qint64> localStepTimeoutSeconds{"duzive.local.stepTimeoutSec", 3600};

// The time one model step of the agent loop may take, read anew on every call: a remote
// provider answers quickly, so 45 s while one is switched on with a key and a base URL;
// otherwise the local setting, which defaults to an hour for slow local models. Never
// waits for the keyring (a key not loaded yet counts as none).
double stepTimeoutSeconds(AgentMode mode);
