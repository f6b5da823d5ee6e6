#include "services/cloud/ChatSessionServerSync.h"

#include "models/RecordJson.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/RunBlocking.h"
#include "platform/WorkPool.h"
#include "services/account/StudioDeviceAuth.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/ChatSyncAgentSnapshot.h"
#include "services/cloud/ChatSyncPushBody.h"
#include "services/cloud/CloudRequest.h"
#include "services/cloud/PairingCodeManager.h"
#include "services/account/DuziveServerStore.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto kSyncPushRequestTimeout = 60s;

// The bound engine's to-dos as its panels show them; none when it gives no reader.
QList<UserTaskItem> todosOf(const ChatSyncAgentLink& agent)
{
    return agent.readTodos ? agent.readTodos() : QList<UserTaskItem>();
}

// Offers the body to each base in turn, with the device envelope that base may carry;
// true once one answers below 400.
bool syncPushToFirstTaker(const QStringList& bases, const QStringList& userChosenBases,
                          const ChatSyncPushBody::Inputs& inputs, const CancelToken& cancel)
{
    // Assembled once; only the envelope differs from base to base.
    const QJsonObject body = ChatSyncPushBody::assemble(inputs);
    for (const QString& base : bases) {
        if (cancel.isCancelled())
            return false;
        const QString url = CloudRequest::endpoint(base, QStringLiteral("/api/studio/sync/push"));
        if (url.isEmpty())
            continue;
        const QJsonObject sent = StudioDeviceAuth::desktopBody(body, {base, userChosenBases});
        const HttpClient::Response response = CloudRequest::postJson(url, sent, kSyncPushRequestTimeout, &cancel);
        if (response.error == HttpClient::TransportError::None && response.status > 0 && response.status < 400)
            return true;
    }
    return false;
}

} // namespace

ChatSessionServerSync& ChatSessionServerSync::shared()
{
    static ChatSessionServerSync* instance = new ChatSessionServerSync();
    return *instance;
}

ChatSessionServerSync::ChatSessionServerSync(QObject* parent)
    : QObject(parent)
{
}

bool ChatSessionServerSync::endToEndMode()
{
    return qEnvironmentVariableIsSet("DUZIVE_E2E_PROMPT");
}

void ChatSessionServerSync::bind(ChatSyncAgentLink link)
{
    m_agent = std::move(link);
    if (endToEndMode()) {
        m_pendingRemoteTasks.clear();
        return;
    }
    startRemoteTaskPollingIfNeeded();
    QList<QJsonObject> queued;
    queued.swap(m_pendingRemoteTasks);
    if (!queued.isEmpty())
        (void)handleRemoteTasks(queued);
}

void ChatSessionServerSync::schedulePush()
{
    // A push already sending is cancelled too: the next one carries the newer state.
    m_pushCancel.cancel();
    m_pushCancel = CancelToken();
    const bool running = m_agent.engine && m_agent.isRunning && m_agent.isRunning();
    const std::chrono::milliseconds delay(running ? kPushDelayRunningMs : kPushDelayIdleMs);
    m_pushTimer = Clock::shared().singleShot(delay, this, [this] { pushFromTimer(); });
}

void ChatSessionServerSync::pushFromTimer()
{
    m_pushTimer.reset();
    (void)pushWith(std::nullopt, m_pushCancel);
}

void ChatSessionServerSync::stopIfNeeded()
{
    m_pushTimer.reset();
    m_pushCancel.cancel();
    m_pushCancel = CancelToken();
    m_pollRunning = false;
    ++m_pollGeneration;
    m_pollTimer.reset();
    m_pollCancel.cancel();
    m_pollCancel = CancelToken();
}

QJsonObject ChatSessionServerSync::buildAgentSnapshot() const
{
    if (!m_agent.engine || !m_agent.readState)
        return {};
    return ChatSyncAgentSnapshot::build(m_agent.readState(), todosOf(m_agent));
}

QCoro::Task<void> ChatSessionServerSync::pushNow(std::optional<QJsonObject> agentSnapshot)
{
    // Not the debounced push: only the end of the program cancels it.
    co_await pushWith(std::move(agentSnapshot), WorkPool::shutdownToken());
}

QCoro::Task<void> ChatSessionServerSync::pushWith(std::optional<QJsonObject> agentSnapshot, CancelToken cancel)
{
    // The store's index is re-read first; its observers see the fresh list.
    ChatSessionStore& store = ChatSessionStore::shared();
    co_await store.refreshIndex();
    ChatSyncPushBody::Inputs inputs;
    inputs.index = store.index();
    for (const ChatProjectGroup& group : store.projectGroups())
        inputs.groupProjectPaths.append(group.projectPath);
    // The state is copied here; the snapshot is built, masked and encoded on the pool.
    inputs.givenSnapshot = std::move(agentSnapshot);
    if (!inputs.givenSnapshot && m_agent.engine && m_agent.readState) {
        inputs.agentState = m_agent.readState();
        inputs.todos = todosOf(m_agent);
    }
    const std::optional<QUuid> active = store.lastActiveSessionID();
    inputs.activeSessionID = active ? RecordJson::uuidText(*active) : QString();

    const QStringList bases = DuziveServerStore::shared().apiBases();
    const QStringList chosen = DuziveServerStore::shared().userChosenBases();
    auto work = [bases, chosen, inputs, cancel] { return syncPushToFirstTaker(bases, chosen, inputs, cancel); };
    const bool accepted = co_await runBlocking(this, std::move(work));
    if (accepted)
        co_await PairingCodeManager::shared().registerWithServer();
}
