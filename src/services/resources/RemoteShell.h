#pragma once

#include <QString>

class CancelToken;

// The one way resource governance runs a command on a remote host: the registered
// SshLogin (tests register a double), else the SSH runner of the developer tools (host
// keys checked, a password only through the environment).
namespace RemoteShell {

// Blocks until the remote command ends; the result in the shell runner's form.
QString run(const QString& host, const QString& user, const QString& command, const QString& identityFile,
            const QString& password, const CancelToken* cancel = nullptr);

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
