#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <QStringList>
#include <optional>

class CancelToken;

// Builds of Apple project folders with xcodegen and xcodebuild, and the reading of
// their logs. Every command runs through the one shell runner.
namespace XcodeTools {

struct ParsedBuildLog {
    QStringList errors;
    QStringList warnings;
    bool succeeded = false;
    bool hasSigningIssue = false;
    bool hasRedeclaration = false;

    // "BUILD SUCCEEDED", then the first 12 errors and the first 8 warnings with headings.
    QString summary() const;
};

ParsedBuildLog parseBuildLog(const QString& log);

// True when the log says that the requested Xcode scheme does not exist.
bool hasMissingSchemeError(const QString& log);

// The build configurations a project is built in; their raw values are Xcode's names.
enum class BuildConfiguration { Debug, Release };
QString toRaw(BuildConfiguration configuration);

struct BuildResult {
    QString output;
    bool succeeded = false;
};

// Builds the Apple project for `path` (regenerating its Xcode project from project.yml
// when needed); blocks until the build has ended.
BuildResult buildProject(const QString& path, BuildConfiguration configuration,
                         const std::optional<QString>& preferredName = std::nullopt,
                         const CancelToken* cancel = nullptr);

// Makes sure an Xcode project exists where project.yml says there should be one, running
// xcodegen when the bundle or its project.pbxproj is missing. A note of the repair, an
// "Error: " text when the repair failed, or none when nothing had to be done.
std::optional<QString> ensureXcodeProject(const QString& path,
                                          const std::optional<QString>& preferredName = std::nullopt,
                                          const CancelToken* cancel = nullptr);

// Opens the project in Xcode, builds it in Release (repairing signing once), and launches
// the built app; when the launch fails, scripts Xcode's Product → Run instead. Succeeds
// ("✅ …") when the app runs or Xcode was told to run it; fails with "❌ …" or "Error: …".
ToolResult runInXcode(const QString& path, const std::optional<QString>& preferredName = std::nullopt,
                   const CancelToken* cancel = nullptr);

// Writes a development team with automatic signing into project.yml (then regenerates
// the Xcode project) and into project.pbxproj. Succeeds with "✅ Signing fix applied — " +
// notes, or fails with an "Error" text. `teamID` absent or blank: the team found on this machine. A team that
// is not ten capital letters or digits is refused before any file is touched: it is
// written into YAML and the project file verbatim.
ToolResult fixSigning(const QString& path, const std::optional<QString>& teamID = std::nullopt,
                   const std::optional<QString>& preferredName = std::nullopt, const CancelToken* cancel = nullptr);

// Removes the second `ContentView` that generated code often writes into the app's
// entry file next to the real ContentView.swift, injecting the view's environment
// object where the view expects one. "✅ Removed duplicate ContentView from " + the file
// names, or an "Error" text.
ToolResult fixDuplicateContentView(const QString& path, const std::optional<QString>& preferredName = std::nullopt);

// Helpers of that repair, pure apart from the walk.
// The first file of exactly that name below `root`, in walk order.
std::optional<QString> findSwiftFile(const QString& name, const QString& root);
// `source` without the first definition of the struct (braces counted, strings and
// comments included); unchanged when there is none or it never closes.
QString removeStruct(const QString& name, const QString& source);
// The app entry with a state object of `storeType` handed to every `ContentView()`;
// unchanged when it already holds a state object or shows no ContentView.
QString injectEnvironmentObject(const QString& source, const QString& storeType);

struct BuildFixResult {
    bool success = false;
    QString output;   // the last build log, or the failure's summary
    int attempts = 0; // builds counted (an immediate wrong-scheme rebuild is not one)
};

// Builds up to `maxAttempts` (at least 1) times in Release, repairing a wrong scheme,
// signing and a duplicate ContentView between attempts. Blocks while building.
BuildFixResult buildFixLoop(const QString& path, int maxAttempts,
                            const std::optional<QString>& preferredName = std::nullopt,
                            const CancelToken* cancel = nullptr);

} // namespace XcodeTools
