#include "services/tools/LoginShell.h"

#include "platform/PlatformPaths.h"

#include <QFileInfo>

namespace ToolExecutor {

namespace {

// The login profile of the user may reset PATH (Debian's /etc/profile does). The
// application's own search path is handed over in this variable and put in front of
// whatever the profile built, so a tool the application finds is found by its commands.
constexpr auto kInheritedPathVariable = "DUZIVE_APP_PATH";

} // namespace

QString loginShell()
{
    if (QFileInfo(QStringLiteral("/bin/zsh")).isExecutable())
        return QStringLiteral("/bin/zsh");
    const QString zsh = Executables::find(QStringLiteral("zsh"));
    if (!zsh.isEmpty())
        return zsh;
    return QStringLiteral("/bin/bash");
}

QStringList loginShellArguments(const QString& command)
{
    const QString handOver = QStringLiteral("export PATH=\"$%1${PATH:+:$PATH}\"; unset %1\n")
                                 .arg(QLatin1String(kInheritedPathVariable));
    return {QStringLiteral("-lc"), handOver + command};
}

QProcessEnvironment loginShellEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kInheritedPathVariable), environment.value(QStringLiteral("PATH")));
    return environment;
}

} // namespace ToolExecutor
