#include "services/routing/ModelAvailabilityCache.h"

#include "platform/Clock.h"
#include "platform/RunBlocking.h"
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
    if (m_lastRefresh && m_lastRefresh->msecsTo(Clock::shared().now()) < kReuseSeconds * 1000 && !current.isEmpty())
        co_return current;
    if (!registry)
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
        QSet<QUuid> online;
        for (const ModelProfile& profile : profiles) {
            if (availabilityJudgesOnline(profile, sources, &cancel))
                online.insert(profile.id);
        }
        return online;
    };
    QSet<QUuid> online = co_await runBlocking(this, std::move(judge));

    const bool changed = online != m_onlineProfileIDs;
    m_onlineProfileIDs = online;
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
