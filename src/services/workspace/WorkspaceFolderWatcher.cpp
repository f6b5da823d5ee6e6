#include "services/workspace/WorkspaceFolderWatcher.h"

#include <QFileSystemWatcher>

WorkspaceFolderWatcher::WorkspaceFolderWatcher(QObject* parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher(this))
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietPeriod);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kLongestWait);
    connect(&m_quiet, &QTimer::timeout, this, &WorkspaceFolderWatcher::report);
    connect(&m_deadline, &QTimer::timeout, this, &WorkspaceFolderWatcher::report);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &WorkspaceFolderWatcher::noteChange);
    m_confirm.setSingleShot(true);
    m_confirm.setInterval(kLongestWait);
    connect(&m_confirm, &QTimer::timeout, this, [this] {
        for (const QString& folder : std::exchange(m_toConfirm, {}))
            noteChange(folder);
    });
}

void WorkspaceFolderWatcher::confirmLater(const QStringList& folders)
{
    for (const QString& folder : folders)
        m_toConfirm.insert(folder);
    if (!m_toConfirm.isEmpty() && !m_confirm.isActive())
        m_confirm.start();
}

QStringList WorkspaceFolderWatcher::watch(const QStringList& folders)
{
    // What the system watches now, not what it was asked to: it forgets a folder that was
    // deleted by itself, so one deleted and made again under the same name (`rm -rf a &&
    // mkdir a`, within one burst) is watched again and counted as new.
    const QStringList known = m_watcher->directories();
    const QSet<QString> stillKnown(known.cbegin(), known.cend());
    QSet<QString> wanted;
    QStringList added;
    for (const QString& folder : folders) {
        if (wanted.size() >= kMostWatchedFolders)
            break;
        if (wanted.contains(folder))
            continue;
        wanted.insert(folder);
        if (!stillKnown.contains(folder))
            added.append(folder);
    }
    QStringList forget;
    for (const QString& folder : known) {
        if (!wanted.contains(folder))
            forget.append(folder);
    }
    if (!forget.isEmpty())
        m_watcher->removePaths(forget);
    // A folder gone meanwhile cannot be watched; the report of its parent follows it.
    if (!added.isEmpty()) {
        const QStringList refused = m_watcher->addPaths(added);
        for (const QString& folder : refused) {
            wanted.remove(folder);
            added.removeOne(folder);
        }
    }
    m_watched = wanted;
    for (qsizetype i = m_changed.size() - 1; i >= 0; --i) {
        if (!m_watched.contains(m_changed.at(i))) {
            m_changedSet.remove(m_changed.at(i));
            m_changed.removeAt(i);
        }
    }
    return added;
}

QStringList WorkspaceFolderWatcher::watched() const
{
    return m_watcher->directories();
}

void WorkspaceFolderWatcher::noteChange(const QString& folder)
{
    if (!m_watched.contains(folder))
        return;
    if (!m_changedSet.contains(folder)) {
        m_changedSet.insert(folder);
        m_changed.append(folder);
    }
    m_quiet.start();
    if (!m_deadline.isActive())
        m_deadline.start();
}

void WorkspaceFolderWatcher::report()
{
    m_quiet.stop();
    m_deadline.stop();
    if (m_changed.isEmpty())
        return;
    const QStringList changed = std::exchange(m_changed, {});
    m_changedSet.clear();
    Q_EMIT foldersChanged(changed);
}
