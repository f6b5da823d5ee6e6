#pragma once

#include "platform/Setting.h"

// The studio preferences ("ws." and the property name) that other parts read by key
// without going through the preferences object.
namespace StudioSettings {

// The built-in browser tools refuse to run while it is off.
inline const Setting<bool> browserAutoRun{"ws.browserAutoRun", true};

} // namespace StudioSettings
