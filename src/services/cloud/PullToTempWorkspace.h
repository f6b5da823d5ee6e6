#pragma once

#include <QString>
#include <optional>

// Cloud projects are worked on in one folder per project inside the install's cloud
// scratch folder ("Data/cloud-temp"). Pure apart from reading the install layout.
namespace PullToTempWorkspace {

// The normalised cloud scratch folder of the install.
QString scratchRoot();
// The cloud project id of a folder inside the scratch folder: the first path component
// below it. None for the scratch folder itself and for any folder outside it.
std::optional<QString> projectId(const QString& tempPath);

} // namespace PullToTempWorkspace
