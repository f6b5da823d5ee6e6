#pragma once

#include <QString>
#include <optional>

// Whether the build of a project can run on this system at all: the program it needs
// is installed. A build that cannot run here is not a failure of the work, and the
// reason is said in plain words, once.
namespace BuildToolPresence {

// Why a build of kind `type` (as build_project takes it) cannot run here, or none.
std::optional<QString> missingFor(const QString& type);

// The same for a project folder, judged by the files that say its kind: an Xcode
// project ("project.yml", "*.xcodeproj", "Package.swift"), a CMake project, a Python
// project. None for a folder of no known kind. Reads the folder: not for model text.
std::optional<QString> missingForFolder(const QString& folder);

} // namespace BuildToolPresence
