#pragma once

#include "services/foundation/SafetyGate.h"

#include <QString>
#include <optional>

// What a shell command line does, read as shell words (ShellWordReader) rather than as
// text: deletes and wipes whatever the spelling or order of their flags, commands hidden
// behind "sudo", "env", "nohup", "time", "xargs", "find -exec" or a "bash -c" string,
// code piped into a shell or interpreter, and commands whose name the text does not show.
namespace ShellCommandRisk {

// The reasons the terminal rating gives; shown to the user and the model.
namespace Reason {
inline const QString blockedDestructive = QStringLiteral("Blocked destructive system command");
inline const QString blockedSudoDestructive = QStringLiteral("Blocked sudo destructive command");
inline const QString blockedProtectedDelete = QStringLiteral("Blocked delete on protected path: ");
inline const QString recursiveDelete = QStringLiteral("Recursive delete requires confirmation");
inline const QString sudo = QStringLiteral("sudo command");
inline const QString destructive = QStringLiteral("Destructive command requires confirmation");
inline const QString recursivePermissions = QStringLiteral("Recursive permission change requires confirmation");
inline const QString unreadable = QStringLiteral("Command that cannot be read requires confirmation");
inline const QString pipedCode = QStringLiteral("Code piped into a shell or interpreter requires confirmation");
} // namespace Reason

// A high rating (blocked, or asking first) for what the words show; none when they show
// nothing that needs the user. Linear in the command's length: nested command strings
// and substitutions are followed to a fixed depth, deeper ones count as unreadable.
std::optional<SafetyGate::Assessment> assess(const QString& command);

} // namespace ShellCommandRisk
