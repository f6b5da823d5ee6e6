#pragma once

#include <QString>
#include <functional>

class CancelToken;

// The one way resource governance runs a command on a remote host: the SSH runner of
// the tool layer (host keys checked, a password only through the environment), which
// tests may replace.
namespace RemoteShell {

using Runner = std::function<QString(const QString& host, const QString& user, const QString& command,
                                     const QString& identityFile, const QString& password, const CancelToken* cancel)>;

// Blocks until the remote command ends; the result in the shell runner's form.
QString run(const QString& host, const QString& user, const QString& command, const QString& identityFile,
            const QString& password, const CancelToken* cancel = nullptr);

// Replaces the runner (tests); an empty one restores the SSH runner.
void setRunner(Runner runner);

// A host is used for remote work only when the user gave it an SSH profile: nothing is
// probed or sent to an address merely because it is a built-in default.
bool isConfigured(const QString& hostOrAlias);

// The command never ran on the host: the runner refused the target or could not start
// ssh, or ssh could not reach or log in to the host (its exit status 255 with one of its
// own connection errors).
bool isConnectionFailure(const QString& result);
// The host's key differs from the recorded one: the connection was refused on purpose.
bool isHostKeyRefusal(const QString& result);

} // namespace RemoteShell
