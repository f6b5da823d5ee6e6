// The pull side of the chat sync: the background pull at launch and the polling of the
// requests that the phone queues, with their hand-over to the engine.
#include "services/cloud/ChatSessionServerSync.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/account/DuziveServerStore.h"
#include "services/account/StudioAccountStore.h"
#include "services/account/StudioDeviceAuth.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/ChatSyncMerge.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/cloud/CloudRequest.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"

#include <QJsonArray>
#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto kSyncPullRequestTimeout = 60s;
constexpr qsizetype kRemoteTaskLogLength = 80;

// One pull reply read: its payload ({} for a null or absent one), or nothing when the
// base did not answer below 400 with a JSON object whose "ok" is true.
std::optional<QJsonObject> syncPullPayloadOf(const HttpClient::Response& response)
{
    if (response.error != HttpClient::TransportError::None || response.status <= 0 || response.status >= 400)
        return std::nullopt;
    const QJsonObject reply = CloudRequest::objectOf(response.body);
    const QJsonValue ok = reply.value(QStringLiteral("ok"));
    if (!ok.isBool() || !ok.toBool())
        return std::nullopt;
    const QJsonValue payload = reply.value(QStringLiteral("payload"));
    if (payload.isUndefined() || payload.isNull())
        return QJsonObject();
    if (!payload.isObject())
        return std::nullopt;
    return payload.toObject();
}

// The non-empty list of task objects a payload carries, or nothing.
std::optional<QList<QJsonObject>> syncRemoteTasksOf(const QJsonObject& payload)
{
    const QJsonValue value = payload.value(QStringLiteral("pending_remote_tasks"));
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<QJsonObject> tasks;
    tasks.reserve(array.size());
    for (const QJsonValue& task : array) {
        if (!task.isObject())
            return std::nullopt;
        tasks.append(task.toObject());
    }
    if (tasks.isEmpty())
        return std::nullopt;
    return tasks;
}

struct SyncPulled {
    QJsonObject payload;
    QString base;
};

// Asks the bases in order for the sync payload, each with the envelope it may carry; the
// first that `accept`s ends the walk.
template <typename Accept>
std::optional<SyncPulled> syncPullFirst(const QStringList& bases, const QStringList& userChosenBases,
                                        const CancelToken& cancel, Accept accept)
{
    const QJsonObject extra{{QStringLiteral("consume_remote_tasks"), true}};
    for (const QString& base : bases) {
        if (cancel.isCancelled())
            return std::nullopt;
        const QString url = CloudRequest::endpoint(base, QStringLiteral("/api/studio/sync/pull"));
        if (url.isEmpty())
            continue;
        const QJsonObject body = StudioDeviceAuth::desktopBody(extra, {base, userChosenBases});
        const auto payload = ChatSessionServerSync::postJSONPull(url, body, cancel);
        if (payload && accept(*payload))
            return SyncPulled{*payload, base};
    }
    return std::nullopt;
}

// The poll exists only to fetch the phone's requests, which run as the user's own: it
// asks only bases that nobody unchosen can read or answer.
QStringList syncPollBases()
{
    return CloudRequest::privateDataBases(QStringLiteral("ChatSync"), QStringLiteral("the account token"));
}

} // namespace

QString ChatSessionServerSync::cleanedRemoteText(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QStringLiteral("\U0001F4F1"));
    cleaned = Text::trimmed(cleaned);
    const qsizetype close = cleaned.indexOf(QLatin1Char(']'));
    if (cleaned.startsWith(QLatin1Char('[')) && close >= 0)
        cleaned = Text::trimmed(cleaned.mid(close + 1));
    return cleaned;
}

void ChatSessionServerSync::scheduleBackgroundPull(double delaySeconds)
{
    if (endToEndMode())
        return;
    const auto delay = std::chrono::milliseconds(delaySeconds > 0 ? qint64(delaySeconds * 1000) : 0);
    // Nothing cancels it: the pull is bounded by its own limit.
    m_backgroundPullTimers.push_back(Clock::shared().singleShot(delay, this, [this] { (void)backgroundPull(); }));
}

QCoro::Task<void> ChatSessionServerSync::backgroundPull()
{
    co_await pullAndMergeWithTimeout(kBackgroundPullLimitSeconds);
    // Re-read whatever the pull's outcome; a long history is read on the pool.
    co_await ChatSessionStore::shared().refreshIndex();
}

std::optional<QJsonObject> ChatSessionServerSync::postJSONPull(const QString& url, const QJsonObject& body,
                                                               const CancelToken& cancel)
{
    return syncPullPayloadOf(CloudRequest::postJson(url, body, kSyncPullRequestTimeout, &cancel));
}

