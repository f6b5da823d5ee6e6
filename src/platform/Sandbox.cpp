/*
 * Decides which sandbox mechanism to use, preferring Landlock to bubblewrap unless the environment
 * chooses. The Landlock and namespace answers are kept for the life of the process, while the
 * variable is read again on each mechanism() call.
 */
#include "platform/Sandbox.h"

#include "platform/PlatformPaths.h"
#include "platform/SandboxMounts.h"

#include <QByteArray>

#include <cstdint>
#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

namespace Sandbox {

namespace {

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif
constexpr std::uint32_t kCreateRulesetVersion = 1U << 0;

} // namespace

int landlockAbi()
{
    static const int abi = [] {
        // With the version flag, a null attribute and size 0, the call returns the ABI number and
        // creates no ruleset, so there is no descriptor to close.
        const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateRulesetVersion);
        return version > 0 ? int(version) : 0;
    }();
    return abi;
}

QString bubblewrapProgram()
{
    return Executables::find(QStringLiteral("bwrap"));
}

Mechanism mechanism()
{
    const QByteArray chosen = qgetenv("DUZIVE_SANDBOX").trimmed().toLower();
    if (chosen == "off")
        return Mechanism::none;
    if (chosen == "bubblewrap")
        return bubblewrapProgram().isEmpty() ? Mechanism::none : Mechanism::bubblewrap;
    if (landlockAbi() > 0)
        return Mechanism::landlock;
    // Reached without Landlock only: a forced "landlock" gives none, while an unset or unknown
    // value falls back to bubblewrap.
    if (chosen != "landlock" && !bubblewrapProgram().isEmpty())
        return Mechanism::bubblewrap;
    return Mechanism::none;
}

QString mechanismName(Mechanism mechanism)
{
    switch (mechanism) {
    case Mechanism::landlock:
        return QStringLiteral("Landlock");
    case Mechanism::bubblewrap:
        return QStringLiteral("bubblewrap");
    case Mechanism::none:
        break;
    }
    return QStringLiteral("none");
}

bool namespacesUsable()
{
    static std::once_flag probed;
    static bool usable = false;
    // Concurrent first callers wait here until the one probe has finished.
    std::call_once(probed, [] { usable = SandboxMounts::probe(); });
    return usable;
}

} // namespace Sandbox
