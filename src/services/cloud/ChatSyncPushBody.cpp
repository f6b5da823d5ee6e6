/*
 * Builds the push body from the gathered inputs and from the message and mission files, which it
 * reads as it goes. One pass over the index fills both the message map and the session list, so
 * the two cover the same sessions; a second pass collects the missions. Messages and titles are
 * masked on their way into the body.
 */
#include "services/cloud/ChatSyncPushBody.h"

#include "models/RecordJson.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/cloud/ChatSyncAgentSnapshot.h"
#include "services/cloud/MissionSyncText.h"
#include "services/cloud/SyncTextRedaction.h"
#include "services/foundation/SecretRedactor.h"
#include "services/jobs/MissionManifestStore.h"

#include <QJsonArray>

namespace {

// What the phone matches exactly in a stored message.
const QSet<QString>& pushMessageKeptKeys()
{
    // A function-local static is initialised once even when several threads arrive together, which
    // matters because assemble() may run on any thread.
    static const QSet<QString> keys{QStringLiteral("id"), QStringLiteral("role")};
    return keys;
}

QJsonObject pushIndexRecord(const ChatSessionRecord& record)
{
    QJsonObject object = record.toJson();
    // insert() overwrites an existing key, so the masked title takes the place of any title
    // toJson() wrote.
    object.insert(QStringLiteral("title"), SecretRedactor::redact(record.title));
    return object;
}

} // namespace

namespace ChatSyncPushBody {

QJsonObject assemble(const Inputs& inputs)
{
    QJsonObject sessionMessages;
    QJsonArray sessionsIndex;
    for (const ChatSessionRecord& record : inputs.index) {
        // Declared outside the read, so a session whose file gives nothing still appears in both
        // collections.
        QJsonArray messages;
        if (const auto stored = ChatSessionFiles::readMessages(record.id)) {
            for (const StoredChatMessage& message : *stored)
                messages.append(SyncTextRedaction::redacted(message.toJson(), pushMessageKeptKeys()));
        }
        sessionMessages.insert(RecordJson::uuidText(record.id), messages);
        sessionsIndex.append(pushIndexRecord(record));
    }

    QJsonObject missions;
    for (const QString& projectPath : inputs.groupProjectPaths) {
        // Home chats belong to no project and have no mission.
        if (projectPath.isEmpty())
            continue;
        const auto manifest = MissionManifestStore::load(projectPath);
        if (!manifest)
            continue;
        missions.insert(projectPath, MissionSyncText::encode(*manifest));
    }

    const QJsonObject snapshot = inputs.givenSnapshot ? ChatSyncAgentSnapshot::redacted(*inputs.givenSnapshot)
                                                      : ChatSyncAgentSnapshot::build(inputs.agentState, inputs.todos);
    return QJsonObject{
        {QStringLiteral("active_session_id"), inputs.activeSessionID},
        {QStringLiteral("sessions_index"), sessionsIndex},
        {QStringLiteral("session_messages"), sessionMessages},
        {QStringLiteral("agent_snapshot"), snapshot},
        {QStringLiteral("missions"), missions},
        {QStringLiteral("desktop_platform"), QStringLiteral("macos")},
    };
}

} // namespace ChatSyncPushBody