QCoro::Task<void> ChatSessionServerSync::pullAndMerge(CancelToken cancel)
{
    const QStringList bases = DuziveServerStore::shared().apiBases();
    const QStringList chosen = DuziveServerStore::shared().userChosenBases();
    auto work = [bases, chosen, cancel] {
        return syncPullFirst(bases, chosen, cancel, [](const QJsonObject&) { return true; });
    };
    const std::optional<SyncPulled> pulled = co_await runBlocking(this, std::move(work));
    if (!pulled)
        co_return;
    co_await mergePayload(pulled->payload, StudioAccountStore::mayCarryPassword(pulled->base, chosen));
}

QCoro::Task<void> ChatSessionServerSync::pullAndMergeWithTimeout(int seconds)
{
    const CancelToken cancel;
    // The timer cancels the walk: a request in flight ends at once and no further base
    // is asked. A reply already complete is still merged.
    auto timedOut = [cancel, seconds] {
        cancel.cancel();
        StudioLog::info(QStringLiteral("Studio sync pull timed out after %1s — using local chat/projects").arg(seconds));
    };
    std::shared_ptr<void> timer =
        Clock::shared().singleShot(std::chrono::seconds(std::max(seconds, 1)), this, timedOut);
    co_await pullAndMerge(cancel);
    timer.reset();
}

QCoro::Task<void> ChatSessionServerSync::mergePayload(QJsonObject payload, bool tasksTrusted)
{
    ChatSessionStore& store = ChatSessionStore::shared();
    QList<ChatSessionRecord> local = store.index();
    const QDateTime now = Clock::shared().now();
    const std::optional<QList<ChatSessionRecord>> remote =
        payload.isEmpty() ? std::nullopt
                          : ChatSyncMerge::remoteIndexOf(payload.value(QStringLiteral("sessions_index")), now);

    // The file steps, in order, off the main thread, and the index read back there: a
    // history of many chats takes long to decode. A payload without a usable index
    // writes nothing but the folder.
    struct Merged {
        int count = 0;
        ChatSessionFiles::IndexRead index;
    };
    auto files = [payload, remote, local] {
        Merged merged;
        ChatSessionFiles::baseDir();
        if (remote) {
            merged.count = ChatSyncMerge::writeMergedIndex(*remote, local);
            ChatSyncMerge::writeSessionFiles(payload.value(QStringLiteral("session_messages")));
            ChatSyncMerge::writeMissionFiles(payload.value(QStringLiteral("missions")));
        }
        merged.index = ChatSessionFiles::readIndex();
        return merged;
    };
    Merged merged = co_await runBlocking(this, std::move(files));
    // A chat saved meanwhile changed the index the merge started from: merge against the
    // new one, so that its record is not lost from the file.
    while (remote && store.index() != local) {
        local = store.index();
        auto again = [remote, local] {
            return Merged{ChatSyncMerge::writeMergedIndex(*remote, local), ChatSessionFiles::readIndex()};
        };
        merged = co_await runBlocking(this, std::move(again));
    }

    if (remote) {
        const QJsonValue active = payload.value(QStringLiteral("active_session_id"));
        const QUuid activeID = active.isString() ? QUuid::fromString(active.toString()) : QUuid();
        if (!activeID.isNull())
            store.markActive(activeID);
    }
    // The file as read back holds what the store holds plus the merge, unless a chat
    // was saved meanwhile without a merge to follow (no usable index came): that save
    // wrote the file from the store, which stays as it is.
    if (store.index() == local)
        store.applyIndexRead(merged.index);
    const int mergedCount = merged.count;

    if (const auto tasks = syncRemoteTasksOf(payload)) {
        if (tasksTrusted) {
            // Handed on once the merge has returned.
            QMetaObject::invokeMethod(
                this, [this, tasks = *tasks] { (void)handleRemoteTasks(tasks); }, Qt::QueuedConnection);
        } else {
            StudioLog::info(QStringLiteral("Studio sync did not run %1 remote task(s): they came from a plain-http "
                                           "server you did not choose")
                                .arg(tasks->size()));
        }
    }
    if (m_agent.engine && m_agent.resumeInterruptedJobs)
        m_agent.resumeInterruptedJobs();
    StudioLog::info(QStringLiteral("Studio sync merged %1 sessions from server").arg(mergedCount));
}

void ChatSessionServerSync::startRemoteTaskPollingIfNeeded()
{
    if (endToEndMode() || m_pollRunning)
        return;
    m_pollRunning = true;
    (void)pollLoop(m_pollGeneration);
}

