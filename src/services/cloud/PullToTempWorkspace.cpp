#include "services/cloud/PullToTempWorkspace.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "platform/WorkPool.h"
#include "services/cloud/CloudProjectFolder.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace PullToTempWorkspace {

namespace {

const QString kCloudMetaFile = QStringLiteral(".cloud-meta.json");

struct OpenSession {
    QString projectId;
    QString tempRoot;
    qint64 cloudVersion = 0;
};

// Written by every open and background update; the fallback for a missing meta file.
QHash<QString, OpenSession>& openSessions()
{
    static QHash<QString, OpenSession> sessions;
    return sessions;
}

void logTemp(const QString& line)
{
    StudioLog::append(QStringLiteral("INFO"), line);
}

std::optional<qint64> readMetaVersion(const QString& tempRoot)
{
    QFile file(tempRoot + QLatin1Char('/') + kCloudMetaFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject meta = document.object();
    const QJsonValue version = meta.value(QStringLiteral("cloudVersion"));
    if (!document.isObject() || !meta.value(QStringLiteral("projectId")).isString() || !version.isDouble()
        || double(version.toInteger()) != version.toDouble() || !meta.value(QStringLiteral("pulledAt")).isDouble())
        return std::nullopt;
    return version.toInteger();
}

// Blocking; failures are dropped (the next open falls back to the session table).
void saveMeta(const QString& tempRoot, const QString& projectId, qint64 cloudVersion, double pulledAt)
{
    // Written by hand to keep the keys in their documented order; the id is escaped by
    // the JSON writer.
    const QByteArray id = QJsonDocument(QJsonArray{projectId}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    const QByteArray text = QByteArrayLiteral("{\"projectId\":") + id + QByteArrayLiteral(",\"cloudVersion\":")
                            + QByteArray::number(cloudVersion) + QByteArrayLiteral(",\"pulledAt\":")
                            + QByteArray::number(pulledAt, 'f', 3) + QByteArrayLiteral("}");
    AtomicFileWriter::write(tempRoot + QLatin1Char('/') + kCloudMetaFile, text);
}

double secondsSince1970()
{
    return double(Clock::shared().now().toMSecsSinceEpoch()) / 1000.0;
}

// At least one visible entry at the top of the folder.
bool hasUsableLocalTree(const QString& tempRoot)
{
    const QFileInfo info(tempRoot);
    if (!info.isDir())
        return false;
    return !QDir(tempRoot).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

QObject* workContext()
{
    return &CloudProjectSync::shared();
}

void remember(const QString& projectId, const QString& tempRoot, qint64 version)
{
    openSessions().insert(projectId, OpenSession{projectId, tempRoot, version});
    CloudProjectSync::shared().bindTempRoot(projectId, tempRoot);
}

QCoro::Task<void> refreshFromServerIfNewer(QString projectId, QString tempRoot)
{
    const CloudPullOutcome pulled = co_await CloudProjectSync::shared().pullProject(projectId);
    if (!pulled.project)
        co_return;
    const qint64 local = localVersion(projectId, tempRoot);
    // The server is the source of truth: a strictly newer version replaces the folder,
    // edits not pushed yet included.
    if (local >= pulled.project->version)
        co_return;
    const std::optional<QString> failed =
        co_await CloudProjectSync::shared().writePulledProject(*pulled.project, tempRoot, true);
    if (failed) {
        logTemp(QStringLiteral("Cloud background refresh failed for %1: %2").arg(projectId, *failed));
        co_return;
    }
    const qint64 version = pulled.project->version;
    const double now = secondsSince1970();
    auto meta = [tempRoot, projectId, version, now] { saveMeta(tempRoot, projectId, version, now); };
    co_await runBlocking(workContext(), std::move(meta), WorkPool::shutdownToken());
    remember(projectId, tempRoot, version);
    logTemp(QStringLiteral("Cloud pull-to-temp: background updated %1 v%2 → v%3").arg(projectId).arg(local).arg(version));
}

QCoro::Task<CloudOpenOutcome> downloadToTemp(QString projectId, QString tempRoot)
{
    const CloudPullOutcome pulled = co_await CloudProjectSync::shared().pullProject(projectId);
    if (!pulled.project)
        co_return CloudOpenOutcome{std::nullopt, pulled.error};
    const CloudProjectCatalog::PulledProject project = *pulled.project;
    const double now = secondsSince1970();
    auto write = [project, tempRoot, now]() -> std::optional<QString> {
        if (const std::optional<QString> failed = CloudProjectFolder::writePulled(project, tempRoot, true))
            return failed;
        saveMeta(tempRoot, project.projectId, project.version, now);
        return std::nullopt;
    };
    const std::optional<QString> failed = co_await runBlocking(workContext(), std::move(write), WorkPool::shutdownToken());
    if (failed)
        co_return CloudOpenOutcome{std::nullopt, *failed};
    remember(projectId, tempRoot, project.version);
    logTemp(QStringLiteral("Cloud pull-to-temp: downloaded %1 → %2 (v%3)").arg(projectId, tempRoot).arg(project.version));
    co_return CloudOpenOutcome{tempRoot, QString()};
}

} // namespace

QString scratchRoot()
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::cloudTempRoot());
}

std::optional<QString> projectId(const QString& tempPath)
{
    const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(tempPath);
    const QString prefix = scratchRoot() + QLatin1Char('/');
    if (path.isEmpty() || !path.startsWith(prefix))
        return std::nullopt;
    const QStringList below = path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (below.isEmpty())
        return std::nullopt;
    return below.first();
}

void resetForTesting()
{
    openSessions().clear();
}

QString tempFolder(const QString& projectId)
{
    return DuziveInstallLayout::cloudTempRoot() + QLatin1Char('/') + projectId;
}

qint64 localVersion(const QString& projectId, const QString& tempRoot)
{
    if (const std::optional<qint64> version = readMetaVersion(tempRoot))
        return *version;
    const auto it = openSessions().constFind(projectId);
    return it == openSessions().constEnd() ? 0 : it->cloudVersion;
}

QCoro::Task<CloudOpenOutcome> openProject(QString projectId, bool forceRefresh)
{
    if (const std::optional<QString> refused = CloudProjectCatalog::idRefusal(projectId))
        co_return CloudOpenOutcome{std::nullopt, *refused};
    const QString tempRoot = tempFolder(projectId);
    if (!forceRefresh) {
        auto look = [tempRoot] { return hasUsableLocalTree(tempRoot); };
        const bool usable = co_await runBlocking(workContext(), std::move(look), WorkPool::shutdownToken());
        if (usable) {
            const qint64 local = localVersion(projectId, tempRoot);
            remember(projectId, tempRoot, local);
            logTemp(QStringLiteral("Cloud pull-to-temp: using local cache %1 → %2 (v%3)")
                        .arg(projectId, tempRoot)
                        .arg(local));
            // Not awaited: the folder is ready now, the server is asked afterwards.
            refreshFromServerIfNewer(projectId, tempRoot);
            co_return CloudOpenOutcome{tempRoot, QString()};
        }
    }
    const CloudOpenOutcome downloaded = co_await downloadToTemp(projectId, tempRoot);
    co_return downloaded;
}

} // namespace PullToTempWorkspace
