#include "services/cloud/CloudProjectSync.h"

#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "platform/WorkPool.h"
#include "services/account/DuziveServerStore.h"
#include "services/cloud/CloudProjectFolder.h"
#include "services/cloud/CloudProjectRequest.h"
#include "services/cloud/CloudRequest.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <chrono>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr auto kCloudFlushDelay = 800ms;

const QString kCloudProjectsPath = QStringLiteral("/api/studio/cloud/projects/");

} // namespace

CloudProjectSync& CloudProjectSync::shared()
{
    static CloudProjectSync* instance = new CloudProjectSync();
    return *instance;
}

CloudProjectSync::CloudProjectSync(QObject* parent) : QObject(parent) {}

void CloudProjectSync::resetForTesting()
{
    m_tempRoots.clear();
    m_pending.clear();
    m_unsynced.clear();
    m_flushTimer.reset();
    m_flushClock = nullptr;
    PullToTempWorkspace::resetForTesting();
}

QString CloudProjectSync::pullFailureText(const QString& projectId)
{
    return QStringLiteral("Could not pull ") + projectId + QStringLiteral(" from cloud");
}

QString CloudProjectSync::unsyncedText(const QString& projectId)
{
    return QStringLiteral("Could not push local edits for ") + projectId;
}

QStringList CloudProjectSync::bases() const
{
    // Project files and the account token go only where no stranger can read them.
    return CloudRequest::privateDataBases(QStringLiteral("CloudProjects"), QStringLiteral("cloud project files"));
}

QCoro::Task<QList<CloudProjectSync::Project>> CloudProjectSync::listProjects()
{
    CloudProjectRequest::Walk walk{bases(), DuziveServerStore::shared().userChosenBases(),
                                   kCloudProjectsPath + QStringLiteral("list"), {},
                                   [](const QJsonObject& reply) { return CloudProjectCatalog::listFromReply(reply).has_value(); },
                                   false};
    auto request = [walk](const CancelToken& cancel) { return CloudProjectRequest::walk(walk, cancel); };
    const CloudProjectRequest::Result result = co_await runBlocking(this, std::move(request), WorkPool::shutdownToken());
    if (!result.answered)
        co_return {};
    co_return CloudProjectCatalog::listFromReply(result.reply).value_or(QList<Project>());
}

QCoro::Task<std::optional<CloudProjectSync::Project>> CloudProjectSync::createProject(QString name, QString platform,
                                                                                      QString projectId)
{
    CloudProjectRequest::Walk walk{bases(), DuziveServerStore::shared().userChosenBases(),
                                   kCloudProjectsPath + QStringLiteral("create"),
                                   CloudProjectCatalog::createBody(name, platform, projectId),
                                   [platform](const QJsonObject& reply) {
                                       return CloudProjectCatalog::createdFromReply(reply, platform).has_value();
                                   },
                                   false};
    auto request = [walk](const CancelToken& cancel) { return CloudProjectRequest::walk(walk, cancel); };
    const CloudProjectRequest::Result result = co_await runBlocking(this, std::move(request), WorkPool::shutdownToken());
    if (!result.answered)
        co_return std::nullopt;
    co_return CloudProjectCatalog::createdFromReply(result.reply, platform);
}

QCoro::Task<CloudPullOutcome> CloudProjectSync::pullProject(QString projectId)
{
    CloudProjectRequest::Walk walk{bases(), DuziveServerStore::shared().userChosenBases(),
                                   kCloudProjectsPath + QStringLiteral("pull"), CloudProjectCatalog::pullBody(projectId),
                                   [projectId](const QJsonObject& reply) {
                                       return CloudProjectCatalog::pulledFromReply(reply, projectId).has_value();
                                   },
                                   true};
    auto request = [walk](const CancelToken& cancel) { return CloudProjectRequest::walk(walk, cancel); };
    const CloudProjectRequest::Result result = co_await runBlocking(this, std::move(request), WorkPool::shutdownToken());
    if (result.transportError)
        co_return CloudPullOutcome{std::nullopt, *result.transportError};
    if (!result.answered)
        co_return CloudPullOutcome{std::nullopt, pullFailureText(projectId)};
    co_return CloudPullOutcome{CloudProjectCatalog::pulledFromReply(result.reply, projectId), QString()};
}

void CloudProjectSync::bindTempRoot(const QString& projectId, const QString& tempRoot)
{
    if (const std::optional<QString> refused = CloudProjectCatalog::idRefusal(projectId)) {
        StudioLog::append(QStringLiteral("INFO"), QStringLiteral("Cloud sync: not binding ") + tempRoot + QStringLiteral(": ") + *refused);
        return;
    }
    m_tempRoots.insert(projectId, tempRoot);
}

