#pragma once

#include "platform/Sandbox.h"

#include <QString>

#include <cstdint>

// A Landlock ruleset for one sandboxed child, made in the parent: the child only enforces
// it (no_new_privs, then landlock_restrict_self) between fork and exec. Reading and
// running are allowed everywhere but in the hidden entries, changing only in the
// writable ones and on the few devices every program writes to (/dev/null, a pseudo
// terminal, shared memory, serial ports).
namespace LandlockRuleset {

struct Built {
    int fd = -1;   // the ruleset; the caller closes it
    QString error; // why there is none
    // The rights of a writable folder under this ruleset, for a rule the child adds
    // itself (to a folder it mounted after the ruleset was made).
    std::uint64_t writeRights = 0;
};

// Adds a rule letting the child write beneath the folder open as `folderFd` (O_PATH).
// Only a system call: safe between fork and exec.
bool allowWritingBeneath(int rulesetFd, int folderFd, std::uint64_t rights);

// `abi` is the kernel's Landlock ABI version (Sandbox::landlockAbi()).
Built build(const Sandbox::Policy& policy, int abi);

// The real path of `path`, also when its last parts do not exist yet: the deepest
// existing ancestor resolved, the rest appended.
QString realPath(const QString& path);

} // namespace LandlockRuleset
