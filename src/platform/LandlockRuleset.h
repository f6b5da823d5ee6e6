#pragma once

#include "platform/SandboxPolicy.h"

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
    // Those of a folder it may only read (the fresh /proc of its own process namespace).
    std::uint64_t readRights = 0;
};

// Adds a rule letting the child use beneath the folder open as `folderFd` (O_PATH) with
// `rights`. Only a system call: safe between fork and exec.
bool allowBeneath(int rulesetFd, int folderFd, std::uint64_t rights);

// `abi` is the kernel's Landlock ABI version (Sandbox::landlockAbi()).
Built build(const Sandbox::Policy& policy, int abi);

// A ruleset that handles no file or network right, only the scopes (ABI 6): a domain made
// from it reaches no abstract socket and signals no process made outside it, and may still
// mount (only a domain handling filesystem rights is kept from changing the mount tree).
// The ruleset, which the caller closes, or -1 (an older kernel).
int scopesOnly(int abi);

// A ruleset that handles only connecting to sockets by path (ABI 9), with the scopes:
// bubblewrap's command gets it once bubblewrap has made its mounts (a domain handling a
// filesystem right may not mount), so that it reaches the sockets `policy` lets it reach
// and no other made outside its sandbox, as under the full ruleset. No ruleset (fd -1, no
// error) on an older kernel.
Built socketsOnly(const Sandbox::Policy& policy, int abi);

// The real path of `path`, also when its last parts do not exist yet: the deepest
// existing ancestor resolved, the rest appended.
QString realPath(const QString& path);

} // namespace LandlockRuleset
