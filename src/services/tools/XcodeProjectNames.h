#pragma once

#include "services/foundation/WorkspacePath.h"

#include <QSet>
#include <QString>
#include <optional>

class QRegularExpression;
class QRegularExpressionMatch;

// Reading the scheme and product names of Apple project folders and of xcodebuild
// command lines, and the install's default project folders.
namespace ToolExecutor {

// "-scheme" / "-project" followed by its value: one shell word, quoted or not.
const QRegularExpression& schemeOption();
const QRegularExpression& projectOption();
// The option's value as the program receives it, its quoting taken away.
QString optionValue(const QRegularExpressionMatch& match);

// Names never taken as a project's scheme (install folders, agent roles and phases).
const QSet<QString>& invalidXcodeSchemeNames();

// The scheme a command names after "-scheme", or none.
std::optional<QString> xcodebuildScheme(const QString& command);
// The scheme of the project in a folder; may be empty.
QString macAppScheme(const QString& dir);
// The product name of the project in a folder, else the scheme.
QString macAppProductName(const QString& dir, const QString& scheme);
// The install's projects folder ("~/DUZIVE/Projects" when no layout is stored).
QString defaultProjectsRoot();
QString defaultGamesRoot();
// The name a build takes from its folder, else from the run's project folder; none when
// both are the projects folder itself. The value version normalises neither again.
std::optional<QString> inferredBuildProjectName(const std::optional<QString>& projectRoot,
                                                const QString& path);
std::optional<QString> inferredBuildProjectName(const std::optional<WorkspacePath>& projectRoot,
                                                const WorkspacePath& path);

} // namespace ToolExecutor
