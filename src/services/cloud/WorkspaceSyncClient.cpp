#include "services/cloud/WorkspaceSyncClient.h"

#include "models/RecordJson.h"
#include "platform/Clock.h"
#include "platform/DeviceIdentity.h"
#include "platform/HttpClient.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "platform/UrlText.h"
#include "platform/WorkPool.h"
#include "services/account/DuziveServerProfile.h"
#include "services/account/DuziveServerStore.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/cloud/CloudRequest.h"
#include "services/cloud/MissionSyncText.h"
#include "services/cloud/SyncTextRedaction.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto kWorkspaceCopyRequestTimeout = 60s;
// The fetch's own session gives up on a server that does not answer within this.
constexpr auto kWorkspaceCopyFetchStallTimeout = 12s;

const QString kWorkspaceCopyHomeKey = QStringLiteral("__home__");

QByteArray workspaceCopyCompact(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QJsonArray workspaceCopyJobsArray(const QList<AgentJob>& jobs)
{
    QJsonArray array;
    for (const AgentJob& job : jobs) {
        array.append(QJsonObject{
            {QStringLiteral("id"), RecordJson::uuidText(job.id)},
            {QStringLiteral("title"), SecretRedactor::redact(job.title)},
            {QStringLiteral("status"), toRaw(job.status)},
            {QStringLiteral("step"), job.step},
            {QStringLiteral("maxSteps"), job.maxSteps},
            {QStringLiteral("isBackground"), job.isBackground},
        });
    }
    return array;
}

// A present key must hold a string; a missing or null one reads as absent.
bool workspaceCopyOptionalStringOk(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull() || value.isString();
}

// Runs on the work pool: base after base until one takes the copy.
void workspaceCopySendPush(const QStringList& bases, const QString& machineId, const QByteArray& body)
{
    for (const QString& base : bases) {
        const QString url = WorkspaceSyncClient::pushUrl(base, machineId);
        if (url.isEmpty())
            continue;
        HttpClient::Request request;
        request.method = QStringLiteral("POST");
        request.url = url;
        request.headers = {{"Content-Type", "application/json"}};
        request.body = body;
        request.timeout = kWorkspaceCopyRequestTimeout;
        request.cancel = &WorkPool::shutdownToken();
        const HttpClient::Response response = HttpClient::send(request);
        if (response.error == HttpClient::TransportError::Cancelled)
            return;
        if (response.error == HttpClient::TransportError::None && response.status > 0 && response.status < 400)
            return;
    }
}

std::optional<WorkspaceSyncClient::FetchedSession> workspaceCopyFetch(const QStringList& bases, const QUuid& sessionID,
                                                                      const QString& projectKey,
                                                                      const CancelToken& cancel)
{
    for (const QString& base : bases) {
        if (cancel.isCancelled())
            return std::nullopt;
        const QString url = WorkspaceSyncClient::fetchUrl(base, DeviceIdentity::machineId(), sessionID, projectKey);
        if (url.isEmpty())
            continue;
        HttpClient::Request request;
        request.url = url;
        request.timeout = kWorkspaceCopyRequestTimeout;
        request.connectTimeout = kWorkspaceCopyFetchStallTimeout;
        request.cancel = &cancel;
        const HttpClient::Response response = HttpClient::send(request);
        if (response.error != HttpClient::TransportError::None || response.status != 200)
            continue;
        if (auto fetched = WorkspaceSyncClient::decodeFetchReply(response.body))
            return fetched;
    }
    return std::nullopt;
}

} // namespace

WorkspaceSyncClient& WorkspaceSyncClient::shared()
{
    static WorkspaceSyncClient* instance = new WorkspaceSyncClient();
    return *instance;
}

WorkspaceSyncClient::WorkspaceSyncClient(QObject* parent)
    : QObject(parent)
{
}

QStringList WorkspaceSyncClient::apiBases()
{
    QStringList bases;
    const QString override = Text::trimmed(DuziveServerStore::apiBaseOverrideSetting.value());
    if (!override.isEmpty())
        bases.append(override);
    // A base that already failed in this call is not asked twice.
    for (const QString& builtIn : {DuziveServerBases::lanServerBase(), DuziveServerBases::cloudBase()}) {
        if (!bases.contains(builtIn))
            bases.append(builtIn);
    }
    return bases;
}

QString WorkspaceSyncClient::projectKey(const QString& projectRoot)
{
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    return normalized.isEmpty() ? kWorkspaceCopyHomeKey : normalized;
}

