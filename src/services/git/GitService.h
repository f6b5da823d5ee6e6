#pragma once

#include "models/GitFileStatus.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class CancelToken;

// What the git panel asks of the repository of the open folder: the branch and its
// upstream, the changed paths with their line counts, the total counts, and throwing one
// change away. Every git command runs through the shell runner in the repository folder
// and blocks until git has answered (worker threads only). A failing command reads as no
// output: no branch gives "main", no upstream nothing, a failed count zero.
namespace GitService {

struct LineCounts {
    int added = 0;
    int deleted = 0;
    bool operator==(const LineCounts&) const = default;
};

// A git command line as DUZIVE runs it itself to read or stage: every git in the line
// starts no program the repository's configuration names (no fsmonitor, no hooks). The
// shell runner runs it in the sandbox too, since the repository is the agent's to write.
QString readingCommand(const QString& command);

// A git command line DUZIVE runs with the user's own rights (a push that needs the
// user's credentials), once GitUserRun has found nothing in the configuration the agent
// could have written that names a program: hooks come only from `hooksFolder` ("/dev/null"
// for none), no fsmonitor runs, no "ext::" address runs its command, and no submodule is
// pushed along (its own configuration was not looked at).
QString userCommand(const QString& command, const QString& hooksFolder);

QString currentBranch(const QString& folder, const CancelToken* cancel = nullptr);
std::optional<QString> upstreamBranch(const QString& folder, const CancelToken* cancel = nullptr);

// One row per changed, staged or untracked path, in git's order, with its line counts
// (an untracked file counts its lines as added).
QList<GitFileStatus> status(const QString& folder, const CancelToken* cancel = nullptr);

// Added and deleted lines of the changes to tracked files, staged or not.
LineCounts diffStats(const QString& folder, const CancelToken* cancel = nullptr);

// Per-path counts as git prints the paths: both numstat listings summed, and untracked
// files by their line count.
QHash<QString, LineCounts> lineStats(const QString& folder, const CancelToken* cancel = nullptr);

// A row's path as it lies on disk: git's quoted spelling (C escapes, octal bytes of
// UTF-8, between double quotes) read back; any other path as it is.
QString pathOnDisk(const QString& rowPath);

// Throws away the change of one path below `root` (as a row names it: git's quoted
// spelling is read back). An untracked path is deleted, but
// only when the safety gate's delete check allows it; the refusal text is returned then.
std::optional<QString> discard(const QString& path, const QString& root, bool isNew,
                               const CancelToken* cancel = nullptr);

// Asks the user for one line (a commit message, a branch name): the title as the
// question, the message below it and a field filled with `defaultValue`. The answer
// trimmed, or none for "Cancel" or blank text. Callable from any thread.
std::optional<QString> promptText(const QString& title, const QString& message, const QString& defaultValue);

} // namespace GitService