QCoro::Task<void> ChatSessionServerSync::pollLoop(quint64 generation)
{
    if (!m_pollRunning || generation != m_pollGeneration)
        co_return;
    co_await pullRemoteTasksOnly(m_pollCancel);
    if (!m_pollRunning || generation != m_pollGeneration)
        co_return;
    // The gap counts from the end of this poll, the handling of its tasks included.
    m_pollTimer = Clock::shared().singleShot(std::chrono::milliseconds(kRemotePollGapMs), this,
                                             [this, generation] { (void)pollLoop(generation); });
}

QCoro::Task<void> ChatSessionServerSync::pullRemoteTasksOnly(CancelToken cancel)
{
    const QStringList bases = syncPollBases();
    const QStringList chosen = DuziveServerStore::shared().userChosenBases();
    auto work = [bases, chosen, cancel] {
        return syncPullFirst(bases, chosen, cancel,
                             [](const QJsonObject& payload) { return syncRemoteTasksOf(payload).has_value(); });
    };
    const std::optional<SyncPulled> pulled = co_await runBlocking(this, std::move(work));
    if (!pulled)
        co_return;
    if (const auto tasks = syncRemoteTasksOf(pulled->payload))
        co_await handleRemoteTasks(*tasks);
}

QCoro::Task<void> ChatSessionServerSync::handleRemoteTasks(QList<QJsonObject> tasks)
{
    if (endToEndMode())
        co_return;
    if (!m_agent.engine) {
        m_pendingRemoteTasks.append(tasks);
        co_return;
    }
    StudioLog::info(QStringLiteral("Studio sync received %1 remote task(s) from mobile").arg(tasks.size()));
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        // The engine may have gone while earlier tasks were handled: the rest wait for
        // the next one, as a batch arriving unbound does.
        if (!m_agent.engine) {
            m_pendingRemoteTasks.append(tasks.mid(i));
            co_return;
        }
        co_await handleRemoteTask(tasks.at(i));
    }
}

QCoro::Task<std::optional<QString>> ChatSessionServerSync::openRemoteProject(QString id, QJsonObject task)
{
    std::optional<QString> root;
    const CloudOpenOutcome opened = co_await PullToTempWorkspace::openProject(id, false);
    if (opened.tempRoot) {
        root = safeProjectRoot(opened.tempRoot);
    } else {
        StudioLog::info(QStringLiteral("Cloud open failed for ") + id + QStringLiteral(": ") + opened.error);
        const std::optional<CloudProjectCatalog::Project> created =
            co_await CloudProjectSync::shared().createProject(displayName(id, task), QStringLiteral("multi"), id);
        if (created) {
            // The server may have given the project another id than the one asked for.
            const CloudOpenOutcome reopened = co_await PullToTempWorkspace::openProject(created->id, false);
            if (reopened.tempRoot)
                root = safeProjectRoot(reopened.tempRoot);
            else
                StudioLog::info(QStringLiteral("Cloud create/open failed for ") + created->id + QStringLiteral(": ")
                                + reopened.error);
        }
    }
    if (root && m_agent.openProject)
        m_agent.openProject(*root);
    co_return root;
}

QCoro::Task<void> ChatSessionServerSync::handleRemoteTask(QJsonObject task)
{
    const QJsonValue textValue = task.value(QStringLiteral("text"));
    if (!textValue.isString() || Text::isBlank(textValue.toString()))
        co_return;
    const QString text = textValue.toString();
    const std::optional<QString> id = cloudProjectId(task, text);
    std::optional<QString> root;
    if (id)
        root = co_await openRemoteProject(*id, task);

    // Masked before the cut, so that no tail of a secret is left.
    StudioLog::info(QStringLiteral("Studio sync remote task from mobile: ")
                    + Text::prefix(SecretRedactor::redact(text), kRemoteTaskLogLength));
    const QString projectName = displayName(id.value_or(QString()), task);
    const QString cleaned = cleanedRemoteText(text);
    if (isMobileSyncCommand(text)) {
        co_await handleMobileSyncTask(text, root, projectName, QStringLiteral("\U0001F4F1 ") + cleaned);
        co_return;
    }
    if (cleaned.isEmpty())
        co_return;
    if (root && !root->isEmpty() && m_agent.alignWorkspaceToChat)
        m_agent.alignWorkspaceToChat(*root);
    if (!m_agent.engine || !m_agent.sendRemoteRequest)
        co_return;
    m_agent.sendRemoteRequest(cleaned, root);
    schedulePush();
}
