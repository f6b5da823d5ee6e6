#include "services/cloud/CloudProjectSync.h"

#include "services/cloud/PullToTempWorkspace.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>

CloudProjectSync& CloudProjectSync::shared()
{
    static CloudProjectSync instance;
    return instance;
}

void CloudProjectSync::bindTempRoot(const QString& projectId, const QString& tempRoot)
{
    const QString root = QDir::cleanPath(WorkspaceBoundaryGuard::normalizeWorkspacePath(tempRoot));
    if (root.isEmpty() || projectId.isEmpty())
        return;
    // A project mirrors into one folder: the latest one, so that a pull after the project
    // was fetched again (or the install moved) never goes to a folder it left.
    m_projectOfRoot.removeIf([&projectId](const auto& binding) { return binding.value() == projectId; });
    m_projectOfRoot.insert(root, projectId);
}

QCoro::Task<std::optional<QString>> CloudProjectSync::createProject(QString name, QString platform, QString projectId)
{
    Q_UNUSED(name);
    Q_UNUSED(platform);
    Q_UNUSED(projectId);
    co_return std::nullopt;
}

QString CloudProjectSync::unavailableText()
{
    return QStringLiteral("Cloud project sync is not available in this build yet");
}

QCoro::Task<bool> CloudProjectSync::pushFullSnapshot(QString projectId, QString tempRoot)
{
    const CloudSyncOutcome outcome = co_await pushSnapshot(std::move(projectId), std::move(tempRoot));
    co_return outcome.ok;
}

QCoro::Task<CloudSyncOutcome> CloudProjectSync::pushSnapshot(QString projectId, QString tempRoot)
{
    if (!m_server)
        co_return CloudSyncOutcome{false, unavailableText()};
    const CloudSyncOutcome outcome = co_await m_server->pushSnapshot(std::move(projectId), std::move(tempRoot));
    co_return outcome;
}

QCoro::Task<CloudSyncOutcome> CloudProjectSync::flushPending()
{
    CloudSyncOutcome result{true, QString()};
    const QStringList projects = m_pending.keys();
    for (const QString& projectId : projects) {
        const QList<Change> changes = takePendingChanges(projectId);
        if (changes.isEmpty())
            continue;
        CloudSyncOutcome sent{false, unavailableText()};
        if (m_server)
            sent = co_await m_server->pushChanges(projectId, changes);
        if (sent.ok)
            continue;
        requeue(projectId, changes);
        if (result.ok)
            result = sent;
    }
    co_return result;
}

QCoro::Task<CloudSyncOutcome> CloudProjectSync::syncProject(QString projectId, bool forceRefresh)
{
    const CloudSyncOutcome flushed = co_await flushPending();
    if (!flushed.ok)
        co_return flushed;
    if (!m_server)
        co_return CloudSyncOutcome{false, unavailableText()};
    const CloudSyncOutcome pulled = co_await m_server->pull(projectId, tempRootOf(projectId), forceRefresh);
    co_return pulled;
}

void CloudProjectSync::requeue(const QString& projectId, const QList<Change>& changes)
{
    Queue newer = m_pending.take(projectId);
    Queue& queue = m_pending[projectId];
    for (const Change& change : changes) {
        if (newer.indexOfPath.contains(change.relativePath))
            continue;
        queue.indexOfPath.insert(change.relativePath, queue.changes.size());
        queue.changes.append(change);
    }
    for (const Change& change : newer.changes) {
        queue.indexOfPath.insert(change.relativePath, queue.changes.size());
        queue.changes.append(change);
    }
}

QString CloudProjectSync::tempRootOf(const QString& projectId) const
{
    for (auto it = m_projectOfRoot.cbegin(); it != m_projectOfRoot.cend(); ++it) {
        if (it.value() == projectId)
            return it.key();
    }
    return PullToTempWorkspace::scratchRoot() + QLatin1Char('/') + projectId;
}

void CloudProjectSync::noteLocalChange(const QString& absPath, const std::optional<QString>& content, bool deleted)
{
    const QString path = QDir::cleanPath(absPath);
    for (auto it = m_projectOfRoot.cbegin(); it != m_projectOfRoot.cend(); ++it) {
        const QString& root = it.key();
        if (!path.startsWith(root + u'/'))
            continue;
        const Change change{path.mid(root.size() + 1), content, deleted};
        Queue& queue = m_pending[it.value()];
        const auto known = queue.indexOfPath.constFind(change.relativePath);
        if (known != queue.indexOfPath.constEnd()) {
            queue.changes[*known] = change;
        } else {
            queue.indexOfPath.insert(change.relativePath, queue.changes.size());
            queue.changes.append(change);
        }
        return;
    }
}

QList<CloudProjectSync::Change> CloudProjectSync::takePendingChanges(const QString& projectId)
{
    return m_pending.take(projectId).changes;
}
