#include "services/projects/SubProjectStore.h"
#include "services/projects/StoredRecordList.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/foundation/WorkspacePath.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ScaffoldedProject.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

// Entries under a key, kept in the order their keys first appeared so that ties in
// date sort the same way every time.
class SubProjectKeyedEntries {
public:
    const SubProjectEntry* find(const QString& key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[*it];
    }

    void put(const QString& key, const SubProjectEntry& entry)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_entries[*it] = entry;
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append(entry);
    }

    QList<SubProjectEntry> newestFirst() const
    {
        QList<SubProjectEntry> sorted = m_entries;
        std::stable_sort(sorted.begin(), sorted.end(), [](const SubProjectEntry& a, const SubProjectEntry& b) {
            return a.createdAt > b.createdAt;
        });
        return sorted;
    }

private:
    QList<SubProjectEntry> m_entries;
    QHash<QString, qsizetype> m_index;
};

bool subProjectFolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString subProjectPathKey(const QString& path)
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(path).toLower();
}

// The logical name: trimmed, lower-cased, only a-z and 0-9 left ("My App" = "my-app").
QString subProjectNameKey(const QString& name)
{
    return ScaffoldedProject::logicalNameKey(name);
}

// Of two entries that name one project: the one whose folder exists, then the better
// location, then (same date) the longer path, else the newer one.
const SubProjectEntry& preferSubProject(const SubProjectEntry& a, const SubProjectEntry& b)
{
    const bool aExists = subProjectFolderExists(a.path);
    if (aExists != subProjectFolderExists(b.path))
        return aExists ? a : b;
    const int aScore = ProjectDiscovery::canonicalPathScore(a.path);
    const int bScore = ProjectDiscovery::canonicalPathScore(b.path);
    if (aScore != bScore)
        return aScore > bScore ? a : b;
    if (a.createdAt == b.createdAt)
        return Text::length(b.path) > Text::length(a.path) ? b : a;
    return b.createdAt > a.createdAt ? b : a;
}

QList<SubProjectEntry> dedupeCaseInsensitive(const QList<SubProjectEntry>& entries)
{
    SubProjectKeyedEntries byName;
    for (const SubProjectEntry& entry : entries) {
        const QString key = subProjectNameKey(entry.name);
        const SubProjectEntry* stored = byName.find(key);
        byName.put(key, stored ? SubProjectEntry(preferSubProject(*stored, entry)) : entry);
    }
    return byName.newestFirst();
}

// Something the canvas can build or run: an XcodeGen or Xcode project, a .NET project or
// its Windows port, or a Python server.
bool looksLikeSupportedSubProject(const QString& path)
{
    if (QFileInfo::exists(PathText::join(path, QStringLiteral("project.yml"))))
        return true;
    const QStringList entries = ProjectDiscovery::folderEntries(path);
    return ProjectDiscovery::anyEntryEndsWith(entries, QLatin1StringView(".xcodeproj"))
           || ProjectDiscovery::anyEntryEndsWith(entries, QLatin1StringView(".csproj"))
           || QFileInfo(PathText::join(path, QStringLiteral("Windows"))).isDir()
           || QFileInfo::exists(PathText::join(path, QStringLiteral("requirements.txt")));
}

QString subProjectType(const QString& path)
{
    const QString name = PathText::lastComponent(path).toLower();
    if (name.contains(QLatin1String("win"))
        || ProjectDiscovery::anyEntryEndsWith(ProjectDiscovery::folderEntries(path), QLatin1StringView(".csproj"))
        || QFileInfo(PathText::join(path, QStringLiteral("Windows"))).isDir())
        return QStringLiteral("windows_csharp");
    if (QFileInfo::exists(PathText::join(path, QStringLiteral("requirements.txt"))))
        return QStringLiteral("python_server");
    if (name.contains(QLatin1String("voice")))
        return QStringLiteral("voice_recorder_pro");
    return QStringLiteral("apple_app");
}

} // namespace

SubProjectStore::SubProjectStore(QObject* parent)
    : QObject(parent)
    , m_treeRootPath(DuziveInstallLayout::projectsRoot())
{
    load();
}

