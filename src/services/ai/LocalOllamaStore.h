#pragma once

#include "platform/Setting.h"

// The local-inference settings.
namespace LocalOllamaStore {

// Whether the local model may build a new app directly instead of from a template
// (on when never written).
inline const Setting<bool> aiDirectBuild{"duzive.local.aiDirectBuild", true};

} // namespace LocalOllamaStore
