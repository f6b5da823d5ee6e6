#pragma once

#include "models/AgentMode.h"

// The time one model step of the agent loop may take, read anew on every call: a remote
// provider answers quickly, so 45 s while one is switched on with a key and a base URL;
// otherwise the local setting, which defaults to an hour for slow local models. Never
// waits for the keyring (a key not loaded yet counts as none).
double stepTimeoutSeconds(AgentMode mode);
