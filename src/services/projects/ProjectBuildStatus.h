#pragma once

#include <QString>
#include <optional>

// What is known about a project's build without building it.
namespace ProjectBuildStatus {

// A built application of the project in Xcode's build products: the DerivedData folders
// (in name order) whose lower-cased name holds the first eight letters of the
// lower-cased project folder name are searched in turn, each under Build/Products at
// any depth, and the first ".app" bundle found answers. None when nothing has been built.
std::optional<QString> findBuiltApp(const QString& projectPath);

} // namespace ProjectBuildStatus
