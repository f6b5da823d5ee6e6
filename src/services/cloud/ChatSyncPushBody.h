#pragma once

#include "services/chat/ChatSessionRecord.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The one format of the chat sync: the whole synchronised state in one JSON object (the
// session index, every session's stored messages, the missions of the projects with
// chats, the agent snapshot, the last active session, the platform tag and the device
// envelope). Nothing is sent as a difference.
namespace ChatSyncPushBody {

// What the main thread gathers; the files are read by assemble(), on any thread.
struct Inputs {
    QList<ChatSessionRecord> index;
    // The project paths of the chat index's groups as the index holds them; "" for Home.
    QStringList groupProjectPaths;
    QJsonObject agentSnapshot;
    // Upper-case UUID text, or "".
    QString activeSessionID;
    // "machine_id" and, when signed in, "user_token".
    QJsonObject deviceEnvelope;
};

// Reads every session's message file (a missing or unreadable one gives []) and every
// group's ".vodozev/mission.json" (one that does not read is left out) and builds the
// body, with every text of the agent snapshot redacted. Linear in the size of the files read.
QJsonObject assemble(const Inputs& inputs);

} // namespace ChatSyncPushBody
