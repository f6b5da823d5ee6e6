#pragma once

#include <QString>

// The test for a project that is still the generated bootstrap shell; part of the
// project name sanitizer's family of project tests.
namespace ProjectNameSanitizer {

// True when the Apple project in `folder` still holds only the generated bootstrap
// sources rather than implemented app code. Pure file reading; never fails.
bool isShellAppContent(const QString& folder);

} // namespace ProjectNameSanitizer
