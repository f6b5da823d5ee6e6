#pragma once

#include <QString>

// The application's registry of long-running children, which ends what is still
// registered when the application quits. The application registers its process manager
// in the ServiceRegistry; a service that starts such a child registers it here.
class ChildProcessRegistry {
public:
    virtual ~ChildProcessRegistry() = default;

    // Ids below 1 are ignored; a second registration of an id replaces the first.
    virtual void track(qint64 pid, const QString& label, bool forceKillOnQuit = true) = 0;
    virtual void untrack(qint64 pid) = 0;
};

// Posted once by the orderly shutdown, before the registered children are ended:
// interactive shells stop themselves and their process groups.
inline constexpr const char* duziveShellSessionStop = "duzive.shellSession.stop";
