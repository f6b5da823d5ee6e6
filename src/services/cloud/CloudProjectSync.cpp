#include "services/cloud/CloudProjectSync.h"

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
    if (!root.isEmpty() && !projectId.isEmpty())
        m_projectOfRoot.insert(root, projectId);
}

QCoro::Task<std::optional<QString>> CloudProjectSync::createProject(QString name, QString platform, QString projectId)
{
    Q_UNUSED(name);
    Q_UNUSED(platform);
    Q_UNUSED(projectId);
    co_return std::nullopt;
}

QCoro::Task<bool> CloudProjectSync::pushFullSnapshot(QString projectId, QString tempRoot)
{
    Q_UNUSED(projectId);
    Q_UNUSED(tempRoot);
    co_return false;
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
