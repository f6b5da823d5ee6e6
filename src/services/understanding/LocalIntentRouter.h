#pragma once

#include <QString>

// How a request is understood and served.
namespace LocalIntentRouter {

// True for an existing folder the studio can open as a project: one made from the
// voice-recorder or tone-generator template, or one holding an Xcode project. Reads
// the file system; an unreadable folder counts as empty.
bool isOpenScaffoldProject(const QString& path);

} // namespace LocalIntentRouter
