/*
 * Keeps a project's mission as one JSON file inside the project folder. Saving and loading build
 * the path the same way, and both stop at an empty project root first. Asking for a resumable
 * mission goes through load, so it reads the disk at each call.
 */
#include "services/jobs/MissionManifestStore.h"

#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>

namespace MissionManifestStore {

// Only builds the path: it neither touches the disk nor rejects an empty root, which is why save
// and load test the root themselves.
QString manifestPath(const QString& projectRoot)
{
    return QDir(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot))
        .filePath(QStringLiteral(".vodozev/mission.json"));
}

void save(const QString& projectRoot, const MissionManifest& manifest)
{
    // No folder is no project: the file would land wherever the process happens to run.
    if (WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot).isEmpty()) {
        StudioLog::error(QStringLiteral("Mission manifest not saved — no project folder"));
        return;
    }
    MissionManifest stamped = manifest;
    stamped.updatedAt = Clock::shared().now().toUTC();
    const QString path = manifestPath(projectRoot);
    // mkpath also succeeds when the folder exists, so the first save creates it and later ones
    // pass through.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QJsonObject keeps its keys sorted, which is the order the file is written in.
    if (const tl::expected<void, QString> written =
            JsonFile::write(path, QJsonDocument(stamped.toJson()), JsonFile::Mode::Shared, QJsonDocument::Indented);
        !written) {
        StudioLog::error(QStringLiteral("Mission manifest not saved — %1 at %2").arg(written.error(), projectRoot));
        return;
    }
    StudioLog::info(QStringLiteral("Mission manifest saved — %1 jobs at %2").arg(stamped.jobs.size()).arg(projectRoot));
}

std::optional<MissionManifest> load(const QString& projectRoot)
{
    // An empty root would make QDir look in the working directory and take a mission found there
    // for this project's.
    if (WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot).isEmpty())
        return std::nullopt;
    const JsonFile::ReadResult read = JsonFile::read(manifestPath(projectRoot), JsonFile::Shape::Object);
    if (!read.loaded())
        return std::nullopt;
    tl::expected<MissionManifest, QString> manifest = MissionManifest::fromJson(read.document.object());
    if (!manifest)
        return std::nullopt;
    return std::move(*manifest);
}

// Stricter than the status alone: a "running" mission whose jobs are all done or failed gives
// false, and so does one without jobs.
bool hasResumableMission(const QString& projectRoot)
{
    const std::optional<MissionManifest> manifest = load(projectRoot);
    if (!manifest || !MissionManifest::isResumableStatus(manifest->status))
        return false;
    return std::any_of(manifest->jobs.cbegin(), manifest->jobs.cend(), [](const MissionJob& job) {
        return job.status == MissionJobStatus::queued || job.status == MissionJobStatus::running
            || job.status == MissionJobStatus::blocked;
    });
}

} // namespace MissionManifestStore
