/*
 * Turns the chat groups into the flat run of rows the panel shows, and matches a new run with the
 * one before it. A row names its group and chat by index and carries a key, a string of all the
 * texts and states that were put into it. The matching compares the keys and nothing else, so a
 * value that a row's widget shows or acts on has to be part of the key, or a kept widget would go
 * on showing the old one.
 */
#include "views/workspace/RepositoriesSidebarRows.h"

#include <QHash>
#include <QStringList>

// The callbacks in `looks` are called without a check, so the ones needed must be set. An open
// group with two chats followed by a shut group gives four rows: header, chat, chat, header.
QList<RepositoriesSidebarRows::Row> RepositoriesSidebarRows::of(const QList<ChatProjectGroup>& groups, const Looks& looks)
{
    QList<Row> rows;
    if (groups.isEmpty()) {
        rows.append({Kind::noRepositories, -1, -1, QStringLiteral("none")});
        return rows;
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const ChatProjectGroup& group = groups.at(g);
        const bool expanded = looks.expanded(group);
        // The header's menu acts on the group's chats as they were when it was made.
        QStringList ids;
        ids.reserve(group.sessions.size());
        for (const ChatSessionRecord& session : group.sessions)
            ids.append(session.id.toString());
        // The separator 0x1f keeps neighbouring fields apart, so that "ab" next to "c" does not
        // read like "a" next to "bc". The "first" field changes the key of a group that moves to
        // or from the top.
        rows.append({Kind::group, g, -1,
                     QStringList{QStringLiteral("group"), group.projectPath, group.displayName,
                                 expanded ? QStringLiteral("open") : QStringLiteral("shut"),
                                 looks.deleting(group) ? QStringLiteral("deleting") : QString(),
                                 g == 0 ? QStringLiteral("first") : QString(), ids.join(QLatin1Char(','))}
                         .join(QChar(0x1f))});
        if (!expanded)
            continue;
        for (qsizetype s = 0; s < group.sessions.size(); ++s) {
            const ChatSessionRecord& session = group.sessions.at(s);
            // The shown age is part of the key, so a chat that goes from "2m" to "3m" counts as a
            // new row.
            rows.append({Kind::session, g, s,
                         QStringList{QStringLiteral("chat"), group.projectPath, session.id.toString(), session.projectPath,
                                     session.title, looks.age(session),
                                     looks.current(session) ? QStringLiteral("current") : QString()}
                             .join(QChar(0x1f))});
        }
        if (group.sessions.isEmpty())
            rows.append({Kind::noAgents, g, -1, QStringLiteral("empty") + QChar(0x1f) + group.projectPath});
    }
    return rows;
}

QList<qsizetype> RepositoriesSidebarRows::carriedOver(const QList<Row>& previous, const QList<Row>& next)
{
    // Keys can repeat, hence a multi-hash: with previous keys A, B, A and next keys A, A, A the
    // result is 0, 2, -1.
    QMultiHash<QString, qsizetype> byKey;
    byKey.reserve(previous.size());
    // Inserted last to first so that values() of a key run first to last.
    for (qsizetype i = previous.size() - 1; i >= 0; --i)
        byKey.insert(previous.at(i).key, i);
    QList<qsizetype> taken;
    taken.reserve(next.size());
    for (const Row& row : next) {
        const auto found = byKey.find(row.key);
        if (found == byKey.end()) {
            taken.append(-1);
            continue;
        }
        taken.append(found.value());
        // An index given out is removed, so that two rows never claim the same widget.
        byKey.erase(found);
    }
    return taken;
}
