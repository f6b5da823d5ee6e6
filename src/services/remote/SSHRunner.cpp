#include "services/remote/SSHRunner.h"

#include "platform/PlatformPaths.h"
#include "platform/Shell.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/remote/SshCredentialSource.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/TerminalStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace ToolExecutor {

namespace {

QString vaultPassword(const QString& host, const QString& user, const std::optional<QString>& projectRoot)
{
    if (!projectRoot)
        return {};
    const std::shared_ptr<SshCredentialSource> credentials = SshCredentialSource::registered();
    if (!credentials)
        return {};
    return credentials->password(host, user, *projectRoot).value_or(QString());
}

// Names that ssh would read as options or that carry shell or ssh syntax are refused.
bool isValidUser(const QString& user)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.][A-Za-z0-9_.-]{0,63}$"));
    return pattern.match(user).hasMatch();
}

bool isValidHost(const QString& host)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,252}$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*(%[A-Za-z0-9]+)?$"));
    return name.match(host).hasMatch() || ipv6.match(host).hasMatch();
}

std::optional<QString> invalidTarget(const QString& host, const QString& user)
{
    if (!isValidHost(host))
        return QStringLiteral("Error: invalid SSH host \"") + host + QLatin1Char('"');
    if (!user.isEmpty() && !isValidUser(user))
        return QStringLiteral("Error: invalid SSH user \"") + user + QLatin1Char('"');
    return std::nullopt;
}

