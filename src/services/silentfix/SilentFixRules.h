#pragma once

#include <QString>
#include <optional>

class SilentFixEngine;

// The known failures the silent-fix engine repairs without asking, in the order they are
// tried: a phantom path (an agent role or an invented file named as a path) is ignored,
// a wrong Xcode scheme is retried, a duplicate ContentView is removed, model trouble is
// left alone, a missing project folder is scaffolded and a missing built app is built and
// launched. Each writes its audit entry with the action "silent_fix".
namespace SilentFixRules {

// Installs the rules and the project scaffolder into `engine`, once at start-up.
void install(SilentFixEngine& engine);

// The tests over the lower-cased error text.
bool isProjectSourcePath(const QString& lower);
bool isPhantomPathFailure(const QString& lower);
bool isWrongSchemeFailure(const QString& lower);
// The path a "not found" error names, from the unchanged error text; none when no
// pattern finds one.
std::optional<QString> extractPath(const QString& text);

} // namespace SilentFixRules
