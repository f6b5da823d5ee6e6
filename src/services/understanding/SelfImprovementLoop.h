#pragma once

#include <QString>

// Building the program's own source in its self-build sandbox.
namespace SelfImprovementLoop {

// "build duzive", "compile duzive" in a lower-cased request.
bool looksLikeSandboxBuild(const QString& lower);

} // namespace SelfImprovementLoop
