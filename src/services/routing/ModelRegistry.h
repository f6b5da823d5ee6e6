#pragma once

#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "platform/Setting.h"
#include "services/ai/AIClientError.h"
#include "services/routing/OllamaChainProbe.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <optional>

class CancelToken;
class ModelAvailabilityCache;
class SecretCache;

// The one store of the user's model profiles, the active profile and the agent mode,
// kept in the user defaults, with the questions the rest of the application asks about
// models: which profile serves a prompt, which Ollama endpoint has a profile's model and
// what a connection test says. Lives on the main thread; the network questions run on
// the work pool and resume there. Profile keys live in the secret store
// (ModelProfileKeys) and arrive in `profiles` once the keyring has answered.
class ModelRegistry : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ModelProfile> profiles READ profiles WRITE setProfiles NOTIFY profilesChanged)
    Q_PROPERTY(QUuid activeProfileID READ activeProfileID WRITE setActiveProfileID NOTIFY activeProfileIDChanged)
    Q_PROPERTY(AgentMode agentMode READ agentMode WRITE setAgentMode NOTIFY agentModeChanged)

public:
    // The profile list as JSON bytes (keys left empty).
    static inline const Setting<QByteArray> storedProfiles{"vodozev.modelProfiles", QByteArray()};
    // The active profile's id in its 36-character form.
    static inline const Setting<QString> storedActiveProfileID{"vodozev.activeProfileID", QString()};
    // "fast" or "max".
    static inline const Setting<QString> storedAgentMode{"vodozev.agentMode", QString()};
    // Written by the load alone; absent reads as 0, a first launch.
    static inline const Setting<qint64> storedSchema{"vodozev.profileSchema", 0};
    static constexpr qint64 currentSchema = 11;

    // The application's registry, created on first use.
    static ModelRegistry& shared();
    // Loads the stored state at once, from the standard defaults and secret cache.
    explicit ModelRegistry(QObject* parent = nullptr);

    const QList<ModelProfile>& profiles() const { return m_profiles; }
    void setProfiles(const QList<ModelProfile>& profiles);
    QUuid activeProfileID() const { return m_activeProfileID; }
    void setActiveProfileID(const QUuid& id);
    AgentMode agentMode() const { return m_agentMode; }
    void setAgentMode(AgentMode mode);

    // Writes the profiles (their keys to the secret store), the active id and the mode.
    void save();
    // Replaces the first profile with the same id and saves; nothing when none has it.
    void updateProfile(const ModelProfile& profile);
    // Activates a listed profile and saves; nothing for an unknown id.
    void setActive(const QUuid& id);
    // The active profile, else the first, else the home preset.
    ModelProfile activeProfile() const;

    // The profile that serves one request. No network; called for every request.
    ModelProfile profileForTask(const QString& prompt, bool autoEnabled,
                                std::optional<AgentMode> mode = std::nullopt) const;

    // The Ollama servers every probe asks, in order.
    QStringList endpointChain() const;

    // The availability cache this registry consults (the shared one unless replaced).
    ModelAvailabilityCache& availabilityCache() const;
    void setAvailabilityCache(ModelAvailabilityCache* cache);

    // The network questions. Each resumes on the main thread; when the registry is
    // destroyed meanwhile, the awaiting coroutine unwinds (AwaitingObjectGone).
    QCoro::Task<ModelProfile> resolvedProfile(ModelProfile profile);
    QCoro::Task<ModelProfile> resolveUsableProfile(std::optional<ModelProfile> preferred = std::nullopt);
    // Activates the profile when it is online, else the first usable one (switching the
    // automatic model route on); returns the id that became active.
    QCoro::Task<QUuid> setActiveSafely(QUuid id);
    QCoro::Task<bool> anyOllamaReachable();
    QCoro::Task<AIOutcome<QStringList>> listOllamaOnAnyEndpoint();
    QCoro::Task<bool> isModelAvailableOnLAN(QString modelID, std::optional<QString> baseURL = std::nullopt);
    QCoro::Task<QString> testConnection(ModelProfile profile);
    // The connection test itself, blocking (the work pool's): the profile's own server,
    // else the endpoint chain. The model editor tests the profile being edited with it.
    static QString connectionTestOf(const ModelProfile& profile, const CancelToken* cancel = nullptr);
    // The Ollama servers every probe of the chain asks, in order.
    static QStringList probeChain();
    QCoro::Task<OllamaChainProbe::LanModelStatus> lanModelStatus();

Q_SIGNALS:
    void profilesChanged();
    void activeProfileIDChanged();
    void agentModeChanged();

private:
    void load();
    // Takes the stored list through the load filter; false when there is none to take.
    bool loadStoredList(bool migrate);
    void takePresets();
    void takeProfiles(QList<ModelProfile> profiles);
    void migrateLegacyModelIDs();
    void applySuperUserDefaults();
    void adoptLoadedKey(const QString& service, const QString& account);
    // Throws AwaitingObjectGone when the registry went away during an await.
    static void requireAlive(const QPointer<ModelRegistry>& self);

    UserDefaults& m_defaults;
    SecretCache& m_secrets;
    QList<ModelProfile> m_profiles;
    QUuid m_activeProfileID;
    AgentMode m_agentMode = AgentMode::max;
    QPointer<ModelAvailabilityCache> m_cache;
    bool m_plainKeysFound = false;
};
