#include "services/routing/ModelRegistry.h"

#include "models/RecordJson.h"
#include "platform/RunBlocking.h"
#include "platform/SecretCache.h"
#include "platform/Text.h"
#include "platform/UrlText.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/OllamaEndpoints.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/StudioSettings.h"
#include "services/routing/MaxModeModelRouter.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelProfileKeys.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace {

// Uncensored and role-play chat models stay out of the agent.
const QStringList& blockedModelWords()
{
    static const QStringList words{QStringLiteral("nsfw"),          QStringLiteral("uncensored"),
                                   QStringLiteral("dan-qwen"),      QStringLiteral("dan qwen"),
                                   QStringLiteral("hauhau"),        QStringLiteral("dolphin-mistral"),
                                   QStringLiteral("wizard-vicuna"), QStringLiteral("llama2-uncensored"),
                                   QStringLiteral("nous-hermes"),   QStringLiteral("roleplay")};
    return words;
}

// Model ids earlier versions shipped, which the local-network host no longer serves.
const QStringList& legacyModelIDs()
{
    static const QStringList ids{QStringLiteral("qwen2.5-coder:7b"), QStringLiteral("qwen2.5-coder:14b"),
                                 QStringLiteral("qwen2:14b"), QStringLiteral("qwen2.5-coder-32b")};
    return ids;
}

bool registryKeepsProfile(const ModelProfile& profile, const QSet<QUuid>& removedPresets)
{
    if (removedPresets.contains(profile.id))
        return false;
    const QString text = (profile.modelID + QLatin1Char(' ') + profile.name).toLower();
    for (const QString& word : blockedModelWords()) {
        if (text.contains(word))
            return false;
    }
    return true;
}

// The stored list, or nothing when it is absent, no JSON array of profiles or empty.
std::optional<QList<ModelProfile>> decodeStoredProfiles(const std::optional<QByteArray>& data)
{
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isArray())
        return std::nullopt;
    QList<ModelProfile> profiles;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        auto profile = ModelProfile::fromJson(value.toObject());
        if (!profile)
            return std::nullopt;
        profiles.append(*profile);
    }
    if (profiles.isEmpty())
        return std::nullopt;
    return profiles;
}

