#pragma once

#include "services/distribution/AppDistributionService.h"
#include "services/distribution/DistributionLiveFeed.h"
#include "services/distribution/XcodeArchiveTools.h"

#include <QDateTime>
#include <QString>

class CancelToken;

// The service's own steps, shared by its operations (and read by its tests).
namespace AppDistributionService {

// Publishes one progress line ("duzive.distributionLog"); any thread.
void appendLive(const QString& title, const QString& detail, const QString& body,
                DistributionLiveFeed::Outcome outcome = DistributionLiveFeed::Outcome::status);

// The project's scheme, or `fallback` when it names none (or names "App").
QString resolveScheme(const QString& projectFolder, const QString& fallback);

// The advice shown under a failed archive.
QString signingGuidance(const XcodeArchiveTools::ArchiveLog& parsed, const QString& team,
                        const QString& signingFixNote);

// <folder>/build/archive/<scheme>-<platform>.xcarchive
QString archivePath(const QString& projectFolder, const QString& scheme, DistributionPlatform platform);

QString archiveCommand(const QString& scheme, DistributionPlatform platform, const QString& archive,
                       const QString& team);

// An archive counts only when xcodebuild says so or when it wrote the archive during
// this run: one left by an earlier run proves nothing.
bool archiveSucceeded(const QString& output, const QString& archive, const QDateTime& startedAt);

// Steps 2 to 10 of the archive once the team is known: blocking, off the main thread.
ToolResult archiveWithTeam(const QString& projectPath, DistributionPlatform platform, const QString& team,
                        const CancelToken& cancel);

// The export options file of the platform in the folder (which may not exist: then the
// platform's own name).
QString exportOptionsPlist(const QString& projectFolder, DistributionPlatform platform);

// Empties the export folder and exports the archive into it.
QString exportCommand(const QString& archive, const QString& exportFolder, const QString& optionsFile);

// The export reached App Store Connect: xcodebuild's own success line, or its word
// "uploaded" in a run that ended well and reported no error.
bool uploadSucceeded(const QString& output);

} // namespace AppDistributionService
