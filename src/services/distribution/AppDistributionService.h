#pragma once

#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// Archives an Apple app project with the Xcode command-line tools, exports and validates
// the archive and uploads it to TestFlight. Every operation answers a result whose ok
// says whether it did what it was asked, with one text for the user ("✅…" or "❌…"). Each step is published as a "duzive.distributionLog"
// notification while it runs. The operations are coroutines of the main thread: their
// dialogs are shown there, their commands run on the work pool.
namespace AppDistributionService {

enum class DistributionPlatform { iOS, macOS };

// "iOS" / "macOS": also the platform's name in folder and file names.
QString toRaw(DistributionPlatform platform);
std::optional<DistributionPlatform> fromRaw(const QString& raw);
// xcodebuild's archive destination, "generic/platform=" + the raw value.
QString archiveDestination(DistributionPlatform platform);
// The scheme archived when the project names none of its own.
QString fallbackScheme(DistributionPlatform platform);

// The Team ID to use without asking: the stored one (trimmed), else DEVELOPMENT_TEAM
// of this process, else empty.
QString developmentTeam();

// Asks for the Team ID, showing `current` (none: developmentTeam()). An entry of exactly
// ten characters (trimmed) is stored and returned; anything else, or "Cancel", is none.
QCoro::Task<std::optional<QString>> promptForTeam(std::optional<QString> current);

// Asks for the Team ID, then archives the project into
// build/archive/<scheme>-<platform>.xcarchive, repairing signing once when the failure
// mentions it (the user archives again).
QCoro::Task<ToolResult> archive(QString projectPath, DistributionPlatform platform);

// Archives, exports with the project's ExportOptions plist into build/validate-<platform>
// and, with an App Store Connect key, checks the key and the exported app.
QCoro::Task<ToolResult> validate(QString projectPath, DistributionPlatform platform);

// Offers to store an App Store Connect key, archives, and exports with the project's
// ExportOptions plist into build/export-<platform>; the export options direct the upload.
QCoro::Task<ToolResult> uploadTestFlight(QString projectPath, DistributionPlatform platform);

} // namespace AppDistributionService
