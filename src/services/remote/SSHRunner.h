#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <optional>

class CancelToken;

// Runs one command on a remote host over ssh and answers in the shell runner's form.
// Both paths run with the runner's time limit and send the begin event.
namespace ToolExecutor {

// Completes user, key file and password from the host profiles and the project's
// credentials (the registered SshCredentialSource), then runs the command with sshRunResolved.
ToolResult sshRun(const QString& host, const QString& user, const QString& command,
                  const QString& identityFile, const std::optional<QString>& projectRoot,
                  const CancelToken* cancel = nullptr);

// Runs one remote command with everything given; the result in the shell runner's form,
// a failure also for a host or user that is no address and for a changed host key.
ToolResult sshRunResolved(const QString& host, const QString& user, const QString& command,
                          const QString& identityFile, const QString& password,
                          const CancelToken* cancel = nullptr);

// Copies one local file to `remotePath` on the host, with the same checks of host, user
// and host key as a remote command. The classic scp protocol is used, so the remote path
// goes to the remote shell quoted and reaches it as one path. A password, when given and
// sshpass is installed, logs in as for a remote command; otherwise the key file or the
// user's own keys do.
QString scpUpload(const QString& localPath, const QString& host, const QString& user, const QString& remotePath,
                  const QString& identityFile, const CancelToken* cancel = nullptr, const QString& password = QString());

} // namespace ToolExecutor
