#pragma once

#include <QString>

// Which files a build compiles: a change to one of them is what a build proves.
namespace SourceFileKinds {

// Whether `extension` (without the dot, any case) is that of a source an Xcode, CMake,
// .NET, Cargo, Go or Arduino build compiles.
bool isCompiledExtension(const QString& extension);
// The same for the extension of the last component of `path`; a name without one is none.
bool isCompiledSource(const QString& path);

} // namespace SourceFileKinds