SubProjectStore& SubProjectStore::shared()
{
    static SubProjectStore* store = [] {
        auto* created = new SubProjectStore();
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *store;
}

void SubProjectStore::setSubProjects(const QList<SubProjectEntry>& entries)
{
    if (entries == m_subProjects)
        return;
    m_subProjects = entries;
    Q_EMIT subProjectsChanged();
}

void SubProjectStore::setActiveSubProject(const std::optional<SubProjectEntry>& entry)
{
    if (entry == m_activeSubProject)
        return;
    m_activeSubProject = entry;
    Q_EMIT activeSubProjectChanged();
}

void SubProjectStore::setRunState(const SubProjectRunState& state)
{
    if (state == m_runState)
        return;
    m_runState = state;
    Q_EMIT runStateChanged();
}

void SubProjectStore::setRunLog(const QString& log)
{
    if (log == m_runLog)
        return;
    m_runLog = log;
    Q_EMIT runLogChanged();
}

void SubProjectStore::load()
{
    const auto data = storedList.stored();
    if (!data)
        return;
    const auto decoded = decodeStoredRecordList<SubProjectEntry>(*data);
    if (!decoded)
        return;
    const QList<SubProjectEntry>& entries = *decoded;
    setSubProjects(entries);
    setActiveSubProject(entries.isEmpty() ? std::nullopt : std::optional(entries.first()));
}

void SubProjectStore::save()
{
    QJsonArray array;
    for (const SubProjectEntry& entry : std::as_const(m_subProjects))
        array.append(entry.toJson());
    storedList.set(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void SubProjectStore::refreshFromDisk()
{
    pruneMissing();
    const QString root = m_treeRootPath;
    QSet<QString> savedPaths;
    for (const SubProjectEntry& entry : std::as_const(m_subProjects))
        savedPaths.insert(entry.path);

    SubProjectKeyedEntries byPath;
    for (const SubProjectEntry& entry : std::as_const(m_subProjects)) {
        if (subProjectFolderExists(entry.path) && !ProjectDiscovery::isExcludedFromScan(entry.path)
            && !ProjectDiscovery::isSettingsTestScratch(entry.path))
            byPath.put(subProjectPathKey(entry.path), entry);
    }

    // A root that cannot be listed right now (a permission flap, a volume not yet
    // mounted) keeps the entries whose folders still exist instead of emptying the list;
    // a root that is gone has none left.
    const auto names = ProjectDiscovery::folderEntriesIfListable(root);
    for (const QString& name : names.value_or(QStringList())) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString full = PathText::join(root, name);
        const QString key = subProjectPathKey(full);
        if (ProjectDiscovery::isExcludedFromScan(full) || !QFileInfo(full).isDir()
            || ProjectDiscovery::shouldExcludeAutoDiscoveredFolder(name, full, savedPaths)
            || !looksLikeSupportedSubProject(full))
            continue;
        const QString type = subProjectType(full);
        if (const SubProjectEntry* known = byPath.find(key)) {
            byPath.put(key, SubProjectEntry{name, full, type, known->createdAt});
            continue;
        }
        const QDateTime created = ProjectDiscovery::modifiedDate(full).value_or(Clock::shared().now());
        byPath.put(key, SubProjectEntry{name, full, type, created});
    }

    setSubProjects(byPath.newestFirst());
    save();
}

int SubProjectStore::pruneMissing()
{
    const qsizetype before = m_subProjects.size();
    QList<SubProjectEntry> kept;
    for (const SubProjectEntry& entry : std::as_const(m_subProjects)) {
        if (subProjectFolderExists(entry.path))
            kept.append(entry);
    }
    setSubProjects(dedupeCaseInsensitive(kept));
    if (m_activeSubProject && !subProjectFolderExists(m_activeSubProject->path)) {
        setActiveSubProject(m_subProjects.isEmpty() ? std::nullopt : std::optional(m_subProjects.first()));
        if (!m_activeSubProject) {
            setRunState(SubProjectRunState::idle());
            setRunLog(QString());
        }
    }
    if (m_subProjects.size() != before)
        save();
    return int(std::max<qsizetype>(0, before - m_subProjects.size()));
}

void SubProjectStore::removeFromList(const QString& path)
{
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    const QString key = normalized.toLower();
    QList<SubProjectEntry> remaining;
    for (const SubProjectEntry& entry : std::as_const(m_subProjects)) {
        if (subProjectPathKey(entry.path) != key)
            remaining.append(entry);
    }
    setSubProjects(remaining);
    if (m_activeSubProject
        && (m_activeSubProject->path == normalized || subProjectPathKey(m_activeSubProject->path) == key))
        setActiveSubProject(remaining.isEmpty() ? std::nullopt : std::optional(remaining.first()));
    save();
}

void SubProjectStore::activate(const QString& path)
{
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    for (const SubProjectEntry& entry : std::as_const(m_subProjects)) {
        if (entry.path == normalized) {
            setActiveSubProject(entry);
            return;
        }
    }
    if (!subProjectFolderExists(normalized))
        return;
    setActiveSubProject(SubProjectEntry{PathText::lastComponent(normalized), normalized, subProjectType(normalized),
                                        Clock::shared().now()});
}

void SubProjectStore::record(const QString& name, const QString& path, const QString& type)
{
    const WorkspacePath normalized(path);
    // The self-test's scaffolds must not take the canvas away from the user's project.
    if (ProjectDiscovery::isSettingsTestScratch(normalized))
        return;
    const SubProjectEntry entry{name, normalized.text(), type, Clock::shared().now()};
    QList<SubProjectEntry> entries;
    entries.reserve(m_subProjects.size() + 1);
    entries.append(entry);
    for (const SubProjectEntry& existing : std::as_const(m_subProjects)) {
        if (existing.path != normalized.text())
            entries.append(existing);
    }
    setSubProjects(entries);
    setActiveSubProject(entry);
    save();
}
