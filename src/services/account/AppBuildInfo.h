#pragma once

#include <QString>

// The program's version and build number, fixed when the build is configured (the
// project version and the DUZIVE_BUILD_NUMBER cache entry of the top-level build).
namespace AppBuildInfo {

QString marketingVersion();
QString buildNumber();

} // namespace AppBuildInfo