std::optional<QString> CloudProjectSync::boundTempRoot(const QString& projectId) const
{
    const auto it = m_tempRoots.constFind(projectId);
    return it == m_tempRoots.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void CloudProjectSync::noteLocalChange(const QString& absPath, const std::optional<QString>& content, bool deleted)
{
    const std::optional<QString> projectId = PullToTempWorkspace::projectId(absPath);
    if (!projectId)
        return;
    const std::optional<QString> root = boundTempRoot(*projectId);
    if (!root)
        return;
    const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(absPath);
    const QString cleanRoot = WorkspaceBoundaryGuard::normalizeWorkspacePath(*root);
    if (!path.startsWith(cleanRoot + QLatin1Char('/')))
        return;
    QString relative = path.mid(cleanRoot.size());
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    if (relative.isEmpty())
        return;
    Queue& queue = m_pending[*projectId];
    queue.changes.removeIf([&relative](const Change& change) { return change.relativePath == relative; });
    queue.changes.append(Change{relative, content, deleted});
    armFlush();
}

void CloudProjectSync::enqueue(const QString& projectId, QList<Change> changes, bool snapshot)
{
    Queue& queue = m_pending[projectId];
    queue.changes.append(std::move(changes));
    queue.holdsSnapshot = queue.holdsSnapshot || snapshot;
}

QList<CloudProjectSync::Change> CloudProjectSync::takePendingChanges(const QString& projectId)
{
    const auto it = m_pending.find(projectId);
    if (it == m_pending.end())
        return {};
    return std::exchange(*it, Queue()).changes;
}

void CloudProjectSync::armFlush()
{
    // The loop runs while something waits: a flush 0.8 s after the first change, and the
    // next one 0.8 s after that flush has ended.
    // A timer armed on another clock (a test's) would never fire on this one.
    if (m_flushTimer && m_flushClock == &Clock::shared())
        return;
    m_flushClock = &Clock::shared();
    m_flushTimer = Clock::shared().singleShot(kCloudFlushDelay, this, [this] { flushThenRearm(); });
}

QCoro::Task<void> CloudProjectSync::flushThenRearm()
{
    co_await flushPending();
    m_flushTimer.reset();
    for (const Queue& queue : std::as_const(m_pending)) {
        if (!queue.changes.isEmpty()) {
            armFlush();
            break;
        }
    }
}

QCoro::Task<void> CloudProjectSync::flushPending()
{
    const QStringList projects = m_pending.keys();
    for (const QString& projectId : projects) {
        // Taken and emptied in one step, so overlapping flushes never send a change twice.
        const Queue batch = std::exchange(m_pending[projectId], Queue());
        if (batch.changes.isEmpty())
            continue;
        CloudProjectRequest::Walk walk{bases(), DuziveServerStore::shared().userChosenBases(),
                                       kCloudProjectsPath + QStringLiteral("push"),
                                       CloudProjectCatalog::pushBody(projectId, batch.changes), nullptr, false};
        auto request = [walk](const CancelToken& cancel) { return CloudProjectRequest::walk(walk, cancel); };
        const CloudProjectRequest::Result result =
            co_await runBlocking(this, std::move(request), WorkPool::shutdownToken());
        if (!result.answered) {
            // Dropped; the files are still in the folder, and the next full snapshot
            // sends them. Until then a pull would overwrite them.
            m_unsynced.insert(projectId);
            continue;
        }
        if (batch.holdsSnapshot)
            m_unsynced.remove(projectId);
        StudioLog::append(QStringLiteral("INFO"), QStringLiteral("Cloud sync pushed %1 file(s) for %2")
                                                      .arg(batch.changes.size())
                                                      .arg(projectId));
    }
}

QCoro::Task<bool> CloudProjectSync::pushFullSnapshot(QString projectId, QString tempRoot)
{
    if (CloudProjectCatalog::idRefusal(projectId))
        co_return false;
    bindTempRoot(projectId, tempRoot);
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(tempRoot);
    auto collect = [root] { return CloudProjectFolder::snapshot(root); };
    const std::optional<QList<Change>> files = co_await runBlocking(this, std::move(collect), WorkPool::shutdownToken());
    if (!files || files->isEmpty())
        co_return false;
    enqueue(projectId, *files, true);
    co_await flushPending();
    co_return true;
}

bool CloudProjectSync::isUnsynced(const QString& projectId) const
{
    return m_unsynced.contains(projectId);
}

QCoro::Task<CloudSyncOutcome> CloudProjectSync::syncProject(QString projectId, bool forceRefresh)
{
    if (const std::optional<QString> refused = CloudProjectCatalog::idRefusal(projectId))
        co_return CloudSyncOutcome{false, *refused};
    co_await flushPending();
    if (isUnsynced(projectId))
        co_return CloudSyncOutcome{false, unsyncedText(projectId)};
    if (const std::optional<QString> root = boundTempRoot(projectId)) {
        const CloudPullOutcome pulled = co_await pullProject(projectId);
        if (!pulled.project)
            co_return CloudSyncOutcome{false, pulled.error};
        const std::optional<QString> failed = co_await writePulledProject(*pulled.project, *root, true);
        if (failed)
            co_return CloudSyncOutcome{false, *failed};
        co_return CloudSyncOutcome{true, QStringLiteral("Synced %1: server v%2 → temp.").arg(projectId).arg(pulled.project->version)};
    }
    const CloudOpenOutcome opened = co_await PullToTempWorkspace::openProject(projectId, forceRefresh);
    if (!opened.tempRoot)
        co_return CloudSyncOutcome{false, opened.error};
    co_return CloudSyncOutcome{true, QStringLiteral("Pulled latest %1 from server into temp.").arg(projectId)};
}

QCoro::Task<std::optional<QString>> CloudProjectSync::writePulledProject(PulledProject pulled, QString folder,
                                                                         bool replaceExisting)
{
    if (const std::optional<QString> refused = CloudProjectCatalog::idRefusal(pulled.projectId))
        co_return refused;
    auto write = [pulled, folder, replaceExisting] {
        return CloudProjectFolder::writePulled(pulled, folder, replaceExisting);
    };
    const std::optional<QString> failed = co_await runBlocking(this, std::move(write), WorkPool::shutdownToken());
    if (!failed)
        bindTempRoot(pulled.projectId, folder);
    co_return failed;
}