QByteArray WorkspaceSyncClient::pushBody(const QUuid& sessionID, const QString& projectRoot,
                                         const QList<StoredChatMessage>& messages,
                                         const std::optional<MissionManifest>& manifest, const QList<AgentJob>& jobs,
                                         const QDateTime& now)
{
    // The copy leaves the machine: the secrets in it are masked, the local files keep them.
    static const QSet<QString> keptKeys{QStringLiteral("id"), QStringLiteral("role")};
    QJsonArray chat;
    for (const StoredChatMessage& message : messages)
        chat.append(SyncTextRedaction::redacted(message.toJson(), keptKeys));

    QJsonObject payload{
        {QStringLiteral("session_id"), RecordJson::uuidText(sessionID)},
        {QStringLiteral("project_path"), projectKey(projectRoot)},
        {QStringLiteral("chat_json"), QString::fromUtf8(workspaceCopyCompact(chat))},
        {QStringLiteral("jobs_json"), QString::fromUtf8(workspaceCopyCompact(workspaceCopyJobsArray(jobs)))},
    };
    if (manifest)
        payload.insert(QStringLiteral("mission_json"), MissionSyncText::encode(*manifest));
    QDateTime stamp = now.toUTC();
    stamp.setTime(QTime(stamp.time().hour(), stamp.time().minute(), stamp.time().second()));
    payload.insert(QStringLiteral("updated_at"), stamp.toString(Qt::ISODate));
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

QString WorkspaceSyncClient::pushUrl(const QString& base, const QString& machineId)
{
    return UrlText::httpEndpoint(base, QStringLiteral("/api/workspace/") + machineId + QStringLiteral("/session"))
        .value_or(QString());
}

QString WorkspaceSyncClient::fetchUrl(const QString& base, const QString& machineId, const QUuid& sessionID,
                                      const QString& projectKey)
{
    // "&", "=", "+", "#" and "?" are escaped too, so that a folder name holding one of
    // them cannot end the query value early or read as a space.
    const QByteArray project = QUrl::toPercentEncoding(projectKey, "!$'()*,;:@/");
    const QString path = QStringLiteral("/api/workspace/") + machineId + QStringLiteral("/session/")
                         + RecordJson::uuidText(sessionID) + QStringLiteral("?project=")
                         + QString::fromLatin1(project);
    return UrlText::httpEndpoint(base, path).value_or(QString());
}

std::optional<WorkspaceSyncClient::FetchedSession> WorkspaceSyncClient::decodeFetchReply(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject reply = document.object();
    const QJsonValue ok = reply.value(QStringLiteral("ok"));
    const QJsonValue chat = reply.value(QStringLiteral("chat_json"));
    if (!ok.isBool() || !chat.isString())
        return std::nullopt;
    for (const char* key : {"mission_json", "jobs_json", "updated_at"}) {
        if (!workspaceCopyOptionalStringOk(reply, QString::fromLatin1(key)))
            return std::nullopt;
    }
    if (!ok.toBool())
        return std::nullopt;

    auto messages = ChatSessionFiles::decodeMessages(chat.toString().toUtf8());
    if (!messages)
        return std::nullopt;
    FetchedSession fetched{std::move(*messages), std::nullopt};
    const QJsonValue mission = reply.value(QStringLiteral("mission_json"));
    // A manifest that does not read only leaves the mission out.
    if (mission.isString())
        fetched.manifest = MissionSyncText::decode(mission.toString());
    return fetched;
}

void WorkspaceSyncClient::pushSession(const QUuid& sessionID, const QString& projectRoot,
                                      const QList<StoredChatMessage>& messages,
                                      const std::optional<MissionManifest>& manifest, const QList<AgentJob>& jobs)
{
    QStringList bases =
        CloudRequest::privateDataBases(apiBases(), QStringLiteral("WorkspaceCopy"), QStringLiteral("the chat copy"));
    QString machineId = DeviceIdentity::machineId();
    // Not awaited: the caller saves and moves on; shutdown cancels what is still running.
    WorkPool::run([bases = std::move(bases), machineId = std::move(machineId), sessionID, projectRoot, messages,
                   manifest, jobs, now = Clock::shared().now()] {
        workspaceCopySendPush(bases, machineId, pushBody(sessionID, projectRoot, messages, manifest, jobs, now));
    });
}

QCoro::Task<std::optional<WorkspaceSyncClient::FetchedSession>> WorkspaceSyncClient::fetchSession(QUuid sessionID,
                                                                                                  QString projectRoot)
{
    // The answer becomes the local chat: it is asked only of bases nobody unchosen answers.
    const QStringList bases =
        CloudRequest::privateDataBases(apiBases(), QStringLiteral("WorkspaceCopy"), QStringLiteral("the chat copy request"));
    const QString key = projectKey(projectRoot);
    auto fetch = [bases, sessionID, key](const CancelToken& cancel) {
        return workspaceCopyFetch(bases, sessionID, key, cancel);
    };
    std::optional<FetchedSession> fetched = co_await runBlocking(this, std::move(fetch), WorkPool::shutdownToken());
    co_return fetched;
}
