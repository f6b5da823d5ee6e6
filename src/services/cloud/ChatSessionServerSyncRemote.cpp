// The pull side of the chat sync: the background pull at launch and the polling of the
// requests that the phone queues, with their hand-over to the engine.
#include "services/cloud/ChatSessionServerSync.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/account/StudioDeviceAuth.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/CloudRequest.h"
#include "services/foundation/StudioLog.h"

#include <QJsonArray>
#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto kSyncPullRequestTimeout = 60s;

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

// Asks the bases in order for the sync payload; the first that `accept`s ends the walk.
template <typename Accept>
std::optional<QJsonObject> syncPullFirst(const QStringList& bases, const QJsonObject& body, const CancelToken& cancel,
                                         Accept accept)
{
    for (const QString& base : bases) {
        if (cancel.isCancelled())
            return std::nullopt;
        const QString url = CloudRequest::endpoint(base, QStringLiteral("/api/studio/sync/pull"));
        if (url.isEmpty())
            continue;
        const auto payload = syncPullPayloadOf(CloudRequest::postJson(url, body, kSyncPullRequestTimeout, &cancel));
        if (payload && accept(*payload))
            return payload;
    }
    return std::nullopt;
}

// The pull carries the account token, and what it brings back runs as the user's request:
// it goes only where nobody unchosen can read or answer it.
QStringList syncPullBases()
{
    return CloudRequest::privateDataBases(QStringLiteral("ChatSync"), QStringLiteral("the account token"));
}

QJsonObject syncPullBody()
{
    return StudioDeviceAuth::desktopBody(QJsonObject{{QStringLiteral("consume_remote_tasks"), true}});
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
    // Re-read whatever the pull's outcome.
    ChatSessionStore::shared().loadIndex();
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
    const QStringList bases = syncPullBases();
    const QJsonObject body = syncPullBody();
    auto work = [bases, body, cancel] {
        return syncPullFirst(bases, body, cancel, [](const QJsonObject&) { return true; });
    };
    const std::optional<QJsonObject> payload = co_await runBlocking(this, std::move(work));
    timer.reset();
    if (payload)
        mergePayload(*payload);
}

void ChatSessionServerSync::mergePayload(const QJsonObject& payload)
{
    // Only the phone's queued requests are taken over from a pulled payload so far; the
    // local chat history and missions stay as they are.
    if (const auto tasks = syncRemoteTasksOf(payload))
        (void)handleRemoteTasks(*tasks);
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
    const QStringList bases = syncPullBases();
    const QJsonObject body = syncPullBody();
    auto work = [bases, body, cancel] {
        return syncPullFirst(bases, body, cancel,
                             [](const QJsonObject& payload) { return syncRemoteTasksOf(payload).has_value(); });
    };
    const std::optional<QJsonObject> payload = co_await runBlocking(this, std::move(work));
    if (!payload)
        co_return;
    if (const auto tasks = syncRemoteTasksOf(*payload))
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
    for (const QJsonObject& task : tasks) {
        const QJsonValue textValue = task.value(QStringLiteral("text"));
        if (!textValue.isString() || Text::isBlank(textValue.toString()))
            continue;
        const QString text = textValue.toString();
        StudioLog::info(QStringLiteral("Studio sync remote task from mobile: ") + Text::prefix(text, 80));
        const QString cleaned = cleanedRemoteText(text);
        if (cleaned.isEmpty())
            continue;
        // The engine may have gone while earlier tasks were handled.
        if (!m_agent.engine || !m_agent.sendRemoteRequest)
            co_return;
        // Opening the cloud project a task names is not available yet: the request runs
        // without a project folder, as when that project cannot be opened.
        m_agent.sendRemoteRequest(cleaned, std::nullopt);
        schedulePush();
    }
}
