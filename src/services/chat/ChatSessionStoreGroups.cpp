// The chats sidebar's lists: sessions grouped by project folder, Home last.

#include "services/chat/ChatSessionStore.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/projects/ProjectRegistry.h"

#include <QCollator>
#include <algorithm>

namespace {

// Project folders by the name of their last component, case-insensitively in the
// user's locale; Home (the empty key) last. Equal names keep their order.
void sortGroups(QList<ChatProjectGroup>& groups)
{
    // The collator is made anew for each sort and compares names by locale rules with case
    // ignored, so "alpha" comes before "Beta".
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const ChatProjectGroup& a, const ChatProjectGroup& b) {
                         // If one of the two is Home, only the pair (folder, Home) counts as
                         // "less". Two empty keys give false both ways, as the strict ordering
                         // that std::stable_sort requires demands.
                         if (a.projectPath.isEmpty() || b.projectPath.isEmpty())
                             return !a.projectPath.isEmpty() && b.projectPath.isEmpty();
                         return collator.compare(PathText::lastComponent(a.projectPath),
                                                 PathText::lastComponent(b.projectPath)) < 0;
                     });
}

QString displayNameOf(const QString& key)
{
    return key.isEmpty() ? QStringLiteral("Home") : PathText::lastComponent(key);
}

} // namespace

QList<ChatProjectGroup> ChatSessionStore::projectGroups() const
{
    QList<ChatProjectGroup> groups;
    // Walking the records newest first puts each group's sessions in that order without a second
    // sort. Groups also arise by their newest chat, and sortGroups() keeps that order for folders
    // with equal names.
    for (const ChatSessionRecord& r : ChatSessionRecord::newestFirst(m_index)) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const ChatProjectGroup& g) {
            return g.projectPath == r.projectPath;
        });
        if (group == groups.end()) {
            groups.append(ChatProjectGroup{r.projectPath, displayNameOf(r.projectPath), {}});
            // append() may move the list's storage, so the iterator from the search is no longer
            // valid and is taken again.
            group = groups.end() - 1;
        }
        group->sessions.append(r);
    }
    sortGroups(groups);
    return groups;
}

QList<ChatProjectGroup> ChatSessionStore::repositoryGroups() const
{
    QList<ChatProjectGroup> groups = projectGroups();
    for (const ScaffoldedProject& project : ProjectRegistry::shared().projects()) {
        // Registered paths pass through the same rule as the records' keys; otherwise a
        // differently written path would list one folder twice.
        const QString key = normalizedProject(project.path);
        const bool known = std::any_of(groups.cbegin(), groups.cend(), [&](const ChatProjectGroup& g) {
            return g.projectPath == key;
        });
        if (!known)
            groups.append(ChatProjectGroup{key, project.name, {}});
    }
    // Sorted again because the added projects stand at the end, after Home.
    sortGroups(groups);
    return groups;
}

QString ChatSessionStore::relativeTime(const QDateTime& date)
{
    return relativeTime(date, Clock::shared().now());
}

QString ChatSessionStore::relativeTime(const QDateTime& date, const QDateTime& now)
{
    // Whole seconds, cut toward zero; a date in the future counts as one second.
    const qint64 seconds = (now.toMSecsSinceEpoch() - date.toMSecsSinceEpoch()) / 1000;
    // Each unit starts at its full size: 59 gives "59s", 60 gives "1m", 3599 gives "59m", 3600
    // gives "1h" and 86400 gives "1d". Zero shows as "1s".
    if (seconds <= 59)
        return QString::number(std::max<qint64>(seconds, 1)) + QLatin1Char('s');
    if (seconds < 3600)
        return QString::number(seconds / 60) + QLatin1Char('m');
    if (seconds < 86400)
        return QString::number(seconds / 3600) + QLatin1Char('h');
    return QString::number(seconds / 86400) + QLatin1Char('d');
}
