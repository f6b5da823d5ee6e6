#include "services/jobs/MissionManifestStore.h"

#include "platform/JsonFile.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace MissionManifestStore {

QString manifestPath(const QString& projectRoot)
{
    return QDir(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot))
        .filePath(QStringLiteral(".vodozev/mission.json"));
}

void save(const QString& projectRoot, const MissionManifest& manifest)
{
    const QString path = manifestPath(projectRoot);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QJsonObject keeps its keys sorted, which is the order the file is written in.
    JsonFile::write(path, QJsonDocument(manifest.toJson()), JsonFile::Mode::Shared, QJsonDocument::Indented);
    StudioLog::info(QStringLiteral("Mission manifest saved — %1 jobs at %2").arg(manifest.jobs.size()).arg(projectRoot));
}

std::optional<MissionManifest> load(const QString& projectRoot)
{
    const JsonFile::ReadResult read =
        JsonFile::read(manifestPath(projectRoot), JsonFile::Shape::Object, JsonFile::OnDamage::KeepInPlace);
    if (!read.loaded())
        return std::nullopt;
    return MissionManifest::fromJson(read.document.object());
}

} // namespace MissionManifestStore
