#pragma once

#include <QString>
#include <optional>

// How a request is understood and served.
namespace LocalIntentRouter {

// True for an existing folder the studio can open as a project: one made from the
// voice-recorder or tone-generator template, or one holding an Xcode project. Reads
// the file system; an unreadable folder counts as empty.
bool isOpenScaffoldProject(const QString& path);

// ---- project lookup by name ----------------------------------------------------------

// The folder of the project the name means, or none: a scan of the install's Projects
// folder, three levels deep, for folders holding a "project.yml" or an ".xcodeproj",
// scored by how well the folder's name matches the name's words (the whole name beats
// a name containing it, which beats single words in common). Reads the disk on the
// calling thread (workers only), visiting a bounded number of folders.
std::optional<QString> findProject(const QString& name);

} // namespace LocalIntentRouter
