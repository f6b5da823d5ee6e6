#pragma once

#include "services/chat/ChatProjectGroup.h"

#include <QList>
#include <QString>
#include <functional>

// The Repositories panel's list as one flat run of rows, top down: a line when there are
// no groups, else each group's header followed, while it is open, by its chats or by the
// line that it has none. A row's key holds everything its widget shows and acts on, so a
// row whose key is unchanged can keep its widget when the list is made again.
struct RepositoriesSidebarRows {
    enum class Kind { noRepositories, group, session, noAgents };
    struct Row {
        Kind kind = Kind::noRepositories;
        qsizetype group = -1;
        qsizetype session = -1;
        QString key;
    };
    struct Looks {
        std::function<bool(const ChatProjectGroup&)> expanded;
        std::function<bool(const ChatProjectGroup&)> deleting;
        std::function<bool(const ChatSessionRecord&)> current;
        // The age a chat row shows ("2m").
        std::function<QString(const ChatSessionRecord&)> age;
    };

    static QList<Row> of(const QList<ChatProjectGroup>& groups, const Looks& looks);
    // For each row of `next`, the index in `previous` of the row with the same key (each
    // taken once), else -1.
    static QList<qsizetype> carriedOver(const QList<Row>& previous, const QList<Row>& next);
};
