#include "services/cloud/ChatSyncPushBody.h"

#include "models/RecordJson.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/cloud/ChatSyncAgentSnapshot.h"
#include "services/jobs/MissionManifestStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ChatSyncPushBody {

QJsonObject assemble(const Inputs& inputs)
{
    QJsonObject sessionMessages;
    QJsonArray sessionsIndex;
    for (const ChatSessionRecord& record : inputs.index) {
        QJsonArray messages;
        if (const auto stored = ChatSessionFiles::readMessages(record.id)) {
            for (const StoredChatMessage& message : *stored)
                messages.append(message.toJson());
        }
        sessionMessages.insert(RecordJson::uuidText(record.id), messages);
        sessionsIndex.append(record.toJson());
    }

    QJsonObject missions;
    for (const QString& projectPath : inputs.groupProjectPaths) {
        // Home chats belong to no project and have no mission.
        if (projectPath.isEmpty())
            continue;
        const auto manifest = MissionManifestStore::load(projectPath);
        if (!manifest)
            continue;
        missions.insert(projectPath,
                        QString::fromUtf8(QJsonDocument(manifest->toJson()).toJson(QJsonDocument::Compact)));
    }

    QJsonObject body = inputs.deviceEnvelope;
    body.insert(QStringLiteral("active_session_id"), inputs.activeSessionID);
    body.insert(QStringLiteral("sessions_index"), sessionsIndex);
    body.insert(QStringLiteral("session_messages"), sessionMessages);
    body.insert(QStringLiteral("agent_snapshot"), ChatSyncAgentSnapshot::redacted(inputs.agentSnapshot));
    body.insert(QStringLiteral("missions"), missions);
    body.insert(QStringLiteral("desktop_platform"), QStringLiteral("macos"));
    return body;
}

} // namespace ChatSyncPushBody
