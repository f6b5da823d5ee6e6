#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// How the shell runner starts a command line: the login shell with "-lc", in an
// environment that hands the application's own search path over to the command.
namespace ToolExecutor {

// The login shell used for command lines: zsh when present, else bash.
QString loginShell();
QStringList loginShellArguments(const QString& command);
QProcessEnvironment loginShellEnvironment();

} // namespace ToolExecutor
