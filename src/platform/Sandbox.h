#pragma once

#include "platform/SandboxPolicy.h"

#include <QString>

// What this machine offers for the sandbox a policy describes (SandboxPolicy.h).
namespace Sandbox {

// What this machine offers, probed once. DUZIVE_SANDBOX in the application's
// environment chooses instead: "landlock", "bubblewrap" or "off". Any thread; cheap.
Mechanism mechanism();
QString mechanismName(Mechanism mechanism);

// The Landlock ABI version of the running kernel; 0 without Landlock.
int landlockAbi();

// The bubblewrap program, or empty when it is not installed.
QString bubblewrapProgram();

// Whether a child can enter new user and mount namespaces to apply masks (probed once
// by starting a short child: worker threads only).
bool namespacesUsable();

} // namespace Sandbox
