#pragma once

#include <QString>
#include <optional>

// Whether a run works in a project of its own. The engine gives a run without a project
// the Projects folder as its root; that folder, like the Data folder and the cloud
// scratch folder, holds projects and is none. Safe from any thread.
namespace RunProjectFolder {

// `path` is the install's Projects, Data or cloud scratch folder (after normalisation).
bool isContainer(const QString& path);

// `root` names a project of the run's own: an absolute folder that is no container.
bool isOwnProject(const std::optional<QString>& root);

// The refusal of a write at `path` by a run (any root, even an empty one) that would put
// a file directly in the Projects folder or start a folder there that does not exist yet:
// neither is a project. The run's own project folder, not made yet, may be started.
// None for any other write, and for a caller that is no run (no root at all).
std::optional<QString> writeRefusal(const QString& path, const std::optional<QString>& runRoot);

} // namespace RunProjectFolder
