#pragma once

#include "models/AgentJob.h"
#include "services/chat/StoredChatMessage.h"
#include "services/jobs/MissionManifest.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QCoroTask>
#include <optional>

// Keeps a per-machine copy of one chat session on the vendor server: its stored
// messages, the mission that was active when it was saved and the engine's job list,
// filed under the machine identifier, the session id and the project key. Separate from
// the chat sync, with its own endpoint and its own list of API bases.
//
// Nothing here reaches a caller as a failure: a push that no base takes is dropped, and
// a fetch without a usable answer gives nothing, so the caller keeps its local copy.
class WorkspaceSyncClient : public QObject {
    Q_OBJECT
public:
    // What a fetch brings back. A manifest that fails to decode is left out; the
    // messages are still used.
    struct FetchedSession {
        QList<StoredChatMessage> messages;
        std::optional<MissionManifest> manifest;
    };

    static WorkspaceSyncClient& shared();
    explicit WorkspaceSyncClient(QObject* parent = nullptr);

    // Returns at once: the masking, the encoding and the requests run on the work pool,
    // base after base until one answers below 400. Never fails, reports nothing.
    void pushSession(const QUuid& sessionID, const QString& projectRoot, const QList<StoredChatMessage>& messages,
                     const std::optional<MissionManifest>& manifest, const QList<AgentJob>& jobs);

    // Asks each base in turn (off the main thread) for the stored copy; nothing when no
    // base gives a 200 with "ok" true and messages that decode.
    QCoro::Task<std::optional<FetchedSession>> fetchSession(QUuid sessionID, QString projectRoot);

    // The bases tried, in order, read anew on every call: the user's override of the
    // vendor API base (trimmed, when not blank), the LAN server, the vendor cloud.
    static QStringList apiBases();

    // The pieces below are exposed for tests.

    // The key a session is filed under: the normalised project root, "__home__" for none.
    static QString projectKey(const QString& projectRoot);
    // The compact JSON body of a push, stamped with `now`; the texts that leave the
    // machine (messages, mission, job titles) have their secrets masked. Any thread.
    static QByteArray pushBody(const QUuid& sessionID, const QString& projectRoot,
                               const QList<StoredChatMessage>& messages,
                               const std::optional<MissionManifest>& manifest, const QList<AgentJob>& jobs,
                               const QDateTime& now);
    // base + "/api/workspace/<machine>/session", or empty when that forms no URL.
    static QString pushUrl(const QString& base, const QString& machineId);
    // base + "/api/workspace/<machine>/session/<UUID>?project=<key>", or empty.
    static QString fetchUrl(const QString& base, const QString& machineId, const QUuid& sessionID,
                            const QString& projectKey);
    // One reply body read as the fetch reads it: nothing unless "ok" is true and
    // "chat_json" holds messages that decode.
    static std::optional<FetchedSession> decodeFetchReply(const QByteArray& body);
};
