#pragma once

#include <QString>

// The git configuration keys whose value makes git start a program: a command line
// (core.sshCommand, credential helpers, filter and diff drivers, editors, pagers,
// aliases), a program's path (gpg.program, remote.<name>.receivepack), or a program
// picked by name (a remote helper named by "<transport>::" in a remote's address or in
// the address a url.<base>.insteadOf rewrites to). Git run with the user's rights must
// not take one of these from a file the agent could have written. Pure text, any thread.
namespace GitProgramKeys {

// Whether `key` (as `git config --list` prints it: section and variable in lower case,
// the subsection as written) with `value` names a program. An empty value names none
// (it resets a helper list or is a boolean), nor does a boolean pager setting.
//
// core.fsmonitor and core.hooksPath are not in the list: every git DUZIVE runs as the
// user gives them itself (GitService::userCommand), so no value of the repository's
// counts.
bool namesProgram(const QString& key, const QString& value);

// Whether an address names a remote helper, "<transport>::<address>" (git starts the
// program git-remote-<transport>).
bool namesRemoteHelper(const QString& address);

} // namespace GitProgramKeys
