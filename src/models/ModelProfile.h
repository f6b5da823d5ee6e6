#pragma once

#include "models/AIProviderKind.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// Where the built-in presets point: the local-network inference host and the vendor
// gateway that backs it. The model client owns those settings.
struct PresetEndpoints {
    QString lanOllamaBaseURL;
    QString gatewayBase; // scheme and host, no path
    QString gatewayHost; // the host alone, as the subtitles name it
};

// Reads the preset endpoints from the model client's settings; registered in the
// ServiceRegistry at start-up.
class PresetEndpointSource {
public:
    virtual ~PresetEndpointSource() = default;
    virtual PresetEndpoints read() const = 0;
};

// One model endpoint: which kind of server speaks for it, where, with which model and
// key, and which remote endpoint takes over when that server fails. Stored as JSON by
// the model registry.
struct ModelProfile {
    QUuid id;
    QString name;
    AIProviderKind provider = AIProviderKind::ollama;
    QString baseURL;
    QString modelID;
    QString apiKey;
    QString fallbackURL;
    AIProviderKind fallbackProvider = AIProviderKind::openAICompatible;
    QString fallbackApiKey;
    bool smartRoute = false;
    QString qualityTag;

    bool operator==(const ModelProfile&) const = default;

    // All eleven keys, always, also when a text is empty.
    QJsonObject toJson() const;
    // The first five keys are required; the others default. A missing required key, a
    // value of the wrong type or an unknown provider fails (with `error` set).
    static std::optional<ModelProfile> fromJson(const QJsonObject& json, QString* error = nullptr);

    // The fallback endpoint as a profile of its own.
    ModelProfile fallbackProfile() const;
    // One line describing the profile in the agent panel's header.
    QString presetSubtitle() const;
    bool isExcludedFromCodeTeam() const;

    // The built-in presets. They point at the local-network inference host with the
    // vendor gateway as fallback, so they follow those endpoint settings, read through
    // the registered PresetEndpointSource (in the application and in tests that look at
    // the URLs). Until one is registered the URLs are empty, so a missing one shows at once.
    static ModelProfile composerFast();
    static ModelProfile opus48();
    static ModelProfile gpt55();
    static ModelProfile sonnet46();
    static ModelProfile codex53();
    static ModelProfile fable5();
    // The profile used when the registry holds none: the same as composerFast().
    static ModelProfile vodozevHome();
    static QList<ModelProfile> allPresets();
    static QSet<QUuid> codingTeamPresetIDs();
    // Presets that earlier versions shipped; the registry drops stored copies.
    static QSet<QUuid> removedAdultPresetIDs();
};
