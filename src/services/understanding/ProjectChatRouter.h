#pragma once

#include <QString>
#include <QStringList>
#include <QList>

// Moves the chat to the project a request names.
namespace ProjectChatRouter {

struct NicknamePair {
    QStringList terms; // what users call the project
    QString search;    // the name searched for
};

// In table order.
const QList<NicknamePair>& nicknameSearchPairs();

} // namespace ProjectChatRouter