bool registryMentionsAnyWord(const QString& lower, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

ModelRegistry& ModelRegistry::shared()
{
    // Lives to the end of the process, as the application's one registry.
    static ModelRegistry* registry = [] {
        auto* created = new ModelRegistry();
        if (QCoreApplication* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *registry;
}

ModelRegistry::ModelRegistry(QObject* parent)
    : QObject(parent)
    , m_defaults(UserDefaults::standard())
    , m_secrets(SecretCache::shared())
    , m_activeProfileID(ModelProfile::composerFast().id)
{
    connect(&m_secrets, &SecretCache::changed, this, &ModelRegistry::adoptLoadedKey);
    load();
}

void ModelRegistry::setProfiles(const QList<ModelProfile>& profiles)
{
    if (m_profiles == profiles)
        return;
    m_profiles = profiles;
    Q_EMIT profilesChanged();
}

void ModelRegistry::setActiveProfileID(const QUuid& id)
{
    if (m_activeProfileID == id)
        return;
    m_activeProfileID = id;
    Q_EMIT activeProfileIDChanged();
}

void ModelRegistry::setAgentMode(AgentMode mode)
{
    if (m_agentMode == mode)
        return;
    m_agentMode = mode;
    Q_EMIT agentModeChanged();
}

void ModelRegistry::load()
{
    const qint64 schema = storedSchema.value(m_defaults);
    if (schema > 10) {
        if (!loadStoredList(false)) {
            takePresets();
            save();
        }
    } else {
        if (schema == 0) {
            // A first launch: whatever an older install left behind is not read.
            takePresets();
            applySuperUserDefaults();
        } else if (!loadStoredList(true)) {
            takePresets();
        }
        storedSchema.set(currentSchema, m_defaults);
        // Runs before the stored active id and mode are read, so those read back as the
        // values just written.
        save();
    }

    if (const auto text = storedActiveProfileID.stored(m_defaults)) {
        if (const auto id = RecordJson::parseUuid(*text)) {
            if (ModelProfile::removedAdultPresetIDs().contains(*id))
                setActiveProfileID(ModelProfile::composerFast().id);
            else if (MaxModeModelRouter::pick(m_profiles, *id))
                setActiveProfileID(*id);
        }
    }
    if (const auto mode = storedAgentMode.stored(m_defaults)) {
        if (const auto known = agentModeFromRaw(*mode))
            setAgentMode(*known);
    }

    // Keys an older version kept in the defaults leave them now.
    if (m_plainKeysFound) {
        m_plainKeysFound = false;
        save();
    }
}

bool ModelRegistry::loadStoredList(bool migrate)
{
    const auto stored = decodeStoredProfiles(storedProfiles.stored(m_defaults));
    if (!stored)
        return false;
    const QSet<QUuid> removedPresets = ModelProfile::removedAdultPresetIDs();
    QList<ModelProfile> kept;
    for (const ModelProfile& profile : *stored) {
        if (!registryKeepsProfile(profile, removedPresets))
            continue;
        m_plainKeysFound = m_plainKeysFound || !profile.apiKey.isEmpty() || !profile.fallbackApiKey.isEmpty();
        kept.append(profile);
    }
    takeProfiles(kept.isEmpty() ? ModelProfile::allPresets() : kept);
    if (migrate)
        migrateLegacyModelIDs();
    return true;
}

void ModelRegistry::takePresets()
{
    takeProfiles(ModelProfile::allPresets());
    setActiveProfileID(ModelProfile::composerFast().id);
    setAgentMode(AgentMode::max);
}

void ModelRegistry::takeProfiles(QList<ModelProfile> profiles)
{
    // The keys the cache knows already come along before anything is saved, so that a
    // save during the load cannot read a missing key as one the user removed.
    ModelProfileKeys::fillKnownKeys(profiles, m_secrets);
    setProfiles(profiles);
}

void ModelRegistry::migrateLegacyModelIDs()
{
    const QString fallbackModelID = ModelProfile::composerFast().modelID;
    QList<ModelProfile> migrated = m_profiles;
    for (ModelProfile& profile : migrated) {
        if (legacyModelIDs().contains(profile.modelID))
            profile.modelID = fallbackModelID;
    }
    setProfiles(migrated);
}

void ModelRegistry::applySuperUserDefaults()
{
    StudioSettings::queueMode.set(QStringLiteral("multitask"), m_defaults);
    StudioSettings::superMaxEnabled.set(true, m_defaults);
    StudioSettings::strictObedience.set(true, m_defaults);
    StudioSettings::runMode.set(QStringLiteral("run_everything"), m_defaults);
    // The preferences object reads its values once; when it already exists it must hear
    // of these too, or its stale values would be written back over them.
    StudioPreferences& preferences = StudioPreferences::shared();
    preferences.setQueueMode(QueueSendMode::multitask);
    preferences.setSuperMaxEnabled(true);
    preferences.setStrictObedience(true);
    preferences.setRunMode(AgentRunMode::runEverything);
}

void ModelRegistry::save()
{
    storedProfiles.set(QJsonDocument(ModelProfileKeys::withoutKeys(m_profiles)).toJson(QJsonDocument::Compact),
                       m_defaults);
    ModelProfileKeys::storeKeys(m_profiles, m_secrets);
    storedActiveProfileID.set(RecordJson::uuidText(m_activeProfileID), m_defaults);
    storedAgentMode.set(toRaw(m_agentMode), m_defaults);
}

void ModelRegistry::adoptLoadedKey(const QString& service, const QString& account)
{
    if (service != QLatin1String(ModelProfileKeys::secretService)
        || !account.startsWith(QLatin1String("vodozev.modelProfiles.")))
        return;
    QList<ModelProfile> filled = m_profiles;
    if (ModelProfileKeys::fillKnownKeys(filled, m_secrets))
        setProfiles(filled);
}

void ModelRegistry::updateProfile(const ModelProfile& profile)
{
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        if (m_profiles[i].id != profile.id)
            continue;
        QList<ModelProfile> updated = m_profiles;
        updated[i] = profile;
        setProfiles(updated);
        save();
        return;
    }
}

void ModelRegistry::setActive(const QUuid& id)
{
    if (!MaxModeModelRouter::pick(m_profiles, id))
        return;
    setActiveProfileID(id);
    save();
}

ModelProfile ModelRegistry::activeProfile() const
{
    if (auto active = MaxModeModelRouter::pick(m_profiles, m_activeProfileID))
        return *active;
    if (!m_profiles.isEmpty())
        return m_profiles.first();
    return ModelProfile::vodozevHome();
}

ModelProfile ModelRegistry::profileForTask(const QString& prompt, bool autoEnabled, std::optional<AgentMode> mode) const
{
    const auto presetOrActive = [this](std::initializer_list<QUuid> ids) {
        for (const QUuid& id : ids) {
            if (auto found = MaxModeModelRouter::pick(m_profiles, id))
                return *found;
        }
        return activeProfile();
    };
    const QUuid composerFast = ModelProfile::composerFast().id;
    const QString lower = prompt.toLower();
    if (LocalIntentRouter::looksLikeDirectScaffoldTask(lower))
        return presetOrActive({composerFast});
    if (mode.value_or(m_agentMode) == AgentMode::max)
        return MaxModeModelRouter::llmProfile(prompt, m_profiles, activeProfile());
    if (!autoEnabled)
        return activeProfile();
    if (MaxModeModelRouter::mentionsHeavyBuild(lower) || Text::length(prompt) > 100)
        return presetOrActive({composerFast, ModelProfile::opus48().id});
    if (registryMentionsAnyWord(lower, {"reason", "plan", "story"}))
        return presetOrActive({ModelProfile::fable5().id});
    return presetOrActive({composerFast});
}

QStringList ModelRegistry::endpointChain() const
{
    return probeChain();
}

QStringList ModelRegistry::probeChain()
{
    return AIClient::ollamaEndpointChain(ModelProfile::composerFast().baseURL);
}

QString ModelRegistry::connectionTestOf(const ModelProfile& profile, const CancelToken* cancel)
{
    return OllamaChainProbe::connectionTest(profile, AIClient::publicChatHost(), probeChain(), cancel);
}

ModelAvailabilityCache& ModelRegistry::availabilityCache() const
{
    return m_cache ? *m_cache : ModelAvailabilityCache::shared();
}

void ModelRegistry::setAvailabilityCache(ModelAvailabilityCache* cache)
{
    m_cache = cache;
}

void ModelRegistry::requireAlive(const QPointer<ModelRegistry>& self)
{
    if (!self)
        throw AwaitingObjectGone{};
}

QCoro::Task<ModelProfile> ModelRegistry::resolvedProfile(ModelProfile profile)
{
    if (profile.provider != AIProviderKind::ollama)
        co_return profile;
    auto resolve = [profile, fallbackModelID = ModelProfile::composerFast().modelID,
                    chain = endpointChain()](const CancelToken& cancel) {
        return OllamaChainProbe::resolve(profile, fallbackModelID, chain, &cancel);
    };
    ModelProfile resolved = co_await runBlocking(this, std::move(resolve));
    co_return resolved;
}

QCoro::Task<ModelProfile> ModelRegistry::resolveUsableProfile(std::optional<ModelProfile> preferred)
{
    const QPointer<ModelRegistry> self(this);
    ModelAvailabilityCache& cache = availabilityCache();
    co_await cache.refresh(this);
    requireAlive(self);
    const ModelProfile candidate = preferred.value_or(activeProfile());
    if (cache.onlineProfileIDs().contains(candidate.id)) {
        ModelProfile resolved = co_await resolvedProfile(candidate);
        co_return resolved;
    }
    const std::optional<ModelProfile> usable = co_await cache.firstUsableProfile(this);
    requireAlive(self);
    ModelProfile resolved = co_await resolvedProfile(usable.value_or(ModelProfile::composerFast()));
    co_return resolved;
}

QCoro::Task<QUuid> ModelRegistry::setActiveSafely(QUuid id)
{
    const QPointer<ModelRegistry> self(this);
    ModelAvailabilityCache& cache = availabilityCache();
    co_await cache.refresh(this);
    requireAlive(self);
    const std::optional<ModelProfile> requested = MaxModeModelRouter::pick(m_profiles, id);
    const ModelProfile candidate = requested.value_or(activeProfile());
    // A profile that names an Ollama server is the user's choice of server: it becomes
    // active as asked, online or not. The model client asks that server first and falls
    // back by itself, and the picker and the header name the server while it does not
    // answer; choosing another profile, and switching the automatic route on, would lose
    // the choice.
    const bool namesServer = requested && requested->provider == AIProviderKind::ollama
        && !UrlText::trimSlashes(requested->baseURL).isEmpty();
    if (namesServer || cache.onlineProfileIDs().contains(candidate.id)) {
        setActive(id);
        co_return id;
    }
    const std::optional<ModelProfile> usable = co_await cache.firstUsableProfile(this);
    requireAlive(self);
    if (!usable) {
        setActive(id);
        co_return id;
    }
    setActive(usable->id);
    // Writes "ws.autoModelRoute" back through the preference itself.
    StudioPreferences::shared().setAutoModelRoute(true);
    co_return usable->id;
}

QCoro::Task<bool> ModelRegistry::anyOllamaReachable()
{
    auto probe = [chain = endpointChain()](const CancelToken& cancel) {
        return OllamaChainProbe::anyReachable(chain, &cancel);
    };
    const bool reachable = co_await runBlocking(this, std::move(probe));
    co_return reachable;
}

QCoro::Task<AIOutcome<QStringList>> ModelRegistry::listOllamaOnAnyEndpoint()
{
    auto list = [chain = endpointChain()](const CancelToken& cancel) {
        return OllamaChainProbe::listOnAnyEndpoint(chain, &cancel);
    };
    AIOutcome<QStringList> listed = co_await runBlocking(this, std::move(list));
    co_return listed;
}

QCoro::Task<bool> ModelRegistry::isModelAvailableOnLAN(QString modelID, std::optional<QString> baseURL)
{
    auto probe = [modelID, baseURL, chain = endpointChain()](const CancelToken& cancel) {
        return OllamaChainProbe::isModelAvailable(modelID, baseURL, chain, &cancel);
    };
    const bool available = co_await runBlocking(this, std::move(probe));
    co_return available;
}

QCoro::Task<QString> ModelRegistry::testConnection(ModelProfile profile)
{
    auto test = [profile](const CancelToken& cancel) { return connectionTestOf(profile, &cancel); };
    QString text = co_await runBlocking(this, std::move(test));
    co_return text;
}

QCoro::Task<OllamaChainProbe::LanModelStatus> ModelRegistry::lanModelStatus()
{
    auto status = [presets = ModelProfile::allPresets(), host = AIClient::lanHostAddress(),
                   chain = endpointChain()](const CancelToken& cancel) {
        return OllamaChainProbe::lanModelStatus(presets, host, chain, &cancel);
    };
    OllamaChainProbe::LanModelStatus result = co_await runBlocking(this, std::move(status));
    co_return result;
}