QString sshExecutable()
{
    const QString found = Executables::find(QStringLiteral("ssh"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/ssh") : found;
}

// Host keys are checked against the user's own known_hosts (in the home folder the
// application uses); a new host is recorded, a changed key refuses the connection.
QStringList fixedOptions()
{
    const QString sshFolder = PlatformPaths::home() + QStringLiteral("/.ssh");
    if (!QFileInfo::exists(sshFolder)) {
        QDir().mkpath(sshFolder);
        QFile::setPermissions(sshFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return {QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=accept-new"),
            QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=") + sshFolder + QStringLiteral("/known_hosts"),
            QStringLiteral("-o"), QStringLiteral("ConnectTimeout=20")};
}

// The key file when one is named and exists.
QStringList identityOption(const QString& identityFile)
{
    if (identityFile.isEmpty())
        return {};
    const QString key = WorkspaceBoundaryGuard::normalizeWorkspacePath(identityFile);
    return QFileInfo::exists(key) ? QStringList{QStringLiteral("-i"), key} : QStringList{};
}

// A command line as the terminal shows it: options bare, every other argument quoted.
QString shownCommand(const QString& program, const QStringList& args)
{
    QString shown = Shell::quote(program);
    for (const QString& arg : args)
        shown += QLatin1Char(' ') + (arg.startsWith(QLatin1Char('-')) ? arg : Shell::quote(arg));
    return shown;
}

QString withHostKeyVerdict(const QString& result, const QString& host)
{
    if (!result.contains(QLatin1String("Host key verification failed")))
        return result;
    return QStringLiteral("Error: host key verification failed for ") + host
        + QStringLiteral(" — the server's key differs from the one recorded in known_hosts; not connecting.\n") + result;
}

// The same for a run with its verdict: a changed host key fails the run. ssh's own words
// are the only sign of it.
ToolResult withHostKeyVerdict(ToolResult result, const QString& host)
{
    const QString text = withHostKeyVerdict(result.text, host);
    if (text.size() == result.text.size())
        return result;
    return ToolResult::failure(text);
}

} // namespace

ToolResult sshRunResolved(const QString& host, const QString& user, const QString& command,
                          const QString& identityFile, const QString& password, const CancelToken* cancel)
{
    if (const std::optional<QString> refusal = invalidTarget(host, user))
        return ToolResult::failure(*refusal);
    const QString target = user.isEmpty() ? host : user + QLatin1Char('@') + host;
    const QString ssh = sshExecutable();

    const QString sshpass = password.isEmpty() ? QString() : Executables::find(QStringLiteral("sshpass"));
    QStringList sshArgs = fixedOptions();
    if (sshpass.isEmpty())
        sshArgs << identityOption(identityFile);
    const QString shown = shownCommand(ssh, sshArgs) + QStringLiteral(" -- ") + target + QLatin1Char(' ') + Shell::quote(command);
    sshArgs << QStringLiteral("--") << target << command;

    if (sshpass.isEmpty()) {
        emitTerminalEvent(TerminalStreamEvent::beginCommand(shown, std::nullopt));
        return withHostKeyVerdict(shellDetachedResult(ssh, sshArgs, std::nullopt, cancel), host);
    }
    // The password reaches sshpass only through its environment: never a command line,
    // the terminal log or the result.
    emitTerminalEvent(TerminalStreamEvent::beginCommand(Shell::quote(sshpass) + QStringLiteral(" -e ") + shown, std::nullopt));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SSHPASS"), password);
    return withHostKeyVerdict(
        shellDetachedResult(sshpass, QStringList{QStringLiteral("-e"), ssh} + sshArgs, std::nullopt, cancel,
                            kCommandTimeLimit, &environment),
        host);
}

QString scpUpload(const QString& localPath, const QString& host, const QString& user, const QString& remotePath,
                  const QString& identityFile, const CancelToken* cancel, const QString& password)
{
    if (const std::optional<QString> refusal = invalidTarget(host, user))
        return *refusal;
    const QString found = Executables::find(QStringLiteral("scp"));
    const QString scp = found.isEmpty() ? QStringLiteral("/usr/bin/scp") : found;
    const QString target = (user.isEmpty() ? host : user + QLatin1Char('@') + host) + QLatin1Char(':')
        + Shell::quote(remotePath);
    const QString sshpass = password.isEmpty() ? QString() : Executables::find(QStringLiteral("sshpass"));
    // scp runs the same ssh as remote commands do (-S), not its built-in path.
    QStringList args = QStringList{QStringLiteral("-O"), QStringLiteral("-S"), sshExecutable()} + fixedOptions();
    if (sshpass.isEmpty())
        args << identityOption(identityFile);
    args << QStringLiteral("--") << localPath << target;
    if (sshpass.isEmpty()) {
        emitTerminalEvent(TerminalStreamEvent::beginCommand(shownCommand(scp, args), std::nullopt));
        return withHostKeyVerdict(shellDetached(scp, args, std::nullopt, cancel), host);
    }
    // As for remote commands: the password travels only in sshpass's environment.
    emitTerminalEvent(
        TerminalStreamEvent::beginCommand(Shell::quote(sshpass) + QStringLiteral(" -e ") + shownCommand(scp, args), std::nullopt));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SSHPASS"), password);
    return withHostKeyVerdict(shellDetached(sshpass, QStringList{QStringLiteral("-e"), scp} + args, std::nullopt, cancel,
                                            kCommandTimeLimit, &environment),
                              host);
}

ToolResult sshRun(const QString& host, const QString& user, const QString& command, const QString& identityFile,
                  const std::optional<QString>& projectRoot, const CancelToken* cancel)
{
    const bool userGiven = !user.isEmpty() && user != QLatin1String("my-ssh-key");
    if (userGiven && !(identityFile.isEmpty() && host.contains(QLatin1Char('.'))))
        return sshRunResolved(host, user, command, identityFile, vaultPassword(host, user, projectRoot), cancel);

    const SSHHostRegistry::ResolvedTarget profile = SSHHostRegistry::resolve(host);
    QString password = profile.password;
    if (password.isEmpty())
        password = vaultPassword(profile.host, profile.user, projectRoot);
    return sshRunResolved(profile.host, userGiven ? user : profile.user, command,
                          identityFile.isEmpty() ? profile.identityFile : identityFile, password, cancel);
}

} // namespace ToolExecutor
