#include "services/routing/ModelAvailabilityCache.h"

#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "platform/UrlText.h"
#include "services/ai/AIClientError.h"
#include "services/ai/OllamaEndpoints.h"
#include "services/ai/OpenAIChatClient.h"
#include "services/ai/PublicChatClient.h"
#include "services/routing/MaxModeModelRouter.h"
#include "services/routing/ModelRegistry.h"
#include "services/routing/OllamaChainProbe.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

ModelAvailabilityCache::Sources probeAvailabilitySources(const QStringList& chain, const CancelToken* cancel)
{
    ModelAvailabilityCache::Sources sources;
    sources.chain = chain;
    sources.publicChatOK = AIClient::isPublicChatReachable(cancel);
    sources.anyOllama = OllamaChainProbe::anyReachable(chain, cancel);
    const auto listed = OllamaChainProbe::listOnAnyEndpoint(chain, cancel);
    if (listed.ok())
        sources.loadedOllamaModels = listed.value();
    return sources;
}

bool availabilityModelLoaded(const ModelAvailabilityCache::Sources& sources, const QString& modelID)
{
    for (const QString& name : sources.loadedOllamaModels) {
        if (AIClient::ollamaModelMatches(name, modelID))
            return true;
    }
    return false;
}

// The lists of the servers of their own that Ollama profiles name, each asked once per
// refresh.
using OwnServerLists = QHash<QString, AIOutcome<QStringList>>;

// Whether an Ollama profile's own server (one off the chain) has its model: nothing when
// it does, else why not, naming the server. Blocks for the server's list.
std::optional<QString> ownServerProblem(const ModelProfile& profile, OwnServerLists& lists, const CancelToken* cancel)
{
    const QString base = UrlText::trimSlashes(profile.baseURL);
    auto found = lists.constFind(base);
    if (found == lists.constEnd())
        found = lists.insert(base, AIClient::listOllamaModels(base, cancel));
    const AIOutcome<QStringList>& listed = *found;
    if (!listed.ok())
        return base + QStringLiteral(" did not answer: ") + AIClient::friendly(listed.error());
    for (const QString& name : listed.value()) {
        if (AIClient::ollamaModelMatches(name, profile.modelID))
            return std::nullopt;
    }
    return base + QStringLiteral(" does not list ") + profile.modelID;
}

bool hasOwnServerOffChain(const ModelProfile& profile, const QStringList& chain)
{
    const QString base = UrlText::trimSlashes(profile.baseURL);
    return profile.provider == AIProviderKind::ollama && !base.isEmpty() && !chain.contains(base);
}

// Blocks for an OpenAI-compatible profile with a key (one model list); the others are
// judged from the sources alone.
bool availabilityJudgesOnline(const ModelProfile& profile, const ModelAvailabilityCache::Sources& sources,
                              const CancelToken* cancel)
{
    switch (profile.provider) {
    case AIProviderKind::openAICompatible: {
        if (profile.apiKey.isEmpty())
            return sources.publicChatOK;
        const auto models = AIClient::listOpenAIModels(profile.baseURL, profile.apiKey, cancel);
        return (models.ok() && !models.value().isEmpty()) || sources.publicChatOK;
    }
    case AIProviderKind::anthropic:
        return !profile.apiKey.isEmpty();
    case AIProviderKind::ollama:
        if (availabilityModelLoaded(sources, profile.modelID))
            return true;
        if (!profile.smartRoute)
            return sources.anyOllama;
        return sources.anyOllama || sources.publicChatOK || !profile.fallbackApiKey.isEmpty()
            || !profile.apiKey.isEmpty();
    }
    return false;
}

} // namespace

ModelAvailabilityCache& ModelAvailabilityCache::shared()
{
    // Lives to the end of the process.
    static ModelAvailabilityCache* cache = [] {
        auto* created = new ModelAvailabilityCache();
        if (QCoreApplication* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *cache;
}

ModelAvailabilityCache::ModelAvailabilityCache(QObject* parent)
    : QObject(parent)
{
}

void ModelAvailabilityCache::setRefreshing(bool starting)
{
    const bool was = isRefreshing();
    m_refreshing += starting ? 1 : -1;
    if (was != isRefreshing())
        Q_EMIT isRefreshingChanged();
}

QCoro::Task<QSet<QUuid>> ModelAvailabilityCache::refresh(ModelRegistry* registry)
{
    // co_return of a member would move it out of the cache: return a copy.
    const QSet<QUuid> current = m_onlineProfileIDs;
    if (!registry)
        co_return current;
    // Reused only for the profiles it judged: one added or edited since (a server the user
    // just added in the settings) is judged now, not read as offline for 8 seconds.
    const bool sameProfiles = m_judgedFor == registry && m_judgedProfiles == registry->profiles();
    if (sameProfiles && m_lastRefresh && m_lastRefresh->msecsTo(Clock::shared().now()) < kReuseSeconds * 1000
        && !current.isEmpty())
        co_return current;

    const QPointer<ModelRegistry> source(registry);
    setRefreshing(true);
    // Only the refresh's own state changes are undone when the cache goes away meanwhile
    // (AwaitingObjectGone unwinds without touching it).
    auto probeSources = [chain = registry->endpointChain()](const CancelToken& cancel) {
        return probeAvailabilitySources(chain, &cancel);
    };
    m_sources = co_await runBlocking(this, std::move(probeSources));

    // The profiles as they are now, after the probes.
    const QList<ModelProfile> profiles = source ? source->profiles() : QList<ModelProfile>();
    auto judge = [profiles, sources = m_sources](const CancelToken& cancel) {
        Judgement judged;
        OwnServerLists ownLists;
        for (const ModelProfile& profile : profiles) {
            if (hasOwnServerOffChain(profile, sources.chain)) {
                if (const auto problem = ownServerProblem(profile, ownLists, &cancel))
                    judged.offlineReasons.insert(profile.id, *problem);
                else
                    judged.online.insert(profile.id);
            } else if (availabilityJudgesOnline(profile, sources, &cancel)) {
                judged.online.insert(profile.id);
            }
        }
        return judged;
    };
    const Judgement judged = co_await runBlocking(this, std::move(judge));
    const QSet<QUuid> online = judged.online;

    const bool changed = online != m_onlineProfileIDs || judged.offlineReasons != m_offlineReasons;
    m_onlineProfileIDs = online;
    m_offlineReasons = judged.offlineReasons;
    m_judgedFor = source;
    m_judgedProfiles = profiles;
    m_lastRefresh = Clock::shared().now();
    setRefreshing(false);
    if (changed)
        Q_EMIT onlineProfileIDsChanged();
    co_return online;
}

QCoro::Task<std::optional<ModelProfile>> ModelAvailabilityCache::firstUsableProfile(ModelRegistry* registry)
{
    const QPointer<ModelRegistry> source(registry);
    const QSet<QUuid> online = co_await refresh(registry);
    if (!source)
        co_return std::nullopt;
    const QList<ModelProfile> profiles = source->profiles();
    const QUuid composerFast = ModelProfile::composerFast().id;
    if (online.contains(composerFast)) {
        if (auto preferred = MaxModeModelRouter::pick(profiles, composerFast))
            co_return preferred;
    }
    for (const ModelProfile& profile : profiles) {
        if (online.contains(profile.id))
            co_return profile;
    }
    co_return std::nullopt;
}
