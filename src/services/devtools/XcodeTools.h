#pragma once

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

} // namespace XcodeTools
