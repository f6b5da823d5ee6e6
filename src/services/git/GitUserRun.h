#pragma once

#include <QString>
#include <optional>

class CancelToken;

// Git run with the user's own rights (a push, gh asking about a pull request: they need
// the user's credentials, which the sandbox hides). Such a git reads nothing the agent
// could have written that names a program.
//
// Before it runs, the configuration git would read in the folder is read as the
// sandbox reads it (`git config --list --show-origin --show-scope`: reading runs no
// program), and the command does not run at all when a key that names a program
// (GitProgramKeys) comes from a file the agent can write (the project, the agent's work
// folders and caches, a command's temporary folder) or from the repository's own
// configuration: the agent can have made the repository itself, a "commondir" naming a
// git folder of its own, or an included file; each shows its own file as the origin. The
// user's global and system configuration outside those folders stay trusted, so a
// credential helper or ssh command of the user's still works. A push to a repository on
// this computer that the agent can write is refused too: git would run that
// repository's hooks and read its configuration with the user's rights.
//
// Hooks run only from a folder the agent cannot write that the trusted configuration
// names (a global core.hooksPath); a repository's own hooks never run this way (its commit
// ran them in the sandbox). Blocks while git runs (worker threads only).
namespace GitUserRun {

struct Verdict {
    // Why the command must not run as the user ("Error: ..."), naming the setting and its
    // file and how to do without it. None when it may run.
    std::optional<QString> refusal;
    // The folder hooks may come from; "/dev/null" (no folder) for none.
    QString hooksFolder = QStringLiteral("/dev/null");
    // Set when the repository has hooks that were left out, for the user to read.
    QString hooksNote;
};

// Judges what git would read in `folder`, the agent's project the command runs in.
Verdict check(const QString& folder, const CancelToken* cancel = nullptr);

// The refusal, or the command's output (ToolExecutor::runTerminalAsUser), run with the
// settings GitService::userCommand() gives every such git.
QString run(const Verdict& verdict, const QString& command, const QString& folder,
            const CancelToken* cancel = nullptr);

} // namespace GitUserRun
