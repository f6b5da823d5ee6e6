#pragma once

#include "services/chat/ChatSessionRecord.h"
#include "services/cloud/ChatSyncAgentState.h"
#include "services/jobs/UserTaskItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The one format of the chat sync: the whole synchronised state in one JSON object (the
// session index, every session's stored messages, the missions of the projects with
// chats, the agent snapshot, the last active session and the platform tag), to which the
// device envelope is added per base. Nothing is sent as a difference.
namespace ChatSyncPushBody {

// What the main thread gathers; the files are read by assemble(), on any thread.
struct Inputs {
    QList<ChatSessionRecord> index;
    // The project paths of the chat index's groups as the index holds them; "" for Home.
    QStringList groupProjectPaths;
    // The snapshot handed to the push; without one, it is built from `agentState` (none:
    // no engine is bound) and `todos`.
    std::optional<QJsonObject> givenSnapshot;
    std::optional<ChatSyncAgentState> agentState;
    QList<UserTaskItem> todos;
    // Upper-case UUID text, or "".
    QString activeSessionID;
};

// Reads every session's message file (a missing or unreadable one gives []) and every
// group's ".vodozev/mission.json" (one that does not read is left out) and builds the
// body without the device envelope. Every text that leaves the machine is masked by
// SecretRedactor first: messages, titles, missions, the snapshot; the files stay as they
// are. Linear in the size of the files read.
QJsonObject assemble(const Inputs& inputs);

} // namespace ChatSyncPushBody
